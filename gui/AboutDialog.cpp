#include "gui/AboutDialog.h"

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>
#include <string>
#include <string_view>

#include "gui/DialogParts.h"
#include "gui/QtText.h"
#include "support/Version.h"
#include "texts/Cp932Texts.h"

namespace scrivette {

namespace {
using namespace texts::about;
}  // namespace

AboutDialog::AboutDialog(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("aboutDialog"));
    setWindowTitle(FromCp932(kCaption));
    setFont(WindowFont());
    auto* creditLabel = new QLabel(
        FromCp932(std::string(texts::kTitle) + " " + kVersion) + u'\n' + FromCp932(kCopyright),
        this);
    creditLabel->setObjectName(QStringLiteral("creditLabel"));
    creditLabel->setAlignment(Qt::AlignCenter);
    okButton_ = new QPushButton(QStringLiteral("OK"), this);
    okButton_->setObjectName(QStringLiteral("okButton"));
    okButton_->setMinimumSize(75, 25);
    okButton_->setDefault(true);
    connect(okButton_, &QPushButton::clicked, this, &QDialog::accept);

    // The credit and the copyright line above the button, laid out so that
    // the box grows with its texts' font and the screen's scale rather than
    // cut them; at the design font it keeps its design size.
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(12, 24, 12, 12);
    layout->setSpacing(8);
    layout->addWidget(creditLabel, 1);
    layout->addWidget(okButton_, 0, Qt::AlignHCenter);
    layout->activate();
    resize(QSize(257, 140).expandedTo(minimumSizeHint()));
}

void AboutDialog::showEvent(QShowEvent* event) {
    CentreOnScreen(*this);
    okButton_->setFocus();
    QDialog::showEvent(event);
}

}  // namespace scrivette
