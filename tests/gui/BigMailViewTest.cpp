// A big mail in the main window on the offscreen platform: it shows in the
// big-mail view at once, is saved from it byte for byte, and is edited in
// the view itself, where the caret is, without the view moving; the lines
// an edit does not touch keep their bytes.
#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QInputMethodEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QStatusBar>
#include <QTextBlock>
#include <QTimer>
#include <QtTest>
#include <memory>
#include <string>
#include <vector>

#include "gui/BigMailView.h"
#include "gui/MainWindow.h"
#include "kit/QtKit.h"

using namespace scrivette;
using namespace scrivette::test;

namespace {

// Lines the analysis leaves as they are (no indentation, no trailing
// blanks), with bytes that are not valid Shift_JIS and both forms of
// characters that CP932 encodes twice.
const std::vector<std::string> kLines = {
    "Date: Mon, 5 Jan 1998 12:34:56 +0900",
    "\x80\xa0\xfd\xfe\xff",
    "\xed\x40\xfa\x5c\x87\x90\x81\xe0 \x96\x7b\x95\xb6",
    "plain text of a line, some forty bytes",
    "end\x82",
};

// About `bytes` bytes of those lines joined with CR LF.
std::string BigMail(std::size_t bytes) {
    std::string text;
    text.reserve(bytes + 64);
    for (std::size_t i = 0; text.size() < bytes; ++i) text += kLines[i % kLines.size()] + "\r\n";
    return text;
}

struct BenchWindow {
    TempFolder folder;
    ScriptedSeams seams;
    std::unique_ptr<MainWindow> form;

    MainWindow& Start() {
        std::filesystem::create_directory(MailFolder());
        WriteBytes(folder.Ini(), "[File]\r\nDefaultPath=" + MailFolder().string() + "/\r\n");
        form = std::make_unique<MainWindow>(seams, folder.Ini(), folder.Path());
        form->resize(500, 400);
        form->show();
        QApplication::setActiveWindow(form.get());
        return *form;
    }
    void Open(const std::string& text) {
        const auto file = folder.Path() / "mail.txt";
        WriteBytes(file, text);
        seams.openAnswers.emplace_back(QPath(file));
        form->findChild<QAction*>("openAction")->trigger();
    }
    std::filesystem::path MailFolder() const { return folder.Path() / "mail"; }
    QPlainTextEdit* Memo() const { return form->findChild<QPlainTextEdit*>("memo"); }
    BigMailView* View() const { return form->findChild<BigMailView*>("bigMailView"); }
    QString Status() const { return form->findChild<QStatusBar*>("statusBar")->currentMessage(); }
    std::string Save(const char* name) {
        form->findChild<QLineEdit*>("outputFileEdit")->setText(name);
        form->findChild<QAction*>("saveAction")->trigger();
        return ReadBytes(MailFolder() / (std::string(name) + ".TXT"));
    }
};

}  // namespace

class BigMailViewTest : public QObject {
    Q_OBJECT
private slots:
    void smallMailGoesToTheMemo();
    void uneditedBigMailIsSavedByteForByte();
    void editsInPlaceAtTheCaret_data();
    void editsInPlaceAtTheCaret();
    void typingKeepsTheScrollPositionAndFont();
    void typedKeysShowAtOnce();
    void pasteAfterAnEditReplacesTheMail();
    void undoAndRedo();
    void inputMethodComposesAtTheCaret();
    void selectsAndCopiesWithoutASwitch_data();
    void selectsAndCopiesWithoutASwitch();
    void contextMenuHasTheMemosEntries();
    void pagingKeepsTheCaretInSight_data();
    void pagingKeepsTheCaretInSight();
};

void BigMailViewTest::smallMailGoesToTheMemo() {
    BenchWindow w;
    w.Start();
    w.Open(BigMail(10 * 1000));
    QVERIFY(w.Memo()->isVisible());
    QVERIFY(!w.View()->isVisible());
    QCOMPARE(w.Memo()->document()->blockCount(), w.form->MemoLineCount());
}

void BigMailViewTest::uneditedBigMailIsSavedByteForByte() {
    BenchWindow w;
    MainWindow& form = w.Start();
    const std::string mail = BigMail(10 << 20);
    w.Open(mail);
    QVERIFY(w.View()->isVisible());
    QVERIFY(!w.Memo()->isVisible());
    QCOMPARE(w.Memo()->document()->characterCount(), 1);  // nothing was put into the memo
    QCOMPARE(form.MemoLine(1), kLines[1]);
    w.View()->setFont(QFont("DejaVu Sans", 15));  // no edit
    QTest::keyClick(w.View(), Qt::Key_PageDown);  // nor a move
    QVERIFY(w.View()->isVisible());
    QVERIFY(w.Save("big") == mail);
    QCOMPARE(w.Status(), QString::fromUtf8("保存完了"));
}

// key 0: an input method commits the text.
void BigMailViewTest::editsInPlaceAtTheCaret_data() {
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<QString>("text");
    QTest::addColumn<std::string>("line3");  // line 3 (from 0) after the edit
    QTest::addColumn<int>("added");          // lines the edit adds
    const std::string rest = "ain text of a line, some forty bytes";
    QTest::newRow("typed letter") << int(Qt::Key_X) << 0 << "X"
                                  << "plX" + rest << 0;
    QTest::newRow("backspace") << int(Qt::Key_Backspace) << 0 << "\b"
                               << "p" + rest << 0;
    QTest::newRow("delete") << int(Qt::Key_Delete) << 0 << "\x7f"
                            << std::string("plin text of a line, some forty bytes") << 0;
    QTest::newRow("paste key") << int(Qt::Key_Insert) << int(Qt::ShiftModifier) << ""
                               << "plP" + rest << 0;
    QTest::newRow("input method") << 0 << 0 << QString::fromUtf8("入") << "pl" + Sjis("入") + rest
                                  << 0;
    QTest::newRow("Enter splits the line")
        << int(Qt::Key_Return) << 0 << "\r" << std::string("pl") << 1;
    QTest::newRow("Tab types a tab") << int(Qt::Key_Tab) << 0 << "\t"
                                     << "pl\t" + rest << 0;
}

void BigMailViewTest::editsInPlaceAtTheCaret() {
    QFETCH(int, key);
    QFETCH(int, modifiers);
    QFETCH(QString, text);
    QFETCH(std::string, line3);
    QFETCH(int, added);
    BenchWindow w;
    MainWindow& form = w.Start();
    QGuiApplication::clipboard()->setText("P");
    const std::string mail = BigMail(2 << 20);
    w.Open(mail);
    QVERIFY(w.View()->isVisible());
    const std::size_t lines = form.MemoLineCount();
    w.View()->setFocus();
    for (int i = 0; i < 3; ++i) QTest::keyClick(w.View(), Qt::Key_Down);
    for (int i = 0; i < 2; ++i) QTest::keyClick(w.View(), Qt::Key_Right);
    if (key == 0) {
        QInputMethodEvent commit;
        commit.setCommitString(text);
        QApplication::sendEvent(w.View(), &commit);
    } else {
        QKeyEvent press(QEvent::KeyPress, key, Qt::KeyboardModifiers(modifiers), text);
        QApplication::sendEvent(w.View(), &press);
    }
    QVERIFY(w.View()->isVisible());  // no other widget takes over
    QVERIFY(!w.Memo()->isVisible());
    QVERIFY(w.View()->hasFocus());
    QCOMPARE(form.MemoLine(3), line3);
    QCOMPARE(form.MemoLineCount(), lines + added);
    QCOMPARE(form.MemoLine(8 + added), kLines[3]);
    // The lines the edit did not touch keep their bytes, also those that no
    // round trip through Unicode gives back.
    QCOMPARE(form.MemoLine(1), kLines[1]);
    QCOMPARE(form.MemoLine(2), kLines[2]);
    QCOMPARE(form.MemoLine(7 + added), kLines[2]);
    const std::string saved = w.Save("edited");
    QCOMPARE(saved.substr(0, 200), form.MemoText().substr(0, 200));
    QVERIFY(saved == form.MemoText());
    QVERIFY(saved.find(line3 + "\r\n") != std::string::npos);
}

// No switch and no jump: the view stays where it was, in its font.
void BigMailViewTest::typingKeepsTheScrollPositionAndFont() {
    BenchWindow w;
    w.Start();
    w.Open(BigMail(2 << 20));
    const QFont font("DejaVu Sans Mono", 13);
    w.Memo()->setFont(font);
    QCOMPARE(w.View()->font(), w.Memo()->font());
    w.View()->ScrollToLine(1000);
    QTest::mouseClick(w.View()->viewport(), Qt::LeftButton, Qt::NoModifier, QPoint(4, 4));
    QCOMPARE(w.View()->Caret().line, std::size_t{1000});
    QTest::keyClick(w.View(), Qt::Key_Z);
    QVERIFY(w.View()->isVisible());
    QCOMPARE(w.View()->Caret().line, std::size_t{1000});
    QCOMPARE(w.View()->Caret().column, qsizetype{1});
    QCOMPARE(w.View()->FirstVisibleLine(), std::size_t{1000});
    QCOMPARE(w.View()->font(), font);
    QCOMPARE(QString::fromStdString(w.form->MemoLine(1000)),
             QString::fromStdString("z" + kLines[0]));
}

// Each key shows as it is typed: nothing is filled before the first one.
void BigMailViewTest::typedKeysShowAtOnce() {
    BenchWindow w;
    w.Start();
    w.Open(BigMail(10 << 20));
    w.View()->setFocus();
    QTest::keyClick(w.View(), Qt::Key_A);
    QCOMPARE(QString::fromStdString(w.form->MemoLine(0)), QString::fromStdString("a" + kLines[0]));
    QTest::keyClick(w.View(), Qt::Key_B);
    QCOMPARE(QString::fromStdString(w.form->MemoLine(0)), QString::fromStdString("ab" + kLines[0]));
    QVERIFY(w.View()->isVisible());
}

// A mail pasted after an edit replaces the edited one.
void BigMailViewTest::pasteAfterAnEditReplacesTheMail() {
    BenchWindow w;
    w.Start();
    w.Open(BigMail(2 << 20));
    w.View()->setFocus();
    QTest::keyClick(w.View(), Qt::Key_A);
    QGuiApplication::clipboard()->setText("Date: Tue, 6 Jan 1998 00:00:00 +0900\nnew mail\n");
    w.form->findChild<QAction*>("pasteAction")->trigger();
    QVERIFY(w.Memo()->isVisible());
    QVERIFY(!w.View()->isVisible());
    QCOMPARE(w.Memo()->toPlainText(), QString("Date: Tue, 6 Jan 1998 00:00:00 +0900\nnew mail"));
    QCOMPARE(w.form->MemoText(),
             std::string("Date: Tue, 6 Jan 1998 00:00:00 +0900\r\nnew mail\r\n"));
}

// Undo gives back the bytes as they were, also of a line an edit re-encoded.
void BigMailViewTest::undoAndRedo() {
    BenchWindow w;
    MainWindow& form = w.Start();
    const std::string mail = BigMail(2 << 20);
    w.Open(mail);
    w.View()->setFocus();
    QTest::keyClick(w.View(), Qt::Key_Down);
    QTest::keyClick(w.View(), Qt::Key_Down);  // the doubly encoded line
    QTest::keyClick(w.View(), Qt::Key_X);
    QTest::keyClick(w.View(), Qt::Key_Return);
    QCOMPARE(form.MemoLine(2), std::string("x"));
    QTest::keyClick(w.View(), Qt::Key_Z, Qt::ControlModifier);
    QTest::keyClick(w.View(), Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(form.MemoLine(2), kLines[2]);
    QVERIFY(form.MemoText() == mail);
    QTest::keyClick(w.View(), Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
    QCOMPARE(form.MemoLine(2).substr(0, 1), std::string("x"));
    QCOMPARE(w.View()->Caret().line, std::size_t{2});
    QCOMPARE(w.View()->Caret().column, qsizetype{1});
}

// The composition shows at the caret and is no edit; its commit is; the
// candidate window is told where the caret stands, in a wrapped line too.
void BigMailViewTest::inputMethodComposesAtTheCaret() {
    BenchWindow w;
    MainWindow& form = w.Start();
    w.form->resize(300, 300);
    std::string mail = std::string(300, 'w') + "\r\n";
    while (mail.size() < (2u << 20)) mail += kLines[3] + "\r\n";
    w.Open(mail);
    BigMailView* view = w.View();
    view->setFocus();
    const QImage before = view->viewport()->grab().toImage();
    QInputMethodEvent compose(QString::fromUtf8("にほん"), {});
    QApplication::sendEvent(view, &compose);
    QVERIFY(view->viewport()->grab().toImage() != before);  // shown
    QCOMPARE(form.MemoLine(0), std::string(300, 'w'));      // but no edit
    QInputMethodEvent commit;
    commit.setCommitString(QString::fromUtf8("日本"));
    QApplication::sendEvent(view, &commit);
    QCOMPARE(form.MemoLine(0), Sjis("日本") + std::string(300, 'w'));
    QVERIFY(view->viewport()->grab().toImage() != before);

    const QRect top = static_cast<QWidget*>(view)->inputMethodQuery(Qt::ImCursorRectangle).toRect();
    QTest::keyClick(view, Qt::Key_End);  // the end of the wrapped line
    const QRect end = static_cast<QWidget*>(view)->inputMethodQuery(Qt::ImCursorRectangle).toRect();
    QVERIFY2(end.top() > top.top(), qPrintable(QString("%1 %2").arg(top.top()).arg(end.top())));
    QVERIFY(view->viewport()->rect().contains(end));
}

void BigMailViewTest::selectsAndCopiesWithoutASwitch_data() {
    QTest::addColumn<QString>("how");
    QTest::addColumn<QString>("copied");  // "all": every line, joined by LF
    QTest::newRow("Shift+End along a line") << "shift-end" << QString::fromStdString(kLines[3]);
    QTest::newRow("Shift+Down over a line break")
        << "shift-down" << QString::fromStdString(kLines[3] + "\n" + "end");
    QTest::newRow("double click on a line") << "double-click" << QString::fromStdString(kLines[0]);
    QTest::newRow("mouse drag over a line break")
        << "drag" << QString::fromStdString(kLines[0] + "\n");
    QTest::newRow("Ctrl+A") << "all"
                            << "all";
}

// The big view selects and copies as the memo does, and stays in place:
// nothing of it is an edit.
void BigMailViewTest::selectsAndCopiesWithoutASwitch() {
    QFETCH(QString, how);
    QFETCH(QString, copied);
    BenchWindow w;
    MainWindow& form = w.Start();
    w.Open(BigMail(2 << 20));
    BigMailView* view = w.View();
    QVERIFY(view->isVisible());
    view->setFocus();
    QGuiApplication::clipboard()->setText("before");
    if (how == "shift-end" || how == "shift-down") {
        for (int i = 0; i < 3; ++i) QTest::keyClick(view, Qt::Key_Down);
        if (how == "shift-end") QTest::keyClick(view, Qt::Key_End, Qt::ShiftModifier);
        if (how == "shift-down") {
            QTest::keyClick(view, Qt::Key_Down, Qt::ShiftModifier);
            QTest::keyClick(view, Qt::Key_Right, Qt::ShiftModifier);
            QTest::keyClick(view, Qt::Key_Right, Qt::ShiftModifier);
            QTest::keyClick(view, Qt::Key_Right, Qt::ShiftModifier);
        }
    } else if (how == "double-click") {
        QTest::mouseDClick(view->viewport(), Qt::LeftButton, Qt::NoModifier, QPoint(10, 8));
    } else if (how == "drag") {
        const int row = QFontMetrics(view->font()).lineSpacing();
        QTest::mousePress(view->viewport(), Qt::LeftButton, Qt::NoModifier, QPoint(4, 8));
        QMouseEvent move(QEvent::MouseMove, QPointF(5, 8 + row),
                         view->mapToGlobal(QPointF(5, 8 + row)), Qt::NoButton, Qt::LeftButton,
                         Qt::NoModifier);
        QApplication::sendEvent(view->viewport(), &move);
        QTest::mouseRelease(view->viewport(), Qt::LeftButton, Qt::NoModifier, QPoint(5, 8 + row));
    } else {
        QTest::keyClick(view, Qt::Key_A, Qt::ControlModifier);
    }
    QTest::keyClick(view, Qt::Key_C, Qt::ControlModifier);
    const QString clip = QGuiApplication::clipboard()->text();
    if (copied == "all") {
        QCOMPARE(static_cast<std::size_t>(clip.count('\n') + 1), form.MemoLineCount());
        QVERIFY(clip.startsWith(QString::fromStdString(kLines[0] + "\n")));
        // A byte that is no character is copied as the replacement character.
        QVERIFY(clip.contains(QChar::ReplacementCharacter));
        QVERIFY(!clip.contains(QChar(0xDC80)));
    } else {
        QCOMPARE(clip, copied);
    }
    QVERIFY(view->isVisible());
    QVERIFY(!w.Memo()->isVisible());
    QVERIFY(w.Save("copied") == form.MemoText());  // still unedited
}

void BigMailViewTest::contextMenuHasTheMemosEntries() {
    BenchWindow w;
    w.Start();
    w.Open(BigMail(2 << 20));
    BigMailView* view = w.View();
    view->Select({0, 0}, {0, 4});
    QGuiApplication::clipboard()->setText("before");
    const std::unique_ptr<QMenu> memoMenu(w.Memo()->createStandardContextMenu());
    // The entries, separators included, in order: names and texts.
    const auto entries = [](const QMenu& menu) {
        QStringList list;
        for (const QAction* action : menu.actions())
            list.append(action->isSeparator() ? QStringLiteral("-")
                                              : action->objectName() + ": " + action->text());
        return list;
    };
    const QStringList memos = entries(*memoMenu);
    QStringList shown;
    bool copyEnabled = false;
    QTimer::singleShot(0, [&] {
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        if (menu == nullptr) return;
        shown = entries(*menu);
        if (auto* copy = menu->findChild<QAction*>("edit-copy")) {
            copyEnabled = copy->isEnabled();
            copy->trigger();
        }
        menu->close();
    });
    QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(5, 5),
                            view->viewport()->mapToGlobal(QPoint(5, 5)));
    QApplication::sendEvent(view->viewport(), &event);
    QCOMPARE(shown, memos);
    QVERIFY(copyEnabled);
    QCOMPARE(QGuiApplication::clipboard()->text(), QString("Date"));
    QVERIFY(view->isVisible());
}

void BigMailViewTest::pagingKeepsTheCaretInSight_data() {
    QTest::addColumn<QList<int>>("keys");  // with Ctrl where a key is negative
    QTest::addColumn<bool>("atTheEnd");    // the caret on the last line, the last line shown
    QTest::newRow("PgDn from the top") << QList<int>{Qt::Key_PageDown} << false;
    QTest::newRow("PgDn three times")
        << QList<int>{Qt::Key_PageDown, Qt::Key_PageDown, Qt::Key_PageDown} << false;
    QTest::newRow("Down past the bottom") << QList<int>(40, Qt::Key_Down) << false;
    QTest::newRow("Ctrl+End") << QList<int>{-Qt::Key_End} << true;
    QTest::newRow("PgUp after Ctrl+End") << QList<int>{-Qt::Key_End, Qt::Key_PageUp} << false;
    QTest::newRow("PgDn at the end") << QList<int>{-Qt::Key_End, Qt::Key_PageDown} << true;
}

// Lines that wrap to several rows: a page moves the view by what was in
// sight, and the caret is always shown, so that what is typed is seen.
void BigMailViewTest::pagingKeepsTheCaretInSight() {
    QFETCH(QList<int>, keys);
    QFETCH(bool, atTheEnd);
    BenchWindow w;
    w.Start();
    w.form->resize(300, 300);
    std::string mail;
    for (int i = 0; mail.size() < (2u << 20); ++i)
        mail += std::to_string(i) + " " + std::string(i % 3 == 0 ? 150 : 20, 'x') + "\r\n";
    w.Open(mail);
    BigMailView* view = w.View();
    QVERIFY(view->isVisible());
    view->setFocus();
    const std::size_t firstPage = view->LastFullyVisibleLine();
    for (int key : keys)
        QTest::keyClick(view, Qt::Key(std::abs(key)),
                        key < 0 ? Qt::ControlModifier : Qt::NoModifier);
    const std::size_t caret = view->Caret().line;
    QVERIFY2(caret >= view->FirstVisibleLine() && caret <= view->LastFullyVisibleLine(),
             qPrintable(QString("caret %1, shown %2..%3")
                            .arg(caret)
                            .arg(view->FirstVisibleLine())
                            .arg(view->LastFullyVisibleLine())));
    const std::size_t last = w.form->MemoLineCount() - 1;
    QCOMPARE(caret == last && view->LastFullyVisibleLine() == last, atTheEnd);
    if (keys == QList<int>{Qt::Key_PageDown}) QCOMPARE(view->FirstVisibleLine(), firstPage + 1);
}

QTEST_MAIN(BigMailViewTest)
#include "BigMailViewTest.moc"
