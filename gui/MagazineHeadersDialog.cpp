/*
 * Presents a table of find strings, file headers and magazine flags on two tabs, one to append a
 * row and one to look up a row and remove it. The columns are separate lists tied together by
 * index, so adding or removing touches all three and then rebuilds the combo box from the find
 * strings. FillControls loads the working lists from the state, OkClicked hands them back and
 * saves, and CancelClicked drops them. An add or delete that is refused leaves the working lists
 * as they were, since the checks come before the first change.
 */
#include "gui/MagazineHeadersDialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>

#include "analysis/Analysis.h"
#include "gui/QtText.h"
#include "gui/Seams.h"
#include "settings/SettingsFile.h"
#include "texts/Cp932Texts.h"

namespace scrivette {

namespace {

using namespace texts::gui;
using namespace texts::magazineheaders;
// These words are what the flag list stores; AddClicked writes them and FindStringChosen looks for
// kTrue.
constexpr const char* kTrue = "true";
constexpr const char* kFalse = "false";

}  // namespace

MagazineHeadersDialog::MagazineHeadersDialog(MainState& state, SettingsLocation iniFile,
                                             DialogSeams& seams, QWidget* parent)
    : SettingsDialog(state, std::move(iniFile), seams, parent, kCaption, 309, 180) {
    setObjectName(QStringLiteral("magazineHeadersDialog"));
    pages_ = AddTabWidget(this, "pages", {0, 0, 309, 139});
    CreateAddPage();
    CreateDeletePage();
    CreatePanel();
    SetTabOrder();
    // Works only after CreateDeletePage has set deletePage_. The main window keeps the dialog
    // between showings, so later ones open on the tab last used.
    pages_->setCurrentWidget(deletePage_);  // in front at the first showing only

    OnClick(addButton_, seams_, this, [this] { AddClicked(); });
    OnClick(deleteButton_, seams_, this, [this] { DeleteClicked(); });
    OnClick(okButton_, seams_, this, [this] { OkClicked(); });
    OnClick(cancelButton_, seams_, this, [this] { CancelClicked(); });
    // Only the user's choice counts, as in FillControls's reset, which leaves
    // the check box alone.
    connect(findStringCombo_, &QComboBox::activated, this,
            [this] { RunCommand(seams_, this, [this] { FindStringChosen(); }); });
}

void MagazineHeadersDialog::CreateAddPage() {
    // The page and its labels stay local because no later step refers to them; deletePage_ is a
    // member since the constructor brings it to the front.
    auto* addPage = AddTab(pages_, "addPage", kAddTab);
    AddLabel(addPage, "addFindStringLabel", kTitleLabel, 8, 16);
    findStringEdit_ = AddEdit(addPage, "findStringEdit", {80, 12, 209, 20});
    AddLabel(addPage, "addHeaderLabel", kHeaderLabel, 8, 56);
    addHeaderEdit_ = AddEdit(addPage, "addHeaderEdit", {80, 52, 89, 20});
    addMagazineCheck_ = AddCheckBox(addPage, "addMagazineCheck", kMailMag, {192, 54, 97, 17});
    addButton_ = AddButton(addPage, "addButton", kAddTab, {216, 82, 75, 25});
}

void MagazineHeadersDialog::CreateDeletePage() {
    deletePage_ = AddTab(pages_, "deletePage", kDeleteTab);
    AddLabel(deletePage_, "deleteFindStringLabel", kTitleLabel, 8, 16);
    findStringCombo_ = AddComboBox(deletePage_, "findStringCombo", {80, 12, 209, 20});
    AddLabel(deletePage_, "deleteHeaderLabel", kHeaderLabel, 8, 56);
    deleteHeaderEdit_ = AddEdit(deletePage_, "deleteHeaderEdit", {80, 52, 89, 20});
    deleteHeaderEdit_->setReadOnly(true);
    deleteMagazineCheck_ =
        AddCheckBox(deletePage_, "deleteMagazineCheck", kMailMag, {192, 54, 97, 17});
    // Disabled, yet still set from code: it mirrors the chosen row's flag and cannot be used to
    // change it.
    deleteMagazineCheck_->setEnabled(false);
    deleteButton_ = AddButton(deletePage_, "deleteButton", kDeleteTab, {216, 82, 75, 25});
}

void MagazineHeadersDialog::CreatePanel() {
    auto* buttonPanel = AddPanel(this, "buttonPanel", {0, 139, 309, 41});
    okButton_ = AddButton(buttonPanel, "okButton", kOK, {144, 8, 75, 25});
    cancelButton_ = AddButton(buttonPanel, "cancelButton", kCancel, {224, 8, 75, 25});
}

void MagazineHeadersDialog::SetTabOrder() {
    // Needs every widget to exist already, so it runs after the three Create methods. The sequence
    // is not the visual one: the buttons precede the check boxes, and Cancel precedes OK.
    ChainTabOrder({pages_, findStringEdit_, addHeaderEdit_, addButton_, addMagazineCheck_,
                   findStringCombo_, deleteHeaderEdit_, deleteButton_, deleteMagazineCheck_,
                   cancelButton_, okButton_});
}

void MagazineHeadersDialog::FillControls() {
    findStrings_.Assign(state_.findStrings);
    fileHeaders_.Assign(state_.fileHeaders);
    magazineFlags_.Assign(state_.magazineFlags);
    // The combo box is filled from the working list, so the copying above has to come first.
    FillEntries(*findStringCombo_, findStrings_);
    findStringEdit_->clear();
    addHeaderEdit_->clear();
    deleteHeaderEdit_->clear();
}

// A file header that would take names out of their folder is refused, and
// stays in its field to be corrected.
void MagazineHeadersDialog::AddClicked() {
    // Its result is not used, so it can refuse only by throwing. That has to happen before the
    // first Add: a later throw would leave a find string without its header and flag.
    CheckFileHeader(ToCp932(addHeaderEdit_->text()));
    findStrings_.Add(ToCp932(findStringEdit_->text()));
    fileHeaders_.Add(ToCp932(addHeaderEdit_->text()));
    magazineFlags_.Add(addMagazineCheck_->isChecked() ? kTrue : kFalse);
    FillEntries(*findStringCombo_, findStrings_);
    ShowNoRow();
    findStringEdit_->clear();
    addHeaderEdit_->clear();
    addMagazineCheck_->setChecked(false);
}

void MagazineHeadersDialog::FindStringChosen() {
    const int row = findStringCombo_->currentIndex();
    // An index of -1 stands for no selection and must not reach the cast to an unsigned type.
    if (row < 0) {
        ShowNoRow();
        return;
    }
    const auto i = static_cast<std::size_t>(row);
    deleteHeaderEdit_->setText(FromCp932(EntryOrEmpty(fileHeaders_, i)));
    // The comparison is exact, so a flag stored as "True" shows as unticked.
    deleteMagazineCheck_->setChecked(EntryOrEmpty(magazineFlags_, i) == kTrue);
}

void MagazineHeadersDialog::DeleteClicked() {
    const std::size_t i = SelectedRow(*findStringCombo_);  // refused before any copy changes
    findStrings_.Delete(i);
    DeleteIfPresent(fileHeaders_, i);
    DeleteIfPresent(magazineFlags_, i);
    // The rows after the deleted one have moved up by one, and the combo box must follow or its
    // next index would point at the wrong row.
    FillEntries(*findStringCombo_, findStrings_);
    ShowNoRow();
}

// The state takes the copies before the file is written, so a file that
// cannot be written still leaves the new table in use for this run.
void MagazineHeadersDialog::OkClicked() {
    state_.findStrings.Assign(findStrings_);
    state_.fileHeaders.Assign(fileHeaders_);
    state_.magazineFlags.Assign(magazineFlags_);
    // An exception here leaves the dialog open with its working lists intact, as the steps that
    // clear and close are not reached.
    WriteFileHeaderTable(iniFile_, state_);
    DiscardCopies();
    accept();
}

void MagazineHeadersDialog::CancelClicked() {
    DiscardCopies();
    reject();
}

// In OkClicked this must follow the assignments to the state; run earlier, it would replace the
// stored table with empty lists.
void MagazineHeadersDialog::DiscardCopies() {
    findStrings_.Clear();
    fileHeaders_.Clear();
    magazineFlags_.Clear();
}

void MagazineHeadersDialog::ShowNoRow() {
    deleteHeaderEdit_->clear();
    deleteMagazineCheck_->setChecked(false);
}

}  // namespace scrivette
