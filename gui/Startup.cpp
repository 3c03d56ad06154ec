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

#include "gui/MAIN.h"
#include "gui/QtText.h"
#include "gui/Seams.h"

namespace scrivette {

namespace {

constexpr const char* kDesktopName = "scrivette";
constexpr const char* kIconName = "scrivette";

// マニュアル "%1" が見つかりません
constexpr const char* kManualMissing =
    "\x83}\x83j\x83\x85\x83"
    "A\x83\x8b \"%1\" \x82\xaa\x8c\xa9\x82\xc2\x82\xa9\x82\xe8\x82\xdc\x82\xb9\x82\xf1";
// マニュアルを開くプログラムが見つかりません。次のファイルをブラウザで開いてください: %1
constexpr const char* kManualNoViewer =
    "\x83}\x83j\x83\x85\x83"
    "A\x83\x8b\x82\xf0\x8aJ\x82\xad\x83v\x83\x8d\x83O\x83\x89\x83\x80\x82\xaa\x8c\xa9\x82\xc2\x82"
    "\xa9\x82\xe8\x82\xdc\x82\xb9\x82\xf1\x81"
    "B\x8e\x9f\x82\xcc\x83t\x83@\x83"
    "C\x83\x8b\x82\xf0\x83u\x83\x89\x83"
    "E\x83U\x82\xc5\x8aJ\x82\xa2\x82\xc4\x82\xad\x82\xbe\x82\xb3\x82\xa2: %1";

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

void OpenManual(TDialogSeams& seams, QWidget* window, const std::filesystem::path& programFolder) {
    const std::optional<std::filesystem::path> manual = FindManual(programFolder);
    if (!manual) {
        seams.ShowError(
            window, FromCp932(kManualMissing).arg(ShownPath(ManualBesideProgram(programFolder))));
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
