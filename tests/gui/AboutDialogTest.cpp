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
        // At least the design size; more where the texts need it.
        QVERIFY(about.width() >= 257 && about.height() >= 140);
        QCOMPARE(Bytes(ToCp932(Child<QLabel>(about, "creditLabel")->text())),
                 Bytes(Sjis("Scrivette ") + kVersion +
                       Sjis("\nCopyright (C) 2026 Scrivette 開発者 (MIT License)")));
        // The same version as scrivette-cli --version: the project's.
        QVERIFY(Child<QLabel>(about, "creditLabel")
                    ->text()
                    .startsWith(QString("Scrivette ") + kVersion + "\n"));
        QCOMPARE(Child<QPushButton>(about, "okButton")->text(), QString("OK"));
    }

    void textsFitAtEveryScale_data() {
        QTest::addColumn<double>("scale");  // of the font, as a scaled screen gives it
        QTest::newRow("1x") << 1.0;
        QTest::newRow("1.5x") << 1.5;
        QTest::newRow("2x") << 2.0;
        QTest::newRow("3x") << 3.0;
    }

    // Each line of the credit shows whole, and the button below it, inside
    // the box, whatever the size of the font.
    void textsFitAtEveryScale() {
        QFETCH(double, scale);
        AboutDialog about(nullptr);
        QFont font = about.font();
        font.setPointSizeF(font.pointSizeF() * scale);
        about.setFont(font);
        about.show();
        QVERIFY(QTest::qWaitForWindowExposed(&about));
        auto* label = Child<QLabel>(about, "creditLabel");
        auto* ok = Child<QPushButton>(about, "okButton");
        const QFontMetrics metrics(label->font());
        const QStringList lines = label->text().split('\n');
        for (const QString& line : lines)
            QVERIFY2(metrics.horizontalAdvance(line) <= label->contentsRect().width(),
                     qPrintable(QString("%1: %2 > %3")
                                    .arg(line)
                                    .arg(metrics.horizontalAdvance(line))
                                    .arg(label->contentsRect().width())));
        QVERIFY(label->height() >= metrics.lineSpacing() * lines.size());
        QVERIFY(about.rect().contains(label->geometry()));
        QVERIFY(about.rect().contains(ok->geometry()));
        QVERIFY(ok->geometry().top() >= label->geometry().bottom());
        QVERIFY(ok->width() >= 75 && ok->height() >= 25);
        about.close();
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
