/*
 * Builds a dialog with a centred two-line text above an OK button that closes it. The constructor
 * makes the widgets once; every show centres the window and focuses the button again.
 */
#include "gui/ABOUT.h"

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

TFAbout::TFAbout(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("FAbout"));
    setWindowTitle(FromCp932(kCaption));
    setFont(WindowFont());
    resize(257, 140);

    // Title and version are joined as bytes and decoded together, so the version must be valid
    // CP932 too. The dialog, as parent, deletes both widgets.
    Label2 = new QLabel(
        FromCp932(std::string(texts::kTitle) + " " + kVersion) + u'\n' + FromCp932(kCopyright),
        this);
    Label2->setObjectName(QStringLiteral("Label2"));
    Label2->setGeometry(27, 34, 208, 30);  // the credit and the copyright line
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
