#pragma once
// The file settings dialog: the two save folders, the extension, the date
// pattern, the line limit and the two options.
#include <filesystem>

#include "gui/DialogParts.h"
#include "settings/MainState.h"

class QCheckBox;
class QLineEdit;
class QPushButton;
class QSpinBox;

namespace scrivette {

class DialogSeams;

class FileSettingsDialog : public SettingsDialog {
    Q_OBJECT
public:
    FileSettingsDialog(MainState& state, SettingsLocation iniFile, DialogSeams& seams,
                       QWidget* parent);

    void FillControls() override;
    void PickMailFolder();
    void PickMagazineFolder();
    void OkClicked();
    void CancelClicked();

private:
    void CreateControls();
    void SetTabOrder();
    // Lets the user pick a folder for the field; the field keeps its value
    // when the user cancels or the folder has no CP932 name.
    void PickFolder(QLineEdit* field, std::string_view title);

    QLineEdit* mailFolderEdit_ = nullptr;
    QPushButton* mailFolderButton_ = nullptr;
    QLineEdit* magazineFolderEdit_ = nullptr;
    QPushButton* magazineFolderButton_ = nullptr;
    QLineEdit* extensionEdit_ = nullptr;
    QCheckBox* autoSaveCheck_ = nullptr;
    QLineEdit* dateFormatEdit_ = nullptr;
    QSpinBox* lineLimitSpin_ = nullptr;
    QCheckBox* removeFrameCheck_ = nullptr;
    QPushButton* okButton_ = nullptr;
    QPushButton* cancelButton_ = nullptr;
};

}  // namespace scrivette
