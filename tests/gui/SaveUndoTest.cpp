// Taking back the last save: into the trash only while the file is still
// exactly what was saved. The trash is a temporary one (HOME and
// XDG_DATA_HOME in a folder of the test's own).
#include <QDir>
#include <QFile>
#include <QtTest>
#include <functional>

#include "gui/SaveUndo.h"
#include "kit/TempFolder.h"

using namespace scrivette;
using namespace scrivette::test;
namespace fs = std::filesystem;

using Change = std::function<void(const fs::path& file, const fs::path& dataHome)>;
// QTest columns and QFETCH carry only types known to the meta-type system.
Q_DECLARE_METATYPE(Change)
Q_DECLARE_METATYPE(SaveUndo::Result)

class SaveUndoTest : public QObject {
    Q_OBJECT

private slots:
    // QtTest runs this before every data row, so each row starts with an empty trash and a new
    // folder.
    void init() {
        folder_.emplace();
        home_ = folder_->Path() / "home";
        // Only the data folder is made here, not a Trash in it, so that a row can put something
        // else in that place.
        fs::create_directories(home_ / "data");
        qputenv("HOME", QByteArray::fromStdString(home_.string()));
        qputenv("XDG_DATA_HOME", QByteArray::fromStdString((home_ / "data").string()));
        // A trash that cannot be made must not send the file anywhere else,
        // such as into "files/" of the current folder.
        fs::create_directory(folder_->Path() / "current");
        before_ = QDir::currentPath();
        QDir::setCurrent(QString::fromStdString((folder_->Path() / "current").string()));
    }
    void cleanup() {
        // Anything found here was written relative to the current folder and so missed the trash.
        QVERIFY(fs::is_empty(folder_->Path() / "current"));
        // The process leaves the temporary folder before that folder's object is destroyed.
        QDir::setCurrent(before_);
        folder_.reset();
    }

    // Each row is something that happens to the file or the trash between the save and the undo.
    // fileLeft tells whether the mail file must still exist afterwards.
    void movesOnlyWhatIsStillTheSave_data() {
        QTest::addColumn<Change>("change");
        QTest::addColumn<SaveUndo::Result>("result");
        QTest::addColumn<bool>("fileLeft");
        QTest::newRow("unchanged file")
            << Change([](const fs::path&, const fs::path&) {}) << SaveUndo::Result::kMoved << false;
        QTest::newRow("changed file")
            << Change([](const fs::path& file, const fs::path&) { WriteBytes(file, "edited\r\n"); })
            << SaveUndo::Result::kChanged << true;
        // fileLeft is false because the row itself removes the file, not because the undo moved
        // it.
        QTest::newRow("vanished file")
            << Change([](const fs::path& file, const fs::path&) { fs::remove(file); })
            << SaveUndo::Result::kGone << false;
        QTest::newRow("trash cannot be written")
            << Change([](const fs::path&, const fs::path& dataHome) {
                   // With a plain file at this path no folder can be made below it, so the move
                   // must fail and the mail file must stay.
                   WriteBytes(dataHome / "Trash", "a file where the trash folder would be");
               })
            << SaveUndo::Result::kTrashFailed << true;
    }
    void movesOnlyWhatIsStillTheSave() {
        QFETCH(Change, change);
        QFETCH(SaveUndo::Result, result);
        QFETCH(bool, fileLeft);
        const fs::path mail = folder_->Path() / "mail";
        fs::create_directory(mail);
        const std::string text = "Date: Mon, 5 Jan 1998\r\nbody\r\n";
        const fs::path file = mail / "980105.TXT";
        WriteBytes(file, text);
        // The record is made from the same text that was just written, so file and record agree
        // until change runs.
        const auto saved = SavedFile::Record(file, text);
        QVERIFY(saved);
        SaveUndo undo;
        undo.Remember(*saved);
        // This must come after Remember and before Undo, since the undo has to notice what
        // happened in between.
        change(file, home_ / "data");
        const SaveUndo::Outcome outcome = undo.Undo();
        QVERIFY2(outcome.result == result, qPrintable(outcome.trashPath));
        QCOMPARE(fs::exists(file), fileLeft);
        // The trash keeps the file's name under files, and the matching .trashinfo lies under
        // info.
        const fs::path trashed = home_ / "data/Trash/files/980105.TXT";
        if (result == SaveUndo::Result::kMoved) {
            QCOMPARE(QString::fromStdString(trashed.string()), outcome.trashPath);
            QCOMPARE(ReadBytes(trashed), text);
            QVERIFY(fs::exists(home_ / "data/Trash/info/980105.TXT.trashinfo"));
            QVERIFY(!undo.CanUndo());  // one level
        } else {
            // In the row where Trash is a plain file this path cannot exist either, and exists
            // simply answers false.
            QVERIFY(!fs::exists(trashed));
        }
        if (result == SaveUndo::Result::kTrashFailed) {
            QCOMPARE(ReadBytes(file), text);
            QVERIFY(undo.CanUndo());  // may be tried again
        }
        // Every outcome needs a message for the user, the failures as well as the move.
        QVERIFY(!SaveUndo::Text(outcome, "980105.TXT").isEmpty());
    }

    void nothingToTakeBack() {
        SaveUndo undo;
        QCOMPARE(undo.Undo().result, SaveUndo::Result::kNothing);
    }

private:
    // An optional, so that init can make a new folder for each row and cleanup can end it.
    std::optional<TempFolder> folder_;
    fs::path home_;
    QString before_;
};

QTEST_MAIN(SaveUndoTest)
#include "SaveUndoTest.moc"
