#pragma once
// The file-header settings dialog: adds and deletes rows of the file-header
// table on private copies that only OK brings into the state and the file.
#include <filesystem>

#include "gui/DialogParts.h"
#include "settings/MainState.h"
#include "support/LineList.h"

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;
class QTabWidget;

namespace scrivette {

class DialogSeams;

class MagazineHeadersDialog : public SettingsDialog {
    Q_OBJECT
public:
    MagazineHeadersDialog(MainState& state, SettingsLocation iniFile, DialogSeams& seams,
                          QWidget* parent);

    void FillControls() override;
    void AddClicked();
    void FindStringChosen();
    void DeleteClicked();
    void OkClicked();
    void CancelClicked();

private:
    void CreateAddPage();
    void CreateDeletePage();
    void CreatePanel();
    void SetTabOrder();
    void DiscardCopies();
    void ShowNoRow();

    // The working copies of the table's three columns.
    LineList findStrings_;
    LineList fileHeaders_;
    LineList magazineFlags_;

    QTabWidget* pages_ = nullptr;
    QWidget* deletePage_ = nullptr;
    QLineEdit* findStringEdit_ = nullptr;
    QLineEdit* addHeaderEdit_ = nullptr;
    QCheckBox* addMagazineCheck_ = nullptr;
    QPushButton* addButton_ = nullptr;
    QComboBox* findStringCombo_ = nullptr;
    QLineEdit* deleteHeaderEdit_ = nullptr;
    QCheckBox* deleteMagazineCheck_ = nullptr;
    QPushButton* deleteButton_ = nullptr;
    QPushButton* okButton_ = nullptr;
    QPushButton* cancelButton_ = nullptr;
};

}  // namespace scrivette
