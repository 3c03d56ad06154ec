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

private:
    void CreateAddPage();
    void CreateDeletePage();
    void CreatePanel();
    void SetTabOrder();
    void ShowNoRow();
    // Typing in the name box selects no row; the typed text stays.
    void NameTyped();

    // The working copies of the table's four columns, kept between showings.
    LineList serviceNames_;
    LineList headerCounts_;
    LineList footerCounts_;
    LineList serviceStrings_;

    QWidget* buttonPanel_ = nullptr;
    QTabWidget* pages_ = nullptr;
    QWidget* addPage_ = nullptr;
    QWidget* deletePage_ = nullptr;
    QLabel* addNameLabel_ = nullptr;
    QLineEdit* serviceNameEdit_ = nullptr;
    QLabel* addHeaderLinesLabel_ = nullptr;
    QLineEdit* headerLinesEdit_ = nullptr;  // the edit field of headerLinesSpin_
    QSpinBox* headerLinesSpin_ = nullptr;
    QLabel* addFooterLinesLabel_ = nullptr;
    QLineEdit* footerLinesEdit_ = nullptr;  // the edit field of footerLinesSpin_
    QSpinBox* footerLinesSpin_ = nullptr;
    QLabel* addServiceStringLabel_ = nullptr;
    QLineEdit* serviceStringEdit_ = nullptr;
    QPushButton* addButton_ = nullptr;
    QLabel* deleteNameLabel_ = nullptr;
    QComboBox* serviceNameCombo_ = nullptr;
    QLabel* deleteHeaderLinesLabel_ = nullptr;
    QLineEdit* shownHeaderLinesEdit_ = nullptr;
    QLabel* deleteFooterLinesLabel_ = nullptr;
    QLineEdit* shownFooterLinesEdit_ = nullptr;
    QLabel* deleteServiceStringLabel_ = nullptr;
    QLineEdit* shownServiceStringEdit_ = nullptr;
    QPushButton* deleteButton_ = nullptr;
    QPushButton* okButton_ = nullptr;
    QPushButton* cancelButton_ = nullptr;
};

}  // namespace scrivette
