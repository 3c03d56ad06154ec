// The file-header settings dialog, driven through its widgets.
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QtTest>

#include "analysis/Analysis.h"
#include "analysis/HeadlessWindow.h"
#include "gui/MMHDR.h"
#include "kit/DialogKit.h"
#include "settings/SettingsFile.h"

using namespace scrivette;
using namespace scrivette::test;

namespace {

// Input for the add page, in UTF-8. The pointers are not owned; string literals or a buffer that
// outlives the call will do.
struct TRow {
    const char* title;  // readable
    const char* header;
    bool mailMag;
};

// Entries at the same position in the three lists form one row, so the lists must keep equal
// lengths. Titles are stored as CP932 and flags as text, not as bool.
TMainState TwoRows() {
    TMainState state;
    state.FFindStrings = {"Weekly News", Sjis("表示")};
    state.FFileHeaders = {"news", "hyo"};
    state.FMailMagFlags = {"true", "false"};
    return state;
}

// The dialog with its controls, shown on a state that has two rows.
class TShownDialog : public TDialogRig<TFMailMagazine> {
public:
    enum TTable { kTwoRows, kEmpty };
    // Builds the state first and shows the dialog last, since the list is filled from the state on
    // showing. A test that needs an empty table passes kEmpty.
    explicit TShownDialog(TTable table = kTwoRows, TIniPlace place = TIniPlace::kWritable)
        : TDialogRig(table == kTwoRows ? TwoRows() : TMainState(), place) {
        dialog.show();
    }
    // Goes through the same widgets and button as a user would, so whatever BAdd does to the
    // fields and the list is part of each test that calls this.
    void Add(const TRow& row) {
        Get<QLineEdit>("EMailTitle")->setText(QString::fromUtf8(row.title));
        Get<QLineEdit>("EAddHeader")->setText(QString::fromUtf8(row.header));
        Get<QCheckBox>("CBAddMailMag")->setChecked(row.mailMag);
        Click("BAdd");
    }
    // setCurrentIndex() does not send the activated() signal of a user's choice, so the change
    // handler is called by hand. An index of -1 means no row.
    void Select(int row) {
        Get<QComboBox>("CBMailTitle")->setCurrentIndex(row);
        dialog.CBMailTitleChange();
    }
    // The qualified name is needed because this function hides the one in the rig.
    QStringList Entries() const { return TDialogRig::Entries("CBMailTitle"); }
};

// Must match the titles in TwoRows(); cancelChangesNothing compares the state with it.
const LineList kStoredTitles = {"Weekly News", Sjis("表示")};

}  // namespace

// Makes the vectors usable as test data columns. It stays outside the unnamed namespace because
// the macro specializes a Qt template at global scope.
Q_DECLARE_METATYPE(std::vector<TRow>)
Q_DECLARE_METATYPE(std::vector<std::string>)

class MailMagazineTest : public QObject {
    Q_OBJECT

private slots:
    void captions_data() {
        CaptionRows({{"", "ﾌｧｲﾙﾍｯﾀﾞ設定"},
                     {"Label1", "識別文字列："},
                     {"Label2", "ﾌｧｲﾙﾍｯﾀﾞ："},
                     {"CBAddMailMag", "ﾒｰﾙﾏｶﾞｼﾞﾝ"},
                     {"BAdd", "追加"},
                     {"Label3", "識別文字列："},
                     {"Label4", "ﾌｧｲﾙﾍｯﾀﾞ："},
                     {"CBDelMailMag", "ﾒｰﾙﾏｶﾞｼﾞﾝ"},
                     {"BDelete", "削除"},
                     {"BOK", "OK"},
                     {"BCancel", "ｷｬﾝｾﾙ"}});
    }
    void captions() {
        TShownDialog d;
        CompareCaption(d.dialog);
    }

    void pagesAndReadOnlyControls() {
        TShownDialog d;
        auto* pages = d.Get<QTabWidget>("PCMailMagazine");
        // Tab 0 adds and tab 1 deletes; the texts are compared as CP932 bytes.
        QCOMPARE(Bytes(ToCp932(pages->tabText(0))), Bytes(Sjis("追加")));
        QCOMPARE(Bytes(ToCp932(pages->tabText(1))), Bytes(Sjis("削除")));
        // The first showing picks the second tab, not the one at index 0.
        QCOMPARE(pages->currentWidget(), d.Get<QWidget>("TSDelete"));  // first showing
        QVERIFY(d.Get<QLineEdit>("EDeleteHeader")->isReadOnly());
        QVERIFY(!d.Get<QCheckBox>("CBDelMailMag")->isEnabled());
        QVERIFY(!d.Get<QComboBox>("CBMailTitle")->isEditable());
        // Leaves the page that the first showing picked, so that the hide and show below can tell
        // a kept page from a reset one.
        pages->setCurrentIndex(0);
        d.dialog.hide();
        d.dialog.show();
        QCOMPARE(pages->currentIndex(), 0);  // later showings keep the page
    }

    void showingListsTheRowsWithNoneSelected() {
        TShownDialog d;
        QCOMPARE(d.Entries(), (QStringList{"Weekly News", QString::fromUtf8("表示")}));
        // A filled combo box would normally settle on its first entry; here nothing may be
        // selected until the user chooses.
        QCOMPARE(d.Get<QComboBox>("CBMailTitle")->currentIndex(), -1);
        QVERIFY(d.Get<QLineEdit>("EDeleteHeader")->text().isEmpty());
    }

    void addedRowsAreWritten_data() {
        QTest::addColumn<std::vector<TRow>>("rows");
        QTest::addColumn<std::vector<std::string>>("expected");
        // Titles come out quoted in each case, even ML-info, while headers and flags without
        // special characters stay bare.
        QTest::newRow("two rows, one a mail magazine")
            << std::vector<TRow>{{"Weekly News", "news", true}, {"ML-info", "ml", false}}
            << std::vector<std::string>{"[Format]", "FindString=\"Weekly News\",\"ML-info\"",
                                        "FileHeader=news,ml", "MailMagazine=true,false"};
        // Empty fields still make a row: each text column gets one "" entry, so the row is not
        // lost when the file is read back.
        QTest::newRow("a row with empty fields")
            << std::vector<TRow>{{"", "", false}}
            << std::vector<std::string>{"[Format]", "FindString=\"\"", "FileHeader=\"\"",
                                        "MailMagazine=false"};
        // The inner quotes are doubled inside the outer pair, and the double-byte characters must
        // pass through as whole CP932 pairs.
        QTest::newRow("double-byte texts keep every byte")
            << std::vector<TRow>{{"表示 \"号外\"", "週刊", true}}
            << std::vector<std::string>{"[Format]", Sjis("FindString=\"表示 \"\"号外\"\"\""),
                                        Sjis("FileHeader=週刊"), "MailMagazine=true"};
        // Adding does not look for an equal title, so x appears twice, with a and false in the
        // first row and b and true in the second.
        QTest::newRow("a duplicate is kept")
            << std::vector<TRow>{{"x", "a", false}, {"x", "b", true}}
            << std::vector<std::string>{"[Format]", "FindString=\"x\",\"x\"", "FileHeader=a,b",
                                        "MailMagazine=false,true"};
    }
    void addedRowsAreWritten() {
        QFETCH(std::vector<TRow>, rows);
        QFETCH(std::vector<std::string>, expected);
        TShownDialog d(TShownDialog::kEmpty);
        for (const TRow& row : rows) d.Add(row);
        // OK does three things that are checked below: it writes the file, hands the columns to
        // the state and closes the dialog.
        d.Click("BOK");

        QVERIFY(d.seams.errors.isEmpty());
        QVERIFY(!d.dialog.isVisible());
        QCOMPARE(Bytes(d.folder.Lines()), Bytes(expected));
        QCOMPARE(d.state.FFindStrings.Count(), rows.size());
        QCOMPARE(d.state.FFileHeaders.Count(), rows.size());
        QCOMPARE(d.state.FMailMagFlags.Count(), rows.size());
        // and they read back as the same rows
        TMainState loaded;
        // Reads the written file into a fresh state, which proves that quoting and parsing are
        // inverse for these rows, the doubled quotes and empty fields included.
        LoadSettings(d.folder.Ini(), loaded);
        QVERIFY(loaded.FFindStrings == d.state.FFindStrings);
        QVERIFY(loaded.FFileHeaders == d.state.FFileHeaders);
        QVERIFY(loaded.FMailMagFlags == d.state.FMailMagFlags);
    }

    void addEmptiesTheAddPageAndSelectsNoRow() {
        TShownDialog d;
        // Fills the delete page from row 0 beforehand, so the checks at the end see it being
        // emptied by the add.
        d.Select(0);
        d.Add({"ML-info", "ml", true});
        QVERIFY(d.Get<QLineEdit>("EMailTitle")->text().isEmpty());
        QVERIFY(d.Get<QLineEdit>("EAddHeader")->text().isEmpty());
        QVERIFY(!d.Get<QCheckBox>("CBAddMailMag")->isChecked());
        QCOMPARE(d.Entries().last(), QString("ML-info"));
        QCOMPARE(d.Get<QComboBox>("CBMailTitle")->currentIndex(), -1);
        QVERIFY(d.Get<QLineEdit>("EDeleteHeader")->text().isEmpty());
        QVERIFY(!d.Get<QCheckBox>("CBDelMailMag")->isChecked());
    }

    void okWithoutChangesWritesTheLoadedTable() {
        // Read by position, the rows are a with news, say "hi" with no header, and an empty title
        // with ML news. Opening and confirming must give back the same lines in the same order,
        // the unrelated Date line included.
        const std::vector<std::string> stored = {
            "[Format]", "Date=YYMMDD", "FindString=\"a\",\"say \"\"hi\"\"\",\"\"",
            "FileHeader=news,,\"ML news\"", "MailMagazine=false,true,true"};
        // The rig is used directly, since TShownDialog shows itself at once with a state built in
        // code and this table is to be loaded from text.
        TDialogRig<TFMailMagazine> d;
        d.LoadAndShow(CrLfText(stored));
        d.Click("BOK");
        QVERIFY(d.seams.errors.isEmpty());
        QCOMPARE(Bytes(d.folder.Lines()), Bytes(stored));
    }

    void selectingShowsTheRow_data() {
        QTest::addColumn<int>("row");
        QTest::addColumn<QString>("header");
        QTest::addColumn<bool>("mailMag");
        QTest::newRow("a mail magazine") << 0 << "news" << true;
        QTest::newRow("an ordinary row") << 1 << "hyo" << false;
        QTest::newRow("no row") << -1 << "" << false;
    }
    void selectingShowsTheRow() {
        QFETCH(int, row);
        QFETCH(QString, header);
        QFETCH(bool, mailMag);
        TShownDialog d;
        // Gives the fields something to lose: with row -1 the header news and the checked box must
        // both disappear.
        d.Select(0);
        d.Select(row);
        QCOMPARE(d.Get<QLineEdit>("EDeleteHeader")->text(), header);
        QCOMPARE(d.Get<QCheckBox>("CBDelMailMag")->isChecked(), mailMag);
    }

    void deleteRemovesTheRowFromEveryColumn() {
        TShownDialog d;
        d.Select(0);
        d.Click("BDelete");
        QVERIFY(d.seams.errors.isEmpty());
        // Row 0 is gone from the list at once, before OK is pressed.
        QCOMPARE(d.Entries(), QStringList{QString::fromUtf8("表示")});
        QCOMPARE(d.Get<QComboBox>("CBMailTitle")->currentIndex(), -1);
        QVERIFY(d.Get<QLineEdit>("EDeleteHeader")->text().isEmpty());
        QVERIFY(!d.Get<QCheckBox>("CBDelMailMag")->isChecked());
        // OK passes the edited copies to the state. What is left at index 0 must be one whole row:
        // 表示, hyo, false.
        d.Click("BOK");
        QVERIFY(d.state.FFindStrings == LineList{Sjis("表示")});
        QVERIFY(d.state.FFileHeaders == LineList{"hyo"});
        QVERIFY(d.state.FMailMagFlags == LineList{"false"});
    }

    // Columns of unequal length come only from a hand-edited file; a row
    // missing in a column shows empty and its deletion leaves the others whole.
    void shortColumnsFromAHandEditedFile() {
        TDialogRig<TFMailMagazine> d;
        d.LoadAndShow(
            "[Format]\r\nFindString=\"a\",\"b\",\"c\"\r\nFileHeader=ha\r\n"
            "MailMagazine=true,false\r\n");
        auto* box = d.Get<QComboBox>("CBMailTitle");
        // "c" at index 2 lies past the end of both shorter columns, so its fields show as empty
        // and unchecked.
        box->setCurrentIndex(2);
        d.dialog.CBMailTitleChange();
        QVERIFY(d.Get<QLineEdit>("EDeleteHeader")->text().isEmpty());
        QVERIFY(!d.Get<QCheckBox>("CBDelMailMag")->isChecked());
        d.Click("BDelete");
        // After "c" is gone, "b" is the last row. It lies past the end of FileHeader but has a
        // flag, so deleting it removes false and must not touch ha.
        box->setCurrentIndex(1);
        d.dialog.CBMailTitleChange();
        d.Click("BDelete");
        QVERIFY(d.seams.errors.isEmpty());
        d.Click("BOK");
        QVERIFY(d.state.FFindStrings == LineList{"a"});
        QVERIFY(d.state.FFileHeaders == LineList{"ha"});
        QVERIFY(d.state.FMailMagFlags == LineList{"true"});
    }

    void deleteWithoutSelectionIsRefused_data() { NoSelectionRows(); }
    void deleteWithoutSelectionIsRefused() {
        // The selection can be missing in two ways: none was made since the showing, or a deletion
        // has just cleared it.
        QFETCH(bool, afterADeletion);
        TShownDialog d;
        if (afterADeletion) {
            d.Select(1);
            d.Click("BDelete");
        }
        // The list as it stands before the refused click, with one entry if a row was deleted
        // above and two if not.
        const QStringList before = d.Entries();
        d.Click("BDelete");

        QCOMPARE(d.seams.errors.size(), 1);
        // The index in the message is the combo box's -1 for no selection.
        QCOMPARE(Bytes(ToCp932(d.seams.errors[0])),
                 Bytes(Sjis("行が選択されていません (リストのインデックス -1 は範囲外です)")));
        QVERIFY(d.dialog.isVisible());
        QCOMPARE(d.Entries(), before);
        d.Click("BOK");  // the copies are still whole
        QCOMPARE(d.state.FFindStrings.Count(), std::size_t(before.size()));
        QCOMPARE(d.state.FMailMagFlags.Count(), std::size_t(before.size()));
    }

    void cancelChangesNothing_data() { CancelRows(); }
    void cancelChangesNothing() {
        QFETCH(bool, closeBox);
        TShownDialog d;
        // Known contents that differ from what OK would write, since FindString and MailMagazine
        // are absent; an unwanted save would change these bytes.
        d.folder.Write("[Format]\r\nFileHeader=news,hyo\r\n");
        // The working copies are changed in both directions, by an added and a deleted row, before
        // they are dropped.
        d.Add({"ML-info", "ml", true});
        d.Select(0);
        d.Click("BDelete");
        d.Cancel(closeBox);

        QVERIFY(!d.dialog.isVisible());
        QVERIFY(d.state.FFindStrings == kStoredTitles);
        QVERIFY((d.state.FMailMagFlags == LineList{"true", "false"}));
        QCOMPARE(Bytes(d.folder.Bytes()), QByteArray("[Format]\r\nFileHeader=news,hyo\r\n"));
        // The next showing starts from the unchanged state, so neither the added row nor the
        // deletion is remembered.
        d.dialog.show();
        QCOMPARE(d.Entries(), (QStringList{"Weekly News", QString::fromUtf8("表示")}));
    }

    // The state takes the table first; the file that cannot be written is
    // reported and the dialog stays open.
    void unwritableFileShowsTheReason() {
        TShownDialog d(TShownDialog::kTwoRows, TIniPlace::kUnwritable);
        d.Add({"ML-info", "ml", false});
        d.Click("BOK");
        d.ExpectWriteReported();
        // The added row counts as the third and stays in the state even though the write failed.
        QCOMPARE(d.state.FFindStrings.Count(), std::size_t(3));
    }

    // A row added with its box checked sends the next analysed mail to the
    // mail-magazine folder.
    void checkedRowSendsTheNextMailToTheMagazineFolder() {
        TShownDialog d;
        const std::filesystem::path mail = d.folder.Path() / "mail";
        const std::filesystem::path mag = d.folder.Path() / "mag";
        std::filesystem::create_directories(mail);
        std::filesystem::create_directories(mag);
        // The slash is added by hand because the joined path ends in the folder's name.
        d.state.FDefaultPath = mail.string() + "/";
        d.state.FMailMagPath = mag.string() + "/";
        // Extension and date format are fixed here so the file name can be foretold: tech, then
        // 260105 for 5 Jan 2026, then .TXT.
        d.state.FExtension = ".TXT";
        d.state.FDateFormat = "yymmdd";
        d.state.FLineLimit = 10;
        d.state.FAutoSave = true;
        d.Add({"Tech Letter", "tech", true});
        d.Click("BOK");
        QVERIFY(d.seams.errors.isEmpty());

        HeadlessWindow window;
        // Nothing creates no-module.so in the temporary folder, so this runs without a module.
        TMailAnalysis analysis(d.state, window, d.folder.Path() / "no-module.so");
        // The new title Tech Letter stands in the From line, so the row added through the dialog
        // applies to this mail.
        analysis.InputText("From: Tech Letter\r\nDate: 5 Jan 2026\r\n\r\nHello\r\n");
        QVERIFY(d.state.FIsMailMag);
        QVERIFY(std::filesystem::exists(mag / "tech260105.TXT"));
        // An empty ordinary folder shows that the mail was sent to the other folder and not copied
        // to both.
        QVERIFY(std::filesystem::is_empty(mail));
    }
};

// Supplies main() and the QApplication that widgets need. The include after it brings in the moc
// output for the class above, without which its Q_OBJECT parts would not link.
QTEST_MAIN(MailMagazineTest)
#include "MailMagazineTest.moc"
