// The file-header settings dialog, driven through its widgets.
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QtTest>

#include "analysis/Analysis.h"
#include "analysis/HeadlessWindow.h"
#include "gui/MagazineHeadersDialog.h"
#include "kit/DialogKit.h"
#include "settings/SettingsFile.h"

using namespace scrivette;
using namespace scrivette::test;

namespace {

// One row as typed on the add page. Both texts are UTF-8 and are only pointed to, so they must
// outlive the row.
struct TableRow {
    const char* title;  // readable
    const char* header;
    bool mailMag;
};

// The table is three parallel columns joined by position: row 0 is "Weekly News", news, true and
// row 1 is 表示, hyo, false. The state holds CP932 bytes, hence Sjis(), and keeps the flags as the
// words "true" and "false".
MainState TwoRows() {
    MainState state;
    state.findStrings = {"Weekly News", Sjis("表示")};
    state.fileHeaders = {"news", "hyo"};
    state.magazineFlags = {"true", "false"};
    return state;
}

// The dialog with its controls, shown on a state that has two rows.
class ShownDialog : public DialogRig<MagazineHeadersDialog> {
public:
    enum StartTable { kTwoRows, kEmpty };
    // The state is handed to the rig before the dialog is shown, because showing is what fills the
    // list from it. kEmpty starts from a default state instead.
    explicit ShownDialog(StartTable table = kTwoRows, IniPlace place = IniPlace::kWritable)
        : DialogRig(table == kTwoRows ? TwoRows() : MainState(), place) {
        dialog.show();
    }
    // Types a row into the add page and presses the button. It does not check the outcome, so a
    // test that expects a refusal reads seams.errors itself.
    void Add(const TableRow& row) {
        Get<QLineEdit>("findStringEdit")->setText(QString::fromUtf8(row.title));
        Get<QLineEdit>("addHeaderEdit")->setText(QString::fromUtf8(row.header));
        Get<QCheckBox>("addMagazineCheck")->setChecked(row.mailMag);
        Click("addButton");
    }
    // Pass -1 to select no row. QComboBox emits activated() only for a user's own choice, not for
    // setCurrentIndex(), so the handler is called directly.
    void Select(int row) {
        Get<QComboBox>("findStringCombo")->setCurrentIndex(row);
        dialog.FindStringChosen();
    }
    // This name hides the rig's Entries(), so the call to it has to be qualified.
    QStringList Entries() const { return DialogRig::Entries("findStringCombo"); }
};

// The titles of TwoRows() again, for checking that the state was left alone; the two must be
// changed together.
const LineList kStoredTitles = {"Weekly News", Sjis("表示")};

}  // namespace

// Qt Test stores column values through the meta-type system, so the vector types used in
// addColumn() and QFETCH need this. The macro has to stand at global scope, outside the unnamed
// namespace.
Q_DECLARE_METATYPE(std::vector<TableRow>)
Q_DECLARE_METATYPE(std::vector<std::string>)

class MailMagazineTest : public QObject {
    Q_OBJECT

private slots:
    void captions_data() {
        CaptionRows({{"", "ﾌｧｲﾙﾍｯﾀﾞ設定"},
                     {"addFindStringLabel", "識別文字列："},
                     {"addHeaderLabel", "ﾌｧｲﾙﾍｯﾀﾞ："},
                     {"addMagazineCheck", "ﾒｰﾙﾏｶﾞｼﾞﾝ"},
                     {"addButton", "追加"},
                     {"deleteFindStringLabel", "識別文字列："},
                     {"deleteHeaderLabel", "ﾌｧｲﾙﾍｯﾀﾞ："},
                     {"deleteMagazineCheck", "ﾒｰﾙﾏｶﾞｼﾞﾝ"},
                     {"deleteButton", "削除"},
                     {"okButton", "OK"},
                     {"cancelButton", "ｷｬﾝｾﾙ"}});
    }
    void captions() {
        ShownDialog d;
        CompareCaption(d.dialog);
    }

    void pagesAndReadOnlyControls() {
        ShownDialog d;
        auto* pages = d.Get<QTabWidget>("pages");
        QCOMPARE(Bytes(ToCp932(pages->tabText(0))), Bytes(Sjis("追加")));
        QCOMPARE(Bytes(ToCp932(pages->tabText(1))), Bytes(Sjis("削除")));
        // The delete page opens first although it is the second tab, index 1.
        QCOMPARE(pages->currentWidget(), d.Get<QWidget>("deletePage"));  // first showing
        QVERIFY(d.Get<QLineEdit>("deleteHeaderEdit")->isReadOnly());
        QVERIFY(!d.Get<QCheckBox>("deleteMagazineCheck")->isEnabled());
        QVERIFY(!d.Get<QComboBox>("findStringCombo")->isEditable());
        // Moves to the add page and shows the dialog again; a page reset on every showing would
        // bring back index 1 here.
        pages->setCurrentIndex(0);
        d.dialog.hide();
        d.dialog.show();
        QCOMPARE(pages->currentIndex(), 0);  // later showings keep the page
    }

    void showingListsTheRowsWithNoneSelected() {
        ShownDialog d;
        QCOMPARE(d.Entries(), (QStringList{"Weekly News", QString::fromUtf8("表示")}));
        QCOMPARE(d.Get<QComboBox>("findStringCombo")->currentIndex(), -1);
        QVERIFY(d.Get<QLineEdit>("deleteHeaderEdit")->text().isEmpty());
    }

    void addedRowsAreWritten_data() {
        QTest::addColumn<std::vector<TableRow>>("rows");
        QTest::addColumn<std::vector<std::string>>("expected");
        // The expected lines pin the quoting: titles are quoted even when they need not be, while
        // plain headers such as news and the flags are written bare.
        QTest::newRow("two rows, one a mail magazine")
            << std::vector<TableRow>{{"Weekly News", "news", true}, {"ML-info", "ml", false}}
            << std::vector<std::string>{"[Format]", "FindString=\"Weekly News\",\"ML-info\"",
                                        "FileHeader=news,ml", "MailMagazine=true,false"};
        // A lone empty header is written as "", whereas an empty one between others stays bare, as
        // in news,,"ML news" further down.
        QTest::newRow("a row with empty fields")
            << std::vector<TableRow>{{"", "", false}}
            << std::vector<std::string>{"[Format]", "FindString=\"\"", "FileHeader=\"\"",
                                        "MailMagazine=false"};
        // A quote inside a title is doubled, so 表示 "号外" is stored as "表示 ""号外""" within its outer
        // quotes.
        QTest::newRow("double-byte texts keep every byte")
            << std::vector<TableRow>{{"表示 \"号外\"", "週刊", true}}
            << std::vector<std::string>{"[Format]", Sjis("FindString=\"表示 \"\"号外\"\"\""),
                                        Sjis("FileHeader=週刊"), "MailMagazine=true"};
        // Rows are told apart by position and not by title, so the two x rows keep their own
        // headers a and b and their own flags.
        QTest::newRow("a duplicate is kept")
            << std::vector<TableRow>{{"x", "a", false}, {"x", "b", true}}
            << std::vector<std::string>{"[Format]", "FindString=\"x\",\"x\"", "FileHeader=a,b",
                                        "MailMagazine=false,true"};
    }
    void addedRowsAreWritten() {
        QFETCH(std::vector<TableRow>, rows);
        QFETCH(std::vector<std::string>, expected);
        ShownDialog d(ShownDialog::kEmpty);
        for (const TableRow& row : rows) d.Add(row);
        d.Click("okButton");

        QVERIFY(d.seams.errors.isEmpty());
        QVERIFY(!d.dialog.isVisible());
        // Compares the whole file, so an extra key or a missing line fails as well as a wrong
        // value.
        QCOMPARE(Bytes(d.folder.Lines()), Bytes(expected));
        // The three columns must grow together; a count that differs would shift the later rows
        // against each other.
        QCOMPARE(d.state.findStrings.Count(), rows.size());
        QCOMPARE(d.state.fileHeaders.Count(), rows.size());
        QCOMPARE(d.state.magazineFlags.Count(), rows.size());
        // and they read back as the same rows
        MainState loaded;
        LoadSettings(d.folder.Ini(), loaded);
        QVERIFY(loaded.findStrings == d.state.findStrings);
        QVERIFY(loaded.fileHeaders == d.state.fileHeaders);
        QVERIFY(loaded.magazineFlags == d.state.magazineFlags);
    }

    // The header becomes the start of a saved file's name, as in tech260105.TXT in the last test.
    // With ../../x the name would begin ../../x260105 and point outside the folder, so such
    // headers must be refused when the row is added.
    void headerLeavingTheFolderIsRefused_data() {
        QTest::addColumn<QString>("header");
        QTest::newRow("climbing out") << QString("../../x");
        QTest::newRow("a separator") << QString("sub/");
        QTest::newRow("two dots") << QString("..");
        QTest::newRow("a control byte") << QString("a\x1b");
    }
    void headerLeavingTheFolderIsRefused() {
        QFETCH(QString, header);
        ShownDialog d;
        // The temporary from toUtf8() lives until the end of this statement, which is long enough
        // because Add() has turned the bytes into a QString by then.
        d.Add({"ML-info", header.toUtf8().constData(), false});

        QCOMPARE(d.seams.errors.size(), 1);
        // Only the start of the message is compared, up to the quote that opens after the field's
        // name.
        QVERIFY(Bytes(ToCp932(d.seams.errors[0])).startsWith(Bytes(Sjis("ﾌｧｲﾙﾍｯﾀﾞ \""))));
        QCOMPARE(d.Entries().size(), 2);
        // The refused text stays in the field, so the user can correct it instead of typing it
        // again.
        QCOMPARE(d.Get<QLineEdit>("addHeaderEdit")->text(), header);
        // OK after the refusal must store just the two rows that were there before.
        d.Click("okButton");
        QVERIFY(d.state.fileHeaders == (LineList{"news", "hyo"}));
    }

    void addEmptiesTheAddPageAndSelectsNoRow() {
        ShownDialog d;
        // Selects a row first, so the delete page holds news and a checked box that adding has to
        // clear. Without it the last checks would pass on a page that was never filled.
        d.Select(0);
        d.Add({"ML-info", "ml", true});
        QVERIFY(d.Get<QLineEdit>("findStringEdit")->text().isEmpty());
        QVERIFY(d.Get<QLineEdit>("addHeaderEdit")->text().isEmpty());
        QVERIFY(!d.Get<QCheckBox>("addMagazineCheck")->isChecked());
        QCOMPARE(d.Entries().last(), QString("ML-info"));
        QCOMPARE(d.Get<QComboBox>("findStringCombo")->currentIndex(), -1);
        QVERIFY(d.Get<QLineEdit>("deleteHeaderEdit")->text().isEmpty());
        QVERIFY(!d.Get<QCheckBox>("deleteMagazineCheck")->isChecked());
    }

    void okWithoutChangesWritesTheLoadedTable() {
        // Three rows that are easy to damage: a title with quotes in it, an empty title, and an
        // empty header between two others. The Date line belongs to no column and has to survive
        // the rewrite in its place.
        const std::vector<std::string> stored = {
            "[Format]", "Date=YYMMDD", "FindString=\"a\",\"say \"\"hi\"\"\",\"\"",
            "FileHeader=news,,\"ML news\"", "MailMagazine=false,true,true"};
        // Uses the plain rig because ShownDialog would already be showing its own rows; here the
        // table has to come from the file text.
        DialogRig<MagazineHeadersDialog> d;
        d.LoadAndShow(CrLfText(stored));
        d.Click("okButton");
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
        ShownDialog d;
        // Row 0 is chosen first so that the fields hold news and true. The case with row -1 then
        // proves that they are cleared, not merely empty from the start.
        d.Select(0);
        d.Select(row);
        QCOMPARE(d.Get<QLineEdit>("deleteHeaderEdit")->text(), header);
        QCOMPARE(d.Get<QCheckBox>("deleteMagazineCheck")->isChecked(), mailMag);
    }

    void deleteRemovesTheRowFromEveryColumn() {
        ShownDialog d;
        d.Select(0);
        d.Click("deleteButton");
        QVERIFY(d.seams.errors.isEmpty());
        QCOMPARE(d.Entries(), QStringList{QString::fromUtf8("表示")});
        // The row that moves up into the deleted place is not selected, so a second click on the
        // button cannot remove it by accident.
        QCOMPARE(d.Get<QComboBox>("findStringCombo")->currentIndex(), -1);
        QVERIFY(d.Get<QLineEdit>("deleteHeaderEdit")->text().isEmpty());
        QVERIFY(!d.Get<QCheckBox>("deleteMagazineCheck")->isChecked());
        // The state is compared only after OK, since the dialog works on copies until then.
        d.Click("okButton");
        QVERIFY(d.state.findStrings == LineList{Sjis("表示")});
        QVERIFY(d.state.fileHeaders == LineList{"hyo"});
        QVERIFY(d.state.magazineFlags == LineList{"false"});
    }

    // Columns of unequal length come only from a hand-edited file; a row
    // missing in a column shows empty and its deletion leaves the others whole.
    void shortColumnsFromAHandEditedFile() {
        DialogRig<MagazineHeadersDialog> d;
        d.LoadAndShow(
            "[Format]\r\nFindString=\"a\",\"b\",\"c\"\r\nFileHeader=ha\r\n"
            "MailMagazine=true,false\r\n");
        auto* box = d.Get<QComboBox>("findStringCombo");
        // Row 2 is "c", which has neither a header nor a flag, as FileHeader holds one value and
        // MailMagazine two.
        box->setCurrentIndex(2);
        d.dialog.FindStringChosen();
        QVERIFY(d.Get<QLineEdit>("deleteHeaderEdit")->text().isEmpty());
        QVERIFY(!d.Get<QCheckBox>("deleteMagazineCheck")->isChecked());
        d.Click("deleteButton");
        // Row 1 is "b", which has the flag false but no header. Its deletion must shorten the
        // flags to true and leave ha, the header of row 0, in place.
        box->setCurrentIndex(1);
        d.dialog.FindStringChosen();
        d.Click("deleteButton");
        QVERIFY(d.seams.errors.isEmpty());
        d.Click("okButton");
        QVERIFY(d.state.findStrings == LineList{"a"});
        QVERIFY(d.state.fileHeaders == LineList{"ha"});
        QVERIFY(d.state.magazineFlags == LineList{"true"});
    }

    void deleteWithoutSelectionIsRefused_data() { NoSelectionRows(); }
    void deleteWithoutSelectionIsRefused() {
        QFETCH(bool, afterADeletion);
        ShownDialog d;
        if (afterADeletion) {
            d.Select(1);
            d.Click("deleteButton");
        }
        // Taken after the optional deletion, so it holds two entries in one case and one in the
        // other.
        const QStringList before = d.Entries();
        d.Click("deleteButton");

        QCOMPARE(d.seams.errors.size(), 1);
        // The text carries the index -1, which is what the combo box reports when nothing is
        // selected.
        QCOMPARE(Bytes(ToCp932(d.seams.errors[0])),
                 Bytes(Sjis("行が選択されていません (リストのインデックス -1 は範囲外です)")));
        QVERIFY(d.dialog.isVisible());
        QCOMPARE(d.Entries(), before);
        d.Click("okButton");  // the copies are still whole
        QCOMPARE(d.state.findStrings.Count(), std::size_t(before.size()));
        QCOMPARE(d.state.magazineFlags.Count(), std::size_t(before.size()));
    }

    void cancelChangesNothing_data() { CancelRows(); }
    void cancelChangesNothing() {
        QFETCH(bool, closeBox);
        ShownDialog d;
        // The file holds a FileHeader line only, so a stray write of the table would show up as
        // added lines.
        d.folder.Write("[Format]\r\nFileHeader=news,hyo\r\n");
        // Adds one row and deletes another, so that cancelling has both kinds of change to throw
        // away.
        d.Add({"ML-info", "ml", true});
        d.Select(0);
        d.Click("deleteButton");
        d.Cancel(closeBox);

        QVERIFY(!d.dialog.isVisible());
        QVERIFY(d.state.findStrings == kStoredTitles);
        QVERIFY((d.state.magazineFlags == LineList{"true", "false"}));
        QCOMPARE(Bytes(d.folder.Bytes()), QByteArray("[Format]\r\nFileHeader=news,hyo\r\n"));
        // Showing again must rebuild the list from the state: ML-info is gone and the deleted
        // Weekly News is back.
        d.dialog.show();
        QCOMPARE(d.Entries(), (QStringList{"Weekly News", QString::fromUtf8("表示")}));
    }

    // The state takes the table first; the file that cannot be written is
    // reported and the dialog stays open.
    void unwritableFileShowsTheReason() {
        ShownDialog d(ShownDialog::kTwoRows, IniPlace::kUnwritable);
        d.Add({"ML-info", "ml", false});
        d.Click("okButton");
        d.ExpectWriteReported();
        // Two rows from the start plus the added one, although nothing could be written.
        QCOMPARE(d.state.findStrings.Count(), std::size_t(3));
    }

    // A row added with its box checked sends the next analysed mail to the
    // mail-magazine folder.
    void checkedRowSendsTheNextMailToTheMagazineFolder() {
        ShownDialog d;
        const std::filesystem::path mail = d.folder.Path() / "mail";
        const std::filesystem::path mag = d.folder.Path() / "mag";
        std::filesystem::create_directories(mail);
        std::filesystem::create_directories(mag);
        // path::string() gives no slash at the end here, so one is added to each folder.
        d.state.mailFolder = mail.string() + "/";
        d.state.magazineFolder = mag.string() + "/";
        // These settings decide the name that is looked for below: the header tech, the date 5 Jan
        // 2026 as yymmdd, which is 260105, and .TXT.
        d.state.extension = ".TXT";
        d.state.dateFormat = "yymmdd";
        d.state.lineLimit = 10;
        d.state.autoSave = true;
        d.Add({"Tech Letter", "tech", true});
        d.Click("okButton");
        QVERIFY(d.seams.errors.isEmpty());

        HeadlessWindow window;
        // The module path names a file that this test never creates, so the analysis has to manage
        // without it.
        MailAnalysis analysis(d.state, window, d.folder.Path() / "no-module.so");
        // The From line contains the title added above, which is what makes this mail match the
        // new row.
        analysis.InputText("From: Tech Letter\r\nDate: 5 Jan 2026\r\n\r\nHello\r\n");
        QVERIFY(d.state.isMailMagazine);
        QVERIFY(std::filesystem::exists(mag / "tech260105.TXT"));
        // The file must be in the magazine folder alone, not in both.
        QVERIFY(std::filesystem::is_empty(mail));
    }
};

// Defines main() with a QApplication, so this file makes a test program of its own. The moc file
// is included below because the Q_OBJECT class is declared in a .cpp file.
QTEST_MAIN(MailMagazineTest)
#include "MagazineHeadersDialogTest.moc"
