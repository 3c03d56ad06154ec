#pragma once
// A read-only view of a long mail that costs nothing to fill: it paints only
// the lines in sight, each laid out on its own from the analysed CP932 bytes
// and wrapped at the width as the memo wraps them. The scroll bar counts
// lines, as the memo's does. Text is selected with the mouse and the keys
// (Shift with a move, Ctrl+A), copied with Ctrl+C or the context menu, and
// the caret stays in sight as it moves, pages and jumps. The first thing
// that edits (a key that types or deletes, a paste key, an input method)
// is handed to onStartEdit instead, so that the window can put the
// editable memo in its place.
#include <QAbstractScrollArea>
#include <QString>
#include <cstddef>
#include <functional>

#include "support/LineList.h"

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

    // Shows the lines (not copied: they must stay while shown; nullptr shows
    // nothing), from the top, the caret at the start.
    void SetLines(const LineList* lines);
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

    // Gets the event that starts an edit; the view itself ignores it.
    std::function<void(const QEvent& event)> onStartEdit;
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

    const LineList* lines_ = nullptr;
    CaretPlace caret_;
    CaretPlace anchor_;
};

}  // namespace scrivette
