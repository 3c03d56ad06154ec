// The web-mail settings dialog, driven through its widgets.
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QtTest>

#include "gui/WEBMAIL.h"
#include "kit/DialogKit.h"
#include "settings/SettingsFile.h"

using namespace scrivette;
using namespace scrivette::test;

namespace {

// One service spread over four lists that are read by a common index, with the line counts held as
// strings. The literals return in StateIsStored, which must be kept in step.
TMainState OneRow() {
    TMainState state;
    state.FServiceNames = {"Mail B"};
    state.FHeaderLines = {"8"};
    state.FFooterLines = {"5"};
    state.FServiceStrings = {"Mail B Inbox"};
    return state;
}

// The dialog shown on a state with one stored service, or none.
class TShownDialog : public TDialogRig<TFWebMail> {
public:
    // Picks the starting table: the one service from OneRow, or a default TMainState without
    // services.
    enum TTable { kOneRow, kEmpty };
    // The state and the file's place go to the rig first, then the dialog is shown. Showing copies
    // the state, so a change made to it afterwards would not reach the open dialog.
    explicit TShownDialog(TTable table = kOneRow, TIniPlace place = TIniPlace::kWritable)
        : TDialogRig(table == kOneRow ? OneRow() : TMainState(), place) {
        dialog.show();
    }
    // Fills the four inputs before the click, since the click takes them over as one row and then
    // clears the page. The row is appended to the dialog's copies and reaches the state with BOK.
    void Add(const QString& name, int header, int footer, const QString& string) {
        Get<QLineEdit>("EWebMailName")->setText(name);
        Get<QSpinBox>("UDHeaderLine")->setValue(header);
        Get<QSpinBox>("UDFooterLine")->setValue(footer);
        Get<QLineEdit>("EWebMailString")->setText(string);
        Click("BAdd");
    }
    // The handler is called by hand because the combo box sends no change signal when the index
    // set is the one it already has.
    void Select(int row) {
        Get<QComboBox>("CBWebMailName")->setCurrentIndex(row);
        dialog.CBWebMailNameChange();
    }
    // Returns header lines, footer lines and service string of the delete page, in that order; for
    // the stored service that is 8, 5, Mail B Inbox.
    QStringList Shown() const {
        return {Get<QLineEdit>("EDHeaderLine")->text(), Get<QLineEdit>("EDFooterLine")->text(),
                Get<QLineEdit>("EDWebMailString")->text()};
    }
    // Naming the base class is required, as this overload without parameters hides the inherited
    // one that takes a widget name.
    QStringList Entries() const { return TDialogRig::Entries("CBWebMailName"); }
    // Compares all four lists with the values from OneRow. It is meant for tests that began with
    // kOneRow and expect the state to be untouched.
    bool StateIsStored() const {
        return state.FServiceNames == LineList{"Mail B"} && state.FHeaderLines == LineList{"8"} &&
               state.FFooterLines == LineList{"5"} &&
               state.FServiceStrings == LineList{"Mail B Inbox"};
    }
};

// What Shown returns while no service is chosen: its three fields, all empty.
const QStringList kNothingShown = {"", "", ""};

}  // namespace

// The tests act on the dialog only through widgets looked up by object name, and each builds a new
// rig, so their order does not matter. Edits collect in the dialog's copies until BOK writes them
// to the file and the state or BCancel discards them. The results are then read from the widgets,
// from state, from the file in folder and from the messages in seams.errors.
class WebMailTest : public QObject {
    Q_OBJECT

private slots:
    // The first column is an object name, the second the caption expected on that widget. Label1
    // to Label4 and Label5 to Label8 carry the same four texts on the two pages, so only the name
    // tells them apart.
    void captions_data() {
        CaptionRows({{"", "Webﾒｰﾙ ﾍｯﾀﾞ/ﾌｯﾀ設定"},
                     {"Label1", "Webﾒｰﾙｻｰﾋﾞｽ名"},
                     {"Label2", "ﾍｯﾀﾞ行数"},
                     {"Label3", "ﾌｯﾀ行数"},
                     {"Label4", "Webﾒｰﾙｻｰﾋﾞｽ判断文字列"},
                     {"BAdd", "追加"},
                     {"Label5", "Webﾒｰﾙｻｰﾋﾞｽ名"},
                     {"Label6", "ﾍｯﾀﾞ行数"},
                     {"Label7", "ﾌｯﾀ行数"},
                     {"Label8", "Webﾒｰﾙｻｰﾋﾞｽ判断文字列"},
                     {"BDelete", "削除"},
                     {"BOK", "OK"},
                     {"BCancel", "ｷｬﾝｾﾙ"}});
    }
    void captions() {
        TShownDialog d;
        CompareCaption(d.dialog);
    }

    void pagesAndReadOnlyFields() {
        TShownDialog d;
        auto* pages = d.Get<QTabWidget>("PageControl1");
        QCOMPARE(Bytes(ToCp932(pages->tabText(0))), Bytes(Sjis("追加")));
        QCOMPARE(Bytes(ToCp932(pages->tabText(1))), Bytes(Sjis("削除")));
        QCOMPARE(pages->currentWidget(), d.Get<QWidget>("TabSheet1"));
        // These fields only display the chosen service. They must be both read-only and disabled;
        // the name is passed along to identify a failing one.
        for (const char* name : {"EDHeaderLine", "EDFooterLine", "EDWebMailString"}) {
            QVERIFY2(d.Get<QLineEdit>(name)->isReadOnly(), name);
            QVERIFY2(!d.Get<QLineEdit>(name)->isEnabled(), name);
        }
        QCOMPARE(d.Get<QLineEdit>("EHeaderLine")->text(), QString("0"));
        QCOMPARE(d.Get<QLineEdit>("EFooterLine")->text(), QString("0"));
    }

    void addedRowIsWrittenAndReadBack_data() {
        QTest::addColumn<QString>("string");
        QTest::addColumn<QByteArray>("stored");
        QTest::newRow("plain service string")
            << "Welcome to Mail A" << QByteArray("ServiceString=\"Welcome to Mail A\"");
        // Inner quotes are doubled and the whole value is quoted, so the row ends in three quotes:
        // a doubled one from the text and the closing one. The quoting also keeps the comma from
        // being read as the start of a second service.
        QTest::newRow("comma and double quotes")
            << "Inbox, \"new\"" << QByteArray("ServiceString=\"Inbox, \"\"new\"\"\"");
    }
    void addedRowIsWrittenAndReadBack() {
        QFETCH(QString, string);
        QFETCH(QByteArray, stored);
        // With no stored service, each list in the file has exactly one value and the complete set
        // of lines can be stated below.
        TShownDialog d(TShownDialog::kEmpty);
        d.Add("Mail A", 12, 3, string);
        d.Click("BOK");

        QVERIFY(d.seams.errors.isEmpty());
        // A successful BOK closes the dialog; after a failed write it stays open.
        QVERIFY(!d.dialog.isVisible());
        const QList<QByteArray> expected = {"[WebMail]", "ServiceName=\"Mail A\"", "HeaderLine=12",
                                            "FooterLine=3", stored};
        QCOMPARE(Bytes(d.folder.Lines()), expected);
        // The text typed as Unicode is kept as CP932 in the state, so it is converted before
        // comparing.
        const LineList row = {ToCp932(string)};
        QVERIFY(d.state.FServiceNames == LineList{"Mail A"});
        QVERIFY(d.state.FHeaderLines == LineList{"12"});
        QVERIFY(d.state.FFooterLines == LineList{"3"});
        QVERIFY(d.state.FServiceStrings == row);
        TMainState loaded;  // the next start
        // Reads the file into an empty state, as a new start would, and must yield the text as it
        // was typed, without the doubled quotes.
        LoadSettings(d.folder.Ini(), loaded);
        QVERIFY(loaded.FServiceStrings == row);
        QVERIFY(loaded.FServiceNames == LineList{"Mail A"});
    }

    void okWithoutChangesWritesTheLoadedTable() {
        const std::vector<std::string> stored = {
            "[WebMail]", "ServiceName=\"Mail A\",\"Mail B\"", "HeaderLine=12,8", "FooterLine=3,5",
            "ServiceString=\"Welcome to Mail A\",\"Mail B Inbox\""};
        // Uses the rig directly, because TShownDialog would show the dialog before the settings
        // were loaded and it would then hold copies of an empty table.
        TDialogRig<TFWebMail> d;
        d.LoadAndShow(CrLfText(stored));
        d.Click("BOK");
        QVERIFY(d.seams.errors.isEmpty());
        // The comparison is by line and byte, so it also fixes the order of the keys, the quotes
        // around texts and the bare numbers.
        QCOMPARE(Bytes(d.folder.Lines()), Bytes(stored));
    }

    void addResetsTheAddPage() {
        TShownDialog d;
        d.Add("Mail A", 12, 3, "Welcome");
        QVERIFY(d.Get<QLineEdit>("EWebMailName")->text().isEmpty());
        QVERIFY(d.Get<QLineEdit>("EWebMailString")->text().isEmpty());
        QCOMPARE(d.Get<QLineEdit>("EHeaderLine")->text(), QString("0"));
        QCOMPARE(d.Get<QLineEdit>("EFooterLine")->text(), QString("0"));
        // A new service goes to the end. The parentheses around the list are for the preprocessor,
        // which would otherwise see its comma as a further macro argument.
        QCOMPARE(d.Entries(), (QStringList{"Mail B", "Mail A"}));
        // The index of -1 means that nothing is selected, even though the list now has two rows.
        QCOMPARE(d.Get<QComboBox>("CBWebMailName")->currentIndex(), -1);
    }

    // Each row starts one step from a limit, so the first key press reaches it and the later ones
    // test that it holds.
    void arrowsStopAtTheirEnds_data() {
        QTest::addColumn<QByteArray>("upDown");
        QTest::addColumn<int>("start");
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("expected");
        QTest::newRow("header up stops at 100")
            << QByteArray("UDHeaderLine") << 99 << int(Qt::Key_Up) << 100;
        QTest::newRow("header down stops at 0")
            << QByteArray("UDHeaderLine") << 1 << int(Qt::Key_Down) << 0;
        QTest::newRow("footer up stops at 100")
            << QByteArray("UDFooterLine") << 99 << int(Qt::Key_Up) << 100;
        QTest::newRow("footer down stops at 0")
            << QByteArray("UDFooterLine") << 1 << int(Qt::Key_Down) << 0;
    }
    void arrowsStopAtTheirEnds() {
        QFETCH(QByteArray, upDown);
        QFETCH(int, start);
        QFETCH(int, key);
        QFETCH(int, expected);
        TShownDialog d;
        auto* box = d.Get<QSpinBox>(upDown.constData());
        box->setValue(start);
        // From 1, three presses of Down give 0, 0, 0; from 99, three of Up give 100, 100, 100. The
        // box must neither pass the limit nor wrap to the other end.
        for (int i = 0; i < 3; ++i) QTest::keyClick(box, Qt::Key(key));
        QCOMPARE(box->value(), expected);
    }

    void selectingShowsTheRow() {
        TShownDialog d;
        d.Add("Mail A", 12, 3, "Welcome");
        // The added service is at index 1, after the stored one. Choosing both in turn shows that
        // all three fields follow the index together.
        d.Select(1);
        QCOMPARE(d.Shown(), (QStringList{"12", "3", "Welcome"}));
        d.Select(0);
        QCOMPARE(d.Shown(), (QStringList{"8", "5", "Mail B Inbox"}));
    }

    void typingInTheNameBoxSelectsNoRow() {
        TShownDialog d;
        d.Select(0);
        auto* box = d.Get<QComboBox>("CBWebMailName");
        // Typed into the combo box's own line edit, the x is added to "Mail B". The result names
        // no row, so the index falls to -1 and the fields are emptied.
        QTest::keyClicks(box->lineEdit(), "x");
        QCOMPARE(box->currentIndex(), -1);
        QCOMPARE(box->currentText(), QString("Mail Bx"));
        QCOMPARE(d.Shown(), kNothingShown);
        QCOMPARE(box->count(), 1);  // typed text never becomes a row
        // Exactly one error is expected, as the edited text must not count as a choice of Mail B.
        d.Click("BDelete");
        QCOMPARE(d.seams.errors.size(), 1);
    }

    void deleteRemovesTheRow() {
        TShownDialog d;
        d.Add("Mail A", 12, 3, "Welcome");
        // Deletes the first of two rows, which moves Mail A from index 1 to 0 in the lists.
        d.Select(0);
        d.Click("BDelete");
        QVERIFY(d.seams.errors.isEmpty());
        QCOMPARE(d.Entries(), QStringList{"Mail A"});
        QCOMPARE(d.Get<QComboBox>("CBWebMailName")->currentIndex(), -1);
        QCOMPARE(d.Shown(), kNothingShown);
        d.Click("BOK");
        // Checks the four lists after the move: Mail A must still have 12, 3 and Welcome, which
        // fails if a list was not shortened at the same index.
        QVERIFY(d.state.FServiceNames == LineList{"Mail A"});
        QVERIFY(d.state.FHeaderLines == LineList{"12"});
        QVERIFY(d.state.FFooterLines == LineList{"3"});
        QVERIFY(d.state.FServiceStrings == LineList{"Welcome"});
    }

    void deleteWithoutSelectionIsRefused_data() { NoSelectionRows(); }
    void deleteWithoutSelectionIsRefused() {
        QFETCH(bool, afterADeletion);
        TShownDialog d;
        d.Add("Mail A", 12, 3, "Welcome");
        // In one case nothing was ever chosen; in the other a deletion has just cleared the
        // choice. Mail A is left in the second case and must survive another click.
        if (afterADeletion) {
            d.Select(0);
            d.Click("BDelete");
        }
        // Read after the first deletion where there is one, so only the effect of the refused
        // click is measured.
        const QStringList before = d.Entries();
        d.Click("BDelete");
        QCOMPARE(d.seams.errors.size(), 1);
        QVERIFY(d.dialog.isVisible());
        QCOMPARE(d.Entries(), before);
    }

    void cancelChangesNothing_data() { CancelRows(); }
    void cancelChangesNothing() {
        QFETCH(bool, closeBox);
        TShownDialog d;
        // This short text does not match what BOK would write, so a file that was rewritten on
        // cancelling could not pass as unchanged.
        d.folder.Write("[WebMail]\r\nHeaderLine=8\r\n");
        // Both kinds of edit are pending when the dialog is cancelled, an added row and a deleted
        // one.
        d.Add("Mail A", 12, 3, "Welcome");
        d.Select(0);
        d.Click("BDelete");
        d.Cancel(closeBox);

        QVERIFY(!d.dialog.isVisible());
        QVERIFY(d.StateIsStored());
        QCOMPARE(Bytes(d.folder.Bytes()), QByteArray("[WebMail]\r\nHeaderLine=8\r\n"));
        // The discarded copies are replaced from the state on showing, so the list is back to the
        // single stored service.
        d.dialog.show();
        QCOMPARE(d.Entries(), QStringList{"Mail B"});
    }

    // Showing renews the copies and the list only: the fields keep what
    // they showed when the dialog was closed.
    void showingKeepsTheFields() {
        TShownDialog d;
        d.Select(0);
        d.Get<QLineEdit>("EWebMailName")->setText("half typed");
        d.Get<QSpinBox>("UDHeaderLine")->setValue(7);
        d.Click("BCancel");
        d.dialog.show();
        QCOMPARE(d.Get<QLineEdit>("EWebMailName")->text(), QString("half typed"));
        QCOMPARE(d.Get<QSpinBox>("UDHeaderLine")->value(), 7);
        // These are leftovers from the choice made before closing. The index below is -1 because
        // the list was filled anew, so the fields and the selection no longer belong together.
        QCOMPARE(d.Shown(), (QStringList{"8", "5", "Mail B Inbox"}));
        QCOMPARE(d.Get<QComboBox>("CBWebMailName")->currentIndex(), -1);
    }

    // The file is written before the state: a file that cannot be written
    // leaves the state as it was, and the dialog open.
    void unwritableFileShowsTheReason() {
        TShownDialog d(TShownDialog::kOneRow, TIniPlace::kUnwritable);
        // Gives the dialog something to store; with unchanged copies the final check would pass
        // even if the state were overwritten.
        d.Add("Mail A", 12, 3, "Welcome");
        d.Click("BOK");
        d.ExpectWriteReported();
        QVERIFY(d.StateIsStored());
    }
};

// Builds the main function for this test class. The moc output is included after it because the
// class is declared in this source file.
QTEST_MAIN(WebMailTest)
#include "WebMailTest.moc"
