/*
 * Turns one conversion's loss counts into a label's text and tooltip; Show sets both from the same
 * loss, and mouse and keyboard activation both end in onActivate.
 */
#include "gui/LossPanel.h"

#include <QKeyEvent>
#include <QMouseEvent>

#include "gui/LossList.h"

namespace scrivette {

LossPanel::LossPanel(QWidget* parent) : QLabel(parent) {
    setObjectName(QStringLiteral("lossPanel"));
    // Tab alone gives focus, so a click leaves it where it was.
    setFocusPolicy(Qt::TabFocus);
    setCursor(Qt::PointingHandCursor);
    hide();
}

void LossPanel::keyPressEvent(QKeyEvent* event) {
    switch (event->key()) {
        case Qt::Key_Return:
        case Qt::Key_Enter:
        case Qt::Key_Space:
            if (onActivate) onActivate();
            return;
        default:
            QLabel::keyPressEvent(event);
    }
}

void LossPanel::mouseReleaseEvent(QMouseEvent* event) {
    QLabel::mouseReleaseEvent(event);
    // A release outside the label, after dragging off it, does not activate.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) &&
        onActivate)
        onActivate();
}

void LossPanel::Show(const ConversionLoss& loss) {
    // Unknown counts are treated like zero, so an earlier result's text and tooltip do not linger.
    if (!loss.known || (loss.lost == 0 && loss.approximated == 0)) {
        clear();
        setToolTip(QString());
        hide();
        return;
    }
    // Lost characters take precedence: with 3 lost and 5 approximated the label shows 3, the
    // tooltip both.
    setText(loss.lost > 0 ? QStringLiteral("〓 %1").arg(loss.lost)
                          : QStringLiteral("≒ %1").arg(loss.approximated));
    setToolTip(LossToolTip(loss));
    show();
}

QString LossToolTip(const ConversionLoss& loss) {
    QStringList lines;
    if (loss.lost > 0) {
        lines << QStringLiteral("Shift_JIS にない文字を〓にしました: %1").arg(loss.lost);
        for (const LostCharacter& c : loss.first)
            lines << QStringLiteral("  ") + LossEntryText(c, QFont());  // no empty boxes
        // first may hold fewer entries than lost counts; 10 lost with 4 listed ends in the
        // ellipsis.
        if (static_cast<std::int64_t>(loss.first.size()) < loss.lost)
            lines << QStringLiteral("  …");
    }
    if (loss.approximated > 0)
        lines << QStringLiteral("近い文字に置き換えました: %1").arg(loss.approximated);
    return lines.join(QChar('\n'));
}

}  // namespace scrivette
