#pragma once
// The status bar's second panel: after an analysis whose conversion lost
// characters, "〓 N" (or "≒ N" when it only approximated some), with a
// tooltip naming the first lost characters and their memo lines. Hidden
// when nothing was lost or the module does not say. A click, or Enter or
// Space once Tab has reached it, opens the full list (onActivate).
#include <QLabel>
#include <functional>

#include "analysis/ConversionLoss.h"

namespace scrivette {

class LossPanel : public QLabel {
    Q_OBJECT

public:
    explicit LossPanel(QWidget* parent);
    void Show(const ConversionLoss& loss);

    std::function<void()> onActivate;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
};

// The tooltip's text for a loss.
QString LossToolTip(const ConversionLoss& loss);

}  // namespace scrivette
