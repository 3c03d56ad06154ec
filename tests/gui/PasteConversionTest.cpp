// The paste through the real conversion module: the clipboard's text stays
// Shift_JIS, web text takes its best-fit forms, and the status bar's second
// panel reports what was lost.
#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QDialog>
#include <QLabel>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStatusBar>
#include <QTimer>
#include <QtTest>
#include <filesystem>
#include <memory>

#include "gui/BigMailView.h"
#include "gui/LossList.h"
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
    void lossEntries_data();
    void lossEntries();
    void lossListJumpsToTheLine_data();
    void lossListJumpsToTheLine();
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
    // The character itself where a face draws it, else its code point alone.
    const QString entry = Drawable(0x1F600, QFont())
                              ? U("2行目: \U0001F600 (U+1F600)")
                              : U("2行目: U+1F600 (表示できるフォントがありません)");
    QVERIFY2(w.Panel()->toolTip().contains(entry), qPrintable(w.Panel()->toolTip()));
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

void PasteConversionTest::lossEntries_data() {
    QTest::addColumn<uint>("what");
    QTest::addColumn<QString>("entry");
    QTest::newRow("a character a font draws") << uint('A') << U("4行目: A (U+0041)");
    QTest::newRow("a character no font draws")
        << uint(0x10FFFD) << U("4行目: U+10FFFD (表示できるフォントがありません)");
    QTest::newRow("a control character")
        << uint(0x1B) << U("4行目: U+001B (表示できるフォントがありません)");
    QTest::newRow("a byte that was no character")
        << uint(LostCharacter::kInvalidByte + 0xFE) << U("4行目: バイト 0xFE");
}

// An entry never shows an empty box: where no installed face has the
// character, its code point stands alone.
void PasteConversionTest::lossEntries() {
    QFETCH(uint, what);
    QFETCH(QString, entry);
    QCOMPARE(LossEntryText({4, char32_t{what}}, QFont()), entry);
}

void PasteConversionTest::lossListJumpsToTheLine_data() {
    QTest::addColumn<bool>("big");
    QTest::addColumn<bool>("fromThePanel");  // Tab to the panel and Enter, else the menu
    QTest::newRow("memo, menu command") << false << false;
    QTest::newRow("memo, panel by keyboard") << false << true;
    QTest::newRow("big view, menu command") << true << false;
}

// The list names each lost character with its line and code point; its
// jump puts the caret on that line, in sight.
void PasteConversionTest::lossListJumpsToTheLine() {
    QFETCH(bool, big);
    QFETCH(bool, fromThePanel);
    BenchWindow w;
    w.form->resize(500, 300);
    w.form->show();
    QApplication::setActiveWindow(w.form.get());
    QVERIFY(QTest::qWaitForWindowActive(w.form.get()));
    QString mail = U("Date: 5 Jan 1998\n");
    for (int i = 0; i < (big ? 5000 : 40); ++i) mail += U("line of the mail\n");
    mail += U("lost \U0010FFFD here\n");
    for (int i = 0; i < 30; ++i) mail += U("more\n");
    const int lostLine = big ? 5002 : 42;
    w.Paste(mail);
    QCOMPARE(w.Panel()->text(), U("〓 1"));
    // The tooltip shows no empty box either.
    QVERIFY(w.Panel()->toolTip().contains(U("U+10FFFD (表示できるフォントがありません)")));
    QVERIFY(!w.Panel()->toolTip().contains(U("\U0010FFFD")));

    QStringList entries;
    QString summary;
    QTimer::singleShot(0, [&] {
        auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        if (dialog == nullptr) return;
        auto* list = dialog->findChild<QListWidget*>("lossList");
        for (int i = 0; i < list->count(); ++i) entries.append(list->item(i)->text());
        summary = dialog->findChild<QLabel*>("lossSummaryLabel")->text();
        dialog->findChild<QPushButton*>("jumpButton")->click();
    });
    if (fromThePanel) {
        w.Panel()->setFocus(Qt::TabFocusReason);
        QVERIFY(w.Panel()->hasFocus());
        QTest::keyClick(w.Panel(), Qt::Key_Return);
    } else {
        w.form->findChild<QAction*>("lossListAction")->trigger();
    }
    QCOMPARE(entries,
             QStringList{U("%1行目: U+10FFFD (表示できるフォントがありません)").arg(lostLine)});
    QVERIFY2(summary.contains(U("Shift_JIS にない文字を〓にしました: 1")), qPrintable(summary));
    if (big) {
        auto* view = w.form->findChild<BigMailView*>("bigMailView");
        QVERIFY(view->isVisible());
        QCOMPARE(view->Caret().line, std::size_t(lostLine - 1));
        QVERIFY(view->FirstVisibleLine() <= view->Caret().line &&
                view->Caret().line <= view->LastFullyVisibleLine());
    } else {
        auto* memo = w.form->findChild<QPlainTextEdit*>("memo");
        QCOMPARE(memo->textCursor().blockNumber(), lostLine - 1);
        QVERIFY(memo->viewport()->rect().contains(memo->cursorRect()));
    }
    w.form->close();
}

QTEST_MAIN(PasteConversionTest)
#include "PasteConversionTest.moc"
