/*
 * Stands in for the dialogs and the desktop in GUI tests. A scripted seam hands out queued file
 * answers and records what was asked, so a test fills the queue before it drives the window and
 * reads the records afterwards. Other helpers move raw bytes to and from files and turn readable
 * text into CP932. Drag and drop goes from a list of paths to URLs in mime data, then through
 * events sent straight to the target widget, whose accept flag is the result.
 */
#include "GuiKit.h"

#include <QApplication>
#include <QFile>
#include <QWidget>
#include <fstream>
#include <iterator>

#include "codec/Cp932.h"

namespace scrivette::test {

std::optional<QString> TScriptedSeams::OpenFileName(QWidget*, const QString& title,
                                                    const QString& filter) {
    openTitles.append(title);
    openFilters.append(filter);
    // Once the script runs out, a further dialog gets no file name; its title and filter are still
    // recorded.
    if (openAnswers.empty()) return std::nullopt;
    // Copied before the pop, which destroys the element that front() refers to.
    std::optional<QString> answer = openAnswers.front();
    openAnswers.pop_front();
    return answer;
}

std::optional<QFont> TScriptedSeams::ChooseFont(QWidget*, const QFont& initial) {
    fontShown = initial;
    return fontAnswer;
}

TTestFolder::TTestFolder() { dir_.setAutoRemove(true); }

std::filesystem::path TTestFolder::Path() const {
    return std::filesystem::path(QFile::encodeName(dir_.path()).toStdString());
}

void TTestFolder::WriteIni(std::initializer_list<std::string> lines) const {
    std::string text;
    for (const std::string& line : lines) text += line + "\r\n";
    WriteBytes(Ini(), text);
}

std::string Sjis(const char* utf8) { return cp932::FromUtf8(utf8); }

void WriteBytes(const std::filesystem::path& file, const std::string& bytes) {
    // Binary mode keeps CR LF and CP932 bytes exactly as given; an existing file is replaced.
    std::ofstream out(file, std::ios::binary);
    out << bytes;
}

std::string ReadBytes(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

QString QPath(const std::filesystem::path& path) { return QFile::decodeName(path.c_str()); }

std::unique_ptr<QMimeData> FileUrls(std::initializer_list<std::filesystem::path> files) {
    auto data = std::make_unique<QMimeData>();
    QList<QUrl> urls;
    for (const auto& file : files) urls.append(QUrl::fromLocalFile(QPath(file)));
    data->setUrls(urls);
    return data;
}

bool DragEnterAccepted(QWidget* target, const QMimeData& data) {
    QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    // Cleared first, so that a true result can only come from the target accepting the event.
    enter.ignore();
    QApplication::sendEvent(target, &enter);
    return enter.isAccepted();
}

bool Drop(QWidget* target, const QMimeData& data, QPoint point) {
    // As on the desktop, the drop reaches only a target that took the drag.
    DragEnterAccepted(target, data);
    QDropEvent drop(QPointF(point), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    drop.ignore();
    QApplication::sendEvent(target, &drop);
    return drop.isAccepted();
}

}  // namespace scrivette::test
