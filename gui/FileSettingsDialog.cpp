#include "gui/FileSettingsDialog.h"

#include <QCheckBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <string>

#include "analysis/Analysis.h"
#include "codec/Cp932.h"
#include "gui/QtText.h"
#include "gui/Seams.h"
#include "settings/SettingsFile.h"
#include "support/Errors.h"
#include "support/FileNames.h"
#include "texts/Cp932Texts.h"

namespace scrivette {

namespace {

using namespace texts::gui;
using namespace texts::filesettings;

// The folder as the field holds it: CP932 with its trailing "/". A name
// with no CP932 form raises a ConvertError.
std::string FolderFieldText(const QString& folder) {
    const QByteArray native = QFile::encodeName(folder);
    const std::string_view utf8(native.constData(), static_cast<std::size_t>(native.size()));
    std::optional<std::string> name = cp932::FromUtf8Strict(utf8);
    if (!name) throw ConvertError(std::string(kNoCp932Name) + cp932::FromUtf8(utf8));
    if (name->empty() || name->back() != '/') *name += '/';
    return *name;
}

// The picker's starting folder for a field's CP932 text; none when the
// field is empty or has no file-system form.
QString StartFolder(const std::string& field) {
    const std::optional<std::string> utf8 = cp932::ToUtf8Strict(ExtractFileDir(field));
    if (!utf8) return {};
    return QFile::decodeName(QByteArray::fromStdString(*utf8));
}

}  // namespace

FileSettingsDialog::FileSettingsDialog(MainState& state, SettingsLocation iniFile,
                                       DialogSeams& seams, QWidget* parent)
    : SettingsDialog(state, std::move(iniFile), seams, parent, kCaption, 338, 242) {
    setObjectName(QStringLiteral("fileSettingsDialog"));
    CreateControls();
    SetTabOrder();
    OnClick(mailFolderButton_, seams_, this, [this] { PickMailFolder(); });
    OnClick(magazineFolderButton_, seams_, this, [this] { PickMagazineFolder(); });
    OnClick(okButton_, seams_, this, [this] { OkClicked(); });
    OnClick(cancelButton_, seams_, this, [this] { CancelClicked(); });
}

void FileSettingsDialog::CreateControls() {
    AddLabel(this, "mailFolderLabel", kMailFolderLabel, 16, 24);
    mailFolderEdit_ = AddEdit(this, "mailFolderEdit", {104, 20, 185, 20});
    mailFolderEdit_->setReadOnly(true);
    mailFolderButton_ = AddButton(this, "mailFolderButton", kSetButton, {296, 18, 33, 25});
    AddLabel(this, "magazineFolderLabel", kMailMagFolderLabel, 16, 53);
    magazineFolderEdit_ = AddEdit(this, "magazineFolderEdit", {120, 49, 169, 20});
    magazineFolderEdit_->setReadOnly(true);
    magazineFolderButton_ = AddButton(this, "magazineFolderButton", kSetButton, {296, 48, 33, 25});
    AddLabel(this, "extensionLabel", kExtensionLabel, 16, 88);
    extensionEdit_ = AddEdit(this, "extensionEdit", {88, 84, 57, 20});
    autoSaveCheck_ = AddCheckBox(this, "autoSaveCheck", kAutoSave, {176, 86, 113, 17});
    AddLabel(this, "dateFormatLabel", kDateFormatLabel, 16, 120);
    dateFormatEdit_ = AddEdit(this, "dateFormatEdit", {96, 116, 121, 20});
    AddLabel(this, "lineLimitLabel", kLineLimitLabel, 16, 152);
    lineLimitSpin_ = AddSpinBox(this, "lineLimitSpin", "lineLimitEdit", 255, {120, 148, 56, 20});
    lineLimitSpin_->setValue(10);
    removeFrameCheck_ = AddCheckBox(this, "removeFrameCheck", kHeaderDelete, {16, 182, 153, 17});
    okButton_ = AddButton(this, "okButton", kOK, {168, 208, 75, 25});
    cancelButton_ = AddButton(this, "cancelButton", kCancel, {256, 208, 75, 25});
}

// The edit field and the arrows of the line limit are one stop here.
void FileSettingsDialog::SetTabOrder() {
    ChainTabOrder({cancelButton_, okButton_, mailFolderEdit_, mailFolderButton_, extensionEdit_,
                   dateFormatEdit_, lineLimitSpin_, autoSaveCheck_, magazineFolderEdit_,
                   magazineFolderButton_, removeFrameCheck_});
}

void FileSettingsDialog::FillControls() {
    mailFolderEdit_->setText(FromCp932(state_.mailFolder));
    magazineFolderEdit_->setText(FromCp932(state_.magazineFolder));
    extensionEdit_->setText(FromCp932(state_.extension));
    dateFormatEdit_->setText(FromCp932(state_.dateFormat));
    lineLimitSpin_->setValue(state_.lineLimit);  // a hand-edited value outside 0..255 is clamped
    autoSaveCheck_->setChecked(state_.autoSave);
    removeFrameCheck_->setChecked(state_.removeFrame);
    cancelButton_->setFocus();  // where the tab order starts
}

void FileSettingsDialog::PickMailFolder() { PickFolder(mailFolderEdit_, kMailFolderTitle); }

void FileSettingsDialog::PickMagazineFolder() {
    PickFolder(magazineFolderEdit_, kMailMagFolderTitle);
}

void FileSettingsDialog::PickFolder(QLineEdit* field, std::string_view title) {
    const std::optional<QString> folder =
        seams_.FolderName(this, FromCp932(title), StartFolder(ToCp932(field->text())));
    if (!folder) return;
    field->setText(FromCp932(FolderFieldText(*folder)));
}

// The state takes the controls first; a settings file that cannot be
// written then raises, and the dialog stays open for another try. A date
// pattern that would take names out of their folder is refused before.
void FileSettingsDialog::OkClicked() {
    CheckDateFormat(ToCp932(dateFormatEdit_->text()));
    state_.mailFolder = ToCp932(mailFolderEdit_->text());
    state_.magazineFolder = ToCp932(magazineFolderEdit_->text());
    state_.extension = ToCp932(extensionEdit_->text());
    state_.dateFormat = ToCp932(dateFormatEdit_->text());
    state_.lineLimit = lineLimitSpin_->value();
    state_.autoSave = autoSaveCheck_->isChecked();
    state_.removeFrame = removeFrameCheck_->isChecked();
    WriteFileSettings(iniFile_, state_);
    accept();
}

void FileSettingsDialog::CancelClicked() { reject(); }

}  // namespace scrivette
