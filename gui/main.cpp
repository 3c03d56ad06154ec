// Scrivette's window program. Its command line is read the Qt way: --help,
// --version, and a file to open as if it had been dropped on the window.
#include <QApplication>
#include <cstdio>
#include <exception>

#include "codec/Cp932.h"
#include "gui/MainWindow.h"
#include "gui/Seams.h"
#include "gui/Startup.h"
#include "settings/SettingsLocation.h"
#include "support/FileNames.h"

namespace {

// Without a display Qt would only say that no platform plugin could start.
bool HasDisplay() {
    return !qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") ||
           !qEnvironmentVariableIsEmpty("DISPLAY") ||
           !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY");
}

// The help and the version need no display, and a command line that
// cannot be read is refused before a window opens on one.
int AnswerWithoutDisplay(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    scrivette::InstallQtJapanese(app);
    const scrivette::CommandLine commandLine =
        scrivette::ParseCommandLine(QCoreApplication::arguments());
    if (commandLine.action != scrivette::CommandLine::Action::kRun)
        return scrivette::AnswerCommandLine(commandLine);
    std::fprintf(stderr,
                 "scrivette: no display (neither DISPLAY nor WAYLAND_DISPLAY is set); "
                 "use scrivette-cli, the command-line front end beside it\n");
    return 1;
}

}  // namespace

int main(int argc, char* argv[]) {
    {
        const QStringList arguments = [&] {
            QStringList words;
            for (int i = 0; i < argc; ++i) words.append(QString::fromLocal8Bit(argv[i]));
            return words;
        }();
        if (!HasDisplay() || scrivette::AsksForInformation(arguments))
            return AnswerWithoutDisplay(argc, argv);
    }
    QApplication app(argc, argv);
    if (!scrivette::InstallQtJapanese(app))
        std::fprintf(stderr, "scrivette: Qt's Japanese translation (qtbase_ja) is not installed\n");
    // Qt's own options (-platform, -style, ...) are gone from the arguments.
    const scrivette::CommandLine commandLine =
        scrivette::ParseCommandLine(QApplication::arguments());
    if (commandLine.action != scrivette::CommandLine::Action::kRun)
        return scrivette::AnswerCommandLine(commandLine);
    scrivette::SetDesktopIdentity(app);
    try {
        scrivette::SystemSeams seams;
        scrivette::MainWindow mainWindow(seams,
                                         scrivette::LocateSettingsFile(scrivette::ProgramFile()),
                                         scrivette::ProgramFolder());
        mainWindow.show();
        const QStringList files = commandLine.files;
        QMetaObject::invokeMethod(
            &mainWindow, [&] { scrivette::DropFiles(mainWindow, files); }, Qt::QueuedConnection);
        return app.exec();
    } catch (const std::exception& e) {  // only when the program cannot find itself
        std::fprintf(stderr, "scrivette: %s\n", scrivette::cp932::ToUtf8(e.what()).c_str());
        return 1;
    }
}
