#include "gui/AboutDialog.h"

#include <QLabel>
#include <QPushButton>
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
    resize(257, 140);

    auto* creditLabel = new QLabel(
        FromCp932(std::string(texts::kTitle) + " " + kVersion) + u'\n' + FromCp932(kCopyright),
        this);
    creditLabel->setObjectName(QStringLiteral("creditLabel"));
    creditLabel->setGeometry(27, 34, 208, 30);  // the credit and the copyright line
    creditLabel->setAlignment(Qt::AlignCenter);
    okButton_ = new QPushButton(QStringLiteral("OK"), this);
    okButton_->setObjectName(QStringLiteral("okButton"));
    okButton_->setGeometry(87, 72, 75, 25);
    okButton_->setDefault(true);
    connect(okButton_, &QPushButton::clicked, this, &QDialog::accept);
}

void AboutDialog::showEvent(QShowEvent* event) {
    CentreOnScreen(*this);
    okButton_->setFocus();
    QDialog::showEvent(event);
}

}  // namespace scrivette
