/*
 * Keeps the web-mail table as four parallel line lists, one per column, where the same index in
 * each list makes up one row and is also the row number in the name box. FillControls loads the
 * lists from the state, the add and delete handlers change them, and OkClicked writes them to the
 * settings file and then copies them into the state. ProposeRow fills the add page with a row from
 * its caller and enlarges the dialog with a preview. The proposing_ flag ties that row to
 * OkClicked, and closing the dialog ends the proposal.
 */
#include "gui/WebMailDialog.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTabBar>
#include <QTabWidget>
#include <QTextCursor>

#include "gui/QtText.h"
#include "gui/Seams.h"
#include "settings/SettingsFile.h"
#include "support/Runtime.h"
#include "texts/Cp932Texts.h"

namespace scrivette {

namespace {

using namespace texts::gui;
using namespace texts::webmail;
// Handed to both count boxes as their limit. ProposeRow sets its counts through the same boxes, so
// QSpinBox holds them to the same range.
constexpr int kMaxLines = 100;

// A field for showing a value of the chosen row. Being disabled, it is also passed over by the Tab
// key.
QLineEdit* AddDisplay(QWidget* parent, const char* name, const QRect& geometry) {
    QLineEdit* edit = AddEdit(parent, name, geometry);
    edit->setReadOnly(true);
    edit->setEnabled(false);
    return edit;
}

}  // namespace

// The controls are built before the tab order and the connections, since both use the member
// pointers. The name box starts without rows; FillControls brings them.
WebMailDialog::WebMailDialog(MainState& state, SettingsLocation iniFile, DialogSeams& seams,
                             QWidget* parent)
    : SettingsDialog(state, std::move(iniFile), seams, parent, kCaption, 378, 205) {
    setObjectName(QStringLiteral("webMailDialog"));
    CreatePanel();
    pages_ = AddTabWidget(this, "pages", {0, 0, 378, 168});
    pages_->tabBar()->setStyleSheet(QStringLiteral("QTabBar::tab { width: 80px; }"));
    CreateAddPage();
    CreateDeletePage();
    SetTabOrder();
    pages_->setCurrentWidget(addPage_);

    OnClick(addButton_, seams_, this, [this] { AddClicked(); });
    OnClick(deleteButton_, seams_, this, [this] { DeleteClicked(); });
    OnClick(okButton_, seams_, this, [this] { OkClicked(); });
    OnClick(cancelButton_, seams_, this, [this] { CancelClicked(); });
    // QComboBox emits activated for a user's choice and not for setCurrentIndex, so refilling the
    // box or NameTyped's reset does not come back here.
    connect(serviceNameCombo_, &QComboBox::activated, this,
            [this] { RunCommand(seams_, this, [this] { ServiceChosen(); }); });
    // QLineEdit emits textEdited for typing and not for setText, so NameTyped can put the text
    // back without calling itself.
    connect(serviceNameCombo_->lineEdit(), &QLineEdit::textEdited, this,
            [this] { RunCommand(seams_, this, [this] { NameTyped(); }); });
}

// The panel sits right under the pages: 168 + 37 gives the dialog's height of 205. ProposeRow
// moves it down and EndProposal moves it back.
void WebMailDialog::CreatePanel() {
    buttonPanel_ = AddPanel(this, "buttonPanel", {0, 168, 378, 37});
    okButton_ = AddButton(buttonPanel_, "okButton", kOK, {208, 6, 75, 25});
    cancelButton_ = AddButton(buttonPanel_, "cancelButton", kCancel, {296, 6, 75, 25});
}

void WebMailDialog::CreateAddPage() {
    addPage_ = AddTab(pages_, "addPage", kAddTab);
    AddLabel(addPage_, "addNameLabel", kNameLabel, 8, 20);
    serviceNameEdit_ = AddEdit(addPage_, "serviceNameEdit", {104, 16, 161, 20});
    AddLabel(addPage_, "addHeaderLinesLabel", kHeaderLabel, 8, 52);
    headerLinesSpin_ =
        AddSpinBox(addPage_, "headerLinesSpin", "headerLinesEdit", kMaxLines, {64, 48, 56, 20});
    AddLabel(addPage_, "addFooterLinesLabel", kFooterLabel, 160, 52);
    footerLinesSpin_ =
        AddSpinBox(addPage_, "footerLinesSpin", "footerLinesEdit", kMaxLines, {208, 48, 56, 20});
    AddLabel(addPage_, "addServiceStringLabel", kStringLabel, 16, 88);
    serviceStringEdit_ = AddEdit(addPage_, "serviceStringEdit", {32, 104, 233, 20});
    addButton_ = AddButton(addPage_, "addButton", kAddTab, {288, 104, 75, 25});
}

void WebMailDialog::CreateDeletePage() {
    auto* deletePage = AddTab(pages_, "deletePage", kDeleteTab);
    AddLabel(deletePage, "deleteNameLabel", kNameLabel, 8, 20);
    serviceNameCombo_ = AddComboBox(deletePage, "serviceNameCombo", {104, 16, 161, 20});
    // This comes first because an uneditable box has no line edit: setCompleter would have nothing
    // to act on, and the constructor's connection needs lineEdit().
    serviceNameCombo_->setEditable(true);
    serviceNameCombo_->setInsertPolicy(QComboBox::NoInsert);  // typed text is never a row
    // The default completer would finish typed text with the name of a row; without it the text
    // stays as typed.
    serviceNameCombo_->setCompleter(nullptr);
    AddLabel(deletePage, "deleteHeaderLinesLabel", kHeaderLabel, 8, 52);
    shownHeaderLinesEdit_ = AddDisplay(deletePage, "shownHeaderLinesEdit", {64, 48, 41, 20});
    AddLabel(deletePage, "deleteFooterLinesLabel", kFooterLabel, 160, 52);
    shownFooterLinesEdit_ = AddDisplay(deletePage, "shownFooterLinesEdit", {208, 48, 41, 20});
    AddLabel(deletePage, "deleteServiceStringLabel", kStringLabel, 16, 88);
    shownServiceStringEdit_ = AddDisplay(deletePage, "shownServiceStringEdit", {32, 104, 233, 20});
    deleteButton_ = AddButton(deletePage, "deleteButton", kDeleteTab, {288, 104, 75, 25});
}

// The edit fields and the arrows of the counts are one stop each here.
void WebMailDialog::SetTabOrder() {
    // Left alone, Qt would follow the order of creation. All the widgets must exist by now, so the
    // constructor calls this after both pages are built.
    ChainTabOrder({okButton_, cancelButton_, pages_, serviceNameEdit_, headerLinesSpin_,
                   footerLinesSpin_, serviceStringEdit_, addButton_, shownHeaderLinesEdit_,
                   shownFooterLinesEdit_, shownServiceStringEdit_, serviceNameCombo_,
                   deleteButton_});
}

// Only the copies and the name box are renewed; the fields of both pages
// keep what they showed when the dialog was last closed.
void WebMailDialog::FillControls() {
    // Changes left in the copies by a cancelled round are replaced here by what the state holds.
    serviceNames_.Assign(state_.serviceNames);
    headerCounts_.Assign(state_.headerLines);
    footerCounts_.Assign(state_.footerLines);
    serviceStrings_.Assign(state_.serviceStrings);
    FillEntries(*serviceNameCombo_, serviceNames_);
}

// Appends one entry to each of the four columns, so that an index keeps naming one row. OkClicked
// also calls this for a proposed row that is still waiting.
void WebMailDialog::AddClicked() {
    // The add page's row is being taken now, so a later OK must not add it a second time.
    proposing_ = false;
    serviceNames_.Add(ToCp932(serviceNameEdit_->text()));
    headerCounts_.Add(IntToStr(headerLinesSpin_->value()));
    footerCounts_.Add(IntToStr(footerLinesSpin_->value()));
    serviceStrings_.Add(ToCp932(serviceStringEdit_->text()));
    FillEntries(*serviceNameCombo_, serviceNames_);
    // The display fields may still show a row chosen before the name box was refilled.
    ShowNoRow();
    serviceNameEdit_->clear();
    headerLinesSpin_->setValue(0);
    footerLinesSpin_->setValue(0);
    serviceStringEdit_->clear();
}

// Shows the row selected in the name box, or empties the display fields when none is. It serves
// both a choice from the list and NameTyped.
void WebMailDialog::ServiceChosen() {
    const int row = serviceNameCombo_->currentIndex();
    if (row < 0) {
        ShowNoRow();
        return;
    }
    // The cast is sound only after the test above: -1 would turn into a huge index.
    const auto i = static_cast<std::size_t>(row);
    // A count or string column may be shorter than the name column; a missing entry shows as
    // empty.
    shownHeaderLinesEdit_->setText(FromCp932(EntryOrEmpty(headerCounts_, i)));
    shownFooterLinesEdit_->setText(FromCp932(EntryOrEmpty(footerCounts_, i)));
    shownServiceStringEdit_->setText(FromCp932(EntryOrEmpty(serviceStrings_, i)));
}

// Text and cursor are read before the selection is dropped, because dropping it clears them. With
// "abc" typed and the cursor at 2, the field is emptied, gets "abc" back with the cursor at its
// end, and then has the cursor returned to 2.
void WebMailDialog::NameTyped() {
    QLineEdit* typing = serviceNameCombo_->lineEdit();
    const QString text = typing->text();
    const int cursor = typing->cursorPosition();
    serviceNameCombo_->setCurrentIndex(-1);  // this also empties the typing area
    typing->setText(text);
    typing->setCursorPosition(cursor);
    // The index is now -1, so this empties the display fields.
    ServiceChosen();
}

void WebMailDialog::DeleteClicked() {
    const std::size_t i = SelectedRow(*serviceNameCombo_);  // refused before any copy changes
    // The same index leaves every column, which keeps the later rows aligned: deleting row 1 of
    // four moves rows 2 and 3 to 1 and 2 in each list. The name must exist, as the box lists the
    // names, while the other columns may be shorter.
    serviceNames_.Delete(i);
    DeleteIfPresent(headerCounts_, i);
    DeleteIfPresent(footerCounts_, i);
    DeleteIfPresent(serviceStrings_, i);
    FillEntries(*serviceNameCombo_, serviceNames_);
    ShowNoRow();
}

// The file is written before the state changes: a file that cannot be
// written leaves the state as it was and the dialog open.
void WebMailDialog::OkClicked() {
    // A waiting proposal joins the copies before they are gathered. The call also clears
    // proposing_, so if the write below raises, a second OK does not add the row again.
    if (proposing_) AddClicked();
    // A scratch state that carries just the four columns to the writer, so state_ stays untouched
    // until the file is written.
    MainState table;
    table.serviceNames.Assign(serviceNames_);
    table.headerLines.Assign(headerCounts_);
    table.footerLines.Assign(footerCounts_);
    table.serviceStrings.Assign(serviceStrings_);
    WriteWebMailTable(iniFile_, table);
    state_.serviceNames.Assign(serviceNames_);
    state_.headerLines.Assign(headerCounts_);
    state_.footerLines.Assign(footerCounts_);
    state_.serviceStrings.Assign(serviceStrings_);
    accept();
}

// The state was never changed by adding or deleting, so there is nothing to undo.
void WebMailDialog::CancelClicked() { reject(); }

namespace {
// In pixels; it enters the preview's size, the panel's position and the dialog's height alike.
constexpr int kPreviewHeight = 200;
}  // namespace

void WebMailDialog::ProposeRow(const std::string& name, int headerLines, int footerLines,
                               const std::string& serviceString, const LineList& text,
                               std::size_t begin, std::size_t end, const std::string& note) {
    // The preview is built at the first proposal and reused afterwards, so finished is connected
    // once. That signal comes for OK and Cancel alike.
    if (framePreview_ == nullptr) {
        previewLabel_ = new QLabel(FromCp932(texts::learn::kPreviewLabel), this);
        previewLabel_->setObjectName(QStringLiteral("previewLabel"));
        previewLabel_->setWordWrap(true);
        framePreview_ = new QPlainTextEdit(this);
        framePreview_->setObjectName(QStringLiteral("framePreview"));
        framePreview_->setReadOnly(true);
        framePreview_->setLineWrapMode(QPlainTextEdit::NoWrap);
        connect(this, &QDialog::finished, this, [this] { EndProposal(); });
    }
    pages_->setCurrentWidget(addPage_);
    serviceNameEdit_->setText(FromCp932(name));
    headerLinesSpin_->setValue(headerLines);
    footerLinesSpin_->setValue(footerLines);
    serviceStringEdit_->setText(FromCp932(serviceString));
    // From here OK adds what the fields hold at that moment, including the user's changes to the
    // proposed values.
    proposing_ = true;

    QString label = FromCp932(texts::learn::kPreviewLabel);
    if (!note.empty()) label += QLatin1Char('\n') + FromCp932(note);
    previewLabel_->setText(label);
    framePreview_->clear();
    QTextCursor cursor(framePreview_->document());
    QTextCharFormat removed;
    removed.setFontStrikeOut(true);
    removed.setForeground(QColor(0x80, 0x80, 0x80));
    const QTextCharFormat kept;
    for (std::size_t i = 0; i < text.Count(); ++i) {
        // A block starts before each line but the first, so no empty line is left at the end.
        if (i > 0) cursor.insertBlock();
        cursor.insertText(FromCp932(text[i]), i < begin || i >= end ? removed : kept);
    }
    framePreview_->moveCursor(QTextCursor::Start);
    // The label wraps, so its height follows from its width, 378 less 8 on either side. With a
    // height of 30 the preview spans 200 to 400, the panel starts at 402, and the dialog is 439
    // high, which is 402 + 37.
    const int labelHeight = previewLabel_->heightForWidth(362);
    previewLabel_->setGeometry(8, 168, 362, labelHeight);
    framePreview_->setGeometry(8, 170 + labelHeight, 362, kPreviewHeight);
    buttonPanel_->move(0, 172 + labelHeight + kPreviewHeight);
    setFixedSize(378, 205 + 4 + labelHeight + kPreviewHeight);
    previewLabel_->show();
    framePreview_->show();
}

// Hides the preview and restores the size given in the constructor. A row not added by now is no
// longer added by a later OK.
void WebMailDialog::EndProposal() {
    proposing_ = false;
    if (framePreview_ == nullptr) return;
    previewLabel_->hide();
    framePreview_->hide();
    buttonPanel_->move(0, 168);
    setFixedSize(378, 205);
}

void WebMailDialog::ShowNoRow() {
    shownHeaderLinesEdit_->clear();
    shownFooterLinesEdit_->clear();
    shownServiceStringEdit_->clear();
}

}  // namespace scrivette
