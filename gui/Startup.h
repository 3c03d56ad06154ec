#pragma once
// What the window program sets up around its main window: Qt's own texts in
// Japanese, the program's identity on the desktop, the manual's place, and
// a file named on the command line.
#include <QIcon>
#include <QString>
#include <QStringList>
#include <filesystem>
#include <optional>

class QCoreApplication;
class QGuiApplication;
class QWidget;

namespace scrivette {

class DialogSeams;

// The program's own texts are Japanese whatever the locale, so Qt's
// dialogs, buttons and context menus are too: loads qtbase_ja from Qt's
// translations folder. False when it is not installed.
bool InstallQtJapanese(QCoreApplication& app);

// The icon from the desktop's theme, else the one built in.
QIcon ProgramIcon();
// The window icon, and the desktop entry the windows belong to.
void SetDesktopIdentity(QGuiApplication& app);

// The manual: beside the program (a build, a portable copy), else in the
// installation's data folder (share/scrivette). nullopt when neither exists.
std::filesystem::path ManualBesideProgram(const std::filesystem::path& programFolder);
std::filesystem::path ManualInDataFolder(const std::filesystem::path& programFolder);
std::optional<std::filesystem::path> FindManual(const std::filesystem::path& programFolder);
// The help command: the manual in the desktop's viewer, or a message with
// the places it was looked for at when it is missing, or with its path when
// nothing opens it.
void OpenManual(DialogSeams& seams, QWidget* window, const std::filesystem::path& programFolder);

// What the command line asks of the window program, read the way of every
// Qt program (QCommandLineParser): -h/--help, -v/--version, a FILE to open;
// an unknown option is an error, never a file name ("--" ends the options).
struct CommandLine {
    enum class Action { kRun, kHelp, kVersion, kError };
    Action action = Action::kRun;
    QStringList files;  // absolute paths, for kRun
    QString text;       // the help or version text, or the error message
};
// Qt's own options already taken out of arguments (the program's name
// first); needs the application object, whose name the usage line shows.
CommandLine ParseCommandLine(const QStringList& arguments);
// Whether the arguments ask only for the help or the version, which the
// program answers without a display.
bool AsksForInformation(const QStringList& arguments);
// Prints the help or version (standard output) or the error (standard
// error, with the program's name); the program's exit status.
int AnswerCommandLine(const CommandLine& commandLine);

// The files named on the command line (arguments after the program's own
// name), as absolute paths.
QStringList CommandLineFiles(const QStringList& arguments);
// Hands the files to the window as one drop of them: the drop handler reads
// the first and reports an error as it does for a drop.
void DropFiles(QWidget& window, const QStringList& files);

}  // namespace scrivette
