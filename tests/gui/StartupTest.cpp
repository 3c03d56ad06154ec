// What the window program sets up around its window: Qt's Japanese texts,
// the desktop identity, the manual's place, and a file named on the
// command line opened as a drop.
#include <QAbstractButton>
#include <QApplication>
#include <QDialogButtonBox>
#include <QDir>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QStatusBar>
#include <QtTest>
#include <memory>

#include "gui/MainWindow.h"
#include "gui/Startup.h"
#include "kit/QtKit.h"
#include "support/Version.h"

using namespace scrivette;
using namespace scrivette::test;

namespace {
// Decodes UTF-8 literals to Unicode, so the Japanese expectations can be compared with the texts
// Qt returns.
QString U(const char* utf8) { return QString::fromUtf8(utf8); }
}  // namespace

// QtTest runs the private slots in the order of declaration. A slot ending in _data fills a table,
// and the slot of the same name without the suffix then runs once for each row, reading the
// columns by name with QFETCH. The translations from initTestCase and the identity from
// desktopIdentity are set on the one application object, so they stay in force for the tests that
// follow.
class StartupTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void standardButtonsReadInJapanese_data();
    void standardButtonsReadInJapanese();
    void memoMenuReadsInJapanese();
    void desktopIdentity();
    void manualBesideOrInTheDocumentation_data();
    void manualBesideOrInTheDocumentation();
    void commandLineFiles_data();
    void commandLineFiles();
    void commandLine_data();
    void commandLine();
    void informationNeedsNoDisplay_data();
    void informationNeedsNoDisplay();
    void commandLineFileOpensAsADrop();
    void commandLineFileThatCannotBeReadIsReported();
};

// QtTest calls this before the other tests and skips them if it fails: without the translations
// the Japanese button and menu texts could not appear.
void StartupTest::initTestCase() {
    QVERIFY2(InstallQtJapanese(*QCoreApplication::instance()),
             "qtbase_ja.qm is missing (Debian package qt6-translations-l10n)");
}

// QDialogButtonBox and QMessageBox use equal values for the same standard button, so the number
// stored from one enum can be cast to the other in the test. The (&Y) is a mnemonic and belongs to
// the compared text.
void StartupTest::standardButtonsReadInJapanese_data() {
    QTest::addColumn<int>("button");
    QTest::addColumn<QString>("text");
    QTest::newRow("Cancel") << int(QDialogButtonBox::Cancel) << U("キャンセル");
    QTest::newRow("Yes") << int(QDialogButtonBox::Yes) << U("はい(&Y)");
    QTest::newRow("Close") << int(QDialogButtonBox::Close) << U("閉じる");
}

void StartupTest::standardButtonsReadInJapanese() {
    QFETCH(int, button);
    QFETCH(QString, text);
    QMessageBox box;
    box.setStandardButtons(QMessageBox::StandardButtons(button));
    QCOMPARE(box.button(QMessageBox::StandardButton(button))->text(), text);
}

void StartupTest::memoMenuReadsInJapanese() {
    QPlainTextEdit memo;
    // The caller owns the menu Qt creates here. Declared after memo, it is destroyed first, while
    // the editor its actions work on still exists.
    const std::unique_ptr<QMenu> menu(memo.createStandardContextMenu());
    // Found by object name and not by text, so a missing translation fails on the text check below
    // with the actual text printed.
    auto* paste = menu->findChild<QAction*>("edit-paste");
    QVERIFY(paste != nullptr);
    // Only the start is compared, since Qt can append a mnemonic and the shortcut to the word.
    QVERIFY2(paste->text().startsWith(U("貼り付け")), qPrintable(paste->text()));
}

void StartupTest::desktopIdentity() {
    SetDesktopIdentity(*qApp);
    QCOMPARE(QGuiApplication::desktopFileName(), QString("scrivette"));
    QVERIFY(!QApplication::windowIcon().isNull());
    // A QIcon can be non-null and still have nothing to draw, for example when its image cannot be
    // loaded, so a pixmap is really made.
    QVERIFY(!ProgramIcon().pixmap(32, 32).isNull());  // the built-in icon draws
}

// The first row puts the manual in both places and expects 1, which fixes the precedence: the copy
// beside the program wins over the one in the data folder.
void StartupTest::manualBesideOrInTheDocumentation_data() {
    QTest::addColumn<bool>("beside");
    QTest::addColumn<bool>("inDocs");
    QTest::addColumn<int>("found");  // 0 none, 1 beside, 2 in the data folder
    QTest::newRow("beside the program") << true << true << 1;
    QTest::newRow("in the data folder (share/scrivette)") << false << true << 2;
    QTest::newRow("nowhere") << false << false << 0;
}

void StartupTest::manualBesideOrInTheDocumentation() {
    QFETCH(bool, beside);
    QFETCH(bool, inDocs);
    QFETCH(int, found);
    TempFolder folder;
    // The installed layout: <prefix>/<libdir>/scrivette and <prefix>/share/scrivette.
    const auto app = folder.Path() / "usr" / "lib" / "arch" / "scrivette";
    // Asked before any folder is created, so the answer has to come from the shape of the path and
    // not from what exists on disk.
    const auto docs = ManualInDataFolder(app);
    // A failed check returns from the test, so nothing is written below unless the computed path
    // lies inside the temporary folder.
    QVERIFY(docs.string().starts_with(folder.Path().string()));
    QCOMPARE(QPath(docs.parent_path().parent_path().filename()), QString("share"));
    QCOMPARE(QPath(docs.filename()), QString("scrivet.html"));
    std::filesystem::create_directories(app);
    // Both folders exist in each row. The "nowhere" row therefore tests a missing file, not a
    // missing folder.
    std::filesystem::create_directories(docs.parent_path());
    // Empty files are enough, as FindManual is expected to look for the file and not at its
    // content.
    if (beside) WriteBytes(app / "scrivet.html", "");
    if (inDocs) WriteBytes(docs, "");
    const std::optional<std::filesystem::path> manual = FindManual(app);
    QCOMPARE(manual.has_value(), found != 0);
    if (manual) QCOMPARE(QPath(*manual), QPath(found == 1 ? app / "scrivet.html" : docs));
}

// The first argument is the program's own name, as in argv, and must not turn up among the files.
void StartupTest::commandLineFiles_data() {
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QStringList>("files");
    QTest::newRow("none") << QStringList{"scrivette"} << QStringList{};
    QTest::newRow("absolute") << QStringList{"scrivette", "/m/a.txt"} << QStringList{"/m/a.txt"};
    // The expectation is built from the current folder at run time, so the row holds wherever the
    // test is started.
    QTest::newRow("relative, to the current folder")
        << QStringList{"scrivette", "a.txt"}
        << QStringList{QDir::current().absoluteFilePath("a.txt")};
    QTest::newRow("after --, a dash is a name")
        << QStringList{"scrivette", "--", "--help", "/b"}
        << QStringList{QDir::current().absoluteFilePath("--help"), "/b"};
    // One unknown option empties the whole list: even /b, a valid name after it, is not opened.
    QTest::newRow("an unknown option is no file")
        << QStringList{"scrivette", "--bogus", "/b"} << QStringList{};
}

void StartupTest::commandLineFiles() {
    QFETCH(QStringList, arguments);
    QFETCH(QStringList, files);
    QCOMPARE(CommandLineFiles(arguments), files);
}

void StartupTest::commandLine_data() {
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("action");
    QTest::addColumn<QString>("text");  // the text, or a part of it
    QTest::addColumn<int>("status");
    using Action = CommandLine::Action;
    QTest::newRow("a file") << QStringList{"scrivette", "/m/a.txt"} << int(Action::kRun)
                            << QString() << 0;
    // The version text is listed in full with its line end, because the test compares it exactly
    // and not only in part.
    QTest::newRow("--version") << QStringList{"scrivette", "--version"} << int(Action::kVersion)
                               << QString("scrivette ") + kVersion + "\n"
                               << 0;
    // An information option wins over a file: the action is kVersion, and the test expects no
    // files to be handed on.
    QTest::newRow("-v, before a file")
        << QStringList{"scrivette", "-v", "/m/a.txt"} << int(Action::kVersion)
        << QString("scrivette ") + kVersion + "\n"
        << 0;
    QTest::newRow("--help") << QStringList{"scrivette", "--help"} << int(Action::kHelp)
                            << U("開くファイル") << 0;
    QTest::newRow("-h names the version option")
        << QStringList{"scrivette", "-h"} << int(Action::kHelp) << QString("--version") << 0;
    QTest::newRow("an unknown long option")
        << QStringList{"scrivette", "--bogus"} << int(Action::kError) << QString("bogus") << 1;
    QTest::newRow("an unknown short option")
        << QStringList{"scrivette", "-x", "/m/a.txt"} << int(Action::kError) << QString("x") << 1;
    QTest::newRow("a value for --version") << QStringList{"scrivette", "--version=2"}
                                           << int(Action::kError) << QString("version") << 1;
}

void StartupTest::commandLine() {
    QFETCH(QStringList, arguments);
    QFETCH(int, action);
    QFETCH(QString, text);
    QFETCH(int, status);
    const CommandLine commandLine = ParseCommandLine(arguments);
    QCOMPARE(int(commandLine.action), action);
    QVERIFY2(commandLine.text.contains(text), qPrintable(commandLine.text));
    // The contains check above would accept extra text around the version, so this one demands
    // equality.
    if (action == int(CommandLine::Action::kVersion)) QCOMPARE(commandLine.text, text);
    if (action == int(CommandLine::Action::kRun)) {
        // The file name is fixed here because the table has a single kRun row; another such row
        // would need its own column of files.
        QCOMPARE(commandLine.files, QStringList{"/m/a.txt"});
        QCOMPARE(AnswerCommandLine(commandLine), status);
    } else {
        QVERIFY(commandLine.files.isEmpty());
    }
}

void StartupTest::informationNeedsNoDisplay_data() {
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<bool>("information");
    QTest::newRow("none") << QStringList{"scrivette"} << false;
    QTest::newRow("a file") << QStringList{"scrivette", "a.txt"} << false;
    // The option counts at any place among the arguments, here after a file. Behind "--" it is a
    // plain name, as the row for a file named --version shows.
    QTest::newRow("--help") << QStringList{"scrivette", "a.txt", "--help"} << true;
    QTest::newRow("-?") << QStringList{"scrivette", "-?"} << true;
    QTest::newRow("-v") << QStringList{"scrivette", "-v"} << true;
    QTest::newRow("a file named --version") << QStringList{"scrivette", "--", "--version"} << false;
    QTest::newRow("an unknown option") << QStringList{"scrivette", "--bogus"} << false;
}

void StartupTest::informationNeedsNoDisplay() {
    QFETCH(QStringList, arguments);
    QFETCH(bool, information);
    QCOMPARE(AsksForInformation(arguments), information);
}

void StartupTest::commandLineFileOpensAsADrop() {
    TempFolder folder;
    ScriptedSeams seams;
    // The window is declared last and so destroyed first, before the seams and the folder it was
    // given.
    MainWindow form(seams, folder.Ini(), folder.Path());
    const auto mail = folder.Path() / "mail one.txt";
    // The input has indented lines ending in LF. The memo is expected without the indent and with
    // CRLF, and the date 5 Jan 1998 becomes the output name 980105.
    WriteBytes(mail, "  Date: 5 Jan 1998\n  x\n");
    // Holds a different date, so reading this file as well would show in the output name or the
    // memo.
    WriteBytes(folder.Path() / "other.txt", "Date: 1 Feb 2001\n");
    // Only the first is read, as in a drop of several files.
    DropFiles(form,
              CommandLineFiles({"scrivette", QPath(mail), QPath(folder.Path() / "other.txt")}));
    QCOMPARE(form.windowTitle(), QString("Scrivette [mail one.txt]"));
    QCOMPARE(form.findChild<QLineEdit*>("outputFileEdit")->text(), QString("980105"));
    QCOMPARE(form.MemoText(), std::string("Date: 5 Jan 1998\r\nx\r\n"));
    QVERIFY(seams.errors.isEmpty());
    DropFiles(form, {});  // no argument: nothing happens
    QCOMPARE(form.windowTitle(), QString("Scrivette [mail one.txt]"));
}

void StartupTest::commandLineFileThatCannotBeReadIsReported() {
    TempFolder folder;
    ScriptedSeams seams;
    MainWindow form(seams, folder.Ini(), folder.Path());
    const QString missing = QPath(folder.Path() / "gone.txt");
    DropFiles(form, {missing});
    // The error is collected in the seams, and the whole message is compared: the path in quotes,
    // then the reason.
    QCOMPARE(seams.errors,
             QStringList{U("ファイル \"") + missing +
                         U("\" を開けません: そのようなファイルやフォルダはありません")});
    // After the failed read the status bar still shows the text for parsing, and the title has
    // gained no file name.
    QCOMPARE(form.findChild<QStatusBar*>("statusBar")->currentMessage(), U("解析中"));
    QCOMPARE(form.windowTitle(), QString("Scrivette"));
}

// The generated main creates the application object that initTestCase and desktopIdentity use. The
// moc file is included below because the Q_OBJECT class is defined in a source file and not in a
// header.
QTEST_MAIN(StartupTest)
#include "StartupTest.moc"
