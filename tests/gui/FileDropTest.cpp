// The drop component on plain widgets.
#include <QWidget>
#include <QtTest>
#include <memory>
#include <string>
#include <vector>

#include "gui/FileDrop.h"
#include "kit/QtKit.h"
#include "kit/ThrowMessage.h"
#include "support/Errors.h"

using namespace scrivette;
using namespace scrivette::test;

namespace {

struct DropRecord {
    int num = -1;
    std::vector<std::string> files;
    int x = -1;
    int y = -1;
};

void Record(FileDrop& drop, DropRecord& record) {
    drop.onFileDrop = [&record](FileDrop*, int num, const LineList& files, int x, int y) {
        record = {num, {files.begin(), files.end()}, x, y};
    };
}

// Counts the events the window itself receives.
class CountingWindow : public QWidget {
public:
    int userEvents = 0;

protected:
    bool event(QEvent* e) override {
        if (e->type() == QEvent::User) ++userEvents;
        return QWidget::event(e);
    }
};

}  // namespace

class FileDropTest : public QObject {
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

void FileDropTest::attachesToTheOwnerForm() {
    QWidget form;
    FileDrop drop(&form);
    QVERIFY(drop.Accept());
    QVERIFY(!drop.Attached());  // creation does not attach
    drop.AttachToOwner();
    QVERIFY(drop.Attached());
    QCOMPARE(drop.Control(), nullptr);
    QVERIFY(form.acceptDrops());
}

void FileDropTest::reportsEveryFileWithThePointInClientCoordinates() {
    QWidget form;
    FileDrop drop(&form);
    drop.AttachToOwner();
    DropRecord record;
    Record(drop, record);
    const auto data = FileUrls({"/mail/b.txt", "/mail/a", "/other/c.TXT"});
    QVERIFY(DragEnterAccepted(&form, *data));
    QVERIFY(Drop(&form, *data, {12, 34}));
    QCOMPARE(record.num, 3);
    QCOMPARE(record.files, (std::vector<std::string>{"/mail/b.txt", "/mail/a", "/other/c.TXT"}));
    QCOMPARE(record.x, 12);
    QCOMPARE(record.y, 34);
}

void FileDropTest::cutsLongNamesTo254Bytes() {
    QWidget form;
    FileDrop drop(&form);
    drop.AttachToOwner();
    DropRecord record;
    Record(drop, record);
    const std::string name = "/" + std::string(300, 'n');
    QVERIFY(Drop(&form, *FileUrls({name})));
    QCOMPARE(record.files, (std::vector<std::string>{name.substr(0, kMaxDropName)}));
}

void FileDropTest::nameWithoutCp932FormIsReported() {
    QWidget form;
    FileDrop drop(&form);
    drop.AttachToOwner();
    DropRecord record;
    Record(drop, record);
    QStringList reported;
    drop.onError = [&reported](const std::exception& e) { reported.append(e.what()); };
    QVERIFY(Drop(&form, *FileUrls({"/mail/caf\xc3\xa9.txt"})));  // é has no CP932 form
    QCOMPARE(reported.size(), 1);
    QCOMPARE(record.num, -1);  // never a silently different name
    QVERIFY(drop.Attached());
}

void FileDropTest::withoutHandlerADropIsTakenSilently() {
    QWidget form;
    FileDrop drop(&form);
    drop.AttachToOwner();
    QVERIFY(Drop(&form, *FileUrls({"/mail/a.txt"})));
    QVERIFY(drop.Attached());
}

void FileDropTest::anErrorInTheHandlerGoesToTheErrorReport() {
    QWidget form;
    FileDrop drop(&form);
    drop.AttachToOwner();
    drop.onFileDrop = [](FileDrop*, int, const LineList&, int, int) {
        throw FileError("cannot read");
    };
    QStringList reported;
    drop.onError = [&reported](const std::exception& e) { reported.append(e.what()); };
    QVERIFY(Drop(&form, *FileUrls({"/mail/a.txt"})));
    QCOMPARE(reported, QStringList{"cannot read"});
    QVERIFY(drop.Attached());
    QVERIFY(drop.Accept());
}

void FileDropTest::refusedWhileNotAccepting() {
    QWidget form;
    FileDrop drop(&form);
    drop.AttachToOwner();
    DropRecord record;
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

void FileDropTest::acceptSetWhileDetachedIsAppliedOnAttach() {
    QWidget form;
    FileDrop drop(&form);
    drop.SetAccept(false);
    QVERIFY(!drop.Accept());
    drop.AttachToOwner();
    QVERIFY(!form.acceptDrops());
    drop.SetAccept(true);
    QVERIFY(form.acceptDrops());
}

void FileDropTest::controlTakesTheDropsOfItsOwnWindow() {
    QWidget form;
    auto* control = new QWidget(&form);
    FileDrop drop(&form);
    drop.AttachToOwner();
    drop.SetControl(control);
    DropRecord record;
    Record(drop, record);
    const auto data = FileUrls({"/mail/a.txt"});
    QVERIFY(!Drop(&form, *data));  // the form is detached
    QCOMPARE(record.num, -1);
    QVERIFY(Drop(control, *data, {3, 4}));
    QCOMPARE(record.num, 1);
    QCOMPARE(record.x, 3);
}

void FileDropTest::destroyedControlLeavesNoneAndNoDrops() {
    QWidget form;
    auto* control = new QWidget(&form);
    FileDrop drop(&form);
    drop.SetControl(control);
    delete control;
    QCOMPARE(drop.Control(), nullptr);
    QVERIFY(!drop.Accept());
}

void FileDropTest::ownerThatIsNoFormCannotAttach() {
    QObject owner;
    FileDrop drop(&owner);
    QVERIFY_THROW_MSG(drop.AttachToOwner(), Error, "Invalidate Window Handle in fileDrop_");
    QVERIFY(!drop.Attached());

    QWidget form;
    auto* child = new QWidget(&form);
    FileDrop childDrop(child);  // a widget that is not a window is no form
    QVERIFY_THROWS_EXCEPTION(Error, childDrop.SetControl(nullptr));
}

void FileDropTest::otherEventsReachTheWindow() {
    CountingWindow form;
    FileDrop drop(&form);
    drop.AttachToOwner();
    QEvent user(QEvent::User);
    QApplication::sendEvent(&form, &user);
    QCOMPARE(form.userEvents, 1);
}

QTEST_MAIN(FileDropTest)
#include "FileDropTest.moc"
