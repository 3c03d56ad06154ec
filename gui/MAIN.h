#pragma once
// The main window: the memo with the cleaned mail, the proposed output file
// name, the status line and the menu of every command. It owns the main
// window state and implements the window operations of the analysis.
#include <QElapsedTimer>
#include <QMainWindow>
#include <QString>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "analysis/Analysis.h"
#include "analysis/WindowOps.h"
#include "settings/MainState.h"
#include "settings/SettingsFile.h"
#include "settings/SettingsLocation.h"
#include "support/LineList.h"

class QAction;
class QLabel;
class QLineEdit;
class QMenu;
class QMenuBar;
class QPlainTextEdit;
class QStatusBar;
class QDialog;

namespace scrivette {

class TBigMailView;
class TDialogSeams;
class TDuplicateIndicator;
class TFileDrop;
class TLossPanel;

// The manual beside the program.
inline constexpr const char* kManualFileName = "scrivet.html";

class TMainForm : public QMainWindow, public WindowOps {
    Q_OBJECT
public:
    // iniFile: the settings file; programFolder: where the conversion module
    // and the manual are looked up.
    TMainForm(TDialogSeams& seams, TSettingsLocation iniFile, std::filesystem::path programFolder,
              QWidget* parent = nullptr);
    ~TMainForm() override;

    // The window operations.
    void SetTitle(const std::string& title) override;
    void SetStatus(const std::string& text) override;
    void FillMemo(LineList lines) override;
    std::size_t MemoLineCount() const override;
    std::string MemoLine(std::size_t i) const override;
    std::string MemoText() const override;
    std::string OutputFile() const override;
    void SetOutputFile(const std::string& name) override;
    void Yield() override;

    // The commands; the menu runs each inside the error report.
    void MFOpenClick();
    void MFSaveClick();
    void MFExitClick();
    void MEPasteClick();
    void MSFileClick();
    void MSMailMagazineClick();
    void MSHeaderDeleteClick();
    void MSFontClick();
    void MSPositionClick();
    void MHHtmlManualClick();
    void MHAboutClick();
    void FileDropFileDrop(TFileDrop* Sender, int Num, const LineList& Files, int X, int Y);

    // True while an input or its analysis runs (the analysis's one flag):
    // the commands that change the text, the settings or the files are held
    // off.
    bool Busy() const;
    const TMainState& State() const { return FState; }
    // Pending events run at most this often during an analysis.
    void SetYieldInterval(int milliseconds) { FYieldIntervalMs = milliseconds; }

protected:
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void FormCreate();
    void FormDestroy();
    void CreateWidgets();
    void CreateMenu();
    void CreateDialogs();
    QAction* AddCommand(QMenu* menu, const char* name, std::string_view caption,
                        void (TMainForm::*handler)());
    void ApplyMemoFont(const TFontSetting& font);
    void ApplyBounds(const TWindowBounds& bounds);
    void FitFrameOnce();
    // Runs one input with the commands shown held off; a close asked for
    // meanwhile is carried out afterwards.
    void RunInput(const std::function<void()>& input);
    void ShowBusy(bool busy);
    void ShowDialog(QDialog* dialog);
    // The output-file field's tooltip: the full path a save would write.
    void UpdateSaveTip();
    // The text's CP932 form, made piece by piece with yields between; what
    // has no CP932 form is counted in loss.
    std::string EncodeYielding(const QString& text, cp932::LossCounts& loss);
    const LineList& EditedLines() const;
    // The memo filled with the memo's lines piece by piece, yielding; false
    // when another fill began meanwhile.
    bool FillDocument();
    // Puts the editable memo in the big-mail view's place and gives it the
    // event that started the edit (events arriving meanwhile follow it).
    void StartEditing(const QEvent& event);

    TDialogSeams& FSeams;
    TSettingsLocation FIniFile;
    std::filesystem::path FProgramFolder;
    TMainState FState;
    TMailAnalysis FAnalysis;

    QWidget* Panel1 = nullptr;
    QLabel* Label1 = nullptr;
    QLineEdit* EOutputFile = nullptr;
    QPlainTextEdit* MMailText = nullptr;
    TBigMailView* MMailView = nullptr;  // in the memo's place for a big mail
    QStatusBar* StatusBar = nullptr;
    TDuplicateIndicator* DuplicateIndicator = nullptr;
    TLossPanel* LossPanel = nullptr;  // the second panel: what the conversion lost
    QMenuBar* MainMenu1 = nullptr;
    QMenu* MFile = nullptr;
    QAction* MFOpen = nullptr;
    QAction* MFSave = nullptr;
    QAction* N4 = nullptr;
    QAction* MFExit = nullptr;
    QMenu* MEdit = nullptr;
    QAction* MEPaste = nullptr;
    QMenu* MSetting = nullptr;
    QAction* MSFile = nullptr;
    QAction* MSMailMagazine = nullptr;
    QAction* MSHeaderDelete = nullptr;
    QAction* MSFont = nullptr;
    QAction* N2 = nullptr;
    QAction* MSPosition = nullptr;
    QMenu* MHelp = nullptr;
    QAction* MHHtmlManual = nullptr;
    QAction* N3 = nullptr;
    QAction* MHAbout = nullptr;
    TFileDrop* FileDrop = nullptr;

    QDialog* FAbout = nullptr;
    QDialog* FFileSetting = nullptr;
    QDialog* FMailMagazine = nullptr;
    QDialog* FWebMail = nullptr;

    // The memo gives back the filled lines byte for byte until it is edited;
    // then its lines come from the document, re-encoded.
    LineList FMemoLines;
    bool FMemoEdited = false;
    mutable std::optional<LineList> FEditedLines;
    bool FMemoFilling = false;  // the document changes are no edit
    unsigned FFillCount = 0;
    std::vector<std::unique_ptr<QEvent>> FPendingEdits;  // while the memo takes over
    // The output-file field likewise.
    std::string FOutputBytes;
    QString FOutputShown;

    TWindowBounds FBounds;
    bool FFramePending = false;
    bool FClosePending = false;
    mutable QElapsedTimer FYieldTimer;
    int FYieldIntervalMs = 5;
};

}  // namespace scrivette
