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

QString Hex(unsigned value, int width) {
    return QString::number(value, 16).toUpper().rightJustified(width, QChar('0'));
}

// A character as an entry shows it: itself and its code point, or the code
// point alone where no installed font draws it.
QString CharacterText(char32_t c, const QFont& font) {
    const QString code = QStringLiteral("U+") + Hex(c, 4);
    if (c < 0x20 || !Drawable(c, font)) return code + QChar(' ') + Text(kNoGlyph);
    return QString::fromUcs4(&c, 1) + QStringLiteral(" (") + code + QChar(')');
}

}  // namespace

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
    const QString what =
        lost.what >= LostCharacter::kInvalidByte
            ? Text(kInvalidByte).arg(Hex(lost.what - LostCharacter::kInvalidByte, 2))
            : CharacterText(lost.what, font);
    return Text(kLineEntry).arg(lost.line).arg(what);
}

QString ApproximationEntryText(const ApproximatedCharacter& approximated, const QFont& font) {
    const QString what = CharacterText(approximated.what, font);
    const QString entry = approximated.became.empty()
                              ? Text(kDroppedEntry).arg(what)
                              : Text(kApproximatedEntry).arg(what, FromCp932(approximated.became));
    return Text(kLineEntry).arg(approximated.line).arg(entry);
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
    if (static_cast<std::int64_t>(loss.first.size()) < loss.lost)
        summary << Text(kFirstOnly).arg(loss.first.size());
    if (loss.approximated > 0) summary << Text(kApproximated).arg(loss.approximated);
    if (!loss.firstApproximated.empty() &&
        static_cast<std::int64_t>(loss.firstApproximated.size()) < loss.approximated)
        summary << Text(kFirstOnly).arg(loss.firstApproximated.size());
    auto* summaryLabel = new QLabel(summary.join(QChar('\n')), this);
    summaryLabel->setObjectName(QStringLiteral("lossSummaryLabel"));
    layout->addWidget(summaryLabel);

    list_ = new QListWidget(this);
    list_->setObjectName(QStringLiteral("lossList"));
    list_->setFont(memoFont);  // the characters as the memo would show them
    // Both kinds in line order, the lost ones first on a line.
    const auto add = [this](std::int64_t line, const QString& text) {
        auto* item = new QListWidgetItem(text, list_);
        item->setData(Qt::UserRole, QVariant::fromValue<qint64>(line));
    };
    auto approximation = loss.firstApproximated.begin();
    for (const LostCharacter& lost : loss.first) {
        for (; approximation != loss.firstApproximated.end() && approximation->line < lost.line;
             ++approximation)
            add(approximation->line, ApproximationEntryText(*approximation, memoFont));
        add(lost.line, LossEntryText(lost, memoFont));
    }
    for (; approximation != loss.firstApproximated.end(); ++approximation)
        add(approximation->line, ApproximationEntryText(*approximation, memoFont));
    const bool listed = list_->count() > 0;
    list_->setCurrentRow(0);
    list_->setVisible(listed);
    layout->addWidget(list_, 1);

    auto* buttons = new QDialogButtonBox(this);
    jumpButton_ = buttons->addButton(Text(kJump), QDialogButtonBox::AcceptRole);
    jumpButton_->setObjectName(QStringLiteral("jumpButton"));
    jumpButton_->setEnabled(listed);
    jumpButton_->setDefault(true);
    QPushButton* close = buttons->addButton(Text(kClose), QDialogButtonBox::RejectRole);
    close->setObjectName(QStringLiteral("closeButton"));
    if (!listed) close->setDefault(true);
    layout->addWidget(buttons);

    connect(jumpButton_, &QPushButton::clicked, this, &LossListDialog::JumpToChosen);
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
    connect(list_, &QListWidget::itemActivated, this, &LossListDialog::JumpToChosen);
    resize(sizeHint().expandedTo(QSize(360, 240)));
}

void LossListDialog::JumpToChosen() {
    const QListWidgetItem* item = list_->currentItem();
    if (item == nullptr) return;
    const std::int64_t line = item->data(Qt::UserRole).toLongLong();
    accept();
    if (onJump) onJump(line);
}

}  // namespace scrivette
