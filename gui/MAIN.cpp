#include "gui/MAIN.h"

#include <QAction>
#include <QClipboard>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QDialog>
#include <QFile>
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
#include <QStatusBar>
#include <QTextBlock>
#include <QTextDocument>
#include <QUrl>
#include <QVBoxLayout>
#include <algorithm>
#include <climits>
#include <cstdint>
#include <utility>

#include "analysis/Texts.h"
#include "gui/ABOUT.h"
#include "gui/MMHDR.h"
#include "gui/NewCtrls.h"
#include "gui/QtText.h"
#include "gui/Seams.h"
#include "gui/WEBMAIL.h"
#include "gui/fset.h"
#include "support/FileNames.h"

namespace scrivette {

namespace {

// Fixed texts, CP932.
constexpr const char* kOpenTitle =
    "\xd2\xb0\xd9\xcc\xa7\xb2\xd9\x82\xf0\x8aJ\x82\xad";  // ﾒｰﾙﾌｧｲﾙを開く
constexpr const char* kTextFilter = "\xc3\xb7\xbd\xc4\xcc\xa7\xb2\xd9 (*.TXT)";  // ﾃｷｽﾄﾌｧｲﾙ (*.TXT)
constexpr const char* kAllFilter =
    "\x91S\x82\xc4\x82\xcc\xcc\xa7\xb2\xd9 (*.*)";  // 全てのﾌｧｲﾙ (*.*)
constexpr const char* kOutputLabel = "\x8fo\x97\xcd\xcc\xa7\xb2\xd9\x96\xbc";  // 出力ﾌｧｲﾙ名
constexpr const char* kWindowFace = "\x82l\x82r \x82o\x83S\x83V\x83\x62\x83N";  // ＭＳ Ｐゴシック

constexpr const char* kMFile = "\xcc\xa7\xb2\xd9(&F)";                      // ﾌｧｲﾙ(&F)
constexpr const char* kMFOpen = "\x8aJ\x82\xad(&O)...";                     // 開く(&O)...
constexpr const char* kMFSave = "\x95\xdb\x91\xb6(&S)";                     // 保存(&S)
constexpr const char* kMFExit = "\x8fI\x97\xb9(&X)";                        // 終了(&X)
constexpr const char* kMEdit = "\x95\xd2\x8fW(&E)";                         // 編集(&E)
constexpr const char* kMEPaste = "\x93\x5c\x82\xe8\x95t\x82\xaf(&P)";       // 貼り付け(&P)
constexpr const char* kMSetting = "\x90\xdd\x92\xe8(&S)";                   // 設定(&S)
constexpr const char* kMSFile = "\xcc\xa7\xb2\xd9\x90\xdd\x92\xe8(&F)...";  // ﾌｧｲﾙ設定(&F)...
constexpr const char* kMSMailMagazine =
    "\xcc\xa7\xb2\xd9\xcd\xaf\xc0\xde\x90\xdd\x92\xe8(&H)...";  // ﾌｧｲﾙﾍｯﾀﾞ設定(&H)...
constexpr const char* kMSHeaderDelete =
    "Web\xd2\xb0\xd9\x90\xdd\x92\xe8(&W)...";  // Webﾒｰﾙ設定(&W)...
constexpr const char* kMSFont = "\xcc\xab\xdd\xc4\x90\xdd\x92\xe8(&T)...";  // ﾌｫﾝﾄ設定(&T)...
constexpr const char* kMSPosition = "\x88\xca\x92u\x95\xdb\x91\xb6(&P)";  // 位置保存(&P)
constexpr const char* kMHelp = "\xcd\xd9\xcc\xdf(&H)";                    // ﾍﾙﾌﾟ(&H)
constexpr const char* kMHHtmlManual = "HTML\xcf\xc6\xad\xb1\xd9(&M)";     // HTMLﾏﾆｭｱﾙ(&M)
constexpr const char* kMHAbout =
    "\xca\xde\xb0\xbc\xde\xae\xdd\x8f\xee\x95\xf1(&A)";  // ﾊﾞｰｼﾞｮﾝ情報(&A)

// The memo is filled in pieces of about this many characters.
constexpr qsizetype kFillPieceChars = 32 * 1024;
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

std::filesystem::path LocalPath(const QString& name) {
    return std::filesystem::path(QFile::encodeName(name).toStdString());
}

}  // namespace

TMainForm::TMainForm(TDialogSeams& seams, std::filesystem::path iniFile,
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
        FMemoEdited = true;
        FEditedLines.reset();
    });
    layout->addWidget(MMailText, 1);
    setCentralWidget(client);

    StatusBar = new QStatusBar(this);
    StatusBar->setObjectName(QStringLiteral("StatusBar"));
    StatusBar->setFixedHeight(19);
    StatusBar->setSizeGripEnabled(false);
    setStatusBar(StatusBar);
}

QAction* TMainForm::AddCommand(QMenu* menu, const char* name, const char* caption,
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
    const auto addMenu = [this](const char* name, const char* caption) {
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
    // Filled piece by piece with yields between, so that a long mail does
    // not stop the window; nothing of it goes on the undo stack.
    FMemoLines = std::move(lines);
    QTextDocument* document = MMailText->document();
    document->setUndoRedoEnabled(false);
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
            Yield();
        }
    }
    end.insertText(piece);
    document->setUndoRedoEnabled(true);
    MMailText->moveCursor(QTextCursor::Start);
    FMemoEdited = false;
    FEditedLines.reset();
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
    return FMemoEdited ? EditedLines().Text() : FMemoLines.Text();
}

std::string TMainForm::OutputFile() const {
    const QString shown = EOutputFile->text();
    return shown == FOutputShown ? FOutputBytes : ToCp932(shown);
}

void TMainForm::SetOutputFile(const std::string& name) {
    FOutputBytes = name;
    FOutputShown = FromCp932(name);
    EOutputFile->setText(FOutputShown);
}

void TMainForm::Yield() {
    if (FYieldTimer.isValid() && FYieldTimer.elapsed() < FYieldIntervalMs) return;
    QCoreApplication::processEvents();
    FYieldTimer.start();
}

// ---- Busy ----

bool TMainForm::Busy() const { return FBusy || FAnalysis.Busy(); }

void TMainForm::SetBusy(bool busy) {
    FBusy = busy;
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
    SetBusy(true);
    try {
        input();
    } catch (...) {
        SetBusy(false);
        throw;
    }
    SetBusy(false);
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
    RunInput([&] { FAnalysis.InputText(EncodeYielding(text)); });
}

std::string TMainForm::EncodeYielding(const QString& text) {
    std::string bytes;
    bytes.reserve(static_cast<std::size_t>(text.size()));
    for (qsizetype at = 0; at < text.size();) {
        qsizetype n = std::min(kEncodePieceChars, text.size() - at);
        if (text[at + n - 1].isHighSurrogate() && at + n < text.size()) ++n;  // keep pairs whole
        bytes += ToCp932(text.mid(at, n));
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

void TMainForm::MHHtmlManualClick() {
    const std::filesystem::path manual = FProgramFolder / kManualFileName;
    std::error_code error;
    if (!std::filesystem::is_regular_file(manual, error)) return;  // silent, like the shell
    FSeams.OpenDocument(QUrl::fromLocalFile(QFile::decodeName(manual.c_str())));
}

void TMainForm::MHAboutClick() {
    if (FAbout != nullptr) FAbout->exec();
}

}  // namespace scrivette
