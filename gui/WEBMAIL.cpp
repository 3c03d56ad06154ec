/*
 * Runs the dialog that adds and deletes web-mail entries, each a name, a header count, a footer
 * count and a string. The entries lie in four parallel lists where one index means one entry, and
 * the dialog works on copies of them. FormShow fills the copies from state_, BAddClick and
 * BDeleteClick change only the copies, and BOKClick writes them to the settings file and then to
 * state_. The name box on the second page is filled from the name list, so its row serves as the
 * index into the others.
 */
#include "gui/WEBMAIL.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTabBar>
#include <QTabWidget>

#include "gui/QtText.h"
#include "gui/Seams.h"
#include "settings/SettingsFile.h"
#include "support/Runtime.h"
#include "texts/Cp932Texts.h"

namespace scrivette {

namespace {

using namespace texts::gui;
using namespace texts::webmail;
constexpr int kMaxLines = 100;

QLineEdit* AddDisplay(QWidget* parent, const char* name, const QRect& geometry) {
    QLineEdit* edit = AddEdit(parent, name, geometry);
    // Read-only and disabled: the field shows a stored value and Tab passes it by.
    edit->setReadOnly(true);
    edit->setEnabled(false);
    return edit;
}

}  // namespace

TFWebMail::TFWebMail(TMainState& state, TSettingsLocation iniFile, TDialogSeams& seams,
                     QWidget* parent)
    : TSettingsDialog(state, std::move(iniFile), seams, parent, kCaption, 378, 205) {
    setObjectName(QStringLiteral("FWebMail"));
    CreatePanel();
    PageControl1 = AddPageControl(this, "PageControl1", {0, 0, 378, 168});
    PageControl1->tabBar()->setStyleSheet(QStringLiteral("QTabBar::tab { width: 80px; }"));
    CreateAddPage();
    CreateDeletePage();
    // Both pages must be built by now, as the tab chain and the connections use their widgets.
    SetTabOrder();
    PageControl1->setCurrentWidget(TabSheet1);

    OnClick(BAdd, seams_, this, [this] { BAddClick(); });
    OnClick(BDelete, seams_, this, [this] { BDeleteClick(); });
    OnClick(BOK, seams_, this, [this] { BOKClick(); });
    OnClick(BCancel, seams_, this, [this] { BCancelClick(); });
    // activated and textEdited fire for the user's actions only, so the setCurrentIndex and
    // setText calls in NameTyped do not set off these handlers again.
    connect(CBWebMailName, &QComboBox::activated, this,
            [this] { RunCommand(seams_, this, [this] { CBWebMailNameChange(); }); });
    connect(CBWebMailName->lineEdit(), &QLineEdit::textEdited, this,
            [this] { RunCommand(seams_, this, [this] { NameTyped(); }); });
}

void TFWebMail::CreatePanel() {
    Panel1 = AddPanel(this, "Panel1", {0, 168, 378, 37});
    BOK = AddButton(Panel1, "BOK", kOK, {208, 6, 75, 25});
    BCancel = AddButton(Panel1, "BCancel", kCancel, {296, 6, 75, 25});
}

void TFWebMail::CreateAddPage() {
    TabSheet1 = AddPage(PageControl1, "TabSheet1", kAddTab);
    Label1 = AddLabel(TabSheet1, "Label1", kNameLabel, 8, 20);
    EWebMailName = AddEdit(TabSheet1, "EWebMailName", {104, 16, 161, 20});
    Label2 = AddLabel(TabSheet1, "Label2", kHeaderLabel, 8, 52);
    UDHeaderLine = AddUpDown(TabSheet1, "UDHeaderLine", "EHeaderLine", kMaxLines, {64, 48, 56, 20});
    // The edit is taken from UDHeaderLine, which has to exist first; BAddClick reads the count
    // through UDHeaderLine.
    EHeaderLine = EditOf(UDHeaderLine);
    Label3 = AddLabel(TabSheet1, "Label3", kFooterLabel, 160, 52);
    UDFooterLine =
        AddUpDown(TabSheet1, "UDFooterLine", "EFooterLine", kMaxLines, {208, 48, 56, 20});
    EFooterLine = EditOf(UDFooterLine);
    Label4 = AddLabel(TabSheet1, "Label4", kStringLabel, 16, 88);
    EWebMailString = AddEdit(TabSheet1, "EWebMailString", {32, 104, 233, 20});
    BAdd = AddButton(TabSheet1, "BAdd", kAddTab, {288, 104, 75, 25});
}

void TFWebMail::CreateDeletePage() {
    TabSheet2 = AddPage(PageControl1, "TabSheet2", kDeleteTab);
    Label5 = AddLabel(TabSheet2, "Label5", kNameLabel, 8, 20);
    CBWebMailName = AddComboBox(TabSheet2, "CBWebMailName", {104, 16, 161, 20});
    CBWebMailName->setEditable(true);
    CBWebMailName->setInsertPolicy(QComboBox::NoInsert);  // typed text is never a row
    // Qt's default completer would finish a typed name into a listed one.
    CBWebMailName->setCompleter(nullptr);
    Label6 = AddLabel(TabSheet2, "Label6", kHeaderLabel, 8, 52);
    EDHeaderLine = AddDisplay(TabSheet2, "EDHeaderLine", {64, 48, 41, 20});
    Label7 = AddLabel(TabSheet2, "Label7", kFooterLabel, 160, 52);
    EDFooterLine = AddDisplay(TabSheet2, "EDFooterLine", {208, 48, 41, 20});
    Label8 = AddLabel(TabSheet2, "Label8", kStringLabel, 16, 88);
    EDWebMailString = AddDisplay(TabSheet2, "EDWebMailString", {32, 104, 233, 20});
    BDelete = AddButton(TabSheet2, "BDelete", kDeleteTab, {288, 104, 75, 25});
}

// The edit fields and the arrows of the counts are one stop each here.
void TFWebMail::SetTabOrder() {
    ChainTabOrder({BOK, BCancel, PageControl1, EWebMailName, UDHeaderLine, UDFooterLine,
                   EWebMailString, BAdd, EDHeaderLine, EDFooterLine, EDWebMailString, CBWebMailName,
                   BDelete});
}

// Only the copies and the name box are renewed; the fields of both pages
// keep what they showed when the dialog was last closed.
void TFWebMail::FormShow() {
    // Assigning afresh drops whatever a cancelled session had changed in the copies.
    FWebMailNames.Assign(state_.FServiceNames);
    FHeaderCounts.Assign(state_.FHeaderLines);
    FFooterCounts.Assign(state_.FFooterLines);
    FWebMailStrings.Assign(state_.FServiceStrings);
    FillEntries(*CBWebMailName, FWebMailNames);
}

void TFWebMail::BAddClick() {
    // The four Adds belong together: a list left out would shift later rows against their names.
    // The counts are kept as decimal text, 12 as "12".
    FWebMailNames.Add(ToCp932(EWebMailName->text()));
    FHeaderCounts.Add(IntToStr(UDHeaderLine->value()));
    FFooterCounts.Add(IntToStr(UDFooterLine->value()));
    FWebMailStrings.Add(ToCp932(EWebMailString->text()));
    FillEntries(*CBWebMailName, FWebMailNames);
    // The box has been refilled, so details of an earlier choice must not stay on the delete page.
    ShowNoRow();
    EWebMailName->clear();
    UDHeaderLine->setValue(0);
    UDFooterLine->setValue(0);
    EWebMailString->clear();
}

void TFWebMail::CBWebMailNameChange() {
    const int row = CBWebMailName->currentIndex();
    // Row -1 means nothing is chosen, as after NameTyped; it must be caught before the cast, which
    // would make it a huge index.
    if (row < 0) {
        ShowNoRow();
        return;
    }
    const auto i = static_cast<std::size_t>(row);
    EDHeaderLine->setText(FromCp932(EntryOrEmpty(FHeaderCounts, i)));
    EDFooterLine->setText(FromCp932(EntryOrEmpty(FFooterCounts, i)));
    EDWebMailString->setText(FromCp932(EntryOrEmpty(FWebMailStrings, i)));
}

void TFWebMail::NameTyped() {
    QLineEdit* typing = CBWebMailName->lineEdit();
    // Typing detaches the box from its row, so the row chosen earlier is no longer the one
    // BDeleteClick would take. Text and cursor are saved first because the index change wipes
    // them; the last call then sees row -1 and clears the details.
    const QString text = typing->text();
    const int cursor = typing->cursorPosition();
    CBWebMailName->setCurrentIndex(-1);  // this also empties the typing area
    typing->setText(text);
    typing->setCursorPosition(cursor);
    CBWebMailNameChange();
}

void TFWebMail::BDeleteClick() {
    const std::size_t i = SelectedRow(*CBWebMailName);  // refused before any copy changes
    // One index, read before the box is refilled, serves all four lists. Once row 1 is deleted the
    // former row 2 takes its place, so reading the row again in between could hit another entry.
    FWebMailNames.Delete(i);
    DeleteIfPresent(FHeaderCounts, i);
    DeleteIfPresent(FFooterCounts, i);
    DeleteIfPresent(FWebMailStrings, i);
    FillEntries(*CBWebMailName, FWebMailNames);
    ShowNoRow();
}

// The file is written before the state changes: a file that cannot be
// written leaves the state as it was and the dialog open.
void TFWebMail::BOKClick() {
    // A scratch state carries the four lists to WriteWebMailTable, so state_ is not touched until
    // the write has returned.
    TMainState table;
    table.FServiceNames.Assign(FWebMailNames);
    table.FHeaderLines.Assign(FHeaderCounts);
    table.FFooterLines.Assign(FFooterCounts);
    table.FServiceStrings.Assign(FWebMailStrings);
    WriteWebMailTable(iniFile_, table);
    state_.FServiceNames.Assign(FWebMailNames);
    state_.FHeaderLines.Assign(FHeaderCounts);
    state_.FFooterLines.Assign(FFooterCounts);
    state_.FServiceStrings.Assign(FWebMailStrings);
    // Reached only when the write did not throw; an exception skips both the assignments above and
    // the closing.
    accept();
}

void TFWebMail::BCancelClick() { reject(); }

// Empties only the detail fields; the name box keeps its text, which NameTyped has just restored
// when it gets here.
void TFWebMail::ShowNoRow() {
    EDHeaderLine->clear();
    EDFooterLine->clear();
    EDWebMailString->clear();
}

}  // namespace scrivette
