// The paste through the real conversion module: the clipboard's text stays
// Shift_JIS, web text takes its best-fit forms, and the status bar's second
// panel reports what was lost.
#include <QApplication>
#include <QClipboard>
#include <QLabel>
#include <QPlainTextEdit>
#include <QStatusBar>
#include <QtTest>
#include <filesystem>
#include <memory>

#include "gui/LossPanel.h"
#include "gui/MainWindow.h"
#include "kit/QtKit.h"

using namespace scrivette;
using namespace scrivette::test;

namespace {

QString U(const char* utf8) { return QString::fromUtf8(utf8); }

// A window with the built conversion module in its program folder.
struct BenchWindow {
    TempFolder folder;
    ScriptedSeams seams;
    std::unique_ptr<MainWindow> form;

    BenchWindow() {
        std::filesystem::copy_file(NKF32_MODULE, folder.Path() / "libnkf32.so");
        form = std::make_unique<MainWindow>(seams, folder.Ini(), folder.Path());
    }
    void Paste(const QString& text) {
        QGuiApplication::clipboard()->setText(text);
        form->PasteText();
    }
    QString Memo() const { return form->findChild<QPlainTextEdit*>("memo")->toPlainText(); }
    QLabel* Panel() const { return form->findChild<QLabel*>("lossPanel"); }
};

}  // namespace

class PasteConversionTest : public QObject {
    Q_OBJECT

private slots:
    void pasteStaysShiftJis_data();
    void pasteStaysShiftJis();
    void lossesShowInTheSecondPanel();
    void bestFitPanelWhenNothingIsLost();
};

void PasteConversionTest::pasteStaysShiftJis_data() {
    QTest::addColumn<QString>("text");
    // Bytes that are as well EUC-JP kanji: a paste is never read as those.
    QTest::newRow("two katakana") << U("ﾃｽ");
    QTest::newRow("ascii and katakana") << U("Re: ﾃｽﾄ ﾝｽﾄｰﾙ C");
    QTest::newRow("katakana pairs") << U("ｶﾅ ｶﾀｶﾅ ｱｲ､ｳｴ｡");
}

void PasteConversionTest::pasteStaysShiftJis() {
    QFETCH(QString, text);
    BenchWindow w;
    w.Paste(text);
    QCOMPARE(w.Memo(), text);
    QVERIFY(w.Panel() != nullptr);
    QVERIFY(w.Panel()->isHidden());
}

void PasteConversionTest::lossesShowInTheSecondPanel() {
    BenchWindow w;
    // Web text: indentation of no-break spaces, a character CP932 lacks.
    w.Paste(U("\u00a0\u00a0Date: 5 Jan 1998\n\u00a0\u00a0caf\u00e9 \U0001F600\n"));
    QCOMPARE(w.Memo(), U("Date: 5 Jan 1998\ncafe 〓"));
    QVERIFY(!w.Panel()->isHidden());
    QCOMPARE(w.Panel()->text(), U("〓 1"));
    QVERIFY2(w.Panel()->toolTip().contains(U("2行目: \U0001F600 (U+1F600)")),
             qPrintable(w.Panel()->toolTip()));
    QVERIFY(w.Panel()->toolTip().contains(U("近い文字に置き換えました: 5")));
    QCOMPARE(w.form->statusBar()->currentMessage(), QString());  // the status line as before

    w.Paste(U("Date: 5 Jan 1998\nplain\n"));
    QVERIFY(w.Panel()->isHidden());
}

void PasteConversionTest::bestFitPanelWhenNothingIsLost() {
    BenchWindow w;
    w.Paste(U("\u00a9 2024\u2013\u2122"));
    QCOMPARE(w.Memo(), U("(C) 2024-TM"));
    QCOMPARE(w.Panel()->text(), U("≒ 3"));
    QVERIFY(!w.Panel()->toolTip().contains(U("〓")));
}

QTEST_MAIN(PasteConversionTest)
#include "PasteConversionTest.moc"
