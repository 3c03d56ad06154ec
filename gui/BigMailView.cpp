#include "gui/BigMailView.h"

#include <QFontMetricsF>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QTextLayout>
#include <algorithm>
#include <climits>

#include "gui/QtText.h"

namespace scrivette {

namespace {

// The memo's document margin, so that the text stands where it will stand
// in the memo.
constexpr qreal kMargin = 4;

// The keys that type or delete: the memo would change the text.
bool IsEditKey(const QKeyEvent& key) {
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
    const QString text = key.text();
    return !text.isEmpty() && text.at(0).isPrint() &&
           !(key.modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier));
}

}  // namespace

BigMailView::BigMailView(QWidget* parent) : QAbstractScrollArea(parent) {
    setFocusPolicy(Qt::StrongFocus);
    setAttribute(Qt::WA_InputMethodEnabled);
    viewport()->setCursor(Qt::IBeamCursor);
    viewport()->setBackgroundRole(QPalette::Base);
    verticalScrollBar()->setSingleStep(1);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);  // lines wrap
}

void BigMailView::SetLines(const LineList* lines) {
    lines_ = lines;
    caret_ = {};
    UpdateScrollBar();
    verticalScrollBar()->setValue(0);
    viewport()->update();
}

std::size_t BigMailView::FirstVisibleLine() const {
    return static_cast<std::size_t>(std::max(0, verticalScrollBar()->value()));
}

void BigMailView::ScrollToLine(std::size_t line) {
    verticalScrollBar()->setValue(static_cast<int>(std::min<std::size_t>(line, INT_MAX)));
}

QString BigMailView::LineText(std::size_t i) const { return FromCp932(lines_->At(i)); }

qreal BigMailView::LayOut(QTextLayout& layout) const {
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    layout.setFont(font());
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

int BigMailView::VisibleLineEstimate() const {
    const qreal spacing = QFontMetricsF(font()).lineSpacing();
    return std::max(1, static_cast<int>(viewport()->height() / spacing));
}

void BigMailView::UpdateScrollBar() {
    const std::size_t count = LineCount();
    const int last = static_cast<int>(std::min<std::size_t>(count ? count - 1 : 0, INT_MAX));
    verticalScrollBar()->setRange(0, last);
    verticalScrollBar()->setPageStep(VisibleLineEstimate());
}

void BigMailView::paintEvent(QPaintEvent*) {
    QPainter painter(viewport());
    const qreal bottom = viewport()->height();
    qreal y = kMargin;
    for (std::size_t i = FirstVisibleLine(); i < LineCount() && y < bottom; ++i) {
        QTextLayout layout(LineText(i));
        const qreal height = LayOut(layout);
        layout.draw(&painter, QPointF(kMargin, y));
        if (i == caret_.line && hasFocus())
            layout.drawCursor(&painter, QPointF(kMargin, y), static_cast<int>(caret_.column));
        y += height;
    }
}

void BigMailView::resizeEvent(QResizeEvent* event) {
    QAbstractScrollArea::resizeEvent(event);
    UpdateScrollBar();
}

void BigMailView::scrollContentsBy(int, int) { viewport()->update(); }

void BigMailView::changeEvent(QEvent* event) {
    QAbstractScrollArea::changeEvent(event);
    if (event->type() == QEvent::FontChange) {
        UpdateScrollBar();
        viewport()->update();
    }
}

void BigMailView::focusInEvent(QFocusEvent* event) {
    QAbstractScrollArea::focusInEvent(event);
    viewport()->update();
}

void BigMailView::focusOutEvent(QFocusEvent* event) {
    QAbstractScrollArea::focusOutEvent(event);
    viewport()->update();
}

void BigMailView::keyPressEvent(QKeyEvent* event) {
    if (LineCount() > 0 && IsEditKey(*event)) {
        if (onStartEdit) onStartEdit(*event);
        return;
    }
    if (LineCount() > 0 && MoveCaret(*event)) {
        ShowCaretLine();
        viewport()->update();
        return;
    }
    QAbstractScrollArea::keyPressEvent(event);
}

// The memo's caret moves, by line and by character (a wrapped line counts
// as one line here; the memo takes over before anything is typed).
bool BigMailView::MoveCaret(const QKeyEvent& key) {
    const std::size_t last = LineCount() - 1;
    const auto lineLength = [this](std::size_t i) { return LineText(i).size(); };
    const bool control = key.modifiers() & Qt::ControlModifier;
    const std::size_t page = static_cast<std::size_t>(VisibleLineEstimate());
    CaretPlace& c = caret_;
    switch (key.key()) {
        case Qt::Key_Up:
            c.line = c.line > 0 ? c.line - 1 : 0;
            break;
        case Qt::Key_Down:
            c.line = std::min(last, c.line + 1);
            break;
        case Qt::Key_PageUp:
            c.line = c.line > page ? c.line - page : 0;
            break;
        case Qt::Key_PageDown:
            c.line = std::min(last, c.line + page);
            break;
        case Qt::Key_Home:
            if (control) c.line = 0;
            c.column = 0;
            return true;
        case Qt::Key_End:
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
    c.column = std::min(c.column, lineLength(c.line));
    return true;
}

void BigMailView::ShowCaretLine() {
    const std::size_t first = FirstVisibleLine();
    const auto shown = static_cast<std::size_t>(VisibleLineEstimate());
    if (caret_.line < first)
        ScrollToLine(caret_.line);
    else if (caret_.line >= first + shown)
        ScrollToLine(caret_.line - shown + 1);
}

void BigMailView::mousePressEvent(QMouseEvent* event) {
    QAbstractScrollArea::mousePressEvent(event);
    qreal y = kMargin;
    const qreal clickY = event->position().y();
    for (std::size_t i = FirstVisibleLine(); i < LineCount(); ++i) {
        QTextLayout layout(LineText(i));
        const qreal height = LayOut(layout);
        if (clickY < y + height || i + 1 == LineCount()) {
            caret_.line = i;
            caret_.column = 0;
            for (int n = 0; n < layout.lineCount(); ++n) {
                const QTextLine line = layout.lineAt(n);
                if (clickY < y + line.y() + line.height() || n + 1 == layout.lineCount()) {
                    caret_.column = line.xToCursor(event->position().x() - kMargin);
                    break;
                }
            }
            break;
        }
        y += height;
    }
    viewport()->update();
}

void BigMailView::inputMethodEvent(QInputMethodEvent* event) {
    if (LineCount() > 0 &&
        (!event->commitString().isEmpty() || !event->preeditString().isEmpty())) {
        if (onStartEdit) onStartEdit(*event);
        return;
    }
    QAbstractScrollArea::inputMethodEvent(event);
}

QVariant BigMailView::inputMethodQuery(Qt::InputMethodQuery query) const {
    if (query == Qt::ImEnabled) return LineCount() > 0;
    if (query == Qt::ImCursorRectangle) {
        const QFontMetricsF metrics(font());
        const qreal row =
            static_cast<qreal>(caret_.line - std::min(caret_.line, FirstVisibleLine()));
        return QRectF(kMargin, kMargin + row * metrics.lineSpacing(), 1, metrics.height()).toRect();
    }
    return QAbstractScrollArea::inputMethodQuery(query);
}

}  // namespace scrivette
