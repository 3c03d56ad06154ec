/*
 * Builds a bar of search controls and turns clicks and keys into search requests, leaving the
 * search itself to a callback. The buttons and the Enter key meet in FindAgain, which reads the
 * controls anew for each request, so a changed option counts from the next search on. The result
 * label is the only trace of the last search: a miss fills it, and a new search, typing or closing
 * empties it.
 */
#include "gui/FindBar.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>

#include "gui/QtText.h"
#include "texts/Cp932Texts.h"

namespace scrivette {

namespace {
using namespace texts::findbar;
}  // namespace

FindBar::FindBar(QWidget* parent) : QWidget(parent) {
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(4, 2, 4, 2);
    auto* label = new QLabel(FromCp932(kFindLabel), this);
    layout->addWidget(label);
    edit_ = new QLineEdit(this);
    edit_->setObjectName(QStringLiteral("findEdit"));
    edit_->setAcceptDrops(false);  // dropped files go to the window
    label->setBuddy(edit_);
    layout->addWidget(edit_, 1);
    nextButton_ = new QPushButton(FromCp932(kNext), this);
    nextButton_->setObjectName(QStringLiteral("findNextButton"));
    layout->addWidget(nextButton_);
    previousButton_ = new QPushButton(FromCp932(kPrevious), this);
    previousButton_->setObjectName(QStringLiteral("findPreviousButton"));
    layout->addWidget(previousButton_);
    matchCaseCheck_ = new QCheckBox(FromCp932(kMatchCase), this);
    matchCaseCheck_->setObjectName(QStringLiteral("matchCaseCheck"));
    layout->addWidget(matchCaseCheck_);
    wrapAroundCheck_ = new QCheckBox(FromCp932(kWrapAround), this);
    wrapAroundCheck_->setObjectName(QStringLiteral("wrapAroundCheck"));
    wrapAroundCheck_->setChecked(true);
    layout->addWidget(wrapAroundCheck_);
    resultLabel_ = new QLabel(this);
    resultLabel_->setObjectName(QStringLiteral("findResultLabel"));
    layout->addWidget(resultLabel_);
    auto* close = new QToolButton(this);
    close->setObjectName(QStringLiteral("findCloseButton"));
    close->setText(QStringLiteral("×"));
    close->setToolTip(FromCp932(kClose));
    close->setAutoRaise(true);
    layout->addWidget(close);

    connect(nextButton_, &QPushButton::clicked, this, [this] { FindAgain(false); });
    connect(previousButton_, &QPushButton::clicked, this, [this] { FindAgain(true); });
    connect(close, &QToolButton::clicked, this, &FindBar::Close);
    // textEdited fires for the user's typing only, not for setText; the old message goes because
    // it spoke of the former text.
    connect(edit_, &QLineEdit::textEdited, resultLabel_, &QLabel::clear);
    // An explicit hide keeps a child widget hidden when its parent is shown, so the bar waits for
    // Open.
    hide();
}

void FindBar::Open() {
    show();
    edit_->setFocus(Qt::ShortcutFocusReason);
    edit_->selectAll();
}

void FindBar::FindAgain(bool backward) {
    // Cleared before the early return, so an empty text leaves no message behind.
    resultLabel_->clear();
    if (edit_->text().isEmpty() || !onFind) return;
    const FindRequest request{edit_->text(), backward, matchCaseCheck_->isChecked(),
                              wrapAroundCheck_->isChecked()};
    if (!onFind(request)) resultLabel_->setText(FromCp932(kNotFound));
}

void FindBar::keyPressEvent(QKeyEvent* event) {
    switch (event->key()) {
        case Qt::Key_Return:
        case Qt::Key_Enter:
            // The line edit passes Enter on to the bar. Only the Shift bit is tested, because the
            // keypad's Enter brings a modifier bit of its own.
            FindAgain(event->modifiers() & Qt::ShiftModifier);
            return;
        case Qt::Key_Escape:
            Close();
            return;
        default:
            QWidget::keyPressEvent(event);
    }
}

void FindBar::Close() {
    // Hiding comes first: Qt moves the focus off a hidden widget, and onClose can then place it
    // for good.
    hide();
    resultLabel_->clear();
    if (onClose) onClose();
}

}  // namespace scrivette
