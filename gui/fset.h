#pragma once
// The file settings dialog: the two save folders, the extension, the date
// pattern, the line limit and the two options.
#include <filesystem>

#include "gui/DialogParts.h"
#include "settings/MainState.h"

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;

namespace scrivette {

class TDialogSeams;

class TFFileSetting : public TSettingsDialog {
    Q_OBJECT
public:
    TFFileSetting(TMainState& state, TSettingsLocation iniFile, TDialogSeams& seams,
                  QWidget* parent);

    void FormShow() override;
    void BMailFolderClick();
    void BMailMagPathClick();
    void BOKClick();
    void BCancelClick();

private:
    void CreateControls();
    void SetTabOrder();
    // Lets the user pick a folder for the field; the field keeps its value
    // when the user cancels or the folder has no CP932 name.
    void PickFolder(QLineEdit* field, std::string_view title);

    QLabel* Label1 = nullptr;
    QLineEdit* EMailPath = nullptr;
    QPushButton* BMailFolder = nullptr;
    QLabel* Label5 = nullptr;
    QLineEdit* EMailMagPath = nullptr;
    QPushButton* BMailMagPath = nullptr;
    QLabel* Label2 = nullptr;
    QLineEdit* EExt = nullptr;
    QCheckBox* CBAutoSave = nullptr;
    QLabel* Label3 = nullptr;
    QLineEdit* EDateFormat = nullptr;
    QLabel* Label4 = nullptr;
    QLineEdit* ELineLimit = nullptr;  // the edit field of UDLineLimit
    QSpinBox* UDLineLimit = nullptr;
    QCheckBox* CBHeaderDelete = nullptr;
    QPushButton* BOK = nullptr;
    QPushButton* BCancel = nullptr;
};

}  // namespace scrivette
