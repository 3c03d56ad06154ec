// Scrivette's window program.
#include "gui/MAIN.h"

#include <QApplication>
#include <cstdio>
#include <exception>

#include "gui/Seams.h"
#include "settings/SettingsLocation.h"
#include "support/FileNames.h"

namespace {

// Without a display Qt would only say that no platform plugin could start.
bool HasDisplay() {
    return !qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") ||
           !qEnvironmentVariableIsEmpty("DISPLAY") ||
           !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY");
}

}  // namespace

int main(int argc, char* argv[]) {
    if (!HasDisplay()) {
        std::fprintf(stderr,
                     "scrivette: no display (neither DISPLAY nor WAYLAND_DISPLAY is set); "
                     "use scrivette-cli, the command-line front end beside it\n");
        return 1;
    }
    QApplication app(argc, argv);
    try {
        scrivette::TSystemSeams seams;
        scrivette::TMainForm MainForm(seams,
                                      scrivette::LocateSettingsFile(scrivette::ProgramFile()),
                                      scrivette::ProgramFolder());
        MainForm.show();
        return app.exec();
    } catch (const std::exception& e) {  // only when the program cannot find itself
        std::fprintf(stderr, "scrivette: %s\n", e.what());
        return 1;
    }
}
