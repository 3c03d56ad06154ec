#pragma once
// The web-mail settings dialog: adds and deletes rows of the web-mail
// service table on copies kept by the dialog; only OK brings them into the
// settings file and the state.
#include <filesystem>

#include "gui/DialogParts.h"
#include "settings/MainState.h"
#include "support/LineList.h"

class QComboBox;
class QLabel;
class QPlainTextEdit;
class QLineEdit;
class QPushButton;
class QSpinBox;
class QTabWidget;

namespace scrivette {

class DialogSeams;

class WebMailDialog : public SettingsDialog {
    Q_OBJECT
public:
    WebMailDialog(MainState& state, SettingsLocation iniFile, DialogSeams& seams, QWidget* parent);

    void FillControls() override;
    void AddClicked();
    void ServiceChosen();
    void DeleteClicked();
    void OkClicked();
    void CancelClicked();

    // A learnt row: the add page shows it, and below the pages the lines
    // it removes from text (struck through and greyed; kept: lines
    // begin to end). OK adds it when 追加 was not pressed for it; Cancel
    // stores nothing. The proposal ends when the dialog closes.
    void ProposeRow(const std::string& name, int headerLines, int footerLines,
                    const std::string& serviceString, const LineList& text, std::size_t begin,
                    std::size_t end, const std::string& note);

private:
    void CreateAddPage();
    void CreateDeletePage();
    void CreatePanel();
    void SetTabOrder();
    void ShowNoRow();
    // Typing in the name box selects no row; the typed text stays.
    void NameTyped();
    void EndProposal();

    // The working copies of the table's four columns, kept between showings.
    LineList serviceNames_;
    LineList headerCounts_;
    LineList footerCounts_;
    LineList serviceStrings_;

    QTabWidget* pages_ = nullptr;
    QWidget* addPage_ = nullptr;
    QLineEdit* serviceNameEdit_ = nullptr;
    QSpinBox* headerLinesSpin_ = nullptr;
    QSpinBox* footerLinesSpin_ = nullptr;
    QLineEdit* serviceStringEdit_ = nullptr;
    QPushButton* addButton_ = nullptr;
    QComboBox* serviceNameCombo_ = nullptr;
    QLineEdit* shownHeaderLinesEdit_ = nullptr;
    QLineEdit* shownFooterLinesEdit_ = nullptr;
    QLineEdit* shownServiceStringEdit_ = nullptr;
    QPushButton* deleteButton_ = nullptr;
    QPushButton* okButton_ = nullptr;
    QPushButton* cancelButton_ = nullptr;
    QWidget* buttonPanel_ = nullptr;
    QLabel* previewLabel_ = nullptr;
    QPlainTextEdit* framePreview_ = nullptr;
    bool proposing_ = false;  // the add page holds a learnt row not added yet
};

}  // namespace scrivette
