#pragma once
// The modal dialogs and shell calls the windows use, behind one interface so
// that tests script the user's answer and no modal loop blocks them.
#include <QFont>
#include <QString>
#include <QUrl>
#include <exception>
#include <functional>
#include <optional>

class QWidget;

namespace scrivette {

class DialogSeams {
public:
    virtual ~DialogSeams() = default;
    // nullopt when the user cancels.
    virtual std::optional<QString> OpenFileName(QWidget* parent, const QString& title,
                                                const QString& filter) = 0;
    virtual std::optional<QString> FolderName(QWidget* parent, const QString& title,
                                              const QString& startFolder) = 0;
    virtual std::optional<QFont> ChooseFont(QWidget* parent, const QFont& initial) = 0;
    virtual void ShowError(QWidget* parent, const QString& text) = 0;
    // Shows the document in the desktop's viewer; calls failed, possibly
    // later, when nothing could show it.
    virtual void OpenDocument(const QUrl& url, const std::function<void()>& failed) = 0;
};

// The real dialogs and the desktop's default viewer.
class SystemSeams : public DialogSeams {
public:
    std::optional<QString> OpenFileName(QWidget* parent, const QString& title,
                                        const QString& filter) override;
    std::optional<QString> FolderName(QWidget* parent, const QString& title,
                                      const QString& startFolder) override;
    std::optional<QFont> ChooseFont(QWidget* parent, const QFont& initial) override;
    void ShowError(QWidget* parent, const QString& text) override;
    void OpenDocument(const QUrl& url, const std::function<void()>& failed) override;
};

// The application-wide error report: runs a command and shows an error that
// no one handled in a message box, in Japanese; the program goes on.
void ReportError(DialogSeams& seams, QWidget* parent, const std::exception& error);
void RunCommand(DialogSeams& seams, QWidget* parent, const std::function<void()>& command);

}  // namespace scrivette
