#include "gui/LossPanel.h"

#include <QKeyEvent>
#include <QMouseEvent>

namespace scrivette {

namespace {

QString Hex(unsigned value, int width) {
    return QString::number(value, 16).toUpper().rightJustified(width, QChar('0'));
}

// A lost character as the tooltip names it: itself and its code point, or
// the byte that was no character.
QString Character(char32_t what) {
    if (what >= LostCharacter::kInvalidByte)
        return QStringLiteral("バイト 0x") + Hex(what - LostCharacter::kInvalidByte, 2);
    QString code = QStringLiteral("U+") + Hex(what, 4);
    if (what < 0x20) return code;
    return QString::fromUcs4(&what, 1) + QStringLiteral(" (") + code + QChar(')');
}

}  // namespace

LossPanel::LossPanel(QWidget* parent) : QLabel(parent) {
    setObjectName(QStringLiteral("lossPanel"));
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
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) &&
        onActivate)
        onActivate();
}

void LossPanel::Show(const ConversionLoss& loss) {
    if (!loss.known || (loss.lost == 0 && loss.approximated == 0)) {
        clear();
        setToolTip(QString());
        hide();
        return;
    }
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
            lines << QStringLiteral("  %1行目: %2").arg(c.line).arg(Character(c.what));
        if (static_cast<std::int64_t>(loss.first.size()) < loss.lost)
            lines << QStringLiteral("  …");
    }
    if (loss.approximated > 0)
        lines << QStringLiteral("近い文字に置き換えました: %1").arg(loss.approximated);
    return lines.join(QChar('\n'));
}

}  // namespace scrivette
