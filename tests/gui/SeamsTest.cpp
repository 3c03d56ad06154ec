// The error report and the real font dialog.
#include <QApplication>
#include <QCheckBox>
#include <QFontDialog>
#include <QGroupBox>
#include <QLineEdit>
#include <QTimer>
#include <QtTest>
#include <functional>
#include <stdexcept>

#include "gui/Seams.h"
#include "kit/QtKit.h"
#include "support/Errors.h"

using namespace scrivette;
using namespace scrivette::test;

// Checks how errors reach the user and what the system font dialog shows. The error rows run a
// throwing command through RunCommand and compare what ScriptedSeams collected. The font tests
// open the real modal dialog through SystemSeams; a timer set beforehand inspects it from inside
// and then rejects it, which lets ChooseFont return.
class SeamsTest : public QObject {
    Q_OBJECT
private slots:
    void errorReportShowsTheText_data();
    void errorReportShowsTheText();
    void fontDialogOffersNoEffects();
    void fontDialogShowsASample();
};

void SeamsTest::errorReportShowsTheText_data() {
    QTest::addColumn<std::function<void()>>("command");
    QTest::addColumn<QStringList>("shown");
    QTest::newRow("no error") << std::function<void()>([] {}) << QStringList{};
    // Core messages are CP932: "ファイル" in its CP932 bytes.
    QTest::newRow("core error, CP932 text") << std::function<void()>([] {
        // The literal is split because C is a hex digit: written together, \x83C would be read as
        // one escape too large for a char.
        throw FileError(
            "\x83t\x83@\x83"
            "C\x83\x8b x");
    }) << QStringList{QString::fromUtf8("ファイル x")};
    // A developer's English never reaches the user: the kind's Japanese text does.
    QTest::newRow("core error, English text")
        << std::function<void()>([] { throw ConvertError("'x' is not a valid integer value"); })
        << QStringList{QString::fromUtf8("数値や日付に変換できない値があります")};
    // The exception's own text, "plain", must not appear.
    QTest::newRow("other error") << std::function<void()>([] { throw std::runtime_error("plain"); })
                                 << QStringList{QString::fromUtf8("内部エラーが発生しました")};
    QTest::newRow("out of memory") << std::function<void()>([] { throw std::bad_alloc(); })
                                   << QStringList{QString::fromUtf8("メモリが不足しています")};
}

void SeamsTest::errorReportShowsTheText() {
    QFETCH(std::function<void()>, command);
    QFETCH(QStringList, shown);
    ScriptedSeams seams;
    RunCommand(seams, nullptr, command);
    // Comparing the whole list also catches a second report, or one where nothing was thrown.
    QCOMPARE(seams.errors, shown);
}

void SeamsTest::fontDialogOffersNoEffects() {
    SystemSeams seams;
    // Stays -1 if the timer finds no font dialog, so the 0 expected below also proves that one was
    // inspected.
    int visibleChecks = -1;
    // Queued before ChooseFont, which blocks; the dialog's own event loop then runs it.
    QTimer::singleShot(0, [&] {
        auto* dialog = qobject_cast<QFontDialog*>(QApplication::activeModalWidget());
        if (dialog == nullptr) return;
        visibleChecks = 0;
        // Counts a box unless it or a parent inside the dialog is hidden, whatever the state of
        // the dialog itself.
        for (QCheckBox* check : dialog->findChildren<QCheckBox*>())
            if (check->isVisibleTo(dialog)) ++visibleChecks;
        dialog->reject();
    });
    // A rejected dialog gives no font, not the one passed in.
    QCOMPARE(seams.ChooseFont(nullptr, QFont("DejaVu Sans", 9)), std::optional<QFont>());
    QCOMPARE(visibleChecks, 0);
}

void SeamsTest::fontDialogShowsASample() {
    SystemSeams seams;
    QString sample;
    int height = 0;
    QTimer::singleShot(0, [&] {
        auto* dialog = qobject_cast<QFontDialog*>(QApplication::activeModalWidget());
        if (dialog == nullptr) return;
        for (QGroupBox* group : dialog->findChildren<QGroupBox*>()) {
            auto* edit = group->findChild<QLineEdit*>();
            // The sample is recognised as the line edit inside a visible group box; other groups
            // are passed over.
            if (edit == nullptr || !group->isVisible()) continue;
            sample = edit->text();
            height = edit->height();
        }
        dialog->reject();
    });
    seams.ChooseFont(nullptr, QFont("DejaVu Sans", 9));
    QCOMPARE(sample, QString::fromUtf8("あア亜Aa"));
    // The height stays 0 if no sample was found; on failure the measured value is printed.
    QVERIFY2(height >= 40, qPrintable(QString::number(height)));
}

QTEST_MAIN(SeamsTest)
#include "SeamsTest.moc"
