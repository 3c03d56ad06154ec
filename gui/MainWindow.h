#pragma once
// The main window: the memo with the cleaned mail, the proposed output file
// name, the status line and the menu of every command. It owns the main
// window state and implements the window operations of the analysis.
#include <QElapsedTimer>
#include <QMainWindow>
#include <QString>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "analysis/Analysis.h"
#include "analysis/WindowOps.h"
#include "gui/SaveUndo.h"
#include "settings/MainState.h"
#include "settings/SettingsFile.h"
#include "settings/SettingsLocation.h"
#include "support/LineList.h"

class QAction;
class QKeySequence;
class QLineEdit;
class QMenu;
class QPlainTextEdit;
class QStatusBar;
class QDialog;

namespace scrivette {

class BigMailView;
class FindBar;
struct FindRequest;
class DialogSeams;
class DuplicateIndicator;
class FileDrop;
class LossPanel;
class MemoModel;

// The manual beside the program.
inline constexpr const char* kManualFileName = "scrivet.html";

class MainWindow : public QMainWindow, public WindowOps {
    Q_OBJECT
public:
    // iniFile: the settings file; programFolder: where the conversion module
    // and the manual are looked up.
    MainWindow(DialogSeams& seams, SettingsLocation iniFile, std::filesystem::path programFolder,
               QWidget* parent = nullptr);
    ~MainWindow() override;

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
    void OpenFile();
    void SaveMail();
    void Exit();
    void PasteText();
    void ShowFileSettings();
    void ShowMagazineHeaders();
    void ShowWebMailSettings();
    // Proposes a web-mail row learnt from the last two inputs in the
    // web-mail dialog, or says why there is none.
    void LearnWebMailFrame();
    // Moves the file the window saved last to the trash, when unchanged.
    void UndoSave();
    void ChooseMemoFont();
    void SaveWindowPosition();
    void ShowManual();
    void ShowAbout();
    void ShowFindBar();
    // The list of what the last conversion lost; its jump goes to the line.
    void ShowLossList();
    // Puts the caret at the start of the memo's line (from 1), in sight.
    void GoToLine(std::int64_t line);
    // Selects the next (or previous) hit of the text in the memo, or in the
    // big-mail view while it shows the mail; false when there is none.
    bool FindText(const FindRequest& request);
    void DropFiles(FileDrop* sender, int count, const LineList& files, int x, int y);

    // True while an input or its analysis runs (the analysis's one flag):
    // the commands that change the text, the settings or the files are held
    // off.
    bool Busy() const;
    const MainState& State() const { return state_; }
    // Pending events run at most this often during an analysis.
    void SetYieldInterval(int milliseconds) { yieldIntervalMs_ = milliseconds; }

protected:
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void ApplySettingsFile();
    void ReleaseDropTarget();
    void CreateWidgets();
    void CreateMenu();
    template <typename TDialog, typename... TArgs>
    QDialog* KeptDialog(QDialog*& kept, TArgs&... args);
    QAction* AddCommand(QMenu* menu, const char* name, std::string_view caption,
                        void (MainWindow::*handler)());
    void SetWindowShortcut(QAction* action, const QKeySequence& keys);
    void ApplyMemoFont(const FontSetting& font);
    void ApplyBounds(const WindowBounds& bounds);
    void FitFrameOnce();
    // Runs one input with the commands shown held off; a close asked for
    // meanwhile is carried out afterwards.
    void RunInput(const std::function<void()>& input);
    void ShowBusy(bool busy);
    void ShowDialog(QDialog* dialog);
    // The output-file field's tooltip: the full path a save would write.
    void UpdateSaveTip();
    // After an input or a save: what the last save wrote, the marks and
    // the status line's explanation.
    void NoteSave();
    void ShowTrace();
    bool UndoSaveByKey() const;
    // The text's CP932 form, made piece by piece with yields between; what
    // has no CP932 form is counted in loss.
    std::string EncodeYielding(const QString& text, cp932::LossCounts& loss);
    // The memo filled with the memo's lines piece by piece, yielding; false
    // when another fill began meanwhile.
    bool FillDocument();
    bool FindInBigMail(const FindRequest& request);
    // The memo, or the big-mail view while it shows the mail.
    QWidget* ShownMemo() const;

    DialogSeams& seams_;
    SettingsLocation iniFile_;
    std::filesystem::path programFolder_;
    MainState state_;
    MailAnalysis analysis_;

    QLineEdit* outputFileEdit_ = nullptr;
    QPlainTextEdit* memo_ = nullptr;
    BigMailView* bigMailView_ = nullptr;  // in the memo's place for a big mail
    FindBar* findBar_ = nullptr;          // over the memo, shown by the find command
    QStatusBar* statusBar_ = nullptr;
    DuplicateIndicator* duplicateIndicator_ = nullptr;
    LossPanel* lossPanel_ = nullptr;  // the second panel: what the conversion lost
    // The commands held off while an analysis runs.
    QAction* openAction_ = nullptr;
    QAction* saveAction_ = nullptr;
    QAction* pasteAction_ = nullptr;
    QAction* fileSettingsAction_ = nullptr;
    QAction* magazineHeadersAction_ = nullptr;
    QAction* webMailAction_ = nullptr;
    QAction* learnFrameAction_ = nullptr;
    QAction* undoSaveAction_ = nullptr;
    QAction* fontAction_ = nullptr;
    QAction* positionAction_ = nullptr;
    QAction* findAction_ = nullptr;
    QAction* lossListAction_ = nullptr;
    FileDrop* fileDrop_ = nullptr;

    QDialog* aboutDialog_ = nullptr;
    QDialog* fileSettingsDialog_ = nullptr;
    QDialog* magazineHeadersDialog_ = nullptr;
    QDialog* webMailDialog_ = nullptr;

    std::unique_ptr<MemoModel> memoModel_;  // the memo's text, as filled or as edited
    SaveUndo saveUndo_;                     // the last save, to take back
    int savedRevision_ = -1;                // the memo's revision at that save
    std::string savedOutput_;               // the name the field showed then
    bool memoFilling_ = false;              // the document changes are no edit
    unsigned fillCount_ = 0;
    // The output-file field likewise.
    std::string outputBytes_;
    QString outputShown_;

    WindowBounds bounds_;
    bool framePending_ = false;
    bool closePending_ = false;
    mutable QElapsedTimer yieldTimer_;
    int yieldIntervalMs_ = 5;
};

}  // namespace scrivette
