// The drop component on plain widgets.
#include <QWidget>
#include <QtTest>
#include <memory>
#include <string>
#include <vector>

#include "gui/NewCtrls.h"
#include "kit/QtKit.h"
#include "support/Errors.h"

using namespace scrivette;
using namespace scrivette::test;

namespace {

struct TDropRecord {
    int num = -1;
    std::vector<std::string> files;
    int x = -1;
    int y = -1;
};

void Record(TFileDrop& drop, TDropRecord& record) {
    drop.OnFileDrop = [&record](TFileDrop*, int num, const LineList& files, int x, int y) {
        record = {num, {files.begin(), files.end()}, x, y};
    };
}

// Counts the events the window itself receives.
class TCountingWindow : public QWidget {
public:
    int userEvents = 0;

protected:
    bool event(QEvent* e) override {
        if (e->type() == QEvent::User) ++userEvents;
        return QWidget::event(e);
    }
};

}  // namespace

class TFileDropTest : public QObject {
    Q_OBJECT
private slots:
    void attachesToTheOwnerForm();
    void reportsEveryFileWithThePointInClientCoordinates();
    void cutsLongNamesTo254Bytes();
    void nameWithoutCp932FormIsReported();
    void withoutHandlerADropIsTakenSilently();
    void anErrorInTheHandlerGoesToTheErrorReport();
    void refusedWhileNotAccepting();
    void acceptSetWhileDetachedIsAppliedOnAttach();
    void controlTakesTheDropsOfItsOwnWindow();
    void destroyedControlLeavesNoneAndNoDrops();
    void ownerThatIsNoFormCannotAttach();
    void otherEventsReachTheWindow();
};

void TFileDropTest::attachesToTheOwnerForm() {
    QWidget form;
    TFileDrop drop(&form);
    QVERIFY(drop.Accept());
    QVERIFY(!drop.Attached());  // creation does not attach
    drop.Loaded();
    QVERIFY(drop.Attached());
    QCOMPARE(drop.Control(), nullptr);
    QVERIFY(form.acceptDrops());
}

void TFileDropTest::reportsEveryFileWithThePointInClientCoordinates() {
    QWidget form;
    TFileDrop drop(&form);
    drop.Loaded();
    TDropRecord record;
    Record(drop, record);
    const auto data = FileUrls({"/mail/b.txt", "/mail/a", "/other/c.TXT"});
    QVERIFY(DragEnterAccepted(&form, *data));
    QVERIFY(Drop(&form, *data, {12, 34}));
    QCOMPARE(record.num, 3);
    QCOMPARE(record.files, (std::vector<std::string>{"/mail/b.txt", "/mail/a", "/other/c.TXT"}));
    QCOMPARE(record.x, 12);
    QCOMPARE(record.y, 34);
}

void TFileDropTest::cutsLongNamesTo254Bytes() {
    QWidget form;
    TFileDrop drop(&form);
    drop.Loaded();
    TDropRecord record;
    Record(drop, record);
    const std::string name = "/" + std::string(300, 'n');
    QVERIFY(Drop(&form, *FileUrls({name})));
    QCOMPARE(record.files, (std::vector<std::string>{name.substr(0, kMaxDropName)}));
}

void TFileDropTest::nameWithoutCp932FormIsReported() {
    QWidget form;
    TFileDrop drop(&form);
    drop.Loaded();
    TDropRecord record;
    Record(drop, record);
    QStringList reported;
    drop.OnError = [&reported](const std::exception& e) { reported.append(e.what()); };
    QVERIFY(Drop(&form, *FileUrls({"/mail/caf\xc3\xa9.txt"})));  // é has no CP932 form
    QCOMPARE(reported.size(), 1);
    QCOMPARE(record.num, -1);  // never a silently different name
    QVERIFY(drop.Attached());
}

void TFileDropTest::withoutHandlerADropIsTakenSilently() {
    QWidget form;
    TFileDrop drop(&form);
    drop.Loaded();
    QVERIFY(Drop(&form, *FileUrls({"/mail/a.txt"})));
    QVERIFY(drop.Attached());
}

void TFileDropTest::anErrorInTheHandlerGoesToTheErrorReport() {
    QWidget form;
    TFileDrop drop(&form);
    drop.Loaded();
    drop.OnFileDrop = [](TFileDrop*, int, const LineList&, int, int) {
        throw FileError("cannot read");
    };
    QStringList reported;
    drop.OnError = [&reported](const std::exception& e) { reported.append(e.what()); };
    QVERIFY(Drop(&form, *FileUrls({"/mail/a.txt"})));
    QCOMPARE(reported, QStringList{"cannot read"});
    QVERIFY(drop.Attached());
    QVERIFY(drop.Accept());
}

void TFileDropTest::refusedWhileNotAccepting() {
    QWidget form;
    TFileDrop drop(&form);
    drop.Loaded();
    TDropRecord record;
    Record(drop, record);
    drop.SetAccept(false);
    QVERIFY(!form.acceptDrops());
    const auto data = FileUrls({"/mail/a.txt"});
    QVERIFY(!DragEnterAccepted(&form, *data));
    QVERIFY(!Drop(&form, *data));
    QCOMPARE(record.num, -1);

    // A drag without local files is refused even while accepting.
    drop.SetAccept(true);
    QMimeData text;
    text.setText("not a file");
    QVERIFY(!DragEnterAccepted(&form, text));
}

void TFileDropTest::acceptSetWhileDetachedIsAppliedOnAttach() {
    QWidget form;
    TFileDrop drop(&form);
    drop.SetAccept(false);
    QVERIFY(!drop.Accept());
    drop.Loaded();
    QVERIFY(!form.acceptDrops());
    drop.SetAccept(true);
    QVERIFY(form.acceptDrops());
}

void TFileDropTest::controlTakesTheDropsOfItsOwnWindow() {
    QWidget form;
    auto* control = new QWidget(&form);
    TFileDrop drop(&form);
    drop.Loaded();
    drop.SetControl(control);
    TDropRecord record;
    Record(drop, record);
    const auto data = FileUrls({"/mail/a.txt"});
    QVERIFY(!Drop(&form, *data));  // the form is detached
    QCOMPARE(record.num, -1);
    QVERIFY(Drop(control, *data, {3, 4}));
    QCOMPARE(record.num, 1);
    QCOMPARE(record.x, 3);
}

void TFileDropTest::destroyedControlLeavesNoneAndNoDrops() {
    QWidget form;
    auto* control = new QWidget(&form);
    TFileDrop drop(&form);
    drop.SetControl(control);
    delete control;
    QCOMPARE(drop.Control(), nullptr);
    QVERIFY(!drop.Accept());
}

void TFileDropTest::ownerThatIsNoFormCannotAttach() {
    QObject owner;
    TFileDrop drop(&owner);
    try {
        drop.Loaded();
        QFAIL("attached without a window");
    } catch (const Error& e) {
        QCOMPARE(QString(e.what()), QString("Invalidate Window Handle in FileDrop"));
    }
    QVERIFY(!drop.Attached());

    QWidget form;
    auto* child = new QWidget(&form);
    TFileDrop childDrop(child);  // a widget that is not a window is no form
    QVERIFY_THROWS_EXCEPTION(Error, childDrop.SetControl(nullptr));
}

void TFileDropTest::otherEventsReachTheWindow() {
    TCountingWindow form;
    TFileDrop drop(&form);
    drop.Loaded();
    QEvent user(QEvent::User);
    QApplication::sendEvent(&form, &user);
    QCOMPARE(form.userEvents, 1);
}

QTEST_MAIN(TFileDropTest)
#include "FileDropTest.moc"
