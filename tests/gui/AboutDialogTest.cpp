// The About box.
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <QtTest>

#include "gui/AboutDialog.h"
#include "kit/DialogKit.h"
#include "support/Version.h"

using namespace scrivette;
using namespace scrivette::test;

class AboutTest : public QObject {
    Q_OBJECT

private slots:
    void layout() {
        AboutDialog about(nullptr);
        QCOMPARE(Bytes(ToCp932(about.windowTitle())), Bytes(Sjis("ﾊﾞｰｼﾞｮﾝ情報")));
        QCOMPARE(about.size(), QSize(257, 140));
        QCOMPARE(Bytes(ToCp932(Child<QLabel>(about, "creditLabel")->text())),
                 Bytes(Sjis("Scrivette ") + kVersion +
                       Sjis("\nCopyright (C) 2026 Scrivette 開発者 (MIT License)")));
        // The same version as scrivette-cli --version: the project's.
        QVERIFY(Child<QLabel>(about, "creditLabel")
                    ->text()
                    .startsWith(QString("Scrivette ") + kVersion + "\n"));
        QCOMPARE(Child<QPushButton>(about, "okButton")->text(), QString("OK"));
    }

    // Run modally as the main window does: OK has the focus and closes it.
    void okClosesTheBox() {
        AboutDialog about(nullptr);
        auto* ok = Child<QPushButton>(about, "okButton");
        bool hadFocus = false;
        QTimer::singleShot(0, &about, [&] {
            hadFocus = about.focusWidget() == ok;
            ok->click();
        });
        QCOMPARE(about.exec(), int(QDialog::Accepted));
        QVERIFY(hadFocus);
        QVERIFY(!about.isVisible());
    }
};

QTEST_MAIN(AboutTest)
#include "AboutDialogTest.moc"
