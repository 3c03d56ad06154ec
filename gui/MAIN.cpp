#include "gui/MAIN.h"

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
#include <memory>
#include <utility>

#include "analysis/Texts.h"
#include "gui/ABOUT.h"
#include "gui/BigMailView.h"
#include "gui/DuplicateIndicator.h"
#include "gui/LossPanel.h"
#include "gui/MMHDR.h"
#include "gui/NewCtrls.h"
#include "gui/QtText.h"
#include "gui/Seams.h"
#include "gui/Startup.h"
#include "gui/WEBMAIL.h"
#include "gui/fset.h"
#include "support/FileNames.h"

namespace scrivette {

namespace {

// The fixed texts, CP932.
using namespace texts::mainform;
using texts::gui::kWindowFace;

// The memo is filled in pieces of about this many characters.
constexpr qsizetype kFillPieceChars = 32 * 1024;
// A mail of this many lines or bytes is shown in the big-mail view first:
// the memo's document costs about 3 us a line to fill, the view nothing.
constexpr std::size_t kBigMailLines = 20000;
constexpr std::size_t kBigMailBytes = 1 << 20;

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

TFontSetting FontSettingOf(const QFont& font) {
    TFontSetting setting;
    setting.Name = ToCp932(font.family());
    setting.Size = font.pointSize() > 0 ? font.pointSize() : QFontInfo(font).pointSize();
    setting.Bold = font.bold();
    setting.Italic = font.italic();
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

TMainForm::TMainForm(TDialogSeams& seams, TSettingsLocation iniFile,
                     std::filesystem::path programFolder, QWidget* parent)
    : QMainWindow(parent),
      FSeams(seams),
      FIniFile(std::move(iniFile)),
      FProgramFolder(std::move(programFolder)),
      FAnalysis(FState, *this, FProgramFolder / kModuleFileName) {
    setObjectName(QStringLiteral("MainForm"));
    setWindowTitle(FromCp932(texts::kTitle));
    setFont(QFont(FromCp932(kWindowFace), 9));
    CreateWidgets();
    CreateMenu();

    FileDrop = new TFileDrop(this);
    FileDrop->setObjectName(QStringLiteral("FileDrop"));
    FileDrop->OnFileDrop = [this](TFileDrop* sender, int num, const LineList& files, int x, int y) {
        FileDropFileDrop(sender, num, files, x, y);
    };
    FileDrop->OnError = [this](const std::exception& error) { ReportError(FSeams, this, error); };

    FormCreate();
    FileDrop->Loaded();
    CreateDialogs();
}

TMainForm::~TMainForm() { FormDestroy(); }

void TMainForm::FormCreate() {
    // A settings file that cannot be read is reported, and the window
    // starts with the defaults.
    TLoadedSettings loaded;
    RunCommand(FSeams, this, [&] { loaded = LoadSettings(FIniFile, FState); });
    ApplyMemoFont(loaded.Font);
    ApplyBounds(loaded.Bounds);
}

void TMainForm::FormDestroy() {
    // The drop component lets go of the window while the window is whole.
    delete FileDrop;
    FileDrop = nullptr;
}

void TMainForm::CreateWidgets() {
    auto* client = new QWidget(this);
    auto* layout = new QVBoxLayout(client);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    Panel1 = new QWidget(client);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    Panel1->setFixedHeight(33);
    Label1 = new QLabel(FromCp932(kOutputLabel), Panel1);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->move(8, 10);
    Label1->adjustSize();
    EOutputFile = new QLineEdit(Panel1);
    EOutputFile->setObjectName(QStringLiteral("EOutputFile"));
    EOutputFile->setGeometry(80, 6, 121, 20);
    EOutputFile->setAcceptDrops(false);  // dropped files go to the window
    EOutputFile->installEventFilter(this);
    connect(EOutputFile, &QLineEdit::textChanged, this, &TMainForm::UpdateSaveTip);
    layout->addWidget(Panel1);

    MMailText = new QPlainTextEdit(client);
    MMailText->setObjectName(QStringLiteral("MMailText"));
    MMailText->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    MMailText->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    MMailText->setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    MMailText->setAcceptDrops(false);
    MMailText->viewport()->setAcceptDrops(false);
    MMailText->installEventFilter(this);
    connect(MMailText->document(), &QTextDocument::contentsChanged, this, [this] {
        if (FMemoFilling) return;
        FMemoEdited = true;
        FEditedLines.reset();
    });
    layout->addWidget(MMailText, 1);
    MMailView = new TBigMailView(client);
    MMailView->setObjectName(QStringLiteral("MMailView"));
    MMailView->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    MMailView->hide();
    MMailView->OnStartEdit = [this](const QEvent& event) { StartEditing(event); };
    layout->addWidget(MMailView, 1);
    setCentralWidget(client);

    StatusBar = new QStatusBar(this);
    StatusBar->setObjectName(QStringLiteral("StatusBar"));
    StatusBar->setFixedHeight(19);
    StatusBar->setSizeGripEnabled(false);
    setStatusBar(StatusBar);
    DuplicateIndicator = new TDuplicateIndicator(StatusBar);
    StatusBar->addPermanentWidget(DuplicateIndicator);
    LossPanel = new TLossPanel(StatusBar);
    StatusBar->addPermanentWidget(LossPanel);
}

QAction* TMainForm::AddCommand(QMenu* menu, const char* name, std::string_view caption,
                               void (TMainForm::*handler)()) {
    QAction* action = menu->addAction(FromCp932(caption));
    action->setObjectName(QString::fromLatin1(name));
    connect(action, &QAction::triggered, this,
            [this, handler] { RunCommand(FSeams, this, [this, handler] { (this->*handler)(); }); });
    return action;
}

void TMainForm::CreateMenu() {
    MainMenu1 = menuBar();
    MainMenu1->setObjectName(QStringLiteral("MainMenu1"));
    const auto addMenu = [this](const char* name, std::string_view caption) {
        QMenu* menu = MainMenu1->addMenu(FromCp932(caption));
        menu->setObjectName(QString::fromLatin1(name));
        return menu;
    };
    const auto addSeparator = [](QMenu* menu, const char* name) {
        QAction* separator = menu->addSeparator();
        separator->setObjectName(QString::fromLatin1(name));
        return separator;
    };

    MFile = addMenu("MFile", kMFile);
    MFOpen = AddCommand(MFile, "MFOpen", kMFOpen, &TMainForm::MFOpenClick);
    MFSave = AddCommand(MFile, "MFSave", kMFSave, &TMainForm::MFSaveClick);
    N4 = addSeparator(MFile, "N4");
    MFExit = AddCommand(MFile, "MFExit", kMFExit, &TMainForm::MFExitClick);

    MEdit = addMenu("MEdit", kMEdit);
    MEPaste = AddCommand(MEdit, "MEPaste", kMEPaste, &TMainForm::MEPasteClick);
    MEPaste->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_V));
    addAction(MEPaste);  // the window's own shortcut, wherever the focus is

    MSetting = addMenu("MSetting", kMSetting);
    MSFile = AddCommand(MSetting, "MSFile", kMSFile, &TMainForm::MSFileClick);
    MSMailMagazine =
        AddCommand(MSetting, "MSMailMagazine", kMSMailMagazine, &TMainForm::MSMailMagazineClick);
    MSHeaderDelete =
        AddCommand(MSetting, "MSHeaderDelete", kMSHeaderDelete, &TMainForm::MSHeaderDeleteClick);
    MSFont = AddCommand(MSetting, "MSFont", kMSFont, &TMainForm::MSFontClick);
    N2 = addSeparator(MSetting, "N2");
    MSPosition = AddCommand(MSetting, "MSPosition", kMSPosition, &TMainForm::MSPositionClick);

    MHelp = addMenu("MHelp", kMHelp);
    MHHtmlManual = AddCommand(MHelp, "MHHtmlManual", kMHHtmlManual, &TMainForm::MHHtmlManualClick);
    N3 = addSeparator(MHelp, "N3");
    MHAbout = AddCommand(MHelp, "MHAbout", kMHAbout, &TMainForm::MHAboutClick);
}

void TMainForm::CreateDialogs() {
    FAbout = new TFAbout(this);
    FFileSetting = new TFFileSetting(FState, FIniFile, FSeams, this);
    FMailMagazine = new TFMailMagazine(FState, FIniFile, FSeams, this);
    FWebMail = new TFWebMail(FState, FIniFile, FSeams, this);
}

void TMainForm::ApplyMemoFont(const TFontSetting& stored) {
    QFont font = MMailText->font();
    const QString face = FromCp932(stored.Name);
    font.setFamily(QFontDatabase::hasFamily(face) ? face : FixedJapaneseFamily());
    if (stored.Size > 0) font.setPointSize(stored.Size);
    if (stored.StyleKnown) {
        font.setBold(stored.Bold);
        font.setItalic(stored.Italic);
    }
    MMailText->setFont(font);
}

namespace {

// The available area of the screen the stored bounds are centred on, or of
// the primary screen when they are on none.
TWindowBounds AvailableArea(const TWindowBounds& stored) {
    const auto centre = [](int64_t start, int64_t extent) {
        return static_cast<int>(std::clamp<int64_t>(start + extent / 2, INT_MIN, INT_MAX));
    };
    const QPoint point(centre(stored.Left, stored.Width), centre(stored.Top, stored.Height));
    const QScreen* screen = QGuiApplication::screenAt(point);
    if (!screen) screen = QGuiApplication::primaryScreen();
    if (!screen) return {0, 0, stored.Width, stored.Height};
    const QRect area = screen->availableGeometry();
    return {area.x(), area.y(), area.width(), area.height()};
}

}  // namespace

void TMainForm::ApplyBounds(const TWindowBounds& stored) {
    // A hand-edited file may hold any size: the window is kept on a screen.
    FBounds = FittedBounds(stored, AvailableArea(stored));
    FFramePending = true;
    move(FBounds.Left, FBounds.Top);
    resize(FBounds.Width, FBounds.Height);
}

void TMainForm::showEvent(QShowEvent* event) {
    QMainWindow::showEvent(event);
    FitFrameOnce();
}

void TMainForm::FitFrameOnce() {
    // The stored size is the outer one. The desktop tells the frame only
    // once the window is shown, at times a little later: the first time it
    // is known, the inner size is made to fit.
    if (!FFramePending || !isVisible()) return;
    const QSize frame = frameGeometry().size() - size();
    if (frame.isNull()) return;
    FFramePending = false;
    resize(std::max(1, FBounds.Width - frame.width()),
           std::max(1, FBounds.Height - frame.height()));
}

// ---- The window operations ----

void TMainForm::SetTitle(const std::string& title) {
    // "[*]" in a title is Qt's placeholder; doubled it shows as itself.
    QString text = FromCp932(title);
    text.replace(QStringLiteral("[*]"), QStringLiteral("[*][*]"));
    setWindowTitle(text);
}

void TMainForm::SetStatus(const std::string& text) {
    if (text.empty())
        StatusBar->clearMessage();
    else
        StatusBar->showMessage(FromCp932(text));
}

void TMainForm::FillMemo(LineList lines) {
    // A big mail shows at once in the view, which paints only what is in
    // sight; the memo takes its place when the user starts to edit. Else
    // the memo is filled piece by piece with yields between, so that a long
    // mail does not stop the window; nothing of it goes on the undo stack.
    FMemoLines = std::move(lines);
    FMemoEdited = false;
    FEditedLines.reset();
    FPendingEdits.clear();
    ++FFillCount;
    const bool big = IsBigMail(FMemoLines);
    MMailView->SetLines(big ? &FMemoLines : nullptr);
    if (big) {
        const bool focused = MMailText->hasFocus();
        MMailView->show();
        MMailText->hide();
        if (focused) MMailView->setFocus();
        FMemoFilling = true;
        MMailText->clear();
        FMemoFilling = false;
        return;
    }
    const bool viewFocused = MMailView->hasFocus();
    MMailView->hide();
    MMailText->show();
    if (viewFocused) MMailText->setFocus();
    if (FillDocument()) MMailText->moveCursor(QTextCursor::Start);
}

bool TMainForm::FillDocument() {
    const unsigned fill = FFillCount;
    QTextDocument* document = MMailText->document();
    document->setUndoRedoEnabled(false);
    FMemoFilling = true;
    MMailText->clear();
    QTextCursor end(document);
    QString piece;
    bool first = true;
    for (std::string_view line : FMemoLines) {
        if (!std::exchange(first, false)) piece += QLatin1Char('\n');
        piece += FromCp932(line);
        if (piece.size() >= kFillPieceChars) {
            end.insertText(piece);
            piece.clear();
            FMemoFilling = false;
            Yield();
            if (fill != FFillCount) {  // a new mail came meanwhile
                document->setUndoRedoEnabled(true);
                return false;
            }
            FMemoFilling = true;
        }
    }
    end.insertText(piece);
    FMemoFilling = false;
    document->setUndoRedoEnabled(true);
    return true;
}

void TMainForm::StartEditing(const QEvent& event) {
    if (Busy()) return;
    FPendingEdits.emplace_back(event.clone());
    if (FPendingEdits.size() > 1) return;  // the memo is being filled already
    // The view stays in sight while the memo is filled; the caret, the
    // scroll position and the focus go over when it is whole.
    if (!FillDocument()) return;
    const TBigMailView::TCaret caret = MMailView->Caret();
    const QTextBlock block = MMailText->document()->findBlockByNumber(static_cast<int>(caret.line));
    QTextCursor cursor(block);
    cursor.setPosition(block.position() +
                       static_cast<int>(std::min<qsizetype>(caret.column, block.length() - 1)));
    const bool focused = MMailView->hasFocus();
    const auto firstLine = static_cast<int>(MMailView->FirstVisibleLine());
    MMailText->show();
    MMailView->hide();
    MMailView->SetLines(nullptr);
    MMailText->setTextCursor(cursor);
    MMailText->verticalScrollBar()->setValue(firstLine);
    if (focused) MMailText->setFocus();
    for (const auto& edit : std::exchange(FPendingEdits, {}))
        QCoreApplication::sendEvent(MMailText, edit.get());
}

const LineList& TMainForm::EditedLines() const {
    if (FEditedLines) return *FEditedLines;
    LineList lines;
    const QTextDocument* document = MMailText->document();
    for (QTextBlock block = document->begin(); block.isValid(); block = block.next()) {
        // A soft line break (Shift+Enter) breaks the line as well.
        for (const QString& part : block.text().split(QChar::LineSeparator))
            lines.Add(ToCp932(part));
    }
    // The document always has a last block; when it is empty it is the end
    // of the text, not a line.
    if (!lines.Empty() && lines.At(lines.Count() - 1).empty()) lines.DeleteLast();
    FEditedLines = std::move(lines);
    return *FEditedLines;
}

std::size_t TMainForm::MemoLineCount() const {
    return FMemoEdited ? EditedLines().Count() : FMemoLines.Count();
}

std::string TMainForm::MemoLine(std::size_t i) const {
    return std::string(FMemoEdited ? EditedLines().At(i) : FMemoLines.At(i));
}

std::string TMainForm::MemoText() const {
    if (FMemoEdited) return EditedLines().Text();
    // The automatic save of a big mail: the window goes on while it is
    // joined (the commands are held off meanwhile).
    if (Busy())
        return FMemoLines.Text([this] {
            QCoreApplication::processEvents();
            FYieldTimer.start();
        });
    return FMemoLines.Text();
}

std::string TMainForm::OutputFile() const {
    const QString shown = EOutputFile->text();
    return shown == FOutputShown ? FOutputBytes : ToCp932(shown);
}

void TMainForm::SetOutputFile(const std::string& name) {
    FOutputBytes = name;
    FOutputShown = FromCp932(name);
    EOutputFile->setText(FOutputShown);
    UpdateSaveTip();  // the classification may have changed the folder only
}

void TMainForm::UpdateSaveTip() {
    const std::string name = OutputFile();
    if (name.empty()) {
        EOutputFile->setToolTip(QString());
        return;
    }
    const QString path = FromCp932(SaveFileName(FState, name));
    EOutputFile->setToolTip(QDir::toNativeSeparators(QFileInfo(path).absoluteFilePath()));
}

void TMainForm::Yield() {
    if (FYieldTimer.isValid() && FYieldTimer.elapsed() < FYieldIntervalMs) return;
    QCoreApplication::processEvents();
    FYieldTimer.start();
}

// ---- Busy ----

bool TMainForm::Busy() const { return FAnalysis.Busy(); }

void TMainForm::ShowBusy(bool busy) {
    for (QAction* action :
         {MFOpen, MFSave, MEPaste, MSFile, MSMailMagazine, MSHeaderDelete, MSFont, MSPosition})
        action->setEnabled(!busy);
    MMailText->setReadOnly(busy);
    if (FileDrop != nullptr) FileDrop->SetAccept(!busy);
    if (busy) {
        FYieldTimer.start();
    } else if (std::exchange(FClosePending, false)) {
        QMetaObject::invokeMethod(this, &QWidget::close, Qt::QueuedConnection);
    }
}

void TMainForm::RunInput(const std::function<void()>& input) {
    if (Busy()) return;
    ShowBusy(true);
    try {
        input();
        DuplicateIndicator->Update(FAnalysis.Series(), [this] { return MemoText(); });
        LossPanel->Show(FAnalysis.LastLoss());
    } catch (...) {
        ShowBusy(false);
        throw;
    }
    ShowBusy(false);
}

bool TMainForm::event(QEvent* event) {
    // The status line reports the last command; hovering the menu must not
    // wipe it.
    if (event->type() == QEvent::StatusTip) return true;
    if (event->type() == QEvent::Move || event->type() == QEvent::Resize) FitFrameOnce();
    return QMainWindow::event(event);
}

bool TMainForm::eventFilter(QObject* watched, QEvent* event) {
    // Ctrl+V is the paste command also in the memo and the output-file field:
    // their own paste must not take the key, also not while the command is
    // held off.
    const bool keyEvent =
        event->type() == QEvent::ShortcutOverride || event->type() == QEvent::KeyPress;
    if (watched == MMailText && event->type() == QEvent::ContextMenu) {
        ShowMemoMenu(*MMailText, *MEPaste, *static_cast<QContextMenuEvent*>(event));
        return true;
    }
    if (watched == MMailText && event->type() == QEvent::FontChange)
        MMailView->setFont(MMailText->font());  // the view shows the memo's font
    if ((watched == MMailText || watched == EOutputFile) && keyEvent &&
        IsPasteKey(*static_cast<QKeyEvent*>(event))) {
        event->ignore();
        return true;
    }
    return QMainWindow::eventFilter(watched, event);
}

void TMainForm::closeEvent(QCloseEvent* event) {
    if (Busy()) {
        FClosePending = true;  // carried out when the analysis has ended
        event->ignore();
        return;
    }
    QMainWindow::closeEvent(event);
}

// ---- Commands ----

void TMainForm::MFOpenClick() {
    if (Busy()) return;
    const std::optional<QString> name =
        FSeams.OpenFileName(this, FromCp932(kOpenTitle),
                            FromCp932(kTextFilter) + QStringLiteral(";;") + FromCp932(kAllFilter));
    if (!name) return;
    RunInput([&] { FAnalysis.InputFile(LocalPath(*name)); });
}

void TMainForm::MEPasteClick() {
    if (Busy()) return;
    const QMimeData* data = QGuiApplication::clipboard()->mimeData();
    if (data == nullptr || !data->hasText()) return;
    const QString text = data->text();
    RunInput([&] {
        cp932::LossCounts loss;
        FAnalysis.InputPastedText([&] { return EncodeYielding(text, loss); }, loss);
    });
}

std::string TMainForm::EncodeYielding(const QString& text, cp932::LossCounts& loss) {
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

void TMainForm::FileDropFileDrop(TFileDrop*, int, const LineList& Files, int, int) {
    const std::string first(Files.At(0));
    RunInput([&] { FAnalysis.InputFile(NativePath(first)); });
}

void TMainForm::MFSaveClick() {
    if (Busy()) return;
    FAnalysis.MFSaveClick();
}

void TMainForm::MFExitClick() { close(); }

void TMainForm::ShowDialog(QDialog* dialog) {
    if (Busy() || dialog == nullptr) return;
    dialog->exec();
    UpdateSaveTip();
}

void TMainForm::MSFileClick() { ShowDialog(FFileSetting); }
void TMainForm::MSMailMagazineClick() { ShowDialog(FMailMagazine); }
void TMainForm::MSHeaderDeleteClick() { ShowDialog(FWebMail); }

void TMainForm::MSFontClick() {
    if (Busy()) return;
    std::optional<QFont> chosen = FSeams.ChooseFont(this, QFont(MMailText->font()));
    if (!chosen) return;
    // Only the face, the size, bold and italic are kept.
    chosen->setUnderline(false);
    chosen->setStrikeOut(false);
    MMailText->setFont(*chosen);
    WriteFontSetting(FIniFile, FontSettingOf(*chosen));
}

void TMainForm::MSPositionClick() {
    if (Busy()) return;
    const QRect frame = frameGeometry();
    WriteWindowBounds(FIniFile, {frame.x(), frame.y(), frame.width(), frame.height()});
}

void TMainForm::MHHtmlManualClick() { OpenManual(FSeams, this, FProgramFolder); }

void TMainForm::MHAboutClick() {
    if (FAbout != nullptr) FAbout->exec();
}

}  // namespace scrivette
