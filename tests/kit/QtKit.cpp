/*
 * Stands in for the user in window tests: file, folder and font dialogs are answered from scripts
 * the test fills beforehand, and drags are sent to a widget as hand-built events. Each dialog call
 * records what it was asked before it looks for an answer, so cancelled requests are recorded too.
 * A drop is preceded by its drag-enter event, and both start out ignored, so acceptance has to
 * come from the receiving side.
 */
#include "kit/QtKit.h"

#include <QApplication>
#include <QFile>
#include <QWidget>

namespace scrivette::test {

std::optional<QString> ScriptedSeams::OpenFileName(QWidget*, const QString& title,
                                                   const QString& filter) {
    openTitles.append(title);
    openFilters.append(filter);
    // An empty script and a queued nullopt both cancel; the queued one lets a test cancel first
    // and answer a later request.
    if (openAnswers.empty()) return std::nullopt;
    std::optional<QString> answer = openAnswers.front();
    openAnswers.pop_front();
    return answer;
}

std::optional<QString> ScriptedSeams::FolderName(QWidget*, const QString& title,
                                                 const QString& startFolder) {
    folderTitles.append(title);
    folderStarts.append(startFolder);
    if (folderAnswers.empty()) return std::nullopt;
    std::optional<QString> answer = folderAnswers.front();
    folderAnswers.pop_front();
    return answer;
}

// Unlike the queued answers, this one is not used up: every call gets the same font, and fontShown
// keeps just the latest initial font.
std::optional<QFont> ScriptedSeams::ChooseFont(QWidget*, const QFont& initial) {
    fontShown = initial;
    return fontAnswer;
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
    // The event holds a pointer to the data, not a copy, so the data must live until the event has
    // been handled.
    QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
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

DropTaken DropWithActions(QWidget* target, const QMimeData& data, Qt::DropActions offered,
                          Qt::KeyboardModifiers modifiers) {
    DropTaken taken;
    QDragEnterEvent enter(QPoint(10, 10), offered, &data, Qt::LeftButton, modifiers);
    enter.ignore();
    QApplication::sendEvent(target, &enter);
    if (enter.isAccepted()) taken.drag = enter.dropAction();
    QDropEvent drop(QPointF(10, 10), offered, &data, Qt::LeftButton, modifiers);
    // The proposal is read before sending; the action taken is read afterwards, since a target may
    // change it. It starts out equal to the proposal, so it counts only when the event was
    // accepted, and a refusal leaves IgnoreAction.
    taken.proposed = drop.proposedAction();
    drop.ignore();
    QApplication::sendEvent(target, &drop);
    if (drop.isAccepted()) taken.drop = drop.dropAction();
    return taken;
}

}  // namespace scrivette::test
