// The main window on the offscreen platform: start-up, paste, open, drop,
// save, the font and position commands, the manual and the busy rules.
#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QDialog>
#include <QDir>
#include <QFontDatabase>
#include <QFontInfo>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QScreen>
#include <QStatusBar>
#include <QTimer>
#include <QtTest>
#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "gui/MainWindow.h"
#include "gui/QtText.h"
#include "kit/QtKit.h"
#include "kit/TakenNames.h"
#include "kit/WindowContract.h"

using namespace scrivette;
using namespace scrivette::test;

namespace {

// A mail as a web page gives it: indented, with trailing blanks.
const char* const kMail =
    "    From: someone@example.com\n"
    "    Date: Mon, 5 Jan 1998 12:34:56 +0900   \n"
    "\n"
    "    \xe6\x9c\xac\xe6\x96\x87\xe3\x81\xa7\xe3\x81\x99\n";  // 本文です
// The same mail after analysis: the indent and the blanks after "+0900" are gone, while the empty
// line between header and body stays. The newline that ends kMail yields no fifth entry, so the
// list equals MemoLines() only if the memo text has no newline at its end.
const QStringList kCleanedMail = {
    "From: someone@example.com", "Date: Mon, 5 Jan 1998 12:34:56 +0900", "",
    QString::fromUtf8("\xe6\x9c\xac\xe6\x96\x87\xe3\x81\xa7\xe3\x81\x99")};
// The name for 5 Jan 1998 under the default date format YYMMDD: 98, 01, 05.
const char* const kProposedName = "980105";

// Expected texts are written as UTF-8 literals, so they pass through here before being compared
// with what the widgets hold.
QString U(const char* utf8) { return QString::fromUtf8(utf8); }

// The section's key lines as the settings file holds them now.
std::vector<std::string> SectionLines(const std::filesystem::path& ini,
                                      const std::string& section) {
    // Walks the file byte by byte and collects the non-empty lines between the wanted header and
    // the next one, in file order. The callers compare the whole vector, so they check the order
    // of the keys as well as their values.
    std::vector<std::string> lines;
    bool inside = false;
    std::string line;
    // The added newline ends the last line even when the file has none there; without it that line
    // would stay in the buffer and be lost.
    const std::string text = ReadBytes(ini) + "\n";
    for (char c : text) {
        // CR and LF each end a line, so a CRLF pair produces one real line and one empty one,
        // which the test for emptiness below drops.
        if (c != '\r' && c != '\n') {
            line += c;
            continue;
        }
        if (!line.empty()) {
            // Each header line sets the flag anew, so the header of another section ends the
            // collecting. Header lines themselves are not collected.
            if (line.front() == '[')
                inside = line == "[" + section + "]";
            else if (inside)
                lines.push_back(line);
        }
        line.clear();
    }
    return lines;
}

// One window with its own folder, settings file and scripted dialogs.
struct BenchWindow {
    // Members are destroyed in reverse order: the window goes first, then the seams and the folder
    // it was given. Keep form last.
    TempFolder folder;
    ScriptedSeams seams;
    std::unique_ptr<MainWindow> form;

    // The window is built here and not with the bench, so a test can first write the settings file
    // or other files. A second call builds the new window before the assignment destroys the old
    // one; a test that needs the old one gone first resets form itself.
    MainWindow& Start() {
        form = std::make_unique<MainWindow>(seams, folder.Ini(), folder.Path());
        return *form;
    }
    // Keyboard focus and window shortcuts need an active window, so the tests that send keys call
    // this before setFocus. A failing QVERIFY in a helper returns from the helper only; the test
    // is marked as failed but runs on.
    void ShowActive() {
        form->show();
        QApplication::setActiveWindow(form.get());
        QVERIFY(QTest::qWaitForWindowActive(form.get()));
    }
    // The widgets are looked up by object name, so these names are part of what the window must
    // keep. A renamed widget gives a null pointer here.
    QPlainTextEdit* Memo() const { return form->findChild<QPlainTextEdit*>("memo"); }
    QLineEdit* Output() const { return form->findChild<QLineEdit*>("outputFileEdit"); }
    QString Status() const { return form->findChild<QStatusBar*>("statusBar")->currentMessage(); }
    // An empty memo gives a list with one empty string, not an empty list, because split() returns
    // the whole text when it finds no separator.
    QStringList MemoLines() const { return Memo()->toPlainText().split('\n'); }
    QAction* Action(const char* name) const { return form->findChild<QAction*>(name); }
    // Runs the command as the menu does, and trigger() returns only after the directly connected
    // handlers have run, so results can be checked on the next line. The enabled check matters:
    // QAction ignores trigger() while disabled, and a test expecting no change would then pass
    // without running anything.
    void Trigger(const char* name) {
        QAction* action = Action(name);
        QVERIFY2(action != nullptr, name);
        QVERIFY2(action->isEnabled(), name);
        action->trigger();
    }
    std::filesystem::path MailFolder() const { return folder.Path() / "mail"; }
    // Settings with the ordinary save folder "mail/" and more lines.
    void WriteSettings(std::initializer_list<std::string> more = {}) {
        // Call this before Start(), since the window takes its settings while it is built. It also
        // creates the mail folder, which tests that place files there rely on.
        std::filesystem::create_directory(MailFolder());
        std::string text = "[File]\r\nDefaultPath=" + MailFolder().string() + "/\r\n";
        // The extra lines follow DefaultPath directly, so they still belong to [File] until one of
        // them opens another section. The magazine tests put MailMagPath first for this reason.
        for (const std::string& line : more) text += line + "\r\n";
        WriteBytes(folder.Ini(), text);
    }
};

void SetClipboardText(const QString& text) { QGuiApplication::clipboard()->setText(text); }

}  // namespace

// Qt Test runs each private slot as a test; a slot with the suffix _data supplies the rows for its
// namesake, which then runs once per row. The tests build a window on a folder of their own, drive
// it through its actions or events, and compare widgets, files and the calls recorded by the
// scripted dialogs.
class MainWindowTest : public QObject {
    Q_OBJECT
private slots:
    void cleanup();

    void startsWithoutSettingsFile();
    void missingStoredFaceIsStoodInFor();
    void startsWithSettingsFile();
    void startsWhenSettingsCannotBeRead();
    void handEditedPositionStaysOnTheScreen_data();
    void handEditedPositionStaysOnTheScreen();
    void menuCaptions_data();
    void menuCaptions();
    void shortcutsRunTheirCommands_data();
    void shortcutsRunTheirCommands();

    void pasteKeyRunsThePasteCommand_data();
    void pasteKeyRunsThePasteCommand();
    void pasteWithoutTextChangesNothing();
    void pasteOfBlankLinesFails();
    void unnamedMailsKeepTheirStatusTexts_data();
    void unnamedMailsKeepTheirStatusTexts();

    void opensTheChosenFile();
    void openCancelledChangesNothing();
    void openUnreadableFileIsReported();

    void dropReadsOnlyTheFirstFile();
    void dropUnreadableFileIsReported();
    void dropIsOnlyEverACopy_data();
    void dropIsOnlyEverACopy();

    void savesOnceNeverReplaces();
    void autoSavesAfterPaste();
    void saveFailureIsReported();
    void autoSaveFailureIsReportedAsTheMenuSaves();
    void mailWithoutDateLineGetsNoName_data();
    void mailWithoutDateLineGetsNoName();
    void uneditedMemoSavesItsBytes();
    void editedMemoIsReencoded();
    void duplicateIndicatorNamesTheSameFile_data();
    void duplicateIndicatorNamesTheSameFile();
    void duplicateIndicatorLeavesTheAutomaticSave();
    void opensAnEmlFileAsAMessage();

    void menuShowsItsDialog_data();
    void menuShowsItsDialog();

    void commandsHeldOffDuringAnalysis();
    void closeWaitsForTheAnalysis();
    void exitClosesWithoutWriting();

    void fontKeys_data();
    void fontKeys();
    void fontCancelledWritesNothing();
    void positionKeys();
    void unwritableSettingsAreReported_data();
    void unwritableSettingsAreReported();
    void manualFromTheProgramFolder_data();
    void manualFromTheProgramFolder();
    void manualWithoutViewerIsReported();

    void memoMenuPasteRunsThePasteCommand();
    void outputTipShowsTheSavePath_data();
    void outputTipShowsTheSavePath();
};

void MainWindowTest::cleanup() {
    // The clipboard is shared by the whole process, so a mail left by one test could be pasted by
    // the next. This runs after each test and each data row.
    QGuiApplication::clipboard()->clear();
    QVERIFY(QApplication::topLevelWidgets().isEmpty() ||
            std::none_of(QApplication::topLevelWidgets().begin(),
                         QApplication::topLevelWidgets().end(),
                         [](QWidget* w) { return w->isVisible(); }));
}

void MainWindowTest::startsWithoutSettingsFile() {
    BenchWindow w;
    MainWindow& form = w.Start();
    QCOMPARE(form.windowTitle(), QString("Scrivette"));
    QCOMPARE(w.Status(), QString());
    QCOMPARE(w.Memo()->toPlainText(), QString());
    QCOMPARE(w.Output()->text(), QString());
    // The memo's own count is zero for an empty text, unlike the one empty entry that MemoLines()
    // would give.
    QCOMPARE(form.MemoLineCount(), std::size_t{0});
    QCOMPARE(form.MemoText(), std::string());

    const MainState& state = form.State();
    // The values that hold when no file supplies them. The file names expected elsewhere, such as
    // 980105.TXT, are made of this date format and this extension.
    QCOMPARE(state.extension, std::string(".TXT"));
    QCOMPARE(state.dateFormat, std::string("YYMMDD"));
    QCOMPARE(state.lineLimit, 10);
    QVERIFY(state.mailFolder.empty() && state.magazineFolder.empty());
    QVERIFY(!state.autoSave && !state.removeFrame);
    QVERIFY(state.findStrings.Empty() && state.serviceNames.Empty());

    QCOMPARE(form.pos(), QPoint(0, 0));
    QCOMPARE(form.size(), QSize(400, 270));
    const QFont memoFont = w.Memo()->font();
    QCOMPARE(memoFont.pointSize(), 9);
    QVERIFY(!memoFont.bold() && !memoFont.italic());

    // family() returns the name that was asked for, even when the face is not installed, so this
    // comparison also holds on a machine without it.
    QCOMPARE(form.font().family(), U("ＭＳ Ｐゴシック"));
    QCOMPARE(form.font().pointSize(), 9);
    // From here on the fixed layout is checked in pixels, so a change of margins or heights in the
    // window shows up here first.
    QCOMPARE(form.findChild<QWidget*>("outputPanel")->height(), 33);
    QCOMPARE(form.findChild<QLabel*>("outputLabel")->pos(), QPoint(8, 10));
    QCOMPARE(form.findChild<QLabel*>("outputLabel")->text(), U("出力ﾌｧｲﾙ名"));
    QCOMPARE(w.Output()->geometry(), QRect(80, 6, 121, 20));
    QCOMPARE(form.findChild<QStatusBar*>("statusBar")->height(), 19);
    QCOMPARE(w.Memo()->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
    QCOMPARE(w.Memo()->lineWrapMode(), QPlainTextEdit::WidgetWidth);
    QVERIFY(!w.Memo()->isReadOnly() && !w.Output()->isReadOnly());
    QVERIFY(w.seams.errors.isEmpty());

    // The dialogs are made when first shown, not at the start.
    QVERIFY(form.findChildren<QDialog*>(Qt::FindDirectChildrenOnly).isEmpty());
}

void MainWindowTest::missingStoredFaceIsStoodInFor() {
    // On a machine that has the face no substitute is needed, so there is nothing to test.
    if (QFontDatabase::hasFamily(U("ＭＳ ゴシック")))
        QSKIP("the stored default face is installed on this machine");
    BenchWindow w;
    w.Start();
    // An installed fixed-pitch Japanese face, or the system's fixed-pitch
    // one, stands in.
    const QFont memoFont = w.Memo()->font();
    // The second alternative is for a system whose fixed-pitch font reports a family name that the
    // font database does not list.
    QVERIFY2(QFontDatabase::hasFamily(memoFont.family()) ||
                 memoFont.family() == QFontDatabase::systemFont(QFontDatabase::FixedFont).family(),
             qPrintable(memoFont.family()));
    // Only the face is replaced; the stored size stays.
    QCOMPARE(memoFont.pointSize(), 9);
}

void MainWindowTest::startsWithSettingsFile() {
    BenchWindow w;
    // Each value differs from its default (.TXT, 10, 9 points, upright, 0/0, 400 by 270), so a key
    // that is not read makes a comparison below fail.
    w.folder.WriteIni({"[File]", "Extension=.eml", "[Format]", "LineLimit=5", "[Font]",
                       "Name=DejaVu Sans", "Size=14", "Style=Italic", "[Position]", "Left=30",
                       "Top=40", "Width=500", "Height=300"});
    MainWindow& form = w.Start();
    // The extension is taken as written, lower case included.
    QCOMPARE(form.State().extension, std::string(".eml"));
    QCOMPARE(form.State().lineLimit, 5);
    const QFont memoFont = w.Memo()->font();
    QCOMPARE(memoFont.family(), QString("DejaVu Sans"));
    QCOMPARE(memoFont.pointSize(), 14);
    QVERIFY(memoFont.italic() && !memoFont.bold());
    QCOMPARE(form.pos(), QPoint(30, 40));
    QCOMPARE(form.windowTitle(), QString("Scrivette"));
    QCOMPARE(w.Status(), QString());
    // The stored bounds are the outer ones, frame included.
    form.show();
    // The frame is known only once the window system has shown the window, hence the retrying
    // comparison instead of a direct one.
    QTRY_COMPARE(form.frameGeometry(), QRect(30, 40, 500, 300));
}

void MainWindowTest::startsWhenSettingsCannotBeRead() {
    BenchWindow w;
    std::filesystem::create_directory(w.folder.Ini());  // a folder where the file should be
    MainWindow& form = w.Start();
    // A settings path that exists but cannot be read is reported once, whereas a missing file is
    // silent, as startsWithoutSettingsFile checks. In both cases the window starts with the
    // defaults.
    QCOMPARE(w.seams.errors.size(), 1);
    QCOMPARE(form.State().extension, std::string(".TXT"));
    QCOMPARE(form.State().lineLimit, 10);
    QCOMPARE(form.size(), QSize(400, 270));
    QCOMPARE(w.Memo()->font().pointSize(), 9);
    QCOMPARE(form.windowTitle(), QString("Scrivette"));
}

void MainWindowTest::handEditedPositionStaysOnTheScreen_data() {
    QTest::addColumn<QString>("value");
    // With all four keys at the largest int, Left + Width does not fit in an int, so bounds worked
    // out by plain addition would overflow.
    QTest::newRow("all max") << "2147483647";
    QTest::newRow("all min") << "-2147483648";
    // Here the sums still fit (100000 + 100000 = 200000), but the window would lie beyond an
    // ordinary screen and be larger than it.
    QTest::newRow("huge size") << "100000";
}

// Whatever a hand-edited file holds, the window fits the screen's available
// area, and the file keeps its values until the position command runs.
void MainWindowTest::handEditedPositionStaysOnTheScreen() {
    QFETCH(QString, value);
    const std::string v = value.toStdString();
    BenchWindow w;
    w.folder.WriteIni({"[Position]", "Left=" + v, "Top=" + v, "Width=" + v, "Height=" + v});
    // Kept so that the last comparison can show that starting and showing the window leave the
    // file byte for byte as it was.
    const std::string stored = ReadBytes(w.folder.Ini());
    MainWindow& form = w.Start();
    form.show();
    // The frame must be in place before it is measured, as the check covers the outer bounds and
    // not just the client area.
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    const QRect area = form.screen()->availableGeometry();
    QVERIFY2(area.contains(form.frameGeometry()),
             qPrintable(QString("%1 %2 %3 %4")
                            .arg(form.frameGeometry().x())
                            .arg(form.frameGeometry().y())
                            .arg(form.frameGeometry().width())
                            .arg(form.frameGeometry().height())));
    QCOMPARE(ReadBytes(w.folder.Ini()), stored);
    form.close();
}

void MainWindowTest::menuCaptions_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QKeySequence>("shortcut");  // shown in the menu beside the caption
    // Object name, caption, shortcut. An empty third entry becomes an empty key sequence, so those
    // rows also check that the command has no shortcut.
    const char* const rows[][3] = {
        {"fileMenu", "ﾌｧｲﾙ(&F)", ""},
        {"openAction", "開く(&O)...", "Ctrl+O"},
        {"saveAction", "保存(&S)", "Ctrl+S"},
        {"exitAction", "終了(&X)", ""},
        {"editMenu", "編集(&E)", ""},
        {"pasteAction", "貼り付け(&P)", "Ctrl+V"},
        {"findAction", "検索(&F)...", "Ctrl+F"},
        {"lossListAction", "変換できなかった文字(&L)...", ""},
        {"settingsMenu", "設定(&S)", ""},
        {"fileSettingsAction", "ﾌｧｲﾙ設定(&F)...", ""},
        {"magazineHeadersAction", "ﾌｧｲﾙﾍｯﾀﾞ設定(&H)...", ""},
        {"webMailAction", "Webﾒｰﾙ設定(&W)...", ""},
        {"fontAction", "ﾌｫﾝﾄ設定(&T)...", ""},
        {"positionAction", "位置保存(&P)", ""},
        {"helpMenu", "ﾍﾙﾌﾟ(&H)", ""},
        {"manualAction", "HTMLﾏﾆｭｱﾙ(&M)", "F1"},
        {"aboutAction", "ﾊﾞｰｼﾞｮﾝ情報(&A)", ""},
    };
    for (const auto& row : rows)
        QTest::newRow(row[0]) << QString(row[0]) << U(row[1]) << QKeySequence(row[2]);
}

void MainWindowTest::menuCaptions() {
    QFETCH(QString, name);
    QFETCH(QString, caption);
    QFETCH(QKeySequence, shortcut);
    BenchWindow w;
    MainWindow& form = w.Start();
    QAction* action = form.findChild<QAction*>(name);
    // The menus are found as QMenu objects; their caption sits on the action that represents them
    // in the menu bar. For an ordinary command this lookup finds nothing and the action found
    // above stays.
    if (auto* menu = form.findChild<QMenu*>(name)) action = menu->menuAction();
    QVERIFY(action != nullptr);
    QCOMPARE(action->text(), caption);
    QCOMPARE(action->shortcut(), shortcut);
}

// The standard keys run their commands wherever the focus is, beside the
// paste key.
void MainWindowTest::shortcutsRunTheirCommands_data() {
    QTest::addColumn<QString>("focus");
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<QString>("ran");  // what shows that the command ran
    // Three keys times two focus widgets give six rows. The last column names the effect to look
    // for, since each command leaves a different trace.
    for (const char* focus : {"memo", "outputFileEdit"}) {
        const QString f(focus);
        QTest::addRow("Ctrl+O, %s", focus)
            << f << int(Qt::Key_O) << int(Qt::ControlModifier) << "open dialog";
        QTest::addRow("Ctrl+S, %s", focus)
            << f << int(Qt::Key_S) << int(Qt::ControlModifier) << "save";
        QTest::addRow("F1, %s", focus) << f << int(Qt::Key_F1) << int(Qt::NoModifier) << "manual";
    }
}

void MainWindowTest::shortcutsRunTheirCommands() {
    QFETCH(QString, focus);
    QFETCH(int, key);
    QFETCH(int, modifiers);
    QFETCH(QString, ran);
    BenchWindow w;
    // The manual must exist for F1 to reach the document call; otherwise the command would report
    // an error instead.
    WriteBytes(w.folder.Path() / "scrivet.html", "<html></html>");
    w.Start();
    w.ShowActive();
    QWidget* target = w.form->findChild<QWidget*>(focus);
    target->setFocus();
    // The key goes to the focused widget like a real key press, so a shortcut gets its chance
    // before the widget handles the key as text input.
    QTest::keyClick(target, Qt::Key(key), Qt::KeyboardModifiers(modifiers));
    // No answer is scripted, so the dialog counts as cancelled; its recorded title is proof enough
    // that the command ran.
    if (ran == "open dialog") QCOMPARE(w.seams.openTitles, QStringList{U("ﾒｰﾙﾌｧｲﾙを開く")});
    // With no name in the output field the save stops at this message, which shows that the
    // command ran without the need for a folder or a file.
    if (ran == "save") QCOMPARE(w.Status(), U("ファイル名が設定されていません"));
    if (ran == "manual") QCOMPARE(w.seams.documents.size(), 1);
    w.form->close();
}

void MainWindowTest::pasteKeyRunsThePasteCommand_data() {
    QTest::addColumn<QString>("focus");
    QTest::newRow("memo") << QString("memo");
    QTest::newRow("output-file field") << QString("outputFileEdit");
}

void MainWindowTest::pasteKeyRunsThePasteCommand() {
    QFETCH(QString, focus);
    BenchWindow w;
    w.Start();
    w.ShowActive();
    // Old text in both places shows that the paste replaces the memo and the name rather than
    // inserting at the cursor.
    w.Memo()->setPlainText("an old mail");
    w.Output()->setText("old");
    SetClipboardText(U(kMail));
    QWidget* target = w.form->findChild<QWidget*>(focus);
    target->setFocus();
    // In the output field Ctrl+V would by itself insert the clipboard text there. The row for that
    // field checks that the window's command takes the key instead: the memo is filled and the
    // field gets the proposed name.
    QTest::keyClick(target, Qt::Key_V, Qt::ControlModifier);
    QCOMPARE(w.MemoLines(), kCleanedMail);
    QCOMPARE(w.Output()->text(), QString(kProposedName));
    QCOMPARE(w.form->windowTitle(), QString("Scrivette"));
    QCOMPARE(w.Status(), QString());
}

void MainWindowTest::pasteWithoutTextChangesNothing() {
    BenchWindow w;
    MainWindow& form = w.Start();
    // Status, title and memo all get a value that a paste would overwrite, so each can show that
    // the command stopped before touching anything.
    form.SetStatus(Sjis("保存完了"));
    form.SetTitle("Scrivette [a.txt]");
    w.Memo()->setPlainText("kept");
    auto* picture = new QMimeData;
    picture->setImageData(QImage(2, 2, QImage::Format_RGB32));
    // The clipboard takes ownership of the data object, so it is not deleted here. It holds an
    // image and no text.
    QGuiApplication::clipboard()->setMimeData(picture);
    w.Trigger("pasteAction");
    QCOMPARE(w.Status(), U("保存完了"));
    QCOMPARE(form.windowTitle(), QString("Scrivette [a.txt]"));
    QCOMPARE(w.Memo()->toPlainText(), QString("kept"));
    QVERIFY(w.seams.errors.isEmpty());
}

void MainWindowTest::pasteOfBlankLinesFails() {
    BenchWindow w;
    MainWindow& form = w.Start();
    form.SetTitle("Scrivette [a.txt]");
    // This clipboard does hold text, but no line of it survives the cleaning. Unlike the picture
    // above, it starts an analysis: the title loses its file name and the status reports the
    // failure.
    SetClipboardText("  \n\t\n");
    w.Trigger("pasteAction");
    QCOMPARE(w.Status(), U("処理できませんでした"));
    QCOMPARE(form.windowTitle(), QString("Scrivette"));
    QVERIFY(w.seams.errors.isEmpty());
    // The failing path must release the busy state too, or the window would go on refusing
    // commands.
    QVERIFY(!form.Busy());
}

// A mail the analysis names no file for: the status line says what it
// always said, whatever the outcome is called.
void MainWindowTest::unnamedMailsKeepTheirStatusTexts_data() {
    QTest::addColumn<QString>("mail");
    QTest::addColumn<bool>("autoSave");
    QTest::addColumn<bool>("seriesTaken");
    QTest::addColumn<QString>("status");
    const QString failed = U("処理できませんでした");
    QTest::newRow("blanks only") << QString("  \n\t\n \n") << false << false << failed;
    // A missing date line is no failure: the status ends up empty. Only when a save follows, as in
    // the next row, does the missing name get a message.
    QTest::newRow("no date line") << QString("Hello\nbody\n") << false << false << QString();
    QTest::newRow("no date line, saved automatically")
        << QString("Hello\nbody\n") << true << false << U("ファイル名が設定されていません");
    // The line has the form of a date, but February has no 31st day, and that counts as a failure
    // rather than as a mail without a date.
    QTest::newRow("day not in the calendar")
        << QString("Date: 31 Feb 1998\nbody\n") << false << false << failed;
    // The date is good, yet no name of the series for 980105 is free in the mail folder.
    QTest::newRow("series full") << U(kMail) << false << true << failed;
    QTest::newRow("series full, saved automatically") << U(kMail) << true << true << failed;
}

void MainWindowTest::unnamedMailsKeepTheirStatusTexts() {
    QFETCH(QString, mail);
    QFETCH(bool, autoSave);
    QFETCH(bool, seriesTaken);
    QFETCH(QString, status);
    BenchWindow w;
    if (autoSave)
        w.WriteSettings({"[Setting]", "AutoSave=1"});
    else
        w.WriteSettings();
    // Must come after WriteSettings, which creates the folder these files go into.
    if (seriesTaken) TakeEveryName(w.MailFolder().string() + "/", kProposedName, ".TXT");
    MainWindow& form = w.Start();
    // Without this text an expected empty status could not be told from one that was never set.
    form.SetStatus("before");
    SetClipboardText(mail);
    w.Trigger("pasteAction");
    QCOMPARE(w.Status(), status);
    QCOMPARE(w.Output()->text(), QString());
    QVERIFY(w.seams.errors.isEmpty());
    QVERIFY(!form.Busy());
}

void MainWindowTest::opensTheChosenFile() {
    BenchWindow w;
    MainWindow& form = w.Start();
    std::filesystem::create_directory(w.folder.Path() / "in");
    const auto file = w.folder.Path() / "in" / "mail one.txt";
    // The file holds Shift_JIS bytes while the clipboard tests hand over Unicode text; both ways
    // in must lead to the same cleaned lines.
    WriteBytes(file, Sjis(kMail));
    // Each answer serves one showing of the dialog, in order. With none left the dialog behaves as
    // cancelled.
    w.seams.openAnswers.emplace_back(QPath(file));
    w.Trigger("openAction");
    QCOMPARE(w.seams.openTitles, QStringList{U("ﾒｰﾙﾌｧｲﾙを開く")});
    QCOMPARE(w.seams.openFilters, QStringList{U("ﾃｷｽﾄﾌｧｲﾙ (*.TXT);;ﾒｰﾙ ﾒｯｾｰｼﾞ (*.eml);;全てのﾌｧｲﾙ (*.*)")});
    // Only the file's name appears in the title, with its space and without the folder "in".
    QCOMPARE(form.windowTitle(), QString("Scrivette [mail one.txt]"));
    QCOMPARE(w.MemoLines(), kCleanedMail);
    QCOMPARE(w.Output()->text(), QString(kProposedName));
    QCOMPARE(w.Status(), QString());
}

void MainWindowTest::openCancelledChangesNothing() {
    BenchWindow w;
    MainWindow& form = w.Start();
    form.SetStatus("before");
    w.Trigger("openAction");  // no answer scripted: the user cancels
    QCOMPARE(w.seams.openTitles.size(), 1);
    QCOMPARE(w.Status(), QString("before"));
    QCOMPARE(form.windowTitle(), QString("Scrivette"));
    QCOMPARE(w.Memo()->toPlainText(), QString());
}

void MainWindowTest::openUnreadableFileIsReported() {
    BenchWindow w;
    MainWindow& form = w.Start();
    const auto good = w.folder.Path() / "good.txt";
    WriteBytes(good, Sjis(kMail));
    // Two answers for two runs: the first fills the window, the second names a file that does not
    // exist.
    w.seams.openAnswers.emplace_back(QPath(good));
    w.seams.openAnswers.emplace_back(QPath(w.folder.Path() / "missing.txt"));
    w.Trigger("openAction");
    w.Trigger("openAction");
    QCOMPARE(w.seams.errors.size(), 1);
    QVERIFY2(w.seams.errors[0].contains("missing.txt"), qPrintable(w.seams.errors[0]));
    // The text for a running analysis is set before the file is read and stays when reading fails.
    // Title, memo and proposed name still belong to the first mail.
    QCOMPARE(w.Status(), U("解析中"));
    QCOMPARE(form.windowTitle(), QString("Scrivette [good.txt]"));
    QCOMPARE(w.MemoLines(), kCleanedMail);
    QCOMPARE(w.Output()->text(), QString(kProposedName));
    // The window goes on: the next command works.
    QVERIFY(!form.Busy());
    QVERIFY(w.Action("openAction")->isEnabled());
}

void MainWindowTest::dropReadsOnlyTheFirstFile() {
    BenchWindow w;
    MainWindow& form = w.Start();
    const auto a = w.folder.Path() / "a.txt";
    WriteBytes(a, Sjis(kMail));
    // The other files carry dates of their own, which would give 010201 and 020301. The name
    // 980105 below thus proves that the first file alone was used.
    WriteBytes(w.folder.Path() / "b.txt", "Date: 1 Feb 2001\n");
    WriteBytes(w.folder.Path() / "c", "Date: 1 Mar 2002\n");
    const auto data = FileUrls({a, w.folder.Path() / "b.txt", w.folder.Path() / "c"});
    QVERIFY(DragEnterAccepted(&form, *data));
    QVERIFY(Drop(&form, *data));
    QCOMPARE(form.windowTitle(), QString("Scrivette [a.txt]"));
    QCOMPARE(w.MemoLines(), kCleanedMail);
    QCOMPARE(w.Output()->text(), QString(kProposedName));
    QVERIFY(w.seams.errors.isEmpty());
    QVERIFY(DragEnterAccepted(&form, *data));  // accepting again afterwards
}

void MainWindowTest::dropUnreadableFileIsReported() {
    BenchWindow w;
    MainWindow& form = w.Start();
    // The drop itself is accepted, because a folder is a local path like any other at that point;
    // the failure comes up on reading and is reported once.
    QVERIFY(Drop(&form, *FileUrls({w.folder.Path()})));  // a folder
    QCOMPARE(w.seams.errors.size(), 1);
    QCOMPARE(w.Status(), U("解析中"));
    QCOMPARE(form.windowTitle(), QString("Scrivette"));

    const auto a = w.folder.Path() / "a.txt";
    WriteBytes(a, Sjis(kMail));
    const auto data = FileUrls({a});
    // After the failed drop the window must accept another one and process it as usual.
    QVERIFY(DragEnterAccepted(&form, *data));
    QVERIFY(Drop(&form, *data));
    QCOMPARE(form.windowTitle(), QString("Scrivette [a.txt]"));
    QCOMPARE(w.MemoLines(), kCleanedMail);
}

void MainWindowTest::dropIsOnlyEverACopy_data() {
    QTest::addColumn<int>("offered");
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<bool>("taken");
    QTest::newRow("copy offered") << int(Qt::CopyAction) << int(Qt::NoModifier) << true;
    // The modifier makes the proposed action differ from a copy, although the source also allows a
    // copy. The window must pick the copy itself and not take over the proposal.
    QTest::newRow("copy or move, move proposed")
        << int(Qt::CopyAction | Qt::MoveAction) << int(Qt::ShiftModifier) << true;
    QTest::newRow("copy, move or link, link proposed")
        << int(Qt::CopyAction | Qt::MoveAction | Qt::LinkAction) << int(Qt::AltModifier) << true;
    // The source allows no copy at all, so the drop must be refused.
    QTest::newRow("move only") << int(Qt::MoveAction) << int(Qt::NoModifier) << false;
}

// A source that honours a move would delete the file once it was read: the
// window takes every drop as a copy, and refuses one it cannot copy.
void MainWindowTest::dropIsOnlyEverACopy() {
    QFETCH(int, offered);
    QFETCH(int, modifiers);
    QFETCH(bool, taken);
    BenchWindow w;
    MainWindow& form = w.Start();
    const auto a = w.folder.Path() / "a.txt";
    WriteBytes(a, Sjis(kMail));
    const DropTaken result = DropWithActions(&form, *FileUrls({a}), Qt::DropActions(offered),
                                             Qt::KeyboardModifiers(modifiers));
    // The answer is checked twice, for the entering drag and for the drop, since the source acts
    // on the action that the drop reports.
    const Qt::DropAction expected = taken ? Qt::CopyAction : Qt::IgnoreAction;
    QCOMPARE(result.drag, expected);
    QCOMPARE(result.drop, expected);
    QCOMPARE(form.windowTitle(), taken ? QString("Scrivette [a.txt]") : QString("Scrivette"));
    QVERIFY(std::filesystem::exists(a));
}

void MainWindowTest::savesOnceNeverReplaces() {
    BenchWindow w;
    w.WriteSettings();
    w.Start();
    SetClipboardText(U(kMail));
    w.Trigger("pasteAction");
    QCOMPARE(w.Output()->text(), QString(kProposedName));
    w.Trigger("saveAction");
    QCOMPARE(w.Status(), U("保存完了"));
    const auto saved = w.MailFolder() / "980105.TXT";
    // The saved bytes are compared with what the window reports as the memo's text, CRLF after the
    // last line included.
    const std::string content = w.form->MemoText();
    QCOMPARE(ReadBytes(saved), content);
    QVERIFY(content.ends_with("\r\n"));

    // Changing the memo leaves the output field alone, so the second save aims at the same name,
    // 980105.TXT. It must be refused and the first content must stay.
    w.Memo()->setPlainText("changed");
    w.Trigger("saveAction");
    QCOMPARE(w.Status(), U("既にファイルが存在しています"));
    QCOMPARE(ReadBytes(saved), content);
}

void MainWindowTest::autoSavesAfterPaste() {
    BenchWindow w;
    w.WriteSettings({"[Setting]", "AutoSave=1"});
    w.Start();
    SetClipboardText(U(kMail));
    w.Trigger("pasteAction");
    // No save command was triggered: the paste ran the save itself, and its message is the one
    // left in the status line.
    QCOMPARE(w.Status(), U("保存完了"));
    QCOMPARE(ReadBytes(w.MailFolder() / "980105.TXT"), w.form->MemoText());
}

// The analysed text of kMail, as the save writes it.
std::string AnalysedMail() {
    // Line by line in code page 932 with CRLF after each, the empty third line included. Files
    // written with this text count as identical to kMail after its analysis.
    std::string text;
    for (const QString& line : kCleanedMail) text += ToCp932(line) + "\r\n";
    return text;
}

void MainWindowTest::duplicateIndicatorNamesTheSameFile_data() {
    QTest::addColumn<QStringList>("same");   // files of mail/ holding the analysed text
    QTest::addColumn<QStringList>("other");  // files holding another text
    QTest::addColumn<QString>("shown");      // the indicator's text, empty when hidden
    QTest::newRow("identical to the name itself")
        << QStringList{"980105.TXT"} << QStringList{} << U("同じ内容: 980105.TXT");
    // 980105.TXT is taken by another text and 980105A.TXT is the next name of the series, so the
    // search goes on to it and finds the match.
    QTest::newRow("identical to a suffixed member")
        << QStringList{"980105A.TXT"} << QStringList{"980105.TXT"} << U("同じ内容: 980105A.TXT");
    // Here 980105A.TXT is missing, and the series ends at that gap. The identical file with the
    // letter B is not reached and the indicator stays hidden.
    QTest::newRow("identical outside the series")
        << QStringList{"980105B.TXT"} << QStringList{"980105.TXT"} << QString();
    QTest::newRow("different") << QStringList{} << QStringList{"980105.TXT"} << QString();
    QTest::newRow("no file of the name") << QStringList{} << QStringList{} << QString();
}

void MainWindowTest::duplicateIndicatorNamesTheSameFile() {
    QFETCH(QStringList, same);
    QFETCH(QStringList, other);
    QFETCH(QString, shown);
    BenchWindow w;
    w.WriteSettings();
    for (const QString& file : same)
        WriteBytes(w.MailFolder() / file.toStdString(), AnalysedMail());
    for (const QString& file : other) WriteBytes(w.MailFolder() / file.toStdString(), "other\r\n");
    w.Start();
    auto* indicator = w.form->findChild<QLabel*>("duplicateIndicator");
    QVERIFY(indicator != nullptr);
    SetClipboardText(U(kMail));
    w.Trigger("pasteAction");
    // The window is not shown in this test, so isVisible() would be false in each row.
    // isVisibleTo() tells whether the label would appear if its window did.
    QCOMPARE(indicator->isVisibleTo(w.form.get()), !shown.isEmpty());
    if (!shown.isEmpty()) QCOMPARE(indicator->text(), shown);
    QCOMPARE(w.Status(), QString());  // the status line's text is the analysis's own

    // The next mail, of another name, hides it again.
    SetClipboardText(U("Date: 6 Jan 1998\nanother\n"));
    w.Trigger("pasteAction");
    QVERIFY(!indicator->isVisibleTo(w.form.get()));
}

// With automatic saving the mail is saved as always; the indicator tells
// the user it was stored already.
void MainWindowTest::duplicateIndicatorLeavesTheAutomaticSave() {
    BenchWindow w;
    w.WriteSettings({"[Setting]", "AutoSave=1"});
    WriteBytes(w.MailFolder() / "980105.TXT", AnalysedMail());
    w.Start();
    SetClipboardText(U(kMail));
    w.Trigger("pasteAction");
    QCOMPARE(w.Status(), U("保存完了"));
    // 980105.TXT existed before, so the copy goes to the next free name, 980105A.TXT, and the
    // older file is not replaced.
    QCOMPARE(ReadBytes(w.MailFolder() / "980105A.TXT"), AnalysedMail());
    // The indicator names the file found before the save, not the copy that the save has just
    // written.
    QCOMPARE(w.form->findChild<QLabel*>("duplicateIndicator")->text(), U("同じ内容: 980105.TXT"));
}

// An .eml file is a mail message: MIME decoded, named from its Date: header
// (not from the Received: line above it).
void MainWindowTest::opensAnEmlFileAsAMessage() {
    BenchWindow w;
    w.Start();
    const auto file = w.folder.Path() / "mail.eml";
    // The two headers carry different days: the Received: line would give 980104, the Date: line
    // gives 980105. Subject and body are encoded, so the readable texts expected below appear only
    // if both were decoded.
    WriteBytes(file,
               "Received: by x; Sun, 4 Jan 1998 23:00:00 +0900\r\n"
               "Date: Mon, 5 Jan 1998 12:34:56 +0900\r\n"
               "Subject: =?utf-8?b?SGVsbG8=?=\r\n"
               "Content-Transfer-Encoding: base64\r\n\r\n" +
                   std::string("Ym9keSB0ZXh0Cg==\r\n"));
    w.seams.openAnswers.emplace_back(QPath(file));
    w.Trigger("openAction");
    QCOMPARE(w.form->windowTitle(), QString("Scrivette [mail.eml]"));
    QCOMPARE(w.Output()->text(), QString(kProposedName));
    QVERIFY(w.MemoLines().contains("Subject: Hello"));
    QVERIFY(w.MemoLines().contains("body text"));
}

void MainWindowTest::saveFailureIsReported() {
    BenchWindow w;
    // The save folder is configured but does not exist, so the paste works and only the save
    // fails.
    w.folder.WriteIni({"[File]", "DefaultPath=" + (w.folder.Path() / "missing").string() + "/"});
    MainWindow& form = w.Start();
    SetClipboardText(U(kMail));
    w.Trigger("pasteAction");
    form.SetStatus("before");
    w.Trigger("saveAction");
    QCOMPARE(w.seams.errors.size(), 1);
    // A failed save from the menu is told through the error report alone and leaves the status
    // line as it was.
    QCOMPARE(w.Status(), QString("before"));
    // The save must not create the missing folder by itself.
    QVERIFY(!std::filesystem::exists(w.folder.Path() / "missing"));
}

// The automatic save that fails says what the menu save says: the file
// and the reason, in the error report; the status line says the analysis
// failed, and a menu save after it leaves that text.
void MainWindowTest::autoSaveFailureIsReportedAsTheMenuSaves() {
    BenchWindow w;
    w.folder.WriteIni({"[File]", "DefaultPath=" + (w.folder.Path() / "missing").string() + "/",
                       "[Setting]", "AutoSave=1"});
    w.Start();
    SetClipboardText(U(kMail));
    w.Trigger("pasteAction");
    QCOMPARE(w.seams.errors.size(), 1);
    QVERIFY2(w.seams.errors[0].contains(QPath(w.folder.Path() / "missing" / "980105.TXT")),
             qPrintable(w.seams.errors[0]));
    QCOMPARE(w.Status(), U("処理できませんでした"));
    QVERIFY(!w.form->Busy());

    // The name is still in the output field, so this save tries the same path. Both ways of saving
    // must word the error identically.
    w.Trigger("saveAction");
    QCOMPARE(w.seams.errors.size(), 2);
    QCOMPARE(w.seams.errors[1], w.seams.errors[0]);
    QCOMPARE(w.Status(), U("処理できませんでした"));
    QVERIFY(!std::filesystem::exists(w.folder.Path() / "missing"));
}

void MainWindowTest::mailWithoutDateLineGetsNoName_data() {
    QTest::addColumn<bool>("autoSave");
    QTest::newRow("saved from the menu") << false;
    QTest::newRow("saved automatically") << true;
}

// A mail without a date line after a named mail magazine: no name is
// proposed, and saving it says so instead of filing it under the
// magazine's name.
void MainWindowTest::mailWithoutDateLineGetsNoName() {
    QFETCH(bool, autoSave);
    BenchWindow w;
    const auto magazines = w.folder.Path() / "mag";
    std::filesystem::create_directory(magazines);
    // MailMagPath lands in [File], whose section WriteSettings has opened. The search text
    // "someone" occurs in the From line of kMail, so that mail counts as this magazine: "news" +
    // 980105, filed in the magazine folder.
    w.WriteSettings({"MailMagPath=" + magazines.string() + "/", "[Format]",
                     "FindString=\"someone\"", "FileHeader=news", "MailMagazine=true", "[Setting]",
                     std::string("AutoSave=") + (autoSave ? "1" : "0")});
    w.Start();
    SetClipboardText(U(kMail));
    w.Trigger("pasteAction");
    QCOMPARE(w.Output()->text(), QString("news980105"));
    if (!autoSave) w.Trigger("saveAction");
    QCOMPARE(w.Status(), U("保存完了"));

    // Neither a date nor the search text is in this mail, so whatever name appeared now could only
    // be left over from the mail before.
    SetClipboardText("Hello\nno date in this one\n");
    w.Trigger("pasteAction");
    QCOMPARE(w.Output()->text(), QString());
    // The tip shows the save path, so it has to go together with the name.
    QCOMPARE(w.Output()->toolTip(), QString());
    if (!autoSave) w.Trigger("saveAction");
    QCOMPARE(w.Status(), U("ファイル名が設定されていません"));
    // The first mail's file is intact and still the only one in the magazine folder. The mail
    // folder is empty, as the first mail belonged elsewhere and the second was not saved.
    QCOMPARE(ReadBytes(magazines / "news980105.TXT"), AnalysedMail());
    QCOMPARE(std::distance(std::filesystem::directory_iterator(magazines), {}), 1);
    QVERIFY(std::filesystem::is_empty(w.MailFolder()));
    QVERIFY(w.seams.errors.isEmpty());
}

namespace {
// Shared by the two memo tests below. The lines include bytes that are not valid text in the code
// page, so a plain trip through Unicode and back would not be enough to keep them.
const std::vector<std::string>& kRawLines = RawLines();
std::string Joined(const std::vector<std::string>& lines) { return CrLfText(lines); }
}  // namespace

void MainWindowTest::uneditedMemoSavesItsBytes() {
    BenchWindow w;
    w.WriteSettings();
    MainWindow& form = w.Start();
    const auto raw = w.folder.Path() / "raw.txt";
    // Written with CRLF after each line, the form in which the save writes too, so the bytes can
    // be compared directly at the end.
    WriteBytes(raw, Joined(kRawLines));
    w.seams.openAnswers.emplace_back(QPath(raw));
    w.Trigger("openAction");
    QCOMPARE(form.MemoLineCount(), kRawLines.size());
    // Each line must be available as the bytes that were read, before any save takes place.
    for (std::size_t i = 0; i < kRawLines.size(); ++i) QCOMPARE(form.MemoLine(i), kRawLines[i]);
    // A font change is no edit.
    w.Memo()->setFont(QFont("DejaVu Sans", 15));
    // The name is set by hand, so the target raw.TXT does not depend on what the analysis
    // proposed.
    w.Output()->setText("raw");
    w.Trigger("saveAction");
    QCOMPARE(w.Status(), U("保存完了"));
    QCOMPARE(ReadBytes(w.MailFolder() / "raw.TXT"), Joined(kRawLines));
}

void MainWindowTest::editedMemoIsReencoded() {
    BenchWindow w;
    MainWindow& form = w.Start();
    const auto raw = w.folder.Path() / "raw.txt";
    WriteBytes(raw, Joined(kRawLines));
    w.seams.openAnswers.emplace_back(QPath(raw));
    w.Trigger("openAction");
    // The edit happens at the very end of the text, so the lines above it must come out unchanged.
    w.Memo()->moveCursor(QTextCursor::End);
    // The X joins the last line and the newline starts another, which makes one line more than
    // before.
    w.Memo()->insertPlainText(U("X\n追加"));
    QCOMPARE(form.MemoLineCount(), kRawLines.size() + 1);
    QCOMPARE(form.MemoLine(0), kRawLines[0]);
    QCOMPARE(form.MemoLine(1), kRawLines[1]);  // invalid bytes survive the edit
    // The last line ended with the single byte 0x82, and the typed X follows it directly. The memo
    // keeps the byte as it was instead of replacing it with a substitute character.
    QCOMPARE(form.MemoLine(3), std::string("end\x82X"));
    QCOMPARE(form.MemoLine(4), Sjis("追加"));
    QVERIFY(form.MemoText().ends_with("end\x82X\r\n" + Sjis("追加") + "\r\n"));
    // Five lines have the indexes 0 to 4; an index equal to the count throws rather than giving an
    // empty line.
    QVERIFY_THROWS_EXCEPTION(std::exception, form.MemoLine(5));
}

void MainWindowTest::menuShowsItsDialog_data() {
    QTest::addColumn<QString>("command");
    QTest::addColumn<QString>("dialog");
    QTest::newRow("file settings") << "fileSettingsAction"
                                   << "scrivette::FileSettingsDialog";
    QTest::newRow("file headers") << "magazineHeadersAction"
                                  << "scrivette::MagazineHeadersDialog";
    QTest::newRow("web mail") << "webMailAction"
                              << "scrivette::WebMailDialog";
    QTest::newRow("about") << "aboutAction"
                           << "scrivette::AboutDialog";
}

void MainWindowTest::menuShowsItsDialog() {
    QFETCH(QString, command);
    QFETCH(QString, dialog);
    BenchWindow w;
    w.Start();
    // Made at the first showing, kept hidden for the next: the same box.
    std::vector<QDialog*> shown;
    for (int time = 0; time < 2; ++time) {
        // The command blocks while its modal dialog is open, so the closing must be queued
        // beforehand. The timer fires inside the dialog's own event loop, notes the box and
        // rejects it, and the command can return.
        QTimer::singleShot(0, [&] {
            if (auto* modal = qobject_cast<QDialog*>(QApplication::activeModalWidget())) {
                shown.push_back(modal);
                modal->reject();
            }
        });
        w.Trigger(command.toLatin1().constData());
    }
    // Also guards the indexing below: if no modal dialog had been open when a timer fired, an
    // entry would be missing.
    QCOMPARE(shown.size(), std::size_t{2});
    QCOMPARE(QString(shown[0]->metaObject()->className()), dialog);
    QCOMPARE(shown[1], shown[0]);
    QVERIFY(!shown[0]->isVisible());
    // Two showings leave a single dialog below the window, so the second one did not build
    // another.
    QCOMPARE(w.form->findChildren<QDialog*>(Qt::FindDirectChildrenOnly).size(), 1);
    QVERIFY(!std::filesystem::exists(w.folder.Ini()));  // closed without OK: nothing written
}

void MainWindowTest::commandsHeldOffDuringAnalysis() {
    BenchWindow w;
    w.WriteSettings();
    MainWindow& form = w.Start();
    // With this interval the analysis lets the event loop run while it works, so the timer queued
    // below fires in the middle of the paste. Otherwise there would be nothing to test from
    // inside.
    form.SetYieldInterval(0);
    const auto other = w.folder.Path() / "other.txt";
    WriteBytes(other, "Date: 1 Feb 2001\n");
    const auto data = FileUrls({other});
    // A file is ready for the open dialog, so an open command that was not held off would have
    // something to load and would show in the results.
    w.seams.openAnswers.emplace_back(QPath(other));

    bool ranInside = false;
    // Runs inside the paste triggered further down. A check that fails in here leaves just this
    // lambda, so the outcome is examined again after the paste has returned.
    QTimer::singleShot(0, &form, [&] {
        ranInside = true;
        QVERIFY(form.Busy());
        for (const char* name :
             {"openAction", "saveAction", "pasteAction", "fileSettingsAction",
              "magazineHeadersAction", "webMailAction", "fontAction", "positionAction"})
            QVERIFY2(!w.Action(name)->isEnabled(), name);
        QVERIFY(!DragEnterAccepted(&form, *data));
        QVERIFY(!Drop(&form, *data));
        // The clipboard changes while the first mail is being analysed. The result below must
        // still be that of kMail, so the analysis may not go back to the clipboard.
        SetClipboardText("Date: 1 Mar 2002\n");
        QTest::keyClick(w.Output(), Qt::Key_V, Qt::ControlModifier);
        QCOMPARE(w.Output()->text(), QString());  // the field does not paste either
        // These calls bypass the disabled menu actions: the methods themselves must refuse while
        // the window is busy.
        form.PasteText();
        form.OpenFile();
        form.SaveMail();
        form.ChooseMemoFont();
    });
    SetClipboardText(U(kMail));
    w.Trigger("pasteAction");

    // Without this flag the test would pass even if the timer never fired during the paste.
    QVERIFY(ranInside);
    QCOMPARE(form.windowTitle(), QString("Scrivette"));
    QCOMPARE(w.MemoLines(), kCleanedMail);
    QCOMPARE(w.Output()->text(), QString(kProposedName));
    // Each refused call has its trace here: no open dialog, no font dialog and no saved file.
    QVERIFY(w.seams.openTitles.isEmpty());
    QVERIFY(!w.seams.fontShown.has_value());
    QVERIFY(std::filesystem::is_empty(w.MailFolder()));
    // The end of the analysis must undo the whole hold: the busy state, the disabled commands and
    // the refusal of drags.
    QVERIFY(!form.Busy());
    QVERIFY(w.Action("pasteAction")->isEnabled());
    QVERIFY(DragEnterAccepted(&form, *data));
}

void MainWindowTest::closeWaitsForTheAnalysis() {
    BenchWindow w;
    MainWindow& form = w.Start();
    form.SetYieldInterval(0);
    form.show();
    // Starts as true, so the test fails if the timer does not fire inside the analysis.
    bool closedInside = true;
    // close() returns false when the window declines the close event, as it must while the
    // analysis is running.
    QTimer::singleShot(0, &form, [&] { closedInside = form.close(); });
    SetClipboardText(U(kMail));
    w.Trigger("pasteAction");
    QVERIFY(!closedInside);
    QCOMPARE(w.MemoLines(), kCleanedMail);  // the analysis ran to its end
    QCOMPARE(w.Output()->text(), QString(kProposedName));
    // The request is not forgotten: the window closes after the analysis, possibly only when the
    // event loop runs again, so the check retries.
    QTRY_VERIFY(!form.isVisible());
}

void MainWindowTest::exitClosesWithoutWriting() {
    BenchWindow w;
    MainWindow& form = w.Start();
    form.show();
    w.Memo()->setPlainText("unsaved");
    w.Trigger("exitAction");
    // The unsaved text neither holds the window back nor reaches the disk. The empty folder shows
    // that no settings file was written either.
    QVERIFY(!form.isVisible());
    QVERIFY(std::filesystem::is_empty(w.folder.Path()));
}

void MainWindowTest::fontKeys_data() {
    QTest::addColumn<bool>("bold");
    QTest::addColumn<bool>("italic");
    QTest::addColumn<QString>("style");
    // The style is stored as one word for both properties: "BoldItalic" without a blank, and
    // "Regular" when neither is set.
    QTest::newRow("bold italic") << true << true << "BoldItalic";
    QTest::newRow("bold") << true << false << "Bold";
    QTest::newRow("italic") << false << true << "Italic";
    QTest::newRow("plain") << false << false << "Regular";
}

void MainWindowTest::fontKeys() {
    QFETCH(bool, bold);
    QFETCH(bool, italic);
    QFETCH(QString, style);
    BenchWindow w;
    w.Start();
    // The dialog must open with the font that the memo shows at that moment, which is compared
    // with fontShown below.
    const QFont before = w.Memo()->font();
    QFont chosen("DejaVu Sans", 12);
    chosen.setBold(bold);
    chosen.setItalic(italic);
    chosen.setUnderline(true);  // not kept
    w.seams.fontAnswer = chosen;
    w.Trigger("fontAction");
    QCOMPARE(*w.seams.fontShown, before);
    QCOMPARE(w.Memo()->font().family(), QString("DejaVu Sans"));
    QVERIFY(!w.Memo()->font().underline());
    // Three keys in this order, and none for the underline, which the memo has dropped as well.
    QCOMPARE(
        SectionLines(w.folder.Ini(), "Font"),
        (std::vector<std::string>{"Name=DejaVu Sans", "Size=12", "Style=" + style.toStdString()}));

    // The next start shows the same font.
    w.form.reset();
    w.Start();
    const QFont after = w.Memo()->font();
    QCOMPARE(after.family(), QString("DejaVu Sans"));
    QCOMPARE(after.pointSize(), 12);
    QCOMPARE(after.bold(), bold);
    QCOMPARE(after.italic(), italic);
}

void MainWindowTest::fontCancelledWritesNothing() {
    BenchWindow w;
    w.Start();
    const QFont before = w.Memo()->font();
    w.Trigger("fontAction");
    // No font answer is scripted, so the dialog was shown and cancelled. This line tells that
    // apart from a command that did nothing at all.
    QVERIFY(w.seams.fontShown.has_value());
    QCOMPARE(w.Memo()->font(), before);
    QVERIFY(!std::filesystem::exists(w.folder.Ini()));
}

void MainWindowTest::positionKeys() {
    BenchWindow w;
    MainWindow& form = w.Start();
    form.show();
    form.move(30, 40);
    form.resize(500, 300);
    // Moving goes through the window system and may take effect later, so the command waits until
    // the window is in place.
    QTRY_COMPARE(form.pos(), QPoint(30, 40));
    w.Trigger("positionAction");
    const QRect frame = form.frameGeometry();
    // The outer frame is stored, not the client area, which fits the start: it takes the stored
    // bounds as the outer ones. The keys are expected in the order Top, Left, Width, Height.
    QCOMPARE(
        SectionLines(w.folder.Ini(), "Position"),
        (std::vector<std::string>{
            "Top=" + std::to_string(frame.top()), "Left=" + std::to_string(frame.left()),
            "Width=" + std::to_string(frame.width()), "Height=" + std::to_string(frame.height())}));
    QCOMPARE(form.pos(), QPoint(30, 40));  // the window does not move
}

void MainWindowTest::unwritableSettingsAreReported_data() {
    QTest::addColumn<QString>("command");
    QTest::newRow("font") << "fontAction";
    QTest::newRow("position") << "positionAction";
}

void MainWindowTest::unwritableSettingsAreReported() {
    QFETCH(QString, command);
    // Built without BenchWindow, whose settings path lies in a folder that exists. The seams are
    // declared before the window so that they outlive it.
    TempFolder folder;
    ScriptedSeams seams;
    // Needed for the font row, since a cancelled dialog would write nothing and so report nothing.
    // The position command does not use it.
    seams.fontAnswer = QFont("DejaVu Sans", 11);
    const auto ini = folder.Path() / "gone" / "scrivette.INI";  // its folder does not exist
    MainWindow form(seams, ini, folder.Path());
    QVERIFY(seams.errors.isEmpty());  // a missing file is no error
    form.findChild<QAction*>(command)->trigger();
    // One report, naming the file, and the missing folder is not created to make the write
    // succeed.
    QCOMPARE(seams.errors.size(), 1);
    QVERIFY2(seams.errors[0].contains("scrivette.INI"), qPrintable(seams.errors[0]));
    QVERIFY(!std::filesystem::exists(folder.Path() / "gone"));
}

void MainWindowTest::manualFromTheProgramFolder_data() {
    QTest::addColumn<bool>("present");
    QTest::newRow("beside the program") << true;
    QTest::newRow("missing, though in the current folder") << false;
}

void MainWindowTest::manualFromTheProgramFolder() {
    QFETCH(bool, present);
    BenchWindow w;
    TempFolder current;
    // A manual in the current folder is present in both rows. The "missing" row shows that it is
    // not picked up from there.
    WriteBytes(current.Path() / "scrivet.html", "<html></html>");
    if (present) WriteBytes(w.folder.Path() / "scrivet.html", "<html></html>");
    const QString before = QDir::currentPath();
    // The current folder belongs to the whole process. It is put back before the first comparison,
    // because a failing one leaves the function at once and later tests would run in the wrong
    // folder.
    QDir::setCurrent(QPath(current.Path()));
    w.Start();
    w.Trigger("manualAction");
    QDir::setCurrent(before);
    const QString manual = QPath(w.folder.Path() / "scrivet.html");
    const QList<QUrl> expected = present ? QList<QUrl>{QUrl::fromLocalFile(manual)} : QList<QUrl>{};
    QCOMPARE(w.seams.documents, expected);
    // A missing manual is reported with the places it was looked for at,
    // beside the program first, never the current folder.
    QCOMPARE(w.seams.errors.size(), present ? 0 : 1);
    if (!present) {
        QVERIFY2(w.seams.errors[0].startsWith(U("マニュアル \"") + manual + U("\"、\"")),
                 qPrintable(w.seams.errors[0]));
        QVERIFY(w.seams.errors[0].endsWith(U("scrivet.html\" が見つかりません")));
        QVERIFY(!w.seams.errors[0].contains(QPath(current.Path())));
    }
}

void MainWindowTest::manualWithoutViewerIsReported() {
    BenchWindow w;
    WriteBytes(w.folder.Path() / "scrivet.html", "<html></html>");
    // The manual exists, but opening it fails. The message then has to carry the full path, so the
    // user can open the file by hand.
    w.seams.documentsFail = true;
    w.Start();
    w.Trigger("manualAction");
    QCOMPARE(w.seams.errors, QStringList{U("マニュアルを開くプログラムが見つかりません。"
                                           "次のファイルをブラウザで開いてください: ") +
                                         QPath(w.folder.Path() / "scrivet.html")});
}

void MainWindowTest::memoMenuPasteRunsThePasteCommand() {
    BenchWindow w;
    w.Start();
    w.ShowActive();
    SetClipboardText(U(kMail));
    // The context menu runs its own event loop inside the event sent below, so the click on its
    // entry is queued first. "edit-paste" is the object name Qt gives the paste entry of its
    // standard edit menu.
    QTimer::singleShot(0, [&] {
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        QVERIFY(menu != nullptr);
        auto* paste = menu->findChild<QAction*>("edit-paste");
        QVERIFY(paste != nullptr && paste->isEnabled());
        paste->trigger();
        // Triggering the action from code does not close the menu; without this call sendEvent
        // would not return.
        menu->close();
    });
    QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(5, 5),
                            w.Memo()->mapToGlobal(QPoint(5, 5)));
    QApplication::sendEvent(w.Memo(), &event);
    // The analysed paste: cleaned lines and a proposed name, not the raw text.
    QCOMPARE(w.MemoLines(), kCleanedMail);
    QCOMPARE(w.Output()->text(), QString(kProposedName));
    w.form->close();
}

void MainWindowTest::outputTipShowsTheSavePath_data() {
    QTest::addColumn<bool>("magazine");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("expected");  // below the test folder
    // A null text means that nothing is typed and the proposed name stays. The last row passes ""
    // instead, which is empty but not null, and so clears the field.
    QTest::newRow("proposed name, mail folder") << false << QString() << "mail/980105.TXT";
    QTest::newRow("proposed name, magazine folder") << true << QString() << "mag/news980105.TXT";
    QTest::newRow("typed name with its own extension") << false << "x.eml"
                                                       << "mail/x.eml";
    QTest::newRow("no name") << false << ""
                             << "";
}

void MainWindowTest::outputTipShowsTheSavePath() {
    QFETCH(bool, magazine);
    QFETCH(QString, typed);
    QFETCH(QString, expected);
    BenchWindow w;
    std::filesystem::create_directory(w.folder.Path() / "mag");
    // "someone" occurs in the From line of kMail and "nobody" does not, so this word alone decides
    // between mag/news980105.TXT and mail/980105.TXT.
    w.WriteSettings({"MailMagPath=" + (w.folder.Path() / "mag").string() + "/", "[Format]",
                     std::string("FindString=\"") + (magazine ? "someone" : "nobody") + "\"",
                     "FileHeader=news", "MailMagazine=true"});
    w.Start();
    SetClipboardText(U(kMail));
    w.Trigger("pasteAction");
    // The tip has to follow the typed text at once: "x.eml" keeps its own extension and does not
    // become x.eml.TXT.
    if (!typed.isNull()) w.Output()->setText(typed);
    // Without a name there is no path to show, so the tip must be empty instead of naming the bare
    // folder.
    const QString tip = expected.isEmpty() ? QString() : QPath(w.folder.Path()) + "/" + expected;
    QCOMPARE(w.Output()->toolTip(), tip);
}

// Supplies main() with a QApplication and runs the slots. The class is defined in a source file,
// so its generated meta-object code has to be included after it.
QTEST_MAIN(MainWindowTest)
#include "MainWindowTest.moc"
