/*
 * Edits the file settings on controls that FormShow fills from the state and BOKClick reads back
 * into it before writing the settings file. The two folder fields are read-only and change through
 * PickFolder, which turns a field's CP932 text into a starting folder for the picker and the
 * picked folder back into CP932 with a closing "/". Text crosses between Qt's strings and the
 * state's CP932 at these points, and a folder name that CP932 cannot express is refused with an
 * exception.
 */
#include "gui/fset.h"

#include <QCheckBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <string>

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
using namespace texts::fset;

// The folder as the field holds it: CP932 with its trailing "/". A name
// with no CP932 form raises a ConvertError.
std::string FolderFieldText(const QString& folder) {
    const QByteArray native = QFile::encodeName(folder);
    const std::string_view utf8(native.constData(), static_cast<std::size_t>(native.size()));
    // The strict conversion fails instead of substituting characters, because a substituted name
    // would point to another folder. The message below uses the lenient one so that the name can
    // still be shown.
    std::optional<std::string> name = cp932::FromUtf8Strict(utf8);
    if (!name) throw ConvertError(std::string(kNoCp932Name) + cp932::FromUtf8(utf8));
    // The test for empty comes first because back() needs a character. Looking at the last byte is
    // enough in CP932, where "/" is never the second byte of a character. "/home/a" becomes
    // "/home/a/", and "/" stays as it is.
    if (name->empty() || name->back() != '/') *name += '/';
    return *name;
}

// The picker's starting folder for a field's CP932 text; none when the
// field is empty or has no file-system form.
QString StartFolder(const std::string& field) {
    const std::optional<std::string> utf8 = cp932::ToUtf8Strict(ExtractFileDir(field));
    if (!utf8) return {};
    // decodeName is the counterpart of the encodeName used in FolderFieldText, so a folder goes
    // both ways by the same file-system encoding.
    return QFile::decodeName(QByteArray::fromStdString(*utf8));
}

}  // namespace

// The controls come first, since the tab order and the click handlers use their pointers. The
// values are filled in later by FormShow.
TFFileSetting::TFFileSetting(TMainState& state, TSettingsLocation iniFile, TDialogSeams& seams,
                             QWidget* parent)
    : TSettingsDialog(state, std::move(iniFile), seams, parent, kCaption, 338, 242) {
    setObjectName(QStringLiteral("FFileSetting"));
    CreateControls();
    SetTabOrder();
    OnClick(BMailFolder, seams_, this, [this] { BMailFolderClick(); });
    OnClick(BMailMagPath, seams_, this, [this] { BMailMagPathClick(); });
    OnClick(BOK, seams_, this, [this] { BOKClick(); });
    OnClick(BCancel, seams_, this, [this] { BCancelClick(); });
}

void TFFileSetting::CreateControls() {
    Label1 = AddLabel(this, "Label1", kMailFolderLabel, 16, 24);
    EMailPath = AddEdit(this, "EMailPath", {104, 20, 185, 20});
    // Read-only, so the user can change the folder just through PickFolder, which checks the name
    // and adds the "/".
    EMailPath->setReadOnly(true);
    BMailFolder = AddButton(this, "BMailFolder", kSetButton, {296, 18, 33, 25});
    Label5 = AddLabel(this, "Label5", kMailMagFolderLabel, 16, 53);
    EMailMagPath = AddEdit(this, "EMailMagPath", {120, 49, 169, 20});
    EMailMagPath->setReadOnly(true);
    BMailMagPath = AddButton(this, "BMailMagPath", kSetButton, {296, 48, 33, 25});
    Label2 = AddLabel(this, "Label2", kExtensionLabel, 16, 88);
    EExt = AddEdit(this, "EExt", {88, 84, 57, 20});
    CBAutoSave = AddCheckBox(this, "CBAutoSave", kAutoSave, {176, 86, 113, 17});
    Label3 = AddLabel(this, "Label3", kDateFormatLabel, 16, 120);
    EDateFormat = AddEdit(this, "EDateFormat", {96, 116, 121, 20});
    Label4 = AddLabel(this, "Label4", kLineLimitLabel, 16, 152);
    UDLineLimit = AddUpDown(this, "UDLineLimit", "ELineLimit", 255, {120, 148, 56, 20});
    // A starting value until FormShow puts in the one from the state.
    UDLineLimit->setValue(10);
    // The field belongs to the spin box, so it can be fetched only once the box exists.
    ELineLimit = EditOf(UDLineLimit);
    CBHeaderDelete = AddCheckBox(this, "CBHeaderDelete", kHeaderDelete, {16, 182, 153, 17});
    BOK = AddButton(this, "BOK", kOK, {168, 208, 75, 25});
    BCancel = AddButton(this, "BCancel", kCancel, {256, 208, 75, 25});
}

// The edit field and the arrows of the line limit are one stop here.
void TFFileSetting::SetTabOrder() {
    // Needed because Qt would otherwise follow the order in which CreateControls made the widgets.
    ChainTabOrder({BCancel, BOK, EMailPath, BMailFolder, EExt, EDateFormat, UDLineLimit, CBAutoSave,
                   EMailMagPath, BMailMagPath, CBHeaderDelete});
}

// Replaces whatever the controls held, so edits from a cancelled showing do not reappear.
void TFFileSetting::FormShow() {
    EMailPath->setText(FromCp932(state_.FDefaultPath));
    EMailMagPath->setText(FromCp932(state_.FMailMagPath));
    EExt->setText(FromCp932(state_.FExtension));
    EDateFormat->setText(FromCp932(state_.FDateFormat));
    // With 300 in the state the box shows 255, and OK then stores 255.
    UDLineLimit->setValue(state_.FLineLimit);  // a hand-edited value outside 0..255 is clamped
    CBAutoSave->setChecked(state_.FAutoSave);
    CBHeaderDelete->setChecked(state_.FHeaderDelete);
    BCancel->setFocus();  // where the tab order starts
}

void TFFileSetting::BMailFolderClick() { PickFolder(EMailPath, kMailFolderTitle); }

void TFFileSetting::BMailMagPathClick() { PickFolder(EMailMagPath, kMailMagFolderTitle); }

// Shared by both folder buttons; it touches the field and not the state, which waits for OK.
void TFFileSetting::PickFolder(QLineEdit* field, std::string_view title) {
    const std::optional<QString> folder =
        seams_.FolderName(this, FromCp932(title), StartFolder(ToCp932(field->text())));
    if (!folder) return;
    // FolderFieldText raises before setText is reached, which is what leaves the old folder in the
    // field.
    field->setText(FromCp932(FolderFieldText(*folder)));
}

// The state takes the controls first; a settings file that cannot be
// written then raises, and the dialog stays open for another try.
void TFFileSetting::BOKClick() {
    state_.FDefaultPath = ToCp932(EMailPath->text());
    state_.FMailMagPath = ToCp932(EMailMagPath->text());
    state_.FExtension = ToCp932(EExt->text());
    state_.FDateFormat = ToCp932(EDateFormat->text());
    state_.FLineLimit = UDLineLimit->value();
    state_.FAutoSave = CBAutoSave->isChecked();
    state_.FHeaderDelete = CBHeaderDelete->isChecked();
    // The writer reads its values from state_, so the assignments above have to come first.
    WriteFileSettings(iniFile_, state_);
    // Reached only when the write did not raise.
    accept();
}

// The edits live in the controls until OK, so closing is enough to drop them.
void TFFileSetting::BCancelClick() { reject(); }

}  // namespace scrivette
