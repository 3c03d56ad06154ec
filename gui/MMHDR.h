#pragma once
// The file-header settings dialog: adds and deletes rows of the file-header
// table on private copies that only OK brings into the state and the file.
#include <filesystem>

#include "gui/DialogParts.h"
#include "settings/MainState.h"
#include "support/LineList.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTabWidget;

namespace scrivette {

class TDialogSeams;

class TFMailMagazine : public TSettingsDialog {
    Q_OBJECT
public:
    TFMailMagazine(TMainState& state, TSettingsLocation iniFile, TDialogSeams& seams,
                   QWidget* parent);

    void FormShow() override;
    void BAddClick();
    void CBMailTitleChange();
    void BDeleteClick();
    void BOKClick();
    void BCancelClick();

private:
    void CreateAddPage();
    void CreateDeletePage();
    void CreatePanel();
    void SetTabOrder();
    void DiscardCopies();
    void ShowNoRow();

    // The working copies of the table's three columns.
    LineList FMailTitles;
    LineList FHeaders;
    LineList FMailMags;

    QTabWidget* PCMailMagazine = nullptr;
    QWidget* TSAdd = nullptr;
    QWidget* TSDelete = nullptr;
    QWidget* Panel1 = nullptr;
    QLabel* Label1 = nullptr;
    QLineEdit* EMailTitle = nullptr;
    QLabel* Label2 = nullptr;
    QLineEdit* EAddHeader = nullptr;
    QCheckBox* CBAddMailMag = nullptr;
    QPushButton* BAdd = nullptr;
    QLabel* Label3 = nullptr;
    QComboBox* CBMailTitle = nullptr;
    QLabel* Label4 = nullptr;
    QLineEdit* EDeleteHeader = nullptr;
    QCheckBox* CBDelMailMag = nullptr;
    QPushButton* BDelete = nullptr;
    QPushButton* BOK = nullptr;
    QPushButton* BCancel = nullptr;
};

}  // namespace scrivette
