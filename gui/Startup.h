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
// installation's documentation folder. nullopt when neither exists.
std::filesystem::path ManualBesideProgram(const std::filesystem::path& programFolder);
std::filesystem::path ManualInDocumentation(const std::filesystem::path& programFolder);
std::optional<std::filesystem::path> FindManual(const std::filesystem::path& programFolder);
// The help command: the manual in the desktop's viewer, or a message with
// its path when it is missing or nothing opens it.
void OpenManual(DialogSeams& seams, QWidget* window, const std::filesystem::path& programFolder);

// The files named on the command line (arguments after the program's own
// name, Qt's own options already taken out), as absolute paths. The window
// takes no options: every argument is a file.
QStringList CommandLineFiles(const QStringList& arguments);
// Hands the files to the window as one drop of them: the drop handler reads
// the first and reports an error as it does for a drop.
void DropFiles(QWidget& window, const QStringList& files);

}  // namespace scrivette
