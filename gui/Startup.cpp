#include "gui/Startup.h"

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

#include "gui/MainWindow.h"
#include "gui/QtText.h"
#include "gui/Seams.h"
#include "texts/Cp932Texts.h"

namespace scrivette {

namespace {

constexpr const char* kDesktopName = "scrivette";
constexpr const char* kIconName = "scrivette";

using texts::startup::kManualMissing;
using texts::startup::kManualNoViewer;

QString ShownPath(const std::filesystem::path& path) { return QFile::decodeName(path.c_str()); }

}  // namespace

bool InstallQtJapanese(QCoreApplication& app) {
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

std::filesystem::path ManualInDocumentation(const std::filesystem::path& programFolder) {
    return (programFolder / SCRIVETTE_DOCS_FROM_PROGRAM / kManualFileName).lexically_normal();
}

std::optional<std::filesystem::path> FindManual(const std::filesystem::path& programFolder) {
    std::error_code error;
    for (const std::filesystem::path& manual :
         {ManualBesideProgram(programFolder), ManualInDocumentation(programFolder)})
        if (std::filesystem::is_regular_file(manual, error)) return manual;
    return std::nullopt;
}

void OpenManual(DialogSeams& seams, QWidget* window, const std::filesystem::path& programFolder) {
    const std::optional<std::filesystem::path> manual = FindManual(programFolder);
    if (!manual) {
        seams.ShowError(window,
                        FromCp932(kManualMissing)
                            .arg(u'"' + ShownPath(ManualBesideProgram(programFolder)) + u'"'));
        return;
    }
    const QString path = ShownPath(*manual);
    QPointer<QWidget> owner(window);
    seams.OpenDocument(QUrl::fromLocalFile(path), [&seams, owner, path] {
        seams.ShowError(owner, FromCp932(kManualNoViewer).arg(path));
    });
}

QStringList CommandLineFiles(const QStringList& arguments) {
    QStringList files;
    for (qsizetype i = 1; i < arguments.size(); ++i)
        files.append(QFileInfo(arguments[i]).absoluteFilePath());
    return files;
}

void DropFiles(QWidget& window, const QStringList& files) {
    if (files.isEmpty()) return;
    QMimeData data;
    QList<QUrl> urls;
    for (const QString& file : files) urls.append(QUrl::fromLocalFile(file));
    data.setUrls(urls);
    // As on the desktop, the drop reaches only a window that took the drag.
    QDragEnterEvent enter(QPoint(0, 0), Qt::CopyAction, &data, Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(&window, &enter);
    QDropEvent drop(QPointF(0, 0), Qt::CopyAction, &data, Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(&window, &drop);
}

}  // namespace scrivette
