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

namespace scrivette {

namespace {

constexpr std::string_view kCaption =
    "\xcc\xa7\xb2\xd9\x90\xdd\x92\xe8\x83_\x83\x43\x83\x41\x83\x8d\x83O";  // ﾌｧｲﾙ設定ダイアログ
constexpr std::string_view kMailFolderLabel =
    "\xd2\xb0\xd9\x95\xdb\x91\xb6\xcc\xab\xd9\xc0\xde\x81\x46";  // ﾒｰﾙ保存ﾌｫﾙﾀﾞ：
constexpr std::string_view kMailMagFolderLabel =
    "\xd2\xb0\xd9\xcf\xb6\xde\xbc\xde\xdd\xcc\xab\xd9\xc0\xde \x81\x46";  // ﾒｰﾙﾏｶﾞｼﾞﾝﾌｫﾙﾀﾞ ：
constexpr std::string_view kExtensionLabel =
    "\xd2\xb0\xd9\x8ag\x92\xa3\x8eq\x81\x46";  // ﾒｰﾙ拡張子：
constexpr std::string_view kDateFormatLabel =
    "\x93\xfa\x95t\xcc\xab\xb0\xcf\xaf\xc4\x81\x46";  // 日付ﾌｫｰﾏｯﾄ：
constexpr std::string_view kLineLimitLabel =
    "\xd2\xb0\xd9\x8e\xed\x95\xca\x94\xbb\x92\x66\x8ds\x90\x94\x81\x46";  // ﾒｰﾙ種別判断行数：
constexpr std::string_view kSetButton = "\x90\xdd\x92\xe8";               // 設定
constexpr std::string_view kAutoSave =
    "\x89\xf0\x90\xcd\x8c\xe3\x8e\xa9\x93\xae\x95\xdb\x91\xb6";  // 解析後自動保存
constexpr std::string_view kHeaderDelete =
    "Web \xd2\xb0\xd9\xcd\xaf\xc0\xde/\xcc\xaf\xc0\xde\x82\xcc\x8d\xed\x8f\x9c";  // Web
                                                                                  // ﾒｰﾙﾍｯﾀﾞ/ﾌｯﾀﾞの削除
constexpr std::string_view kOK = "OK";
constexpr std::string_view kCancel = "\xb7\xac\xdd\xbe\xd9";  // ｷｬﾝｾﾙ
constexpr std::string_view kMailFolderTitle =
    "\xd2\xb0\xd9\x95\xdb\x91\xb6\xcc\xab\xd9\xc0\xde\x8ew\x92\xe8";  // ﾒｰﾙ保存ﾌｫﾙﾀﾞ指定
constexpr std::string_view kMailMagFolderTitle =
    "\xd2\xb0\xd9\xcf\xb6\xde\xbc\xde\xdd\x95\xdb\x91\xb6\xcc\xab\xd9\xc0\xde\x8ew\x92\xe8";  // ﾒｰﾙﾏｶﾞｼﾞﾝ保存ﾌｫﾙﾀﾞ指定
constexpr std::string_view kNoCp932Name =
    "\x82\xb1\x82\xcc\x83t\x83H\x83\x8b\x83_\x96\xbc\x82\xcdShift_JIS"
    "\x82\xc5\x95\x5c\x82\xb9\x82\xdc\x82\xb9\x82\xf1: ";  // このフォルダ名はShift_JISで表せません:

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
    UDLineLimit->setValue(10);
    ELineLimit = EditOf(UDLineLimit);
    CBHeaderDelete = AddCheckBox(this, "CBHeaderDelete", kHeaderDelete, {16, 182, 153, 17});
    BOK = AddButton(this, "BOK", kOK, {168, 208, 75, 25});
    BCancel = AddButton(this, "BCancel", kCancel, {256, 208, 75, 25});
}

// The edit field and the arrows of the line limit are one stop here.
void TFFileSetting::SetTabOrder() {
    ChainTabOrder({BCancel, BOK, EMailPath, BMailFolder, EExt, EDateFormat, UDLineLimit, CBAutoSave,
                   EMailMagPath, BMailMagPath, CBHeaderDelete});
}

void TFFileSetting::FormShow() {
    EMailPath->setText(FromCp932(state_.FDefaultPath));
    EMailMagPath->setText(FromCp932(state_.FMailMagPath));
    EExt->setText(FromCp932(state_.FExtension));
    EDateFormat->setText(FromCp932(state_.FDateFormat));
    UDLineLimit->setValue(state_.FLineLimit);  // a hand-edited value outside 0..255 is clamped
    CBAutoSave->setChecked(state_.FAutoSave);
    CBHeaderDelete->setChecked(state_.FHeaderDelete);
    BCancel->setFocus();  // where the tab order starts
}

void TFFileSetting::BMailFolderClick() { PickFolder(EMailPath, kMailFolderTitle); }

void TFFileSetting::BMailMagPathClick() { PickFolder(EMailMagPath, kMailMagFolderTitle); }

void TFFileSetting::PickFolder(QLineEdit* field, std::string_view title) {
    const std::optional<QString> folder =
        seams_.FolderName(this, FromCp932(title), StartFolder(ToCp932(field->text())));
    if (!folder) return;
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
    WriteFileSettings(iniFile_, state_);
    accept();
}

void TFFileSetting::BCancelClick() { reject(); }

}  // namespace scrivette
