/*
 * Makes a widget accept dropped local files by watching its events from outside. Loaded or
 * SetControl picks the window, AttachWindow installs the event filter, and eventFilter passes that
 * window's events to HookWndProc, which answers drags and sends a drop on to HandleDrop. From
 * there the CP932 names and the drop point go to OnFileDrop. FHookedWnd is the window being
 * watched, while FControl is the one asked for and may be null.
 */
#include "gui/NewCtrls.h"

#include <QDropEvent>
#include <QFile>
#include <QMimeData>
#include <QUrl>
#include <QtGlobal>
#include <string>

#include "support/Errors.h"
#include "support/FileNames.h"

namespace scrivette {

namespace {

bool HasLocalFiles(const QMimeData* data) {
    if (data == nullptr) return false;
    for (const QUrl& url : data->urls())
        if (url.isLocalFile()) return true;
    return false;
}

// The dropped file's full name in its CP932 form, cut to kMaxDropName bytes.
// A name that CP932 cannot hold raises a FileError that names it.
std::string DropName(const QUrl& url) {
    const QByteArray native = QFile::encodeName(url.toLocalFile());
    std::string name = Cp932Name(std::filesystem::path(native.toStdString()));
    if (name.size() > kMaxDropName) name.resize(kMaxDropName);
    return name;
}

}  // namespace

TFileDrop::TFileDrop(QObject* owner) : QObject(owner) {}

TFileDrop::~TFileDrop() { DetachWindow(); }

// With no control chosen, SetControl(nullptr) falls back to the owner, which must then be a
// top-level widget or AttachWindow throws.
void TFileDrop::Loaded() {
    if (!FControl) SetControl(nullptr);
}

void TFileDrop::SetAccept(bool accept) {
    if (accept == FAccept) return;
    FAccept = accept;
    if (FHookedWnd) FHookedWnd->setAcceptDrops(accept);
}

void TFileDrop::SetControl(QWidget* control) {
    // The old window is released first because AttachWindow overwrites FHookedWnd. If attaching
    // then throws, nothing is left hooked.
    DetachWindow();
    disconnect(FControlNotice);
    FControl = control;
    if (control != nullptr)
        FControlNotice = connect(control, &QObject::destroyed, this, [this] { Notification(); });
    AttachWindow();
}

QWidget* TFileDrop::ChosenWindow() const {
    if (FControl) return FControl;
    auto* form = qobject_cast<QWidget*>(parent());
    return form != nullptr && form->isWindow() ? form : nullptr;
}

void TFileDrop::AttachWindow() {
    QWidget* window = ChosenWindow();
    if (window == nullptr) throw Error(kInvalidWindowText);
    FHookedWnd = window;
    window->installEventFilter(this);
    window->setAcceptDrops(FAccept);
}

void TFileDrop::DetachWindow() {
    // Removing a filter disturbs no one else's, so the attached window is
    // always released; its drop acceptance is left as it was.
    if (FHookedWnd) FHookedWnd->removeEventFilter(this);
    FHookedWnd = nullptr;
}

// Runs when the control is destroyed. Drops then stay refused until SetAccept(true), even if
// another control is set.
void TFileDrop::Notification() {
    FControl = nullptr;
    FAccept = false;
}

bool TFileDrop::eventFilter(QObject* watched, QEvent* event) {
    if (watched == FHookedWnd && HookWndProc(event)) return true;
    return QObject::eventFilter(watched, event);
}

bool TFileDrop::HookWndProc(QEvent* event) {
    switch (event->type()) {
        case QEvent::DragEnter:
        case QEvent::DragMove: {
            // QDragEnterEvent derives from QDragMoveEvent, so one cast serves both. Returning true
            // even for a refusal keeps the event from the window's own handler.
            auto* drag = static_cast<QDragMoveEvent*>(event);
            if (FAccept && HasLocalFiles(drag->mimeData()))
                drag->acceptProposedAction();
            else
                drag->ignore();
            return true;
        }
        case QEvent::Drop: {
            auto* drop = static_cast<QDropEvent*>(event);
            if (!FAccept || !HasLocalFiles(drop->mimeData())) {
                drop->ignore();
                return true;
            }
            drop->acceptProposedAction();
            // Exceptions must not pass through Qt's event loop, so a bad name or a failing
            // OnFileDrop ends in ReportError.
            try {
                HandleDrop(*drop);
            } catch (const std::exception& e) {
                ReportError(e);
            }
            return true;
        }
        default:
            return false;
    }
}

void TFileDrop::HandleDrop(const QDropEvent& drop) {
    if (!OnFileDrop) return;
    // The names are converted before the handler runs, so one that DropName rejects cancels the
    // whole drop. Of two files and a web link, the handler gets a count of 2.
    LineList files;
    for (const QUrl& url : drop.mimeData()->urls())
        if (url.isLocalFile()) files.Add(DropName(url));
    const QPoint point = drop.position().toPoint();
    OnFileDrop(this, static_cast<int>(files.Count()), files, point.x(), point.y());
}

void TFileDrop::ReportError(const std::exception& error) const {
    if (OnError)
        OnError(error);
    else
        qWarning("%s", error.what());
}

}  // namespace scrivette
