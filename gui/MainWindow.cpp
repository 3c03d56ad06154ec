#include "gui/MainWindow.h"

#include <QAction>
#include <QClipboard>
#include <QCloseEvent>
#include <QContextMenuEvent>
#include <QCoreApplication>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFontDatabase>
#include <QFontInfo>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QScreen>
#include <QScrollBar>
#include <QStatusBar>
#include <QTextBlock>
#include <QTextDocument>
#include <QUrl>
#include <QVBoxLayout>
#include <algorithm>
#include <climits>
#include <cstdint>
#include <exception>
#include <memory>
#include <tuple>
#include <utility>

#include "analysis/FrameLearner.h"
#include "analysis/Texts.h"
#include "gui/AboutDialog.h"
#include "gui/BigMailView.h"
#include "gui/DuplicateIndicator.h"
#include "gui/FileDrop.h"
#include "gui/FileSettingsDialog.h"
#include "gui/FindBar.h"
#include "gui/LossList.h"
#include "gui/LossPanel.h"
#include "gui/MagazineHeadersDialog.h"
#include "gui/MemoModel.h"
#include "gui/QtText.h"
#include "gui/Seams.h"
#include "gui/Startup.h"
#include "gui/TraceMarks.h"
#include "gui/WebMailDialog.h"
#include "support/FileNames.h"

namespace scrivette {

namespace {

// The fixed texts, CP932.
using namespace texts::mainwindow;
using texts::gui::kWindowFace;

// The memo is filled in pieces of about this many characters.
constexpr qsizetype kFillPieceChars = 32 * 1024;
// A mail of this many lines or bytes is shown in the big-mail view first:
// the memo's document costs about 2 us a line to fill, the view nothing,
// and the analysis about 3 ms a megabyte. Measured from a dropped file to
// the window shown (bench_paste open): 100 KB (2,300 lines) in the memo
// took 5 ms, 1 MB in the view 3.5 ms, so below these sizes the fill stays
// within a few milliseconds and no mail from 100 KB up opens slower than a
// bigger one.
constexpr std::size_t kBigMailLines = 2000;
constexpr std::size_t kBigMailBytes = 64 << 10;

bool IsBigMail(const LineList& lines) {
    if (lines.Count() >= kBigMailLines) return true;
    std::size_t bytes = 0;
    for (std::string_view line : lines)
        if ((bytes += line.size() + 1) >= kBigMailBytes) return true;
    return false;
}
// The clipboard's text is encoded in pieces of this many characters.
constexpr qsizetype kEncodePieceChars = 512 * 1024;

// Japanese fixed-pitch faces, looked up when the stored face is missing.
constexpr const char* kFixedJapaneseFaces[] = {"Noto Sans Mono CJK JP", "Source Han Code JP",
                                               "VL Gothic", "IPAGothic", "TakaoGothic"};

QString FixedJapaneseFamily() {
    for (const char* face : kFixedJapaneseFaces)
        if (QFontDatabase::hasFamily(QString::fromLatin1(face))) return QString::fromLatin1(face);
    return QFontDatabase::systemFont(QFontDatabase::FixedFont).family();
}

FontSetting FontSettingOf(const QFont& font) {
    FontSetting setting;
    setting.name = ToCp932(font.family());
    setting.size = font.pointSize() > 0 ? font.pointSize() : QFontInfo(font).pointSize();
    setting.bold = font.bold();
    setting.italic = font.italic();
    return setting;
}

bool IsPasteKey(const QKeyEvent& key) {
    return key.key() == Qt::Key_V && (key.modifiers() & ~Qt::KeypadModifier) == Qt::ControlModifier;
}

// The memo's own context menu, whose paste runs the paste command: the
// text goes through the analysis, not raw into the memo.
void ShowMemoMenu(QPlainTextEdit& memo, QAction& paste, const QContextMenuEvent& event) {
    const std::unique_ptr<QMenu> menu(memo.createStandardContextMenu(event.pos()));
    if (QAction* own = menu->findChild<QAction*>(QStringLiteral("edit-paste"))) {
        QObject::disconnect(own, &QAction::triggered, nullptr, nullptr);
        QObject::connect(own, &QAction::triggered, &paste, &QAction::trigger);
        own->setEnabled(own->isEnabled() && paste.isEnabled());
    }
    menu->exec(event.globalPos());
}

std::filesystem::path LocalPath(const QString& name) {
    return std::filesystem::path(QFile::encodeName(name).toStdString());
}

}  // namespace

MainWindow::MainWindow(DialogSeams& seams, SettingsLocation iniFile,
                       std::filesystem::path programFolder, QWidget* parent)
    : QMainWindow(parent),
      seams_(seams),
      iniFile_(std::move(iniFile)),
      programFolder_(std::move(programFolder)),
      analysis_(state_, *this, programFolder_ / kModuleFileName) {
    setObjectName(QStringLiteral("mainWindow"));
    analysis_.KeepInputs(true);  // to learn a web-mail frame from
    setWindowTitle(FromCp932(texts::kTitle));
    setFont(QFont(FromCp932(kWindowFace), 9));
    CreateWidgets();
    CreateMenu();

    fileDrop_ = new FileDrop(this);
    fileDrop_->setObjectName(QStringLiteral("fileDrop"));
    fileDrop_->onFileDrop = [this](FileDrop* sender, int num, const LineList& files, int x, int y) {
        DropFiles(sender, num, files, x, y);
    };
    fileDrop_->onError = [this](const std::exception& error) { ReportError(seams_, this, error); };

    ApplySettingsFile();
    fileDrop_->AttachToOwner();
}

MainWindow::~MainWindow() { ReleaseDropTarget(); }

void MainWindow::ApplySettingsFile() {
    // A settings file that cannot be read is reported, and the window
    // starts with the defaults.
    LoadedSettings loaded;
    RunCommand(seams_, this, [&] { loaded = LoadSettings(iniFile_, state_); });
    ApplyMemoFont(loaded.font);
    ApplyBounds(loaded.bounds);
}

void MainWindow::ReleaseDropTarget() {
    // The drop component lets go of the window while the window is whole.
    delete fileDrop_;
    fileDrop_ = nullptr;
}

void MainWindow::CreateWidgets() {
    auto* client = new QWidget(this);
    auto* layout = new QVBoxLayout(client);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    auto* outputPanel = new QWidget(client);
    outputPanel->setObjectName(QStringLiteral("outputPanel"));
    outputPanel->setFixedHeight(33);
    auto* outputLabel = new QLabel(FromCp932(kOutputLabel), outputPanel);
    outputLabel->setObjectName(QStringLiteral("outputLabel"));
    outputLabel->move(8, 10);
    outputLabel->adjustSize();
    outputFileEdit_ = new QLineEdit(outputPanel);
    outputFileEdit_->setObjectName(QStringLiteral("outputFileEdit"));
    outputFileEdit_->setGeometry(80, 6, 121, 20);
    outputFileEdit_->setAcceptDrops(false);  // dropped files go to the window
    outputFileEdit_->installEventFilter(this);
    connect(outputFileEdit_, &QLineEdit::textChanged, this, &MainWindow::UpdateSaveTip);
    layout->addWidget(outputPanel);

    memo_ = new QPlainTextEdit(client);
    memo_->setObjectName(QStringLiteral("memo"));
    memo_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    memo_->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    memo_->setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    memo_->setAcceptDrops(false);
    memo_->viewport()->setAcceptDrops(false);
    memo_->installEventFilter(this);
    memoModel_ = std::make_unique<MemoModel>(*memo_->document());
    connect(memo_->document(), &QTextDocument::contentsChanged, this, [this] {
        if (!memoFilling_) memoModel_->NoteEdit();
    });
    layout->addWidget(memo_, 1);
    bigMailView_ = new BigMailView(client);
    bigMailView_->setObjectName(QStringLiteral("bigMailView"));
    bigMailView_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    bigMailView_->hide();
    bigMailView_->onContextMenu = [this](QMenu& menu) {
        // The entries as the memo's own menu words them; its paste entry
        // runs the paste command.
        const std::unique_ptr<QMenu> memoMenu(memo_->createStandardContextMenu());
        for (QAction* entry : menu.actions()) {
            if (entry->objectName().isEmpty()) continue;
            if (const auto* own = memoMenu->findChild<QAction*>(entry->objectName()))
                entry->setText(own->text());
            if (entry->objectName() == QStringLiteral("edit-paste")) {
                entry->setEnabled(pasteAction_->isEnabled());
                connect(entry, &QAction::triggered, pasteAction_, &QAction::trigger);
            }
        }
    };
    layout->addWidget(bigMailView_, 1);
    setCentralWidget(client);

    statusBar_ = new QStatusBar(this);
    statusBar_->setObjectName(QStringLiteral("statusBar"));
    statusBar_->setFixedHeight(19);
    statusBar_->setSizeGripEnabled(false);
    setStatusBar(statusBar_);
    duplicateIndicator_ = new DuplicateIndicator(statusBar_);
    statusBar_->addPermanentWidget(duplicateIndicator_);
    lossPanel_ = new LossPanel(statusBar_);
    lossPanel_->onActivate = [this] { RunCommand(seams_, this, [this] { ShowLossList(); }); };
    statusBar_->addPermanentWidget(lossPanel_);
}

QAction* MainWindow::AddCommand(QMenu* menu, const char* name, std::string_view caption,
                                void (MainWindow::*handler)()) {
    QAction* action = menu->addAction(FromCp932(caption));
    action->setObjectName(QString::fromLatin1(name));
    connect(action, &QAction::triggered, this,
            [this, handler] { RunCommand(seams_, this, [this, handler] { (this->*handler)(); }); });
    return action;
}

void MainWindow::SetWindowShortcut(QAction* action, const QKeySequence& keys) {
    action->setShortcut(keys);  // shown in the menu beside the caption
    addAction(action);          // the window's own shortcut, wherever the focus is
}

void MainWindow::CreateMenu() {
    QMenuBar* bar = menuBar();
    bar->setObjectName(QStringLiteral("menuBar"));
    const auto addMenu = [bar](const char* name, std::string_view caption) {
        QMenu* menu = bar->addMenu(FromCp932(caption));
        menu->setObjectName(QString::fromLatin1(name));
        return menu;
    };
    const auto addSeparator = [](QMenu* menu, const char* name) {
        menu->addSeparator()->setObjectName(QString::fromLatin1(name));
    };

    QMenu* fileMenu = addMenu("fileMenu", kFileMenu);
    openAction_ = AddCommand(fileMenu, "openAction", kOpenCommand, &MainWindow::OpenFile);
    SetWindowShortcut(openAction_, QKeySequence(Qt::CTRL | Qt::Key_O));
    saveAction_ = AddCommand(fileMenu, "saveAction", kSaveCommand, &MainWindow::SaveMail);
    SetWindowShortcut(saveAction_, QKeySequence(Qt::CTRL | Qt::Key_S));
    addSeparator(fileMenu, "fileSeparator");
    AddCommand(fileMenu, "exitAction", kExitCommand, &MainWindow::Exit);

    QMenu* editMenu = addMenu("editMenu", kEditMenu);
    pasteAction_ = AddCommand(editMenu, "pasteAction", kPasteCommand, &MainWindow::PasteText);
    SetWindowShortcut(pasteAction_, QKeySequence(Qt::CTRL | Qt::Key_V));
    findAction_ = AddCommand(editMenu, "findAction", kFindCommand, &MainWindow::ShowFindBar);
    SetWindowShortcut(findAction_, QKeySequence(Qt::CTRL | Qt::Key_F));
    lossListAction_ =
        AddCommand(editMenu, "lossListAction", kLossListCommand, &MainWindow::ShowLossList);
    undoSaveAction_ =
        AddCommand(editMenu, "undoSaveAction", texts::undo::kUndoCommand, &MainWindow::UndoSave);
    // Shown in the menu only: Ctrl+Z is the memo's and the big-mail view's
    // own undo, and takes back the save only in the memo it left unedited
    // (eventFilter).
    undoSaveAction_->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Z));
    undoSaveAction_->setShortcutContext(Qt::WidgetShortcut);

    QMenu* settingsMenu = addMenu("settingsMenu", kSettingsMenu);
    fileSettingsAction_ = AddCommand(settingsMenu, "fileSettingsAction", kFileSettingsCommand,
                                     &MainWindow::ShowFileSettings);
    magazineHeadersAction_ = AddCommand(settingsMenu, "magazineHeadersAction",
                                        kMagazineHeadersCommand, &MainWindow::ShowMagazineHeaders);
    webMailAction_ = AddCommand(settingsMenu, "webMailAction", kWebMailCommand,
                                &MainWindow::ShowWebMailSettings);
    learnFrameAction_ = AddCommand(settingsMenu, "learnFrameAction", texts::learn::kLearnCommand,
                                   &MainWindow::LearnWebMailFrame);
    fontAction_ = AddCommand(settingsMenu, "fontAction", kFontCommand, &MainWindow::ChooseMemoFont);
    addSeparator(settingsMenu, "settingsSeparator");
    positionAction_ = AddCommand(settingsMenu, "positionAction", kPositionCommand,
                                 &MainWindow::SaveWindowPosition);

    QMenu* helpMenu = addMenu("helpMenu", kHelpMenu);
    SetWindowShortcut(AddCommand(helpMenu, "manualAction", kManualCommand, &MainWindow::ShowManual),
                      QKeySequence(Qt::Key_F1));
    addSeparator(helpMenu, "helpSeparator");
    AddCommand(helpMenu, "aboutAction", kAboutCommand, &MainWindow::ShowAbout);
}

// The dialogs are made when first shown and kept hidden between showings:
// each reads the main window state as it is shown, so a dialog made late
// shows what one made at the start would, and the window starts sooner.
template <typename TDialog, typename... TArgs>
QDialog* MainWindow::KeptDialog(QDialog*& kept, TArgs&... args) {
    if (kept == nullptr) kept = new TDialog(args..., this);
    return kept;
}

void MainWindow::ApplyMemoFont(const FontSetting& stored) {
    QFont font = memo_->font();
    const QString face = FromCp932(stored.name);
    font.setFamily(QFontDatabase::hasFamily(face) ? face : FixedJapaneseFamily());
    if (stored.size > 0) font.setPointSize(stored.size);
    if (stored.styleKnown) {
        font.setBold(stored.bold);
        font.setItalic(stored.italic);
    }
    memo_->setFont(font);
}

namespace {

// The available area of the screen the stored bounds are centred on, or of
// the primary screen when they are on none.
WindowBounds AvailableArea(const WindowBounds& stored) {
    const auto centre = [](int64_t start, int64_t extent) {
        return static_cast<int>(std::clamp<int64_t>(start + extent / 2, INT_MIN, INT_MAX));
    };
    const QPoint point(centre(stored.left, stored.width), centre(stored.top, stored.height));
    const QScreen* screen = QGuiApplication::screenAt(point);
    if (!screen) screen = QGuiApplication::primaryScreen();
    if (!screen) return {0, 0, stored.width, stored.height};
    const QRect area = screen->availableGeometry();
    return {area.x(), area.y(), area.width(), area.height()};
}

}  // namespace

void MainWindow::ApplyBounds(const WindowBounds& stored) {
    // A hand-edited file may hold any size: the window is kept on a screen.
    bounds_ = FittedBounds(stored, AvailableArea(stored));
    framePending_ = true;
    move(bounds_.left, bounds_.top);
    resize(bounds_.width, bounds_.height);
}

void MainWindow::showEvent(QShowEvent* event) {
    QMainWindow::showEvent(event);
    FitFrameOnce();
}

void MainWindow::FitFrameOnce() {
    // The stored size is the outer one. The desktop tells the frame only
    // once the window is shown, at times a little later: the first time it
    // is known, the inner size is made to fit.
    if (!framePending_ || !isVisible()) return;
    const QSize frame = frameGeometry().size() - size();
    if (frame.isNull()) return;
    framePending_ = false;
    resize(std::max(1, bounds_.width - frame.width()),
           std::max(1, bounds_.height - frame.height()));
}

// ---- The window operations ----

void MainWindow::SetTitle(const std::string& title) {
    // "[*]" in a title is Qt's placeholder; doubled it shows as itself.
    QString text = FromCp932(title);
    text.replace(QStringLiteral("[*]"), QStringLiteral("[*][*]"));
    setWindowTitle(text);
}

void MainWindow::SetStatus(const std::string& text) {
    if (text.empty())
        statusBar_->clearMessage();
    else
        statusBar_->showMessage(FromCp932(text));
}

void MainWindow::FillMemo(LineList lines) {
    // A big mail shows at once in the big-mail view, which paints only what
    // is in sight and is edited in place. Else the memo is filled piece by
    // piece with yields between, so that a long mail does not stop the
    // window; nothing of it goes on the undo stack.
    const bool big = IsBigMail(lines);
    memoModel_->Fill(std::move(lines), big);
    ++fillCount_;
    bigMailView_->SetLines(big ? &memoModel_->ViewLines() : nullptr);
    if (big) {
        const bool focused = memo_->hasFocus();
        bigMailView_->show();
        memo_->hide();
        if (focused) bigMailView_->setFocus();
        memoFilling_ = true;
        memo_->clear();
        memoFilling_ = false;
        return;
    }
    const bool viewFocused = bigMailView_->hasFocus();
    bigMailView_->hide();
    memo_->show();
    if (viewFocused) memo_->setFocus();
    if (FillDocument()) memo_->moveCursor(QTextCursor::Start);
}

bool MainWindow::FillDocument() {
    const unsigned fill = fillCount_;
    QTextDocument* document = memo_->document();
    document->setUndoRedoEnabled(false);
    memoFilling_ = true;
    memo_->clear();
    QTextCursor end(document);
    QString piece;
    bool first = true;
    for (std::string_view line : memoModel_->FilledLines()) {
        if (!std::exchange(first, false)) piece += QLatin1Char('\n');
        piece += FromCp932(line);
        if (piece.size() >= kFillPieceChars) {
            end.insertText(piece);
            piece.clear();
            memoFilling_ = false;
            Yield();
            if (fill != fillCount_) {  // a new mail came meanwhile
                document->setUndoRedoEnabled(true);
                return false;
            }
            memoFilling_ = true;
        }
    }
    end.insertText(piece);
    memoFilling_ = false;
    document->setUndoRedoEnabled(true);
    return true;
}

std::size_t MainWindow::MemoLineCount() const { return memoModel_->LineCount(); }

std::string MainWindow::MemoLine(std::size_t i) const { return std::string(memoModel_->Line(i)); }

std::string MainWindow::MemoText() const {
    // The automatic save of a big mail: the window goes on while it is
    // joined (the commands are held off meanwhile).
    if (Busy() && !memoModel_->Edited())
        return memoModel_->Text([this] {
            QCoreApplication::processEvents();
            yieldTimer_.start();
        });
    return memoModel_->Text();
}

std::string MainWindow::OutputFile() const {
    const QString shown = outputFileEdit_->text();
    return shown == outputShown_ ? outputBytes_ : ToCp932(shown);
}

void MainWindow::SetOutputFile(const std::string& name) {
    outputBytes_ = name;
    outputShown_ = FromCp932(name);
    outputFileEdit_->setText(outputShown_);
    UpdateSaveTip();  // the classification may have changed the folder only
}

void MainWindow::UpdateSaveTip() {
    const std::string name = OutputFile();
    if (name.empty()) {
        outputFileEdit_->setToolTip(QString());
        return;
    }
    const QString path = FromCp932(SaveFileName(state_, name));
    outputFileEdit_->setToolTip(QDir::toNativeSeparators(QFileInfo(path).absoluteFilePath()));
}

void MainWindow::Yield() {
    if (yieldTimer_.isValid() && yieldTimer_.elapsed() < yieldIntervalMs_) return;
    QCoreApplication::processEvents();
    yieldTimer_.start();
}

// ---- Busy ----

bool MainWindow::Busy() const { return analysis_.Busy(); }

void MainWindow::ShowBusy(bool busy) {
    for (QAction* action :
         {openAction_, saveAction_, pasteAction_, fileSettingsAction_, magazineHeadersAction_,
          webMailAction_, fontAction_, positionAction_, learnFrameAction_, undoSaveAction_})
        action->setEnabled(!busy);
    memo_->setReadOnly(busy);
    bigMailView_->SetReadOnly(busy);
    if (fileDrop_ != nullptr) fileDrop_->SetAccept(!busy);
    if (busy) {
        yieldTimer_.start();
    } else if (std::exchange(closePending_, false)) {
        QMetaObject::invokeMethod(this, &QWidget::close, Qt::QueuedConnection);
    }
}

void MainWindow::RunInput(const std::function<void()>& input) {
    if (Busy()) return;
    ShowBusy(true);
    try {
        input();
        NoteSave();
        ShowTrace();
        duplicateIndicator_->Update(analysis_.Series(), [this] { return MemoText(); });
        lossPanel_->Show(analysis_.LastLoss());
    } catch (...) {
        ShowBusy(false);
        throw;
    }
    ShowBusy(false);
    // A failed automatic save is told as a failed menu save is: the file
    // and the reason; the status line keeps the analysis's text.
    if (const std::exception_ptr& error = analysis_.SaveError()) {
        try {
            std::rethrow_exception(error);
        } catch (const std::exception& e) {
            ReportError(seams_, this, e);
        }
    }
}

bool MainWindow::event(QEvent* event) {
    // The status line reports the last command; hovering the menu must not
    // wipe it.
    if (event->type() == QEvent::StatusTip) return true;
    if (event->type() == QEvent::Move || event->type() == QEvent::Resize) FitFrameOnce();
    return QMainWindow::event(event);
}

bool MainWindow::eventFilter(QObject* watched, QEvent* event) {
    // Ctrl+V is the paste command also in the memo and the output-file field:
    // their own paste must not take the key, also not while the command is
    // held off.
    const bool keyEvent =
        event->type() == QEvent::ShortcutOverride || event->type() == QEvent::KeyPress;
    if (watched == memo_ && event->type() == QEvent::ContextMenu) {
        ShowMemoMenu(*memo_, *pasteAction_, *static_cast<QContextMenuEvent*>(event));
        return true;
    }
    if (watched == memo_ && event->type() == QEvent::FontChange)
        bigMailView_->setFont(memo_->font());  // the view shows the memo's font
    // Ctrl+Z takes back the save while the memo holds what was saved; after
    // an edit it is the memo's own undo.
    if (watched == memo_ && keyEvent && UndoSaveByKey() &&
        static_cast<QKeyEvent*>(event)->keyCombination() == QKeyCombination(Qt::CTRL, Qt::Key_Z)) {
        event->ignore();
        if (event->type() == QEvent::KeyPress) undoSaveAction_->trigger();
        return true;
    }
    if ((watched == memo_ || watched == outputFileEdit_) && keyEvent &&
        IsPasteKey(*static_cast<QKeyEvent*>(event))) {
        event->ignore();
        return true;
    }
    return QMainWindow::eventFilter(watched, event);
}

void MainWindow::closeEvent(QCloseEvent* event) {
    if (Busy()) {
        closePending_ = true;  // carried out when the analysis has ended
        event->ignore();
        return;
    }
    QMainWindow::closeEvent(event);
}

// ---- Commands ----

void MainWindow::OpenFile() {
    if (Busy()) return;
    const std::optional<QString> name = seams_.OpenFileName(
        this, FromCp932(kOpenTitle),
        FromCp932(kTextFilter) + QStringLiteral(";;") + FromCp932(kMessageFilter) +
            QStringLiteral(";;") + FromCp932(kAllFilter));
    if (!name) return;
    RunInput([&] { analysis_.InputFile(LocalPath(*name)); });
}

void MainWindow::PasteText() {
    if (Busy()) return;
    const QMimeData* data = QGuiApplication::clipboard()->mimeData();
    if (data == nullptr || !data->hasText()) return;
    const QString text = data->text();
    RunInput([&] {
        cp932::LossCounts loss;
        analysis_.InputPastedText([&] { return EncodeYielding(text, loss); }, loss);
    });
}

std::string MainWindow::EncodeYielding(const QString& text, cp932::LossCounts& loss) {
    std::string bytes;
    // Room for two bytes a character: the text is not copied as it grows.
    bytes.reserve(2 * static_cast<std::size_t>(text.size()));
    for (qsizetype at = 0; at < text.size();) {
        qsizetype n = std::min(kEncodePieceChars, text.size() - at);
        if (text[at + n - 1].isHighSurrogate() && at + n < text.size()) ++n;  // keep pairs whole
        AppendPasted(bytes, text.mid(at, n), loss);
        at += n;
        Yield();
    }
    return bytes;
}

void MainWindow::DropFiles(FileDrop*, int, const LineList& files, int, int) {
    const std::string first(files.At(0));
    RunInput([&] { analysis_.InputFile(NativePath(first)); });
}

void MainWindow::SaveMail() {
    if (Busy()) return;
    analysis_.SaveMail();
    NoteSave();
}

void MainWindow::Exit() { close(); }

void MainWindow::ShowDialog(QDialog* dialog) {
    if (Busy() || dialog == nullptr) return;
    dialog->exec();
    UpdateSaveTip();
}

void MainWindow::ShowFileSettings() {
    if (!Busy())
        ShowDialog(KeptDialog<FileSettingsDialog>(fileSettingsDialog_, state_, iniFile_, seams_));
}
void MainWindow::ShowMagazineHeaders() {
    if (!Busy())
        ShowDialog(
            KeptDialog<MagazineHeadersDialog>(magazineHeadersDialog_, state_, iniFile_, seams_));
}
void MainWindow::ShowWebMailSettings() {
    if (!Busy()) ShowDialog(KeptDialog<WebMailDialog>(webMailDialog_, state_, iniFile_, seams_));
}

// ---- Why, learning a frame, taking back a save ----

void MainWindow::NoteSave() {
    if (!analysis_.LastSave()) return;
    saveUndo_.Remember(*analysis_.LastSave());
    analysis_.ForgetLastSave();
    savedRevision_ = memo_->document()->revision();
    savedOutput_ = OutputFile();
}

bool MainWindow::UndoSaveByKey() const {
    return saveUndo_.CanUndo() && memo_->document()->revision() == savedRevision_;
}

void MainWindow::ShowTrace() {
    const AnalysisTrace& trace = analysis_.Trace();
    memo_->setExtraSelections(
        bigMailView_->isVisibleTo(this)
            ? QList<QTextEdit::ExtraSelection>()
            : TraceMarks(*memo_, trace, [this](std::size_t i) { return MemoLine(i); }));
    statusBar_->setToolTip(TraceText(trace, state_));
}

void MainWindow::UndoSave() {
    if (Busy()) return;
    const std::optional<SavedFile> saved = saveUndo_.Saved();
    const SaveUndo::Outcome outcome = saveUndo_.Undo();
    const QString name =
        saved ? QFile::decodeName(saved->Path().filename().native().c_str()) : QString();
    SetStatus(ToCp932(SaveUndo::Text(outcome, name)));
    if (outcome.result == SaveUndo::Result::kMoved) {
        SetOutputFile(savedOutput_);  // the name is free again for a corrected mail
        duplicateIndicator_->Update(analysis_.Series(), [this] { return MemoText(); });
    }
}

void MainWindow::LearnWebMailFrame() {
    if (Busy()) return;
    const std::vector<LineList>& inputs = analysis_.RecentInputs();
    if (inputs.size() < 2) {
        seams_.ShowError(this, FromCp932(texts::learn::kNotEnoughInputs));
        return;
    }
    const FrameLearning learning = LearnFrame(inputs[0], inputs[1], &state_);
    if (!learning.row) {
        seams_.ShowError(this, FromCp932(learning.message));
        return;
    }
    const FrameProposal& row = *learning.row;
    auto* dialog = static_cast<WebMailDialog*>(
        KeptDialog<WebMailDialog>(webMailDialog_, state_, iniFile_, seams_));
    const LineList& last = inputs[1];
    dialog->ProposeRow(row.serviceName, row.headerLines, row.footerLines, row.serviceString, last,
                       static_cast<std::size_t>(row.headerLines),
                       last.Count() - static_cast<std::size_t>(row.footerLines), learning.message);
    ShowDialog(dialog);
}

void MainWindow::ChooseMemoFont() {
    if (Busy()) return;
    std::optional<QFont> chosen = seams_.ChooseFont(this, QFont(memo_->font()));
    if (!chosen) return;
    // Only the face, the size, bold and italic are kept.
    chosen->setUnderline(false);
    chosen->setStrikeOut(false);
    memo_->setFont(*chosen);
    WriteFontSetting(iniFile_, FontSettingOf(*chosen));
}

void MainWindow::SaveWindowPosition() {
    if (Busy()) return;
    const QRect frame = frameGeometry();
    WriteWindowBounds(iniFile_, {frame.x(), frame.y(), frame.width(), frame.height()});
}

void MainWindow::ShowManual() { OpenManual(seams_, this, programFolder_); }

// The find bar is made when first asked for, over the memo.
void MainWindow::ShowFindBar() {
    if (findBar_ == nullptr) {
        QWidget* client = centralWidget();
        findBar_ = new FindBar(client);
        findBar_->setObjectName(QStringLiteral("findBar"));
        findBar_->onFind = [this](const FindRequest& request) { return FindText(request); };
        findBar_->onClose = [this] { ShownMemo()->setFocus(); };
        static_cast<QVBoxLayout*>(client->layout())->insertWidget(1, findBar_);
    }
    findBar_->Open();
}

QWidget* MainWindow::ShownMemo() const {
    return bigMailView_->isVisibleTo(this) ? static_cast<QWidget*>(bigMailView_) : memo_;
}

bool MainWindow::FindText(const FindRequest& request) {
    if (Busy() || request.text.isEmpty()) return false;
    if (ShownMemo() == bigMailView_) return FindInBigMail(request);
    QTextDocument::FindFlags flags;
    if (request.backward) flags |= QTextDocument::FindBackward;
    if (request.matchCase) flags |= QTextDocument::FindCaseSensitively;
    QTextDocument* document = memo_->document();
    QTextCursor found = document->find(request.text, memo_->textCursor(), flags);
    if (found.isNull() && request.wrapAround) {
        QTextCursor from(document);
        if (request.backward) from.movePosition(QTextCursor::End);
        found = document->find(request.text, from, flags);
    }
    if (found.isNull()) return false;
    memo_->setTextCursor(found);  // shown, scrolled into sight
    return true;
}

namespace {

// Whether a CP932 line may hold the text: a text of ASCII only stands in
// the line as those bytes (a trail byte may look like one, never the
// reverse), so a line without them is skipped without being made text.
class LineFilter {
public:
    explicit LineFilter(const FindRequest& request) : matchCase_(request.matchCase) {
        for (const QChar c : request.text) {
            if (c.unicode() >= 0x80) return;  // every line is looked at
            needle_ += static_cast<char>(matchCase_ ? c.unicode() : c.toLower().unicode());
        }
        ascii_ = true;
    }
    bool MayHold(std::string_view line) const {
        if (!ascii_) return true;
        if (matchCase_) return line.find(needle_) != std::string_view::npos;
        return std::search(line.begin(), line.end(), needle_.begin(), needle_.end(),
                           [](char a, char b) {
                               return (a >= 'A' && a <= 'Z' ? char(a + 32) : a) == b;
                           }) != line.end();
    }

private:
    bool matchCase_;
    bool ascii_ = false;
    std::string needle_;
};

}  // namespace

// The view's lines are the filled CP932 lines with the edits over them:
// each that may hold the text is made text as the search reaches it, from
// the caret on (backward: from the selection's start), around to where it
// began when wrapping.
bool MainWindow::FindInBigMail(const FindRequest& request) {
    const MailLines& lines = memoModel_->ViewLines();
    const std::size_t count = lines.Count();
    if (count == 0) return false;
    const Qt::CaseSensitivity sensitivity =
        request.matchCase ? Qt::CaseSensitive : Qt::CaseInsensitive;
    const BigMailView::CaretPlace caret = bigMailView_->Caret();
    const BigMailView::CaretPlace anchor = bigMailView_->Anchor();
    const bool caretFirst =
        std::tie(caret.line, caret.column) < std::tie(anchor.line, anchor.column);
    const BigMailView::CaretPlace start =
        request.backward == caretFirst ? caret : anchor;  // backward: the start, forward: the end
    const qsizetype length = request.text.size();
    const LineFilter filter(request);
    for (std::size_t step = 0; step <= count; ++step) {
        if (!request.wrapAround &&
            (request.backward ? step > start.line : start.line + step >= count))
            return false;
        const std::size_t i = request.backward ? (start.line + count - step % count) % count
                                               : (start.line + step) % count;
        const std::string_view bytes = lines.Line(i);
        if (step != 0 && !filter.MayHold(bytes)) continue;
        const QString line = FromCp932(bytes);
        qsizetype at = -1;
        if (request.backward) {
            const qsizetype before = step == 0 ? start.column - length : line.size() - length;
            if (before >= 0) at = line.lastIndexOf(request.text, before, sensitivity);
        } else {
            at = line.indexOf(request.text, step == 0 ? start.column : 0, sensitivity);
        }
        if (at >= 0) {
            bigMailView_->Select({i, at}, {i, at + length});
            return true;
        }
    }
    return false;
}

void MainWindow::ShowLossList() {
    if (Busy()) return;
    LossListDialog dialog(analysis_.LastLoss(), memo_->font(), this);
    dialog.onJump = [this](std::int64_t line) { GoToLine(line); };
    dialog.exec();
}

void MainWindow::GoToLine(std::int64_t line) {
    if (line < 1 || static_cast<std::size_t>(line) > MemoLineCount()) return;
    const auto index = static_cast<std::size_t>(line - 1);
    if (ShownMemo() == bigMailView_) {
        bigMailView_->Select({index, 0}, {index, 0});
        bigMailView_->setFocus();
        return;
    }
    const QTextBlock block = memo_->document()->findBlockByNumber(static_cast<int>(index));
    if (!block.isValid()) return;
    memo_->setTextCursor(QTextCursor(block));
    memo_->ensureCursorVisible();
    memo_->setFocus();
}

void MainWindow::ShowAbout() { KeptDialog<AboutDialog>(aboutDialog_)->exec(); }

}  // namespace scrivette
