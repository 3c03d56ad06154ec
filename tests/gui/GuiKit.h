#pragma once
// What the main window and drop tests share: scripted dialogs, a folder of
// one's own for each test, and drag-and-drop events built by hand.
#include <QDropEvent>
#include <QFont>
#include <QMimeData>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <QUrl>
#include <deque>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "gui/Seams.h"

namespace scrivette::test {

// Answers the dialogs from a script and keeps what the window asked.
class TScriptedSeams : public TDialogSeams {
public:
    std::deque<std::optional<QString>> openAnswers;
    QStringList openTitles;
    QStringList openFilters;
    std::optional<QFont> fontAnswer;
    std::optional<QFont> fontShown;
    QStringList errors;
    QList<QUrl> documents;

    std::optional<QString> OpenFileName(QWidget* parent, const QString& title,
                                        const QString& filter) override;
    std::optional<QString> FolderName(QWidget*, const QString&, const QString&) override {
        return std::nullopt;
    }
    std::optional<QFont> ChooseFont(QWidget* parent, const QFont& initial) override;
    void ShowError(QWidget*, const QString& text) override { errors.append(text); }
    bool documentsFail = false;  // nothing opens a document
    void OpenDocument(const QUrl& url, const std::function<void()>& failed) override {
        documents.append(url);
        if (documentsFail) failed();
    }
};

// A temporary folder with the settings file's name in it.
class TTestFolder {
public:
    TTestFolder();
    std::filesystem::path Path() const;
    std::filesystem::path Ini() const { return Path() / "scrivette.INI"; }
    // Writes the lines, each followed by CR LF, as the settings file.
    void WriteIni(std::initializer_list<std::string> lines) const;

private:
    QTemporaryDir dir_;
};

// The CP932 form of a readable (UTF-8) text.
std::string Sjis(const char* utf8);
void WriteBytes(const std::filesystem::path& file, const std::string& bytes);
std::string ReadBytes(const std::filesystem::path& file);
QString QPath(const std::filesystem::path& path);

// A drag carrying the files' URLs, and its drop at a point.
std::unique_ptr<QMimeData> FileUrls(std::initializer_list<std::filesystem::path> files);
bool DragEnterAccepted(QWidget* target, const QMimeData& data);
// Drags the data onto the target and drops it there; true when the target
// accepted the drop.
bool Drop(QWidget* target, const QMimeData& data, QPoint point = {10, 10});

}  // namespace scrivette::test
