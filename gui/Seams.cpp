#include "gui/Seams.h"

#include <QCheckBox>
#include <QDesktopServices>
#include <QFileDialog>
#include <QFontDialog>
#include <QGroupBox>
#include <QMessageBox>
#include <exception>

#include "gui/QtText.h"
#include "support/Errors.h"

namespace scrivette {

std::optional<QString> TSystemSeams::OpenFileName(QWidget* parent, const QString& title,
                                                  const QString& filter) {
    const QString name = QFileDialog::getOpenFileName(parent, title, QString(), filter);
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
    QFontDialog dialog(initial, parent);
    // Qt's own dialog, so that its effects (underline, strike-out), which
    // the memo does not keep, can be left out.
    dialog.setOption(QFontDialog::DontUseNativeDialog);
    for (QGroupBox* group : dialog.findChildren<QGroupBox*>())
        if (group->findChild<QCheckBox*>() != nullptr) group->hide();
    if (dialog.exec() != QDialog::Accepted) return std::nullopt;
    return dialog.selectedFont();
}

void TSystemSeams::ShowError(QWidget* parent, const QString& text) {
    QMessageBox::critical(parent, QStringLiteral("Scrivette"), text);
}

void TSystemSeams::OpenDocument(const QUrl& url) { QDesktopServices::openUrl(url); }

void ReportError(TDialogSeams& seams, QWidget* parent, const std::exception& error) {
    if (dynamic_cast<const Error*>(&error))
        seams.ShowError(parent, FromCp932(error.what()));  // core messages are CP932
    else
        seams.ShowError(parent, QString::fromLocal8Bit(error.what()));
}

void RunCommand(TDialogSeams& seams, QWidget* parent, const std::function<void()>& command) {
    try {
        command();
    } catch (const std::exception& e) {
        ReportError(seams, parent, e);
    }
}

}  // namespace scrivette
