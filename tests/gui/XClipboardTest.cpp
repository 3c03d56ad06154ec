// The big-mail view's copy as another program sees it: on an X server of
// its own (Xvfb), the text copied from the view is read back by xclip, as a
// paste into any other program would read it. Skipped where Xvfb or xclip
// is missing.
#include <QAction>
#include <QApplication>
#include <QProcess>
#include <QStandardPaths>
#include <QtTest>
#include <cstdlib>
#include <memory>
#include <string>

#include "gui/BigMailView.h"
#include "gui/MainWindow.h"
#include "kit/QtKit.h"

using namespace scrivette;
using namespace scrivette::test;

namespace {

// What xclip reads from the clipboard; the event loop runs meanwhile, so
// that this program can answer as the clipboard's owner.
QString ClipboardOfOthers() {
    QProcess xclip;
    xclip.start(QStringLiteral("xclip"), {"-o", "-selection", "clipboard"});
    if (!xclip.waitForStarted()) return QStringLiteral("<xclip did not start>");
    QElapsedTimer timer;
    timer.start();
    while (xclip.state() != QProcess::NotRunning && timer.elapsed() < 20000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    return QString::fromUtf8(xclip.readAllStandardOutput());
}

}  // namespace

class XClipboardTest : public QObject {
    Q_OBJECT
private slots:
    void copiedTextReachesOtherPrograms_data();
    void copiedTextReachesOtherPrograms();
};

void XClipboardTest::copiedTextReachesOtherPrograms_data() {
    QTest::addColumn<bool>("all");
    QTest::newRow("a selected line") << false;
    QTest::newRow("the whole mail") << true;
}

void XClipboardTest::copiedTextReachesOtherPrograms() {
    QFETCH(bool, all);
    if (QGuiApplication::platformName() != "xcb") QSKIP("no X server of its own (Xvfb)");
    if (QStandardPaths::findExecutable("xclip").isEmpty()) QSKIP("xclip is not installed");
    TempFolder folder;
    ScriptedSeams seams;
    MainWindow form(seams, folder.Ini(), folder.Path());
    form.resize(600, 400);
    form.show();
    QApplication::setActiveWindow(&form);
    std::string mail;
    for (int i = 0; mail.size() < (1u << 20); ++i)
        mail += "line " + std::to_string(i) + " \x96\x7b\x95\xb6\r\n";  // 本文
    const auto file = folder.Path() / "mail.txt";
    WriteBytes(file, mail);
    seams.openAnswers.emplace_back(QPath(file));
    form.findChild<QAction*>("openAction")->trigger();
    auto* view = form.findChild<BigMailView*>("bigMailView");
    QVERIFY(view->isVisible());
    view->setFocus();
    if (all) {
        QTest::keyClick(view, Qt::Key_A, Qt::ControlModifier);
    } else {
        QTest::keyClick(view, Qt::Key_Down);
        QTest::keyClick(view, Qt::Key_End, Qt::ShiftModifier);
    }
    QTest::keyClick(view, Qt::Key_C, Qt::ControlModifier);
    const QString copied = ClipboardOfOthers();
    if (all) {
        QCOMPARE(copied.count('\n') + 1, static_cast<qsizetype>(form.MemoLineCount()));
        QVERIFY(copied.startsWith(QString::fromUtf8("line 0 本文\nline 1 本文\n")));
    } else {
        QCOMPARE(copied, QString::fromUtf8("line 1 本文"));
    }
    form.close();
}

// An X server of the test's own, started before the application.
int main(int argc, char* argv[]) {
    std::unique_ptr<QProcess> server;
    if (!QStandardPaths::findExecutable("Xvfb").isEmpty()) {
        const QString display =
            QStringLiteral(":%1").arg(200 + QCoreApplication::applicationPid() % 500);
        server = std::make_unique<QProcess>();
        server->start(QStringLiteral("Xvfb"),
                      {display, "-screen", "0", "1024x768x24", "-nolisten", "tcp"});
        if (server->waitForStarted()) {
            const QString socket = "/tmp/.X11-unix/X" + display.mid(1);
            for (int i = 0; i < 100 && !QFile::exists(socket); ++i) QThread::msleep(20);
            qputenv("DISPLAY", display.toLatin1());
            qputenv("QT_QPA_PLATFORM", "xcb");
        }
    }
    int result = 0;
    {
        QApplication app(argc, argv);
        XClipboardTest test;
        result = QTest::qExec(&test, argc, argv);
    }
    if (server) {
        server->terminate();
        server->waitForFinished();
    }
    return result;
}

#include "XClipboardTest.moc"
