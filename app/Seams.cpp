/*
 * Shows Qt's own dialogs and opens documents through the desktop, giving nullopt where the user
 * backs out of a choice. RunCommand wraps a command so that a standard exception ends in an error
 * dialog, by way of ReportError, instead of unwinding into the caller.
 */
#include "app/Seams.h"

#include <QDesktopServices>
#include <QFileDialog>
#include <QFontDialog>
#include <QMessageBox>
#include <exception>

#include "app/QtText.h"
#include "support/Errors.h"

namespace scrivette {

std::optional<QString> TSystemSeams::OpenFileName(QWidget* parent, const QString& title,
                                                  const QString& filter) {
    const QString name = QFileDialog::getOpenFileName(parent, title, QString(), filter);
    // Qt returns an empty name for a cancelled dialog.
    if (name.isEmpty()) return std::nullopt;
    return name;
}

std::optional<QString> TSystemSeams::FolderName(QWidget* parent, const QString& title,
                                                const QString& startFolder) {
    const QString name = QFileDialog::getExistingDirectory(parent, title, startFolder);
    if (name.isEmpty()) return std::nullopt;
    return name;
}

std::optional<QFont> TSystemSeams::ChooseFont(QWidget* parent, const QFont& initial) {
    // The font cannot show a cancel, since getFont then returns the initial one; ok does.
    bool ok = false;
    const QFont font = QFontDialog::getFont(&ok, initial, parent);
    if (!ok) return std::nullopt;
    return font;
}

void TSystemSeams::ShowError(QWidget* parent, const QString& text) {
    QMessageBox::critical(parent, QStringLiteral("Scrivette"), text);
}

void TSystemSeams::OpenDocument(const QUrl& url) { QDesktopServices::openUrl(url); }

void ReportError(TDialogSeams& seams, QWidget* parent, const std::exception& error) {
    // The type decides the coding: other exceptions, such as the standard library's, are read in
    // the locale's.
    if (dynamic_cast<const Error*>(&error))
        seams.ShowError(parent, FromCp932(error.what()));  // core messages are CP932
    else
        seams.ShowError(parent, QString::fromLocal8Bit(error.what()));
}

void RunCommand(TDialogSeams& seams, QWidget* parent, const std::function<void()>& command) {
    try {
        command();
    } catch (const std::exception& e) {
        // Something thrown that is not a std::exception passes through to the caller.
        ReportError(seams, parent, e);
    }
}

}  // namespace scrivette
