/*
 * Presents the characters a conversion lost or approximated as a summary and a list, and reports
 * the line the user picks. Each listed loss becomes a text through LossEntryText, which asks
 * Drawable whether the character itself can be shown. The line number travels with the list item,
 * and JumpToChosen hands it to onJump.
 */
#include "gui/LossList.h"

#include <QDialogButtonBox>
#include <QGlyphRun>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QTextLayout>
#include <QVBoxLayout>

#include "gui/DialogParts.h"
#include "gui/QtText.h"
#include "texts/Cp932Texts.h"

namespace scrivette {

namespace {

using namespace texts::losslist;

QString Text(std::string_view cp932) { return FromCp932(cp932); }

// Pads with zeros but never cuts: with width 4, 0xA gives "000A" and 0x1F600 gives "1F600".
QString Hex(unsigned value, int width) {
    return QString::number(value, 16).toUpper().rightJustified(width, QChar('0'));
}

}  // namespace

// Lays the character out as real text would be and looks at the glyphs that come back. No glyph
// run at all also counts as not drawable.
bool Drawable(char32_t c, const QFont& font) {
    QTextLayout layout(QString::fromUcs4(&c, 1), font);
    layout.beginLayout();
    layout.createLine();
    layout.endLayout();
    const QList<QGlyphRun> runs = layout.glyphRuns();
    if (runs.isEmpty()) return false;
    for (const QGlyphRun& run : runs)
        for (const quint32 glyph : run.glyphIndexes())
            if (glyph == 0) return false;  // the face's "no glyph" box
    return true;
}

QString LossEntryText(const LostCharacter& lost, const QFont& font) {
    QString what;
    // One field carries two kinds of loss: values from kInvalidByte up are raw bytes with that
    // offset added, so kInvalidByte + 0x81 is shown as "81".
    if (lost.what >= LostCharacter::kInvalidByte) {
        what = Text(kInvalidByte).arg(Hex(lost.what - LostCharacter::kInvalidByte, 2));
    } else {
        const QString code = QStringLiteral("U+") + Hex(lost.what, 4);
        // Control characters are caught before any layout is tried, so a tab is listed as U+0009
        // with the no-glyph note.
        if (lost.what < 0x20 || !Drawable(lost.what, font))
            what = code + QChar(' ') + Text(kNoGlyph);
        else
            what = QString::fromUcs4(&lost.what, 1) + QStringLiteral(" (") + code + QChar(')');
    }
    // The line number fills the first place marker, and what goes in last, so a "%" in it is not
    // taken for a marker.
    return Text(kLineEntry).arg(lost.line).arg(what);
}

LossListDialog::LossListDialog(const ConversionLoss& loss, const QFont& memoFont, QWidget* parent)
    : QDialog(parent) {
    setObjectName(QStringLiteral("lossListDialog"));
    setWindowTitle(Text(kCaption));
    setFont(WindowFont());
    auto* layout = new QVBoxLayout(this);

    QStringList summary;
    if (!loss.known || (loss.lost == 0 && loss.approximated == 0)) summary << Text(kNothingLost);
    if (loss.lost > 0) summary << Text(kLost).arg(loss.lost);
    // The list may hold fewer entries than were lost: with 500 lost and 100 listed, this line of
    // the summary gives the 100.
    if (static_cast<std::int64_t>(loss.first.size()) < loss.lost)
        summary << Text(kFirstOnly).arg(loss.first.size());
    if (loss.approximated > 0) summary << Text(kApproximated).arg(loss.approximated);
    auto* summaryLabel = new QLabel(summary.join(QChar('\n')), this);
    summaryLabel->setObjectName(QStringLiteral("lossSummaryLabel"));
    layout->addWidget(summaryLabel);

    list_ = new QListWidget(this);
    list_->setObjectName(QStringLiteral("lossList"));
    list_->setFont(memoFont);  // the characters as the memo would show them
    for (const LostCharacter& lost : loss.first) {
        auto* item = new QListWidgetItem(LossEntryText(lost, memoFont), list_);
        item->setData(Qt::UserRole, QVariant::fromValue<qint64>(lost.line));
    }
    list_->setCurrentRow(0);
    list_->setVisible(!loss.first.empty());
    layout->addWidget(list_, 1);

    auto* buttons = new QDialogButtonBox(this);
    jumpButton_ = buttons->addButton(Text(kJump), QDialogButtonBox::AcceptRole);
    jumpButton_->setObjectName(QStringLiteral("jumpButton"));
    jumpButton_->setEnabled(!loss.first.empty());
    jumpButton_->setDefault(true);
    QPushButton* close = buttons->addButton(Text(kClose), QDialogButtonBox::RejectRole);
    close->setObjectName(QStringLiteral("closeButton"));
    // With nothing to jump to, the jump button is disabled and Enter would press nothing, so the
    // close button becomes the default.
    if (loss.first.empty()) close->setDefault(true);
    layout->addWidget(buttons);

    connect(jumpButton_, &QPushButton::clicked, this, &LossListDialog::JumpToChosen);
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
    connect(list_, &QListWidget::itemActivated, this, &LossListDialog::JumpToChosen);
    resize(sizeHint().expandedTo(QSize(360, 240)));
}

void LossListDialog::JumpToChosen() {
    const QListWidgetItem* item = list_->currentItem();
    if (item == nullptr) return;
    // The line is read before the dialog closes, and onJump runs after, when the dialog is no
    // longer in front of its target.
    const std::int64_t line = item->data(Qt::UserRole).toLongLong();
    accept();
    if (onJump) onJump(line);
}

}  // namespace scrivette
