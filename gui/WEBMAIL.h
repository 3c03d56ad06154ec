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

class TDialogSeams;

class TFWebMail : public TSettingsDialog {
    Q_OBJECT
public:
    TFWebMail(TMainState& state, TSettingsLocation iniFile, TDialogSeams& seams, QWidget* parent);

    void FormShow() override;
    void BAddClick();
    void CBWebMailNameChange();
    void BDeleteClick();
    void BOKClick();
    void BCancelClick();

private:
    void CreateAddPage();
    void CreateDeletePage();
    void CreatePanel();
    void SetTabOrder();
    void ShowNoRow();
    // Typing in the name box selects no row; the typed text stays.
    void NameTyped();

    // The working copies of the table's four columns, kept between showings.
    LineList FWebMailNames;
    LineList FHeaderCounts;
    LineList FFooterCounts;
    LineList FWebMailStrings;

    QWidget* Panel1 = nullptr;
    QTabWidget* PageControl1 = nullptr;
    QWidget* TabSheet1 = nullptr;
    QWidget* TabSheet2 = nullptr;
    QLabel* Label1 = nullptr;
    QLineEdit* EWebMailName = nullptr;
    QLabel* Label2 = nullptr;
    QLineEdit* EHeaderLine = nullptr;  // the edit field of UDHeaderLine
    QSpinBox* UDHeaderLine = nullptr;
    QLabel* Label3 = nullptr;
    QLineEdit* EFooterLine = nullptr;  // the edit field of UDFooterLine
    QSpinBox* UDFooterLine = nullptr;
    QLabel* Label4 = nullptr;
    QLineEdit* EWebMailString = nullptr;
    QPushButton* BAdd = nullptr;
    QLabel* Label5 = nullptr;
    QComboBox* CBWebMailName = nullptr;
    QLabel* Label6 = nullptr;
    QLineEdit* EDHeaderLine = nullptr;
    QLabel* Label7 = nullptr;
    QLineEdit* EDFooterLine = nullptr;
    QLabel* Label8 = nullptr;
    QLineEdit* EDWebMailString = nullptr;
    QPushButton* BDelete = nullptr;
    QPushButton* BOK = nullptr;
    QPushButton* BCancel = nullptr;
};

}  // namespace scrivette
