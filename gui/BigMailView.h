#pragma once
// The editor of a big mail, which costs nothing to fill: it paints only the
// lines in sight, each laid out on its own from the analysed CP932 bytes
// and wrapped at the width as the memo wraps them. The scroll bar counts
// lines, as the memo's does. Text is selected with the mouse and the keys
// (Shift with a move, Ctrl+A), copied with Ctrl+C or the context menu, and
// the caret stays in sight as it moves, pages and jumps. Typing, deleting,
// Enter, Tab, cut, the paste key (Shift+Insert), an input method's text,
// undo and redo edit the lines in place (MailLines): only the lines an edit
// touches are encoded again.
#include <QAbstractScrollArea>
#include <QString>
#include <cstddef>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "gui/MailLines.h"

class QMenu;
class QTextLayout;

namespace scrivette {

class BigMailView : public QAbstractScrollArea {
    Q_OBJECT
public:
    // A place in the text: a line and a position in it, in UTF-16 units.
    struct CaretPlace {
        std::size_t line = 0;
        qsizetype column = 0;
    };

    explicit BigMailView(QWidget* parent = nullptr);

    // Shows and edits the lines (not copied: they must stay while shown;
    // nullptr shows nothing), from the top, the caret at the start.
    void SetLines(MailLines* lines);
    // While read-only (an analysis runs) nothing edits the lines.
    void SetReadOnly(bool readOnly) { readOnly_ = readOnly; }
    // Replaces the selection by the text (LF, CR LF or CR between lines) and
    // puts the caret behind it, as one step to undo.
    void InsertText(const QString& text);
    void Undo();
    void Redo();
    std::size_t FirstVisibleLine() const;
    void ScrollToLine(std::size_t line);
    CaretPlace Caret() const { return caret_; }
    // The selection's other end (the caret's place when nothing is selected).
    CaretPlace Anchor() const { return anchor_; }
    bool HasSelection() const;
    // The selected lines' text, joined by LF.
    QString SelectedText() const;
    void SelectAll();
    // Selects from `from` to `to` and scrolls the caret (at `to`) into sight.
    void Select(CaretPlace from, CaretPlace to);
    void CopySelection() const;
    // The lines last shown in full (from FirstVisibleLine).
    std::size_t LastFullyVisibleLine() const;

    // Adds the window's own entries to the context menu before it shows.
    std::function<void(QMenu& menu)> onContextMenu;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;
    void keyPressEvent(QKeyEvent* event) override;
    void inputMethodEvent(QInputMethodEvent* event) override;
    QVariant inputMethodQuery(Qt::InputMethodQuery query) const override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void changeEvent(QEvent* event) override;
    // Tab types a tab, as in the memo, while the view can be edited.
    bool focusNextPrevChild(bool next) override;

private:
    std::size_t LineCount() const { return lines_ ? lines_->Count() : 0; }
    QString LineText(std::size_t i) const;
    // Lays the line out at the view's width; returns its height.
    qreal LayOut(QTextLayout& layout) const;
    int VisibleLineEstimate() const;
    void UpdateScrollBar();
    bool MoveCaret(const QKeyEvent& key);
    void ShowCaretLine();
    // The laid-out height of line i at the view's width.
    qreal LineHeight(std::size_t i) const;
    // The first line from which the lines up to `last` fill the view.
    std::size_t FirstLineShowing(std::size_t last) const;
    // The place under a point of the viewport.
    CaretPlace PlaceAt(QPointF point) const;

    // The selection's ends in text order.
    std::pair<CaretPlace, CaretPlace> Ordered() const;
    // Deletes the selection, or the character before (after) the caret.
    void DeleteBackward();
    void DeleteForward();
    bool EditKey(const QKeyEvent& key);

    // One edit: the lines from `first` it removed and those it put there.
    struct Edit {
        std::size_t first = 0;
        std::vector<std::string> removed;
        std::vector<std::string> inserted;
        CaretPlace caretBefore, anchorBefore, caretAfter;
    };

    MailLines* lines_ = nullptr;
    CaretPlace caret_;
    CaretPlace anchor_;
    bool readOnly_ = false;
    QString preedit_;  // the input method's composition, shown at the caret
    int preeditCursor_ = 0;
    std::vector<Edit> undo_;
    std::vector<Edit> redo_;
};

}  // namespace scrivette
