#include "gui/ABOUT.h"

#include <QLabel>
#include <QPushButton>
#include <string>
#include <string_view>

#include "gui/DialogParts.h"
#include "gui/QtText.h"
#include "support/Version.h"

namespace scrivette {

namespace {
constexpr std::string_view kCaption =
    "\xca\xde\xb0\xbc\xde\xae\xdd\x8f\xee\x95\xf1";  // ﾊﾞｰｼﾞｮﾝ情報
constexpr std::string_view kCreditHolder =
    " (C) Scrivette \x8aJ\x94\xad\x8e\xd2";  // (C) Scrivette 開発者
}  // namespace

TFAbout::TFAbout(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("FAbout"));
    setWindowTitle(FromCp932(kCaption));
    setFont(WindowFont());
    resize(257, 140);

    Label2 = new QLabel(
        FromCp932("Scrivette " + std::string(kVersion) + std::string(kCreditHolder)), this);
    Label2->setObjectName(QStringLiteral("Label2"));
    Label2->setGeometry(27, 40, 208, 12);
    Label2->setAlignment(Qt::AlignCenter);
    BOK = new QPushButton(QStringLiteral("OK"), this);
    BOK->setObjectName(QStringLiteral("BOK"));
    BOK->setGeometry(87, 72, 75, 25);
    BOK->setDefault(true);
    connect(BOK, &QPushButton::clicked, this, &QDialog::accept);
}

void TFAbout::showEvent(QShowEvent* event) {
    CentreOnScreen(*this);
    BOK->setFocus();
    QDialog::showEvent(event);
}

}  // namespace scrivette
