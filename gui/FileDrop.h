#pragma once
// FileDrop: makes one window accept files dropped on it and reports each
// drop as one event with the number of files, their full names (CP932) and
// the drop point in the window's client coordinates. It takes the window's
// drag-and-drop events through an event filter: drops are handled there,
// every other event goes on to the window unchanged.
#include <QObject>
#include <QPointer>
#include <QWidget>
#include <cstddef>
#include <exception>
#include <functional>

#include "support/LineList.h"

class QDropEvent;

namespace scrivette {

class FileDrop;

// files lives only until the handler returns; a handler that keeps names
// copies them.
using FileDropHandler =
    std::function<void(FileDrop* sender, int count, const LineList& files, int x, int y)>;
// The application's error report, given an error raised while a drop was
// handled.
using ErrorReport = std::function<void(const std::exception& error)>;

// The text of the error raised when there is no window to attach to.
inline constexpr const char* kInvalidWindowText = "Invalidate Window Handle in fileDrop_";
// Names are cut to this many bytes.
inline constexpr std::size_t kMaxDropName = 254;

class FileDrop : public QObject {
    Q_OBJECT
public:
    // Accepts drops once attached; does not attach yet (see AttachToOwner).
    explicit FileDrop(QObject* owner);
    ~FileDrop() override;

    // After the owner's layout is built: with no control set, attaches to
    // the owner's own window.
    void AttachToOwner();

    bool Accept() const { return accept_; }
    void SetAccept(bool accept);
    QWidget* Control() const { return control_; }
    void SetControl(QWidget* control);
    bool Attached() const { return hookedWindow_ != nullptr; }

    FileDropHandler onFileDrop;
    ErrorReport onError;

    // Collects the dropped names and calls onFileDrop.
    virtual void HandleDrop(const QDropEvent& drop);
    virtual void AttachWindow();
    virtual void DetachWindow();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // The attached window's event routine: true when the event was a drag or
    // drop and is handled here.
    bool FilterDragEvent(QEvent* event);
    // The control's window, else the owner's when the owner is a form.
    QWidget* ChosenWindow() const;
    // The control is being destroyed: no control, no drops; nothing else.
    void ForgetControl();
    void ReportError(const std::exception& error) const;

    bool accept_ = true;
    QPointer<QWidget> control_;
    QPointer<QWidget> hookedWindow_;
    QMetaObject::Connection controlNotice_;
};

}  // namespace scrivette
