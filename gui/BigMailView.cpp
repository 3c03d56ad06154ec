/*
 * Shows, navigates and edits a mail held as CP932 lines, decoding and laying out a line each time
 * it is needed and keeping no layout between calls. The caret and the anchor are places in the
 * decoded text, and the selection is whatever lies between them. Typing, deleting, cutting,
 * pasting and input method commits all end in InsertText, which swaps the touched lines in
 * MailLines and records an Edit; Undo and Redo pass that record between their two stacks. The
 * scroll bar's value is the index of the first painted line, so painting, measuring and hit
 * testing all start from it.
 */
#include "gui/BigMailView.h"

#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QFontMetricsF>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QTextLayout>
#include <algorithm>
#include <climits>
#include <memory>
#include <tuple>

#include "gui/QtText.h"

namespace scrivette {

namespace {

// The memo's document margin, so that the text stands where it will stand
// in the memo.
constexpr qreal kMargin = 4;

// The keys that type or delete: the memo would change the text.
bool IsEditKey(const QKeyEvent& key) {
    // These are tested first because their usual keys carry Ctrl or Shift, and the modifier test
    // at the end would turn the Ctrl ones away.
    if (key.matches(QKeySequence::Paste) || key.matches(QKeySequence::Cut) ||
        key.matches(QKeySequence::Undo) || key.matches(QKeySequence::Redo))
        return true;
    switch (key.key()) {
        case Qt::Key_Backspace:
        case Qt::Key_Delete:
        case Qt::Key_Return:
        case Qt::Key_Enter:
        case Qt::Key_Tab:
            return true;
        default:
            break;
    }
    // Escape gives a control character and Ctrl+B carries a modifier, so neither counts as typing
    // and both go on to the later handlers.
    const QString text = key.text();
    return !text.isEmpty() && text.at(0).isPrint() &&
           !(key.modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier));
}

// The line decides before the column: {2, 9} is before {3, 0}. Equal places are not before each
// other.
bool Before(const BigMailView::CaretPlace& a, const BigMailView::CaretPlace& b) {
    return std::tie(a.line, a.column) < std::tie(b.line, b.column);
}

// The memo's own context-menu texts, as Qt's translation gives them.
QString MemoMenuText(const char* source) {
    // The context must be the name of Qt's own class, since translations are looked up by context
    // and text. Without a match the English source comes back.
    return QCoreApplication::translate("QWidgetTextControl", source);
}

}  // namespace

BigMailView::BigMailView(QWidget* parent) : QAbstractScrollArea(parent) {
    setFocusPolicy(Qt::StrongFocus);
    // Without this attribute the widget gets no input method events, and composed text could not
    // be typed.
    setAttribute(Qt::WA_InputMethodEnabled);
    viewport()->setCursor(Qt::IBeamCursor);
    viewport()->setBackgroundRole(QPalette::Base);
    verticalScrollBar()->setSingleStep(1);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);  // lines wrap
}

// The undo records hold line numbers and bytes of the text shown before, so they must go with it;
// replayed on other lines they would overwrite the wrong ones.
void BigMailView::SetLines(MailLines* lines) {
    lines_ = lines;
    undo_.clear();
    redo_.clear();
    caret_ = {};
    anchor_ = {};
    preedit_.clear();
    UpdateScrollBar();
    verticalScrollBar()->setValue(0);
    // Setting the bar to 0 triggers no scroll when it already stands there, so the repaint is
    // asked for separately.
    viewport()->update();
}

std::size_t BigMailView::FirstVisibleLine() const {
    return static_cast<std::size_t>(std::max(0, verticalScrollBar()->value()));
}

void BigMailView::ScrollToLine(std::size_t line) {
    // The cap comes before the cast so that a huge index cannot turn negative. The bar then limits
    // the value to its own range, so a line past the end shows the last one.
    verticalScrollBar()->setValue(static_cast<int>(std::min<std::size_t>(line, INT_MAX)));
}

// Decodes anew at each call. There must be lines and i must be below LineCount(); the callers
// check this.
QString BigMailView::LineText(std::size_t i) const { return FromCp932(lines_->Line(i)); }

// Stacks the wrapped rows from y = 0 with the font's leading above each. With a leading of 1 and
// rows 15 high, two rows stand at 1 and 17 and the height is 32. An empty line still gets one row,
// so blank lines take up space.
qreal BigMailView::LayOut(QTextLayout& layout) const {
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    layout.setFont(font());
    // At least 1, since a viewport narrower than its two margins would give a negative width.
    const qreal width = std::max<qreal>(1, viewport()->width() - 2 * kMargin);
    const qreal leading = QFontMetricsF(font()).leading();
    qreal height = 0;
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(width);
        height += leading;
        line.setPosition(QPointF(0, height));
        height += line.height();
    }
    layout.endLayout();
    return height;
}

// Counts unwrapped rows: 400 pixels at a spacing of 16 give 25. It only sets the bar's page step;
// the paging keys measure the real lines.
int BigMailView::VisibleLineEstimate() const {
    const qreal spacing = QFontMetricsF(font()).lineSpacing();
    return std::max(1, static_cast<int>(viewport()->height() / spacing));
}

void BigMailView::UpdateScrollBar() {
    const std::size_t count = LineCount();
    // The range ends at the last line's index, not a page before it, so the last line can be
    // scrolled up to the top. With no lines the range is 0 to 0 and count - 1 is not computed, as
    // it would wrap around.
    const int last = static_cast<int>(std::min<std::size_t>(count ? count - 1 : 0, INT_MAX));
    verticalScrollBar()->setRange(0, last);
    verticalScrollBar()->setPageStep(VisibleLineEstimate());
}

// Costs a decoding and a layout, so the loops that call it stop as soon as the view is full.
qreal BigMailView::LineHeight(std::size_t i) const {
    QTextLayout layout(LineText(i));
    return LayOut(layout);
}

std::size_t BigMailView::LastFullyVisibleLine() const {
    const std::size_t first = FirstVisibleLine();
    const qreal room = viewport()->height() - 2 * kMargin;
    qreal y = 0;
    std::size_t last = first;
    for (std::size_t i = first; i < LineCount(); ++i) {
        y += LineHeight(i);
        if (y > room) break;
        last = i;
    }
    return last;
}

std::size_t BigMailView::FirstLineShowing(std::size_t last) const {
    const qreal room = viewport()->height() - 2 * kMargin;
    qreal y = LineHeight(last);
    std::size_t first = last;
    while (first > 0) {
        y += LineHeight(first - 1);
        if (y > room) break;
        --first;
    }
    return first;
}

std::pair<BigMailView::CaretPlace, BigMailView::CaretPlace> BigMailView::Ordered() const {
    return Before(anchor_, caret_) ? std::pair(anchor_, caret_) : std::pair(caret_, anchor_);
}

// Called once IsEditKey has accepted the key and the view is known to be editable. The sequences
// are tested before the single keys, as in IsEditKey, and whatever is left is typed as the key's
// own text.
bool BigMailView::EditKey(const QKeyEvent& key) {
    if (key.matches(QKeySequence::Undo)) {
        Undo();
    } else if (key.matches(QKeySequence::Redo)) {
        Redo();
    } else if (key.matches(QKeySequence::Cut)) {
        // Without a selection the key does nothing: going on would record an empty edit and throw
        // away the redo steps.
        if (!HasSelection()) return true;
        CopySelection();
        InsertText(QString());
    } else if (key.matches(QKeySequence::Paste)) {
        InsertText(QGuiApplication::clipboard()->text());  // as the memo's own paste
    } else if (key.key() == Qt::Key_Backspace) {
        DeleteBackward();
    } else if (key.key() == Qt::Key_Delete) {
        DeleteForward();
    } else if (key.key() == Qt::Key_Return || key.key() == Qt::Key_Enter) {
        InsertText(QStringLiteral("\n"));
    } else if (key.key() == Qt::Key_Tab) {
        InsertText(QStringLiteral("\t"));
    } else {
        InsertText(key.text());
    }
    return true;
}

// With nothing selected, this first selects what is to go by moving the anchor, then lets
// InsertText replace it by nothing, so a deletion is recorded and undone like any other edit.
void BigMailView::DeleteBackward() {
    if (!HasSelection()) {
        // A low surrogate with no high one before it counts as one character and is deleted alone.
        if (caret_.column > 0) {
            const QString line = LineText(caret_.line);
            qsizetype back = 1;  // a surrogate pair goes whole
            if (caret_.column >= 2 && line[caret_.column - 1].isLowSurrogate() &&
                line[caret_.column - 2].isHighSurrogate())
                back = 2;
            anchor_ = {caret_.line, caret_.column - back};
        } else if (caret_.line > 0) {
            // At the start of a line the line break goes. With "ab" above "cd" the anchor moves to
            // {0, 2}, and InsertText joins the two into "abcd".
            anchor_ = {caret_.line - 1, LineText(caret_.line - 1).size()};
        } else {
            // At the very start of the text there is nothing to delete, and no undo step is
            // recorded.
            return;
        }
    }
    InsertText(QString());
}

// The mirror of DeleteBackward: the anchor moves ahead of the caret, over a whole surrogate pair
// if one stands there.
void BigMailView::DeleteForward() {
    if (!HasSelection()) {
        const QString line = LineText(caret_.line);
        if (caret_.column < line.size()) {
            qsizetype forward = 1;
            if (caret_.column + 1 < line.size() && line[caret_.column].isHighSurrogate() &&
                line[caret_.column + 1].isLowSurrogate())
                forward = 2;
            anchor_ = {caret_.line, caret_.column + forward};
        } else if (caret_.line + 1 < LineCount()) {
            // At the end of a line the selection reaches the start of the next, so the break goes
            // and the lines join. At the end of the last line nothing happens.
            anchor_ = {caret_.line + 1, 0};
        } else {
            return;
        }
    }
    InsertText(QString());
}

// The one place where new text enters the lines. It rebuilds the touched lines as head, inserted
// text and tail, so an empty text deletes the selection, and with no selection the text goes in at
// the caret.
void BigMailView::InsertText(const QString& inserted) {
    if (readOnly_ || LineCount() == 0) return;
    // These are copies, so they still hold the old ends after the caret and the anchor are moved
    // below.
    const auto [from, to] = Ordered();
    const QString head = LineText(from.line).left(from.column);
    const QString tail = LineText(to.line).mid(to.column);
    QString text = inserted;
    // CR LF is replaced before the lone CR, or each pair would end up as two line breaks. The
    // Unicode separators also become breaks, so that no single stored line contains one.
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    text.replace(QChar::LineSeparator, QLatin1Char('\n'));
    text.replace(QChar::ParagraphSeparator, QLatin1Char('\n'));
    // Splitting gives at least one part even for an empty text, so deleting everything leaves one
    // empty line and parts.last() is always valid.
    const QStringList parts = (head + text + tail).split(QLatin1Char('\n'));
    Edit edit;
    edit.first = from.line;
    // The old lines are kept as their bytes, not as decoded text, so undo puts back exactly what
    // was there.
    for (std::size_t i = from.line; i <= to.line; ++i) edit.removed.emplace_back(lines_->Line(i));
    for (const QString& part : parts) edit.inserted.push_back(ToCp932(part));
    edit.caretBefore = caret_;
    edit.anchorBefore = anchor_;
    edit.caretAfter = {from.line + static_cast<std::size_t>(parts.size()) - 1,
                       parts.last().size() - tail.size()};
    lines_->Replace(edit.first, edit.removed.size(), edit.inserted);
    caret_ = anchor_ = edit.caretAfter;
    undo_.push_back(std::move(edit));
    // The redo records count lines in a text that this edit has just changed, so they no longer
    // fit.
    redo_.clear();
    // The range has to grow before the caret is shown, since the bar would refuse a line beyond
    // its old end.
    UpdateScrollBar();
    ShowCaretLine();
    viewport()->update();
}

// Swaps the inserted lines for the removed ones at the same index, counting the inserted ones
// since those stand there now. The caret and the anchor return to their places before the edit, so
// a replaced selection is selected again.
void BigMailView::Undo() {
    if (readOnly_ || undo_.empty()) return;
    Edit edit = std::move(undo_.back());
    undo_.pop_back();
    lines_->Replace(edit.first, edit.inserted.size(), edit.removed);
    caret_ = edit.caretBefore;
    anchor_ = edit.anchorBefore;
    redo_.push_back(std::move(edit));
    UpdateScrollBar();
    ShowCaretLine();
    viewport()->update();
}

// Repeats the edit from its record without decoding or encoding. Nothing is selected afterwards,
// just as after the first time.
void BigMailView::Redo() {
    if (readOnly_ || redo_.empty()) return;
    Edit edit = std::move(redo_.back());
    redo_.pop_back();
    lines_->Replace(edit.first, edit.removed.size(), edit.inserted);
    caret_ = anchor_ = edit.caretAfter;
    undo_.push_back(std::move(edit));
    UpdateScrollBar();
    ShowCaretLine();
    viewport()->update();
}

bool BigMailView::HasSelection() const {
    return anchor_.line != caret_.line || anchor_.column != caret_.column;
}

// The first and last lines are cut at the selection's ends and those between are taken whole: {0,
// 1} to {1, 1} in "abc" and "de" gives "bc", LF and "d".
QString BigMailView::SelectedText() const {
    if (!HasSelection()) return {};
    const auto [from, to] =
        Before(anchor_, caret_) ? std::pair(anchor_, caret_) : std::pair(caret_, anchor_);
    QString text;
    for (std::size_t i = from.line; i <= to.line; ++i) {
        const QString line = LineText(i);
        const qsizetype start = i == from.line ? from.column : 0;
        const qsizetype end = i == to.line ? to.column : line.size();
        // The length is kept from going below zero because mid takes a negative length as the rest
        // of the line.
        text += QStringView(line).mid(start, std::max<qsizetype>(0, end - start));
        if (i != to.line) text += QLatin1Char('\n');
    }
    // A byte that is no character travels as a lone surrogate, which no
    // other program takes: the clipboard gets the replacement character.
    for (QChar& c : text)
        if (c.isLowSurrogate() && (c.unicode() & 0xFF00) == 0xDC00 &&
            !(&c > text.data() && (&c)[-1].isHighSurrogate()))
            c = QChar::ReplacementCharacter;
    return text;
}

void BigMailView::SelectAll() {
    // With no lines, LineCount() - 1 below would wrap around to a huge index.
    if (LineCount() == 0) return;
    anchor_ = {};
    caret_ = {LineCount() - 1, LineText(LineCount() - 1).size()};
    viewport()->update();
}

// The places are taken as they are, without being cut to the text, so the caller must pass
// existing ones.
void BigMailView::Select(CaretPlace from, CaretPlace to) {
    anchor_ = from;
    caret_ = to;
    ShowCaretLine();
    viewport()->update();
}

void BigMailView::CopySelection() const {
    // With nothing selected the clipboard keeps what it has.
    if (HasSelection()) QGuiApplication::clipboard()->setText(SelectedText());
}

void BigMailView::paintEvent(QPaintEvent*) {
    QPainter painter(viewport());
    const qreal bottom = viewport()->height();
    const auto [from, to] =
        Before(anchor_, caret_) ? std::pair(anchor_, caret_) : std::pair(caret_, anchor_);
    const bool selected = HasSelection();
    qreal y = kMargin;
    // Stops at the lower edge, so painting costs as much as the window is high, however long the
    // mail is.
    for (std::size_t i = FirstVisibleLine(); i < LineCount() && y < bottom; ++i) {
        QTextLayout layout(LineText(i));
        const bool composing = i == caret_.line && !preedit_.isEmpty();
        // The composition is put only into this layout, not into the mail's lines, so dropping it
        // needs no undo.
        if (composing) layout.setPreeditArea(static_cast<int>(caret_.column), preedit_);
        const qreal height = LayOut(layout);
        QList<QTextLayout::FormatRange> selection;
        if (composing) {  // the input method's text, underlined, at the caret
            QTextLayout::FormatRange range;
            range.start = static_cast<int>(caret_.column);
            range.length = static_cast<int>(preedit_.size());
            range.format.setFontUnderline(true);
            selection.append(range);
        }
        if (selected && i >= from.line && i <= to.line) {
            QTextLayout::FormatRange range;
            // With "abc" selected from column 1 on into the next line, the range starts at 1 and
            // ends at 4: "b", "c" and the break. A selection that ends at column 0 of a line gives
            // length 0 there and is left out.
            range.start = static_cast<int>(i == from.line ? from.column : 0);
            // A selected line break shows as one more selected character.
            const qsizetype end = i == to.line ? to.column : layout.text().size() + 1;
            range.length = static_cast<int>(end - range.start);
            range.format.setBackground(palette().brush(QPalette::Highlight));
            range.format.setForeground(palette().brush(QPalette::HighlightedText));
            if (range.length > 0) selection.append(range);
        }
        layout.draw(&painter, QPointF(kMargin, y), selection);
        // The caret shows only with the focus. While composing it stands preeditCursor_ units
        // further on, inside the composition.
        if (i == caret_.line && hasFocus())
            layout.drawCursor(&painter, QPointF(kMargin, y),
                              static_cast<int>(caret_.column) + (composing ? preeditCursor_ : 0));
        y += height;
    }
}

void BigMailView::resizeEvent(QResizeEvent* event) {
    QAbstractScrollArea::resizeEvent(event);
    // The page step depends on the viewport's height, so it is worked out again at each resize.
    UpdateScrollBar();
}

// The bar moves by lines of differing heights, so there is no fixed pixel distance to shift the
// picture by, and all of it is painted again.
void BigMailView::scrollContentsBy(int, int) { viewport()->update(); }

void BigMailView::changeEvent(QEvent* event) {
    QAbstractScrollArea::changeEvent(event);
    if (event->type() == QEvent::FontChange) {
        UpdateScrollBar();
        viewport()->update();
    }
}

bool BigMailView::focusNextPrevChild(bool next) {
    // Returning false leaves Tab to keyPressEvent, which types it. An empty or read-only view lets
    // it move the focus instead.
    if (LineCount() > 0 && !readOnly_) return false;
    return QAbstractScrollArea::focusNextPrevChild(next);
}

void BigMailView::focusInEvent(QFocusEvent* event) {
    QAbstractScrollArea::focusInEvent(event);
    // The caret is painted only with the focus, so gaining or losing the focus needs a repaint.
    viewport()->update();
}

void BigMailView::focusOutEvent(QFocusEvent* event) {
    QAbstractScrollArea::focusOutEvent(event);
    viewport()->update();
}

// Copying and selecting also work while read-only. Each branch asks for lines first, and a view
// without any leaves all keys to the scroll area.
void BigMailView::keyPressEvent(QKeyEvent* event) {
    if (LineCount() > 0 && event->matches(QKeySequence::Copy)) {
        CopySelection();
        return;
    }
    if (LineCount() > 0 && event->matches(QKeySequence::SelectAll)) {
        SelectAll();
        return;
    }
    if (LineCount() > 0 && IsEditKey(*event)) {
        // A read-only view still swallows the edit keys, so they do not reach the scroll area or
        // the parent.
        if (!readOnly_) EditKey(*event);
        return;
    }
    // MoveCaret changes only the caret. Without Shift the anchor then follows, which ends the
    // selection; with Shift it stays, and the selection stretches.
    if (LineCount() > 0 && MoveCaret(*event)) {
        if (!(event->modifiers() & Qt::ShiftModifier)) anchor_ = caret_;
        ShowCaretLine();
        viewport()->update();
        return;
    }
    QAbstractScrollArea::keyPressEvent(event);
}

// The memo's caret moves, by line and by character (a wrapped line counts
// as one line here; the memo takes over before anything is typed).
bool BigMailView::MoveCaret(const QKeyEvent& key) {
    // Needs at least one line, which the caller has checked; otherwise this would wrap around.
    const std::size_t last = LineCount() - 1;
    const auto lineLength = [this](std::size_t i) { return LineText(i).size(); };
    const bool control = key.modifiers() & Qt::ControlModifier;
    CaretPlace& c = caret_;
    // The moves between lines break out to the column check at the end, while Home, End, Left and
    // Right set a valid column themselves and return at once.
    switch (key.key()) {
        case Qt::Key_Up:
            c.line = c.line > 0 ? c.line - 1 : 0;
            break;
        case Qt::Key_Down:
            c.line = std::min(last, c.line + 1);
            break;
        case Qt::Key_PageUp: {
            // A page is what is in sight, wrapped lines counted by their rows:
            // the view and the caret move by the same lines.
            const std::size_t first = FirstVisibleLine();
            const std::size_t page = first > 0 ? first - FirstLineShowing(first - 1) : 1;
            c.line = c.line > page ? c.line - page : 0;
            ScrollToLine(first > page ? first - page : 0);
            break;
        }
        case Qt::Key_PageDown: {
            const std::size_t first = FirstVisibleLine();
            const std::size_t page = LastFullyVisibleLine() - first + 1;
            c.line = std::min(last, c.line + page);
            // The second bound stops the view where the last line stands at the bottom, so paging
            // does not leave blank space under the text.
            ScrollToLine(std::min(first + page, FirstLineShowing(last)));
            break;
        }
        case Qt::Key_Home:
            if (control) c.line = 0;
            c.column = 0;
            return true;
        case Qt::Key_End:
            // The line is set first because the column is that line's length.
            if (control) c.line = last;
            c.column = lineLength(c.line);
            return true;
        case Qt::Key_Left:
            if (c.column > 0)
                --c.column;
            else if (c.line > 0)
                c.column = lineLength(--c.line);
            return true;
        case Qt::Key_Right:
            if (c.column < lineLength(c.line))
                ++c.column;
            else if (c.line < last)
                c = {c.line + 1, 0};
            return true;
        default:
            return false;
    }
    // A shorter line cuts the column, and the old one is not remembered: from column 10 through a
    // line of 4 the caret stays at 4 on the longer line after it.
    c.column = std::min(c.column, lineLength(c.line));
    return true;
}

// The caret's whole line in sight, its wrapped rows counted: the view
// scrolls as little as it takes.
void BigMailView::ShowCaretLine() {
    // A line above the view is brought to its top, one below to its bottom. A line too tall for
    // the view goes to the top, since FirstLineShowing then returns the line itself.
    const std::size_t first = FirstVisibleLine();
    if (caret_.line < first)
        ScrollToLine(caret_.line);
    else if (caret_.line > LastFullyVisibleLine())
        ScrollToLine(FirstLineShowing(caret_.line));
}

// Finds the line by summing heights from the first visible one, then the wrapped row within it.
// With rows 16 high and no leading, y = 25 is past the first row, which ends at 20, and hits the
// second. Points above the text take the first row, points below it the last row of the last line.
BigMailView::CaretPlace BigMailView::PlaceAt(QPointF point) const {
    qreal y = kMargin;
    for (std::size_t i = FirstVisibleLine(); i < LineCount(); ++i) {
        QTextLayout layout(LineText(i));
        const qreal height = LayOut(layout);
        if (point.y() < y + height || i + 1 == LineCount()) {
            for (int n = 0; n < layout.lineCount(); ++n) {
                const QTextLine line = layout.lineAt(n);
                if (point.y() < y + line.y() + line.height() || n + 1 == layout.lineCount())
                    return {i, line.xToCursor(point.x() - kMargin)};
            }
            return {i, 0};
        }
        y += height;
    }
    return caret_;
}

void BigMailView::mousePressEvent(QMouseEvent* event) {
    QAbstractScrollArea::mousePressEvent(event);
    if (LineCount() == 0) return;
    const CaretPlace place = PlaceAt(event->position());
    if (event->button() == Qt::RightButton && HasSelection()) return;  // the menu copies it
    caret_ = place;
    // A click with Shift keeps the anchor, so the selection reaches from there to the click.
    if (!(event->modifiers() & Qt::ShiftModifier)) anchor_ = caret_;
    viewport()->update();
}

void BigMailView::mouseMoveEvent(QMouseEvent* event) {
    QAbstractScrollArea::mouseMoveEvent(event);
    if (LineCount() == 0 || !(event->buttons() & Qt::LeftButton)) return;
    // Dragging past the top or the bottom scrolls, a line at a time.
    const qreal y = event->position().y();
    // The scroll comes before the caret is placed, so that the caret lands on the line just
    // brought in. The anchor stays where the button went down.
    if (y < 0 && FirstVisibleLine() > 0) ScrollToLine(FirstVisibleLine() - 1);
    if (y > viewport()->height()) ScrollToLine(FirstVisibleLine() + 1);
    // The height is held within the viewport so that a drag outside it picks a line in sight.
    caret_ = PlaceAt(QPointF(event->position().x(), std::clamp<qreal>(y, 0, viewport()->height())));
    viewport()->update();
}

void BigMailView::mouseDoubleClickEvent(QMouseEvent* event) {
    // A double click selects the line it hits.
    if (LineCount() == 0 || event->button() != Qt::LeftButton) return;
    const CaretPlace place = PlaceAt(event->position());
    // The caret ends at the line's end, so the line break is not part of the selection.
    Select({place.line, 0}, {place.line, LineText(place.line).size()});
}

// The memo's own entries, in its order; the window words them as the
// memo's menu does and makes the paste entry its paste command.
void BigMailView::contextMenuEvent(QContextMenuEvent* event) {
    QMenu menu(this);
    const bool editable = !readOnly_ && LineCount() > 0;
    // The object name lets an entry be found whatever language its text is in.
    const auto add = [&](const char* text, const char* name, bool enabled, auto action) {
        QAction* entry = menu.addAction(MemoMenuText(text), this, action);
        entry->setObjectName(QString::fromLatin1(name));
        entry->setEnabled(enabled);
    };
    add("&Undo", "edit-undo", editable && !undo_.empty(), [this] { Undo(); });
    add("&Redo", "edit-redo", editable && !redo_.empty(), [this] { Redo(); });
    menu.addSeparator();
    // The text is copied first, as InsertText removes the selection.
    add("Cu&t", "edit-cut", editable && HasSelection(), [this] {
        CopySelection();
        InsertText(QString());
    });
    add("&Copy", "edit-copy", HasSelection(), [this] { CopySelection(); });
    // Added disabled and with an empty action, so it does nothing unless onContextMenu changes it.
    add("&Paste", "edit-paste", false, [] {});
    add("Delete", "edit-delete", editable && HasSelection(), [this] { InsertText(QString()); });
    menu.addSeparator();
    add("Select All", "select-all", LineCount() > 0, [this] { SelectAll(); });
    // Called when all entries exist and before the menu opens, so the window can change them as
    // well as add its own.
    if (onContextMenu) onContextMenu(menu);
    menu.exec(event->globalPos());
}

// The input method's composition shows at the caret until it commits
// its text, which is then typed as one edit.
void BigMailView::inputMethodEvent(QInputMethodEvent* event) {
    if (LineCount() > 0 && !readOnly_) {
        // Each event brings the whole composition, so it replaces the last one; an event with no
        // composition text clears it.
        preedit_ = event->preeditString();
        // The caret stands behind the composition unless the input method names another place.
        preeditCursor_ = static_cast<int>(preedit_.size());
        for (const QInputMethodEvent::Attribute& a : event->attributes())
            if (a.type == QInputMethodEvent::Cursor) preeditCursor_ = a.start;
        // InsertText replaces any selection, so committed text behaves like typed text and is
        // undone in one step.
        if (!event->commitString().isEmpty()) InsertText(event->commitString());
        viewport()->update();
        event->accept();
        return;
    }
    QAbstractScrollArea::inputMethodEvent(event);
}

QVariant BigMailView::inputMethodQuery(Qt::InputMethodQuery query) const {
    if (query == Qt::ImEnabled) return LineCount() > 0;
    if (query == Qt::ImCursorRectangle) {
        // Where the caret is painted, so that the candidate window stands
        // beside it, also in a wrapped line.
        if (LineCount() == 0 || caret_.line < FirstVisibleLine()) return QRect();
        qreal y = kMargin;
        // Stops below the view, so a caret far down the mail does not cause all the lines before
        // it to be laid out.
        for (std::size_t i = FirstVisibleLine(); i < caret_.line && y < viewport()->height(); ++i)
            y += LineHeight(i);
        QTextLayout layout(LineText(caret_.line));
        LayOut(layout);
        const QTextLine row = layout.lineForTextPosition(static_cast<int>(caret_.column));
        if (!row.isValid()) return QRect();
        const qreal x = row.cursorToX(static_cast<int>(caret_.column));
        return QRectF(kMargin + x, y + row.y(), 1, row.height()).toRect();
    }
    // The input method is given only the caret's line as surrounding text, and both positions
    // below count within it. An anchor on another line has no position there, so the caret's is
    // given, which means no selection.
    if (query == Qt::ImSurroundingText && LineCount() > 0) return LineText(caret_.line);
    if (query == Qt::ImCursorPosition) return static_cast<int>(caret_.column);
    if (query == Qt::ImAnchorPosition)
        return static_cast<int>(anchor_.line == caret_.line ? anchor_.column : caret_.column);
    return QAbstractScrollArea::inputMethodQuery(query);
}

}  // namespace scrivette
