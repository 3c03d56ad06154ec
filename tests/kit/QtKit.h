#pragma once
// The test kit's Qt part: scripted dialogs, and drag-and-drop events built by
// hand.
#include <QDropEvent>
#include <QFont>
#include <QMimeData>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <deque>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "gui/Seams.h"
#include "kit/TempFolder.h"

namespace scrivette::test {

// Answers every dialog from a script and keeps what the window asked and
// every message shown. Without an answer a dialog is cancelled.
class ScriptedSeams : public DialogSeams {
public:
    std::deque<std::optional<QString>> openAnswers;
    QStringList openTitles;
    QStringList openFilters;
    std::deque<std::optional<QString>> folderAnswers;
    QStringList folderTitles;
    QStringList folderStarts;
    std::optional<QFont> fontAnswer;
    std::optional<QFont> fontShown;
    QStringList errors;
    QList<QUrl> documents;

    std::optional<QString> OpenFileName(QWidget* parent, const QString& title,
                                        const QString& filter) override;
    std::optional<QString> FolderName(QWidget* parent, const QString& title,
                                      const QString& startFolder) override;
    std::optional<QFont> ChooseFont(QWidget* parent, const QFont& initial) override;
    void ShowError(QWidget*, const QString& text) override { errors.append(text); }
    bool documentsFail = false;  // nothing opens a document
    void OpenDocument(const QUrl& url, const std::function<void()>& failed) override {
        documents.append(url);
        if (documentsFail) failed();
    }
};

QString QPath(const std::filesystem::path& path);

// A drag carrying the files' URLs, and its drop at a point.
std::unique_ptr<QMimeData> FileUrls(std::initializer_list<std::filesystem::path> files);
bool DragEnterAccepted(QWidget* target, const QMimeData& data);
// Drags the data onto the target and drops it there; true when the target
// accepted the drop.
bool Drop(QWidget* target, const QMimeData& data, QPoint point = {10, 10});
// A drag that offers the actions (the modifiers held choose the one the
// source proposes, as on the desktop) and its drop: the action the target
// took for the drag and for the drop, Qt::IgnoreAction where it refused.
struct DropTaken {
    Qt::DropAction proposed = Qt::IgnoreAction;  // what the drop proposed
    Qt::DropAction drag = Qt::IgnoreAction;
    Qt::DropAction drop = Qt::IgnoreAction;
};
DropTaken DropWithActions(QWidget* target, const QMimeData& data, Qt::DropActions offered,
                          Qt::KeyboardModifiers modifiers);

}  // namespace scrivette::test
