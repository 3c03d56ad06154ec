// The find bar over the memo, on the offscreen platform: Ctrl+F opens it,
// Enter and Shift+Enter (and its buttons) find the next and the previous
// hit, with match case and wrap around, in the memo and in the big-mail
// view alike.
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextBlock>
#include <QtTest>
#include <memory>
#include <string>

#include "gui/BigMailView.h"
#include "gui/FindBar.h"
#include "gui/MainWindow.h"
#include "kit/QtKit.h"

using namespace scrivette;
using namespace scrivette::test;

namespace {

// A mail of about `bytes` bytes whose lines 10 and (last - 10) hold
// "Needle 針" (CP932).
std::string NeedleMail(std::size_t bytes, std::size_t& lastLine) {
    std::string text = "Date: Mon, 5 Jan 1998 12:34:56 +0900\r\n";
    std::size_t lines = 1;
    while (text.size() < bytes) text += "line " + std::to_string(lines++) + " of the mail\r\n";
    lastLine = lines - 1;
    std::string marked;
    std::size_t i = 0;
    for (std::size_t at = 0; at < text.size(); ++i) {
        // Each line ends in CRLF, so find always succeeds here and end is the start of the next
        // line.
        const std::size_t end = text.find("\r\n", at) + 2;
        // lastLine - 10 is unsigned, so the mail must have more than ten lines. Both sizes used
        // below are far above that.
        marked += (i == 10 || i == lastLine - 10) ? "a Needle \x90\x6a here\r\n"
                                                  : text.substr(at, end - at);
        at = end;
    }
    return marked;
}

}  // namespace

// Opens a generated mail in the main window, types into the find bar and checks the label, the
// selected line and the scroll position. The same rows run once for the memo and once for the big
// view.
class FindBarTest : public QObject {
    Q_OBJECT
private slots:
    void findsInTheMemoAndTheBigView_data();
    void findsInTheMemoAndTheBigView();
    void escapeClosesTheBar();
};

void FindBarTest::findsInTheMemoAndTheBigView_data() {
    QTest::addColumn<bool>("big");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("matchCase");
    QTest::addColumn<bool>("wrap");
    QTest::addColumn<QString>("steps");  // n: Enter, p: Shift+Enter, N / P: the buttons
    QTest::addColumn<int>("line");    // of the hit selected last; < 0: counted back from the last
    QTest::addColumn<bool>("found");  // the last step found a hit
    for (const bool big : {false, true}) {
        const char* where = big ? "big view" : "memo";
        QTest::addRow("%s: next", where) << big << "needle" << false << true << "n" << 10 << true;
        QTest::addRow("%s: next twice", where)
            << big << "needle" << false << true << "nn" << -10 << true;
        QTest::addRow("%s: next button", where)
            << big << "needle" << false << true << "N" << 10 << true;
        QTest::addRow("%s: wraps around to the first", where)
            << big << "needle" << false << true << "nnn" << 10 << true;
        // The third step misses, yet the selection stays on the second hit, so the row has a line
        // to check although found is false.
        QTest::addRow("%s: stops at the end without wrapping", where)
            << big << "needle" << false << false << "nnn" << -10 << false;
        QTest::addRow("%s: previous wraps to the last", where)
            << big << "needle" << false << true << "p" << -10 << true;
        QTest::addRow("%s: previous button after two", where)
            << big << "needle" << false << true << "nnP" << 10 << true;
        QTest::addRow("%s: match case misses", where)
            << big << "needle" << true << true << "n" << 0 << false;
        QTest::addRow("%s: match case hits", where)
            << big << "Needle" << true << true << "n" << 10 << true;
        QTest::addRow("%s: capitals find the small letters", where)
            << big << "NEEDLE" << false << true << "nn" << -10 << true;
        QTest::addRow("%s: kanji", where)
            << big << QString::fromUtf8("針") << false << true << "nn" << -10 << true;
    }
}

void FindBarTest::findsInTheMemoAndTheBigView() {
    QFETCH(bool, big);
    QFETCH(QString, text);
    QFETCH(bool, matchCase);
    QFETCH(bool, wrap);
    QFETCH(QString, steps);
    QFETCH(int, line);
    QFETCH(bool, found);
    TempFolder folder;
    ScriptedSeams seams;
    MainWindow form(seams, folder.Ini(), folder.Path());
    form.resize(700, 400);
    form.show();
    QApplication::setActiveWindow(&form);
    QVERIFY(QTest::qWaitForWindowActive(&form));
    // Filled in by NeedleMail below and needed later to turn negative line numbers into indexes.
    std::size_t last = 0;
    const auto file = folder.Path() / "mail.txt";
    // 2 << 20 is 2 MiB and must open in the big view; 10000 bytes must open in the memo.
    WriteBytes(file, NeedleMail(big ? 2 << 20 : 10 * 1000, last));
    seams.openAnswers.emplace_back(QPath(file));
    form.findChild<QAction*>("openAction")->trigger();
    auto* view = form.findChild<BigMailView*>("bigMailView");
    auto* memo = form.findChild<QPlainTextEdit*>("memo");
    QCOMPARE(view->isVisible(), big);

    // The cast gives both branches the common type QWidget*, which the conditional operator needs.
    QTest::keyClick(big ? static_cast<QWidget*>(view) : memo, Qt::Key_F, Qt::ControlModifier);
    // Looked up after Ctrl+F, since the bar does not exist before it is first asked for.
    auto* bar = form.findChild<FindBar*>("findBar");
    QVERIFY(bar->isVisible());
    auto* edit = form.findChild<QLineEdit*>("findEdit");
    QVERIFY(edit->hasFocus());
    form.findChild<QCheckBox*>("matchCaseCheck")->setChecked(matchCase);
    form.findChild<QCheckBox*>("wrapAroundCheck")->setChecked(wrap);
    // The two encodings are equal just for ASCII text, which can be typed key by key. 針 has no
    // Latin-1 form, so it takes the other branch.
    if (text.toLatin1() == text.toUtf8())
        QTest::keyClicks(edit, text);
    else
        edit->insert(text);  // as an input method would commit it
    for (const QChar step : steps) {
        if (step == 'n') QTest::keyClick(edit, Qt::Key_Return);
        if (step == 'p') QTest::keyClick(edit, Qt::Key_Return, Qt::ShiftModifier);
        if (step == 'N') form.findChild<QPushButton*>("findNextButton")->click();
        if (step == 'P') form.findChild<QPushButton*>("findPreviousButton")->click();
    }
    const QString result = form.findChild<QLabel*>("findResultLabel")->text();
    // A hit leaves the label empty and a miss fills it.
    QCOMPARE(result.isEmpty(), found);
    if (!found) QCOMPARE(result, QString::fromUtf8("見つかりません"));
    // The negative number is converted to unsigned and the sum wraps around to the right index:
    // with last 458 and line -10 it is 448.
    const std::size_t expected = line < 0 ? last + line : static_cast<std::size_t>(line);
    if (big) {
        QVERIFY(view->isVisible());  // finding is no edit
        if (found || line != 0) {
            QCOMPARE(view->Caret().line, expected);
            // Lower case on both sides, because the selection is "Needle" even when "needle" or
            // "NEEDLE" was searched for.
            QCOMPARE(view->SelectedText().toLower(), text.toLower());
            // The hit must also have been scrolled into view and not merely selected.
            QVERIFY(view->FirstVisibleLine() <= expected &&
                    expected <= view->LastFullyVisibleLine());
        }
    } else if (found || line != 0) {
        // A block is one line of the mail, counted from 0 like the expected index.
        QCOMPARE(memo->textCursor().blockNumber(), static_cast<int>(expected));
        QCOMPARE(memo->textCursor().selectedText().toLower(), text.toLower());
        // cursorRect() is in viewport coordinates, so it is compared with the viewport's rectangle
        // and not the memo's.
        const QRect caret = memo->cursorRect();
        QVERIFY(memo->viewport()->rect().contains(caret));
    }
    form.close();
}

void FindBarTest::escapeClosesTheBar() {
    TempFolder folder;
    ScriptedSeams seams;
    MainWindow form(seams, folder.Ini(), folder.Path());
    form.show();
    QApplication::setActiveWindow(&form);
    QVERIFY(QTest::qWaitForWindowActive(&form));
    QVERIFY(form.findChild<FindBar*>("findBar") == nullptr);  // made when first asked for
    form.findChild<QAction*>("findAction")->trigger();
    auto* bar = form.findChild<FindBar*>("findBar");
    QVERIFY(bar != nullptr && bar->isVisible());
    // Escape goes to the search field, where the focus is while the bar is in use. The bar hides
    // and gives the focus back to the memo.
    QTest::keyClick(form.findChild<QLineEdit*>("findEdit"), Qt::Key_Escape);
    QVERIFY(!bar->isVisible());
    QVERIFY(form.findChild<QPlainTextEdit*>("memo")->hasFocus());
    form.findChild<QAction*>("findAction")->trigger();  // the same bar again
    // An equal pointer shows that Escape hid the bar and did not destroy it.
    QCOMPARE(form.findChild<FindBar*>("findBar"), bar);
    QVERIFY(bar->isVisible());
    form.close();
}

// Provides main() with the application object the widgets need; the .moc include after it
// completes the Q_OBJECT class of this .cpp file.
QTEST_MAIN(FindBarTest)
#include "FindBarTest.moc"
