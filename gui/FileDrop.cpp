#include "gui/FileDrop.h"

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

// A drop is only ever taken as a copy: a source that honours a move would
// delete the user's file once it is read. A drag that offers no copy is
// refused.
bool TakeAsCopy(QDropEvent& drop) {
    if (!(drop.possibleActions() & Qt::CopyAction)) return false;
    drop.setDropAction(Qt::CopyAction);
    drop.accept();
    return true;
}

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

FileDrop::FileDrop(QObject* owner) : QObject(owner) {}

FileDrop::~FileDrop() { DetachWindow(); }

void FileDrop::AttachToOwner() {
    if (!control_) SetControl(nullptr);
}

void FileDrop::SetAccept(bool accept) {
    if (accept == accept_) return;
    accept_ = accept;
    if (hookedWindow_) hookedWindow_->setAcceptDrops(accept);
}

void FileDrop::SetControl(QWidget* control) {
    DetachWindow();
    disconnect(controlNotice_);
    control_ = control;
    if (control != nullptr)
        controlNotice_ = connect(control, &QObject::destroyed, this, [this] { ForgetControl(); });
    AttachWindow();
}

QWidget* FileDrop::ChosenWindow() const {
    if (control_) return control_;
    auto* form = qobject_cast<QWidget*>(parent());
    return form != nullptr && form->isWindow() ? form : nullptr;
}

void FileDrop::AttachWindow() {
    QWidget* window = ChosenWindow();
    if (window == nullptr) throw Error(kInvalidWindowText);
    hookedWindow_ = window;
    window->installEventFilter(this);
    window->setAcceptDrops(accept_);
}

void FileDrop::DetachWindow() {
    // Removing a filter disturbs no one else's, so the attached window is
    // always released; its drop acceptance is left as it was.
    if (hookedWindow_) hookedWindow_->removeEventFilter(this);
    hookedWindow_ = nullptr;
}

void FileDrop::ForgetControl() {
    control_ = nullptr;
    accept_ = false;
}

bool FileDrop::eventFilter(QObject* watched, QEvent* event) {
    if (watched == hookedWindow_ && FilterDragEvent(event)) return true;
    return QObject::eventFilter(watched, event);
}

bool FileDrop::FilterDragEvent(QEvent* event) {
    switch (event->type()) {
        case QEvent::DragEnter:
        case QEvent::DragMove: {
            auto* drag = static_cast<QDragMoveEvent*>(event);
            if (!accept_ || !HasLocalFiles(drag->mimeData()) || !TakeAsCopy(*drag)) drag->ignore();
            return true;
        }
        case QEvent::Drop: {
            auto* drop = static_cast<QDropEvent*>(event);
            if (!accept_ || !HasLocalFiles(drop->mimeData()) || !TakeAsCopy(*drop)) {
                drop->ignore();
                return true;
            }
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

void FileDrop::HandleDrop(const QDropEvent& drop) {
    if (!onFileDrop) return;
    LineList files;
    for (const QUrl& url : drop.mimeData()->urls())
        if (url.isLocalFile()) files.Add(DropName(url));
    const QPoint point = drop.position().toPoint();
    onFileDrop(this, static_cast<int>(files.Count()), files, point.x(), point.y());
}

void FileDrop::ReportError(const std::exception& error) const {
    if (onError)
        onError(error);
    else
        qWarning("%s", error.what());
}

}  // namespace scrivette
