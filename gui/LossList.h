#pragma once
// The list of what the last conversion lost: each lost character with its
// memo line and its code point (and the character itself where an
// installed font draws it), the number approximated, and a jump to the
// chosen line. Made when the user asks for it.
#include <QDialog>
#include <cstdint>
#include <functional>

#include "analysis/ConversionLoss.h"

class QListWidget;
class QPushButton;

namespace scrivette {

class LossListDialog : public QDialog {
    Q_OBJECT
public:
    LossListDialog(const ConversionLoss& loss, const QFont& memoFont, QWidget* parent);

    // Called with the chosen entry's memo line (from 1) when the user jumps
    // to it (the jump button, Enter or a double click); the list closes.
    std::function<void(std::int64_t line)> onJump;

private:
    void JumpToChosen();

    QListWidget* list_ = nullptr;
    QPushButton* jumpButton_ = nullptr;
};

// One entry's text: the line, and the character with its code point, or the
// code point alone where no installed font draws it, or the byte that was
// no character.
QString LossEntryText(const LostCharacter& lost, const QFont& font);
// Whether the font, or a face it falls back on, has a glyph for c.
bool Drawable(char32_t c, const QFont& font);

}  // namespace scrivette
