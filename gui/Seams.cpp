#include "gui/Seams.h"

#include <QCheckBox>
#include <QDesktopServices>
#include <QFileDialog>
#include <QFontDialog>
#include <QGroupBox>
#include <QLineEdit>
#include <QMessageBox>
#include <QProcess>
#include <QStandardPaths>
#include <algorithm>
#include <exception>
#include <string_view>

#include "gui/QtText.h"
#include "support/ErrorText.h"
#include "support/Errors.h"
#include "texts/Cp932Texts.h"

namespace scrivette {

namespace {

using texts::seams::kFontSample;
constexpr int kFontSampleHeight = 90;

}  // namespace

std::optional<QString> SystemSeams::OpenFileName(QWidget* parent, const QString& title,
                                                 const QString& filter) {
    const QString name = QFileDialog::getOpenFileName(parent, title, QString(), filter);
    if (name.isEmpty()) return std::nullopt;
    return name;
}

std::optional<QString> SystemSeams::FolderName(QWidget* parent, const QString& title,
                                               const QString& startFolder) {
    const QString name = QFileDialog::getExistingDirectory(parent, title, startFolder);
    if (name.isEmpty()) return std::nullopt;
    return name;
}

std::optional<QFont> SystemSeams::ChooseFont(QWidget* parent, const QFont& initial) {
    QFontDialog dialog(initial, parent);
    // Qt's own dialog, so that its effects (underline, strike-out), which
    // the memo does not keep, can be left out.
    dialog.setOption(QFontDialog::DontUseNativeDialog);
    for (QGroupBox* group : dialog.findChildren<QGroupBox*>()) {
        if (group->findChild<QCheckBox*>() != nullptr) {
            group->hide();
        } else if (auto* sample = group->findChild<QLineEdit*>()) {
            // Without the effects beside it the sample would shrink to a
            // strip too low for its text.
            sample->setText(FromCp932(kFontSample));
            group->setMinimumHeight(kFontSampleHeight);
        }
    }
    if (dialog.exec() != QDialog::Accepted) return std::nullopt;
    return dialog.selectedFont();
}

void SystemSeams::ShowError(QWidget* parent, const QString& text) {
    QMessageBox::critical(parent, QStringLiteral("Scrivette"), text);
}

// xdg-open reports by its exit status whether a viewer took the document;
// without it, Qt's own way says only whether it could ask for one.
void SystemSeams::OpenDocument(const QUrl& url, const std::function<void()>& failed) {
    const QString opener = QStandardPaths::findExecutable(QStringLiteral("xdg-open"));
    if (opener.isEmpty()) {
        if (!QDesktopServices::openUrl(url)) failed();
        return;
    }
    auto* process = new QProcess;  // lives as long as the viewer it waits for
    process->setProcessChannelMode(QProcess::ForwardedChannels);
    QObject::connect(process, &QProcess::finished, process,
                     [process, failed](int code, QProcess::ExitStatus status) {
                         if (status != QProcess::NormalExit || code != 0) failed();
                         process->deleteLater();
                     });
    QObject::connect(process, &QProcess::errorOccurred, process,
                     [process, failed](QProcess::ProcessError error) {
                         if (error != QProcess::FailedToStart) return;
                         failed();
                         process->deleteLater();
                     });
    process->start(opener, {url.isLocalFile() ? url.toLocalFile() : url.toString()});
}

// A core error's message is shown when it is written for a user (in
// Japanese, CP932); any other error is shown by the Japanese text of its
// kind, never by a developer's English.
void ReportError(DialogSeams& seams, QWidget* parent, const std::exception& error) {
    const std::string_view what = error.what();
    const bool forUser = std::any_of(what.begin(), what.end(),
                                     [](char c) { return static_cast<unsigned char>(c) >= 0x80; });
    seams.ShowError(parent,
                    FromCp932(dynamic_cast<const Error*>(&error) && forUser ? std::string(what)
                                                                            : ErrorText(error)));
}

void RunCommand(DialogSeams& seams, QWidget* parent, const std::function<void()>& command) {
    try {
        command();
    } catch (const std::exception& e) {
        ReportError(seams, parent, e);
    }
}

}  // namespace scrivette
