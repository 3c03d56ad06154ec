/*
 * Lets the user edit a table that the main state keeps as three parallel lists, where entry i of
 * each list belongs to row i. FormShow copies the lists into the dialog, the add and delete
 * handlers change just those copies, and BOKClick assigns them back before it writes the settings
 * file. The combo box is refilled from the titles after each add or delete, so its row number
 * serves as the index into the lists. The constructor creates the widgets before it chains their
 * tab order and connects them, because the pointers are null until then.
 */
#include "gui/MMHDR.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>

#include "gui/QtText.h"
#include "gui/Seams.h"
#include "settings/SettingsFile.h"
#include "texts/Cp932Texts.h"

namespace scrivette {

namespace {

using namespace texts::gui;
using namespace texts::mmhdr;
// The flag column holds text: a check box is stored as one of these two words and read back by
// comparing with kTrue.
constexpr const char* kTrue = "true";
constexpr const char* kFalse = "false";

}  // namespace

TFMailMagazine::TFMailMagazine(TMainState& state, TSettingsLocation iniFile, TDialogSeams& seams,
                               QWidget* parent)
    : TSettingsDialog(state, std::move(iniFile), seams, parent, kCaption, 309, 180) {
    setObjectName(QStringLiteral("FMailMagazine"));
    PCMailMagazine = AddPageControl(this, "PCMailMagazine", {0, 0, 309, 139});
    CreateAddPage();
    CreateDeletePage();
    CreatePanel();
    SetTabOrder();
    PCMailMagazine->setCurrentWidget(TSDelete);  // in front at the first showing only

    OnClick(BAdd, seams_, this, [this] { BAddClick(); });
    OnClick(BDelete, seams_, this, [this] { BDeleteClick(); });
    OnClick(BOK, seams_, this, [this] { BOKClick(); });
    OnClick(BCancel, seams_, this, [this] { BCancelClick(); });
    // Only the user's choice counts, as in FormShow's reset, which leaves
    // the check box alone.
    connect(CBMailTitle, &QComboBox::activated, this,
            [this] { RunCommand(seams_, this, [this] { CBMailTitleChange(); }); });
}

void TFMailMagazine::CreateAddPage() {
    TSAdd = AddPage(PCMailMagazine, "TSAdd", kAddTab);
    Label1 = AddLabel(TSAdd, "Label1", kTitleLabel, 8, 16);
    EMailTitle = AddEdit(TSAdd, "EMailTitle", {80, 12, 209, 20});
    Label2 = AddLabel(TSAdd, "Label2", kHeaderLabel, 8, 56);
    EAddHeader = AddEdit(TSAdd, "EAddHeader", {80, 52, 89, 20});
    CBAddMailMag = AddCheckBox(TSAdd, "CBAddMailMag", kMailMag, {192, 54, 97, 17});
    BAdd = AddButton(TSAdd, "BAdd", kAddTab, {216, 82, 75, 25});
}

void TFMailMagazine::CreateDeletePage() {
    TSDelete = AddPage(PCMailMagazine, "TSDelete", kDeleteTab);
    Label3 = AddLabel(TSDelete, "Label3", kTitleLabel, 8, 16);
    CBMailTitle = AddComboBox(TSDelete, "CBMailTitle", {80, 12, 209, 20});
    Label4 = AddLabel(TSDelete, "Label4", kHeaderLabel, 8, 56);
    EDeleteHeader = AddEdit(TSDelete, "EDeleteHeader", {80, 52, 89, 20});
    // This field and the disabled check box below only display the row chosen in the combo box; a
    // change typed here would have no way into the copies.
    EDeleteHeader->setReadOnly(true);
    CBDelMailMag = AddCheckBox(TSDelete, "CBDelMailMag", kMailMag, {192, 54, 97, 17});
    CBDelMailMag->setEnabled(false);
    BDelete = AddButton(TSDelete, "BDelete", kDeleteTab, {216, 82, 75, 25});
}

void TFMailMagazine::CreatePanel() {
    // Begins where the page control ends: 139 + 41 = 180, the height given to the base class.
    Panel1 = AddPanel(this, "Panel1", {0, 139, 309, 41});
    BOK = AddButton(Panel1, "BOK", kOK, {144, 8, 75, 25});
    BCancel = AddButton(Panel1, "BCancel", kCancel, {224, 8, 75, 25});
}

void TFMailMagazine::SetTabOrder() {
    // The focus order differs from the layout: each page's button comes before its check box, and
    // Cancel comes before OK.
    ChainTabOrder({PCMailMagazine, EMailTitle, EAddHeader, BAdd, CBAddMailMag, CBMailTitle,
                   EDeleteHeader, BDelete, CBDelMailMag, BCancel, BOK});
}

void TFMailMagazine::FormShow() {
    FMailTitles.Assign(state_.FFindStrings);
    FHeaders.Assign(state_.FFileHeaders);
    FMailMags.Assign(state_.FMailMagFlags);
    FillEntries(*CBMailTitle, FMailTitles);
    EMailTitle->clear();
    EAddHeader->clear();
    EDeleteHeader->clear();
}

void TFMailMagazine::BAddClick() {
    // Each list gets one entry per click, empty text included. Leaving one out would shift that
    // column against the others for every later row.
    FMailTitles.Add(ToCp932(EMailTitle->text()));
    FHeaders.Add(ToCp932(EAddHeader->text()));
    FMailMags.Add(CBAddMailMag->isChecked() ? kTrue : kFalse);
    FillEntries(*CBMailTitle, FMailTitles);
    // Refilling the combo box does not emit activated, so the details of the row shown before must
    // be cleared here.
    ShowNoRow();
    EMailTitle->clear();
    EAddHeader->clear();
    CBAddMailMag->setChecked(false);
}

void TFMailMagazine::CBMailTitleChange() {
    const int row = CBMailTitle->currentIndex();
    // With nothing selected the index is -1, which the cast below would turn into a huge row
    // number.
    if (row < 0) {
        ShowNoRow();
        return;
    }
    const auto i = static_cast<std::size_t>(row);
    EDeleteHeader->setText(FromCp932(EntryOrEmpty(FHeaders, i)));
    CBDelMailMag->setChecked(EntryOrEmpty(FMailMags, i) == kTrue);
}

void TFMailMagazine::BDeleteClick() {
    const std::size_t i = SelectedRow(*CBMailTitle);  // refused before any copy changes
    // One index serves all three lists. With i = 1 in a table of three rows, the old row 2 moves
    // up to row 1 in each column.
    FMailTitles.Delete(i);
    DeleteIfPresent(FHeaders, i);
    DeleteIfPresent(FMailMags, i);
    FillEntries(*CBMailTitle, FMailTitles);
    ShowNoRow();
}

// The state takes the copies before the file is written, so a file that
// cannot be written still leaves the new table in use for this run.
void TFMailMagazine::BOKClick() {
    state_.FFindStrings.Assign(FMailTitles);
    state_.FFileHeaders.Assign(FHeaders);
    state_.FMailMagFlags.Assign(FMailMags);
    // If this throws, the steps below are skipped: the dialog is not closed and the copies remain
    // for another try.
    WriteFileHeaderTable(iniFile_, state_);
    DiscardCopies();
    accept();
}

void TFMailMagazine::BCancelClick() {
    DiscardCopies();
    reject();
}

void TFMailMagazine::DiscardCopies() {
    FMailTitles.Clear();
    FHeaders.Clear();
    FMailMags.Clear();
}

void TFMailMagazine::ShowNoRow() {
    EDeleteHeader->clear();
    CBDelMailMag->setChecked(false);
}

}  // namespace scrivette
