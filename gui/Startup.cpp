/*
 * Prepares the program around its main window and turns command-line words into an action.
 * ParseCommandLine sorts the arguments into a CommandLine, AnswerCommandLine prints the help,
 * version or error and gives the exit status, and DropFiles replays a list of files as a drag and
 * drop. OpenManual looks beside the program first, then in the data folder, and reports failures
 * through the DialogSeams it is given.
 */
#include "gui/Startup.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDropEvent>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLibraryInfo>
#include <QMimeData>
#include <QPointer>
#include <QTranslator>
#include <QUrl>
#include <QWidget>
#include <cstdio>

#include "gui/MainWindow.h"
#include "gui/QtText.h"
#include "gui/Seams.h"
#include "settings/SettingsLocation.h"
#include "support/Version.h"
#include "texts/Cp932Texts.h"

namespace scrivette {

namespace {

constexpr const char* kDesktopName = "scrivette";
constexpr const char* kIconName = "scrivette";

constexpr const char* kProgramName = "scrivette";

using texts::startup::kCommandLineSummary;
using texts::startup::kFileArgumentHelp;
using texts::startup::kManualMissing;
using texts::startup::kManualNoViewer;

QString ShownPath(const std::filesystem::path& path) { return QFile::decodeName(path.c_str()); }

QString Quoted(const std::filesystem::path& path) { return u'"' + ShownPath(path) + u'"'; }

void Print(std::FILE* stream, const QString& text) {
    // fwrite needs the count of encoded bytes, which can exceed the number of characters.
    const QByteArray bytes = text.toLocal8Bit();
    std::fwrite(bytes.constData(), 1, static_cast<std::size_t>(bytes.size()), stream);
    std::fflush(stream);
}

}  // namespace

bool InstallQtJapanese(QCoreApplication& app) {
    // The application owns the translator, which must live as long as its texts are in use; one
    // that failed to load is deleted at once.
    auto* translator = new QTranslator(&app);
    if (!translator->load(QStringLiteral("qtbase_ja"),
                          QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        delete translator;
        return false;
    }
    return QCoreApplication::installTranslator(translator);
}

QIcon ProgramIcon() {
    return QIcon::fromTheme(QLatin1String(kIconName), QIcon(QStringLiteral(":/scrivette.svg")));
}

void SetDesktopIdentity(QGuiApplication& app) {
    QGuiApplication::setDesktopFileName(QLatin1String(kDesktopName));
    app.setWindowIcon(ProgramIcon());
}

std::filesystem::path ManualBesideProgram(const std::filesystem::path& programFolder) {
    return programFolder / kManualFileName;
}

std::filesystem::path ManualInDataFolder(const std::filesystem::path& programFolder) {
    return InstalledDataFolder(programFolder) / kManualFileName;
}

std::optional<std::filesystem::path> FindManual(const std::filesystem::path& programFolder) {
    // With an error code, a place that cannot be examined counts as having no manual instead of
    // throwing. A folder bearing the manual's name is passed over too, as it is no regular file.
    std::error_code error;
    for (const std::filesystem::path& manual :
         {ManualBesideProgram(programFolder), ManualInDataFolder(programFolder)})
        if (std::filesystem::is_regular_file(manual, error)) return manual;
    return std::nullopt;
}

void OpenManual(DialogSeams& seams, QWidget* window, const std::filesystem::path& programFolder) {
    const std::optional<std::filesystem::path> manual = FindManual(programFolder);
    if (!manual) {
        seams.ShowError(window, FromCp932(kManualMissing)
                                    .arg(Quoted(ManualBesideProgram(programFolder)) + u'、' +
                                         Quoted(ManualInDataFolder(programFolder))));
        return;
    }
    const QString path = ShownPath(*manual);
    // The failure may be reported after the window is gone; the QPointer is null by then and the
    // message has no parent. seams is captured by reference and must still exist at that time.
    QPointer<QWidget> owner(window);
    seams.OpenDocument(QUrl::fromLocalFile(path), [&seams, owner, path] {
        seams.ShowError(owner, FromCp932(kManualNoViewer).arg(path));
    });
}

CommandLine ParseCommandLine(const QStringList& arguments) {
    QCommandLineParser parser;
    parser.setApplicationDescription(FromCp932(kCommandLineSummary));
    const QCommandLineOption help = parser.addHelpOption();
    const QCommandLineOption version = parser.addVersionOption();
    parser.addPositionalArgument(QStringLiteral("FILE"), FromCp932(kFileArgumentHelp),
                                 QStringLiteral("[FILE]"));
    CommandLine result;
    // parse, unlike process, neither prints nor exits, so the caller decides what follows. An
    // error outranks help, and help outranks version: with both -h and -v the help is given.
    if (!parser.parse(arguments)) {
        result.action = CommandLine::Action::kError;
        result.text = parser.errorText();
    } else if (parser.isSet(help)) {
        result.action = CommandLine::Action::kHelp;
        result.text = parser.helpText();
    } else if (parser.isSet(version)) {
        result.action = CommandLine::Action::kVersion;
        result.text = QLatin1String(kProgramName) + u' ' + QLatin1String(kVersion) + u'\n';
    } else {
        // Relative names are resolved against the current folder, whether or not the file exists:
        // mail.txt in /tmp becomes /tmp/mail.txt.
        for (const QString& file : parser.positionalArguments())
            result.files.append(QFileInfo(file).absoluteFilePath());
    }
    return result;
}

// Compares whole words without a parser, so it needs no application object. Word 0 is the
// program's name, and what follows "--" is a file name even if it reads -h.
bool AsksForInformation(const QStringList& arguments) {
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        const QString& word = arguments[i];
        if (word == u"--") return false;
        for (const char* asked : {"-h", "--help", "-?", "--help-all", "-v", "--version"})
            if (word == QLatin1String(asked)) return true;
    }
    return false;
}

int AnswerCommandLine(const CommandLine& commandLine) {
    switch (commandLine.action) {
        case CommandLine::Action::kHelp:
        case CommandLine::Action::kVersion:
            Print(stdout, commandLine.text);
            return 0;
        case CommandLine::Action::kError:
            Print(stderr, QString::fromLatin1(kProgramName) + QStringLiteral(": ") +
                              commandLine.text + u'\n');
            return 1;
        case CommandLine::Action::kRun:
            break;
    }
    return 0;
}

QStringList CommandLineFiles(const QStringList& arguments) {
    // Only a run fills files, so help, version and an unknown option give an empty list.
    return ParseCommandLine(arguments).files;
}

void DropFiles(QWidget& window, const QStringList& files) {
    if (files.isEmpty()) return;
    QMimeData data;
    QList<QUrl> urls;
    for (const QString& file : files) urls.append(QUrl::fromLocalFile(file));
    data.setUrls(urls);
    // As on the desktop, the drop reaches only a window that took the drag.
    QDragEnterEvent enter(QPoint(0, 0), Qt::CopyAction, &data, Qt::NoButton, Qt::NoModifier);
    // sendEvent returns when the handling is done, so data can live on the stack. A TFileDrop
    // attached to the window sees these events like a user's drop, at point 0, 0.
    QCoreApplication::sendEvent(&window, &enter);
    QDropEvent drop(QPointF(0, 0), Qt::CopyAction, &data, Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(&window, &drop);
}

}  // namespace scrivette
