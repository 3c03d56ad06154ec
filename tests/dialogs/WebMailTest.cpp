// The web-mail settings dialog, driven through its widgets.
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QtTest>

#include "DialogKit.h"
#include "settings/SettingsFile.h"
#include "settings/WEBMAIL.h"

using namespace scrivette;
using namespace scrivette::test;

namespace {

// The dialog shown on a state with one stored service, or none.
class TShownDialog {
public:
    enum TTable { kOneRow, kEmpty };
    // An empty ini stands for the file in the fixture's own folder. The state is filled after the
    // dialog is constructed but before show(), which is early enough because showing is what
    // copies the table from the state.
    explicit TShownDialog(TTable table = kOneRow, std::filesystem::path ini = {})
        : dialog(state, ini.empty() ? folder.Ini() : ini, seams, nullptr) {
        if (table == kOneRow) {
            state.FServiceNames = {"Mail B"};
            state.FHeaderLines = {"8"};
            state.FFooterLines = {"5"};
            state.FServiceStrings = {"Mail B Inbox"};
        }
        dialog.show();
    }
    // Looks the widget up by object name on each call; Child ends the whole run with a message if
    // the name or the type does not fit.
    template <class T>
    T* Get(const char* name) const { return Child<T>(dialog, name); }
    // Fills the add page and presses its button. The row goes into the dialog's copies only; the
    // state gets it with OK. header and footer have to lie within 0 to 100, because a spin box
    // pulls other values to its nearest end.
    void Add(const QString& name, int header, int footer, const QString& string) {
        Get<QLineEdit>("EWebMailName")->setText(name);
        Get<QSpinBox>("UDHeaderLine")->setValue(header);
        Get<QSpinBox>("UDFooterLine")->setValue(footer);
        Get<QLineEdit>("EWebMailString")->setText(string);
        Get<QPushButton>("BAdd")->click();
    }
    // Calls the change handler itself after setting the index, so the row's fields are filled
    // whether or not a change made by code sets the handler off.
    void Select(int row) {
        Get<QComboBox>("CBWebMailName")->setCurrentIndex(row);
        dialog.CBWebMailNameChange();
    }
    // The order is header lines, footer lines, service string; the expected lists in the tests
    // follow it.
    QStringList Shown() const {
        return {Get<QLineEdit>("EDHeaderLine")->text(), Get<QLineEdit>("EDFooterLine")->text(),
                Get<QLineEdit>("EDWebMailString")->text()};
    }
    // Reads the items of the list and not the text in its edit field, so half-typed names do not
    // appear.
    QStringList Entries() const {
        QStringList entries;
        auto* box = Get<QComboBox>("CBWebMailName");
        for (int i = 0; i < box->count(); ++i) entries.append(box->itemText(i));
        return entries;
    }
    // Has to match the row the constructor stores. Tests use it to show that adding and deleting
    // in the dialog left the state alone.
    bool StateIsStored() const {
        return state.FServiceNames == LineList{"Mail B"} && state.FHeaderLines == LineList{"8"} &&
               state.FFooterLines == LineList{"5"} &&
               state.FServiceStrings == LineList{"Mail B Inbox"};
    }

    // Members are built in this order and destroyed in reverse. The dialog works on the three
    // above it, so it has to stay last.
    TSettingsFolder folder;
    TMainState state;
    TScriptedSeams seams;
    TFWebMail dialog;
};

// Three entries, one for each field Shown() returns; a shorter list would never compare equal.
const QStringList kNothingShown = {"", "", ""};

}  // namespace

// Checks the table of web-mail services, which is held as four parallel lists: names, header
// lines, footer lines and service strings. The dialog edits copies of them that it renews on each
// showing; OK writes the file and then the state, and Cancel drops the copies. Most tests start
// from TShownDialog with its one stored row "Mail B", so a row they add gets index 1.
class WebMailTest : public QObject {
    Q_OBJECT

private slots:
    void captions_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("readable");
        // The four field captions occur twice, as Label1 to Label4 and as Label5 to Label8, so the
        // rows are named after the widget and not after the text.
        QTest::newRow("window") << QString() << QByteArray("Webﾒｰﾙ ﾍｯﾀﾞ/ﾌｯﾀ設定");
        QTest::newRow("Label1") << "Label1" << QByteArray("Webﾒｰﾙｻｰﾋﾞｽ名");
        QTest::newRow("Label2") << "Label2" << QByteArray("ﾍｯﾀﾞ行数");
        QTest::newRow("Label3") << "Label3" << QByteArray("ﾌｯﾀ行数");
        QTest::newRow("Label4") << "Label4" << QByteArray("Webﾒｰﾙｻｰﾋﾞｽ判断文字列");
        QTest::newRow("BAdd") << "BAdd" << QByteArray("追加");
        QTest::newRow("Label5") << "Label5" << QByteArray("Webﾒｰﾙｻｰﾋﾞｽ名");
        QTest::newRow("Label6") << "Label6" << QByteArray("ﾍｯﾀﾞ行数");
        QTest::newRow("Label7") << "Label7" << QByteArray("ﾌｯﾀ行数");
        QTest::newRow("Label8") << "Label8" << QByteArray("Webﾒｰﾙｻｰﾋﾞｽ判断文字列");
        QTest::newRow("BDelete") << "BDelete" << QByteArray("削除");
        QTest::newRow("BOK") << "BOK" << QByteArray("OK");
        QTest::newRow("BCancel") << "BCancel" << QByteArray("ｷｬﾝｾﾙ");
    }
    void captions() {
        QFETCH(QString, name);
        QFETCH(QByteArray, readable);
        TShownDialog d;
        QCOMPARE(Bytes(CaptionOf(d.dialog, name)), Bytes(Sjis(readable.constData())));
    }

    void pagesAndReadOnlyFields() {
        TShownDialog d;
        auto* pages = d.Get<QTabWidget>("PageControl1");
        QCOMPARE(Bytes(ToCp932(pages->tabText(0))), Bytes(Sjis("追加")));
        QCOMPARE(Bytes(ToCp932(pages->tabText(1))), Bytes(Sjis("削除")));
        // The dialog opens on the page for adding.
        QCOMPARE(pages->currentWidget(), d.Get<QWidget>("TabSheet1"));
        // The fields that show a selected row are for looking only: a change typed there would
        // have no row to go to.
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
        // Traced through the quoting: the text Inbox, "new" has each inner quote doubled and is
        // then put in quotes as a whole, giving "Inbox, ""new""". Without the outer quotes the
        // comma would split it into two entries.
        QTest::newRow("comma and double quotes")
            << "Inbox, \"new\"" << QByteArray("ServiceString=\"Inbox, \"\"new\"\"\"");
    }
    void addedRowIsWrittenAndReadBack() {
        QFETCH(QString, string);
        QFETCH(QByteArray, stored);
        // Starts with an empty table, so the file must hold this one row and nothing else.
        TShownDialog d(TShownDialog::kEmpty);
        d.Add("Mail A", 12, 3, string);
        d.Get<QPushButton>("BOK")->click();

        QVERIFY(d.seams.errors.isEmpty());
        QVERIFY(!d.dialog.isVisible());
        // The name has a space and is quoted; the plain numbers 12 and 3 are not.
        const QList<QByteArray> expected = {"[WebMail]", "ServiceName=\"Mail A\"", "HeaderLine=12",
                                            "FooterLine=3", stored};
        QCOMPARE(Bytes(d.folder.Lines()), expected);
        const LineList row = {ToCp932(string)};
        QVERIFY(d.state.FServiceNames == LineList{"Mail A"});
        QVERIFY(d.state.FHeaderLines == LineList{"12"});
        QVERIFY(d.state.FFooterLines == LineList{"3"});
        QVERIFY(d.state.FServiceStrings == row);
        // Loads the file into a fresh state, which shows that reading undoes the quoting that
        // writing applied.
        TMainState loaded;  // the next start
        LoadSettings(d.folder.Ini(), loaded);
        QVERIFY(loaded.FServiceStrings == row);
        QVERIFY(loaded.FServiceNames == LineList{"Mail A"});
    }

    void okWithoutChangesWritesTheLoadedTable() {
        // Builds the dialog by hand, because the table has to come from LoadSettings and not from
        // the row TShownDialog stores.
        TSettingsFolder folder;
        // Rows are matched by position in the four lists: the second entries "Mail B", 8, 5 and
        // "Mail B Inbox" belong together.
        const std::vector<std::string> stored = {
            "[WebMail]", "ServiceName=\"Mail A\",\"Mail B\"", "HeaderLine=12,8", "FooterLine=3,5",
            "ServiceString=\"Welcome to Mail A\",\"Mail B Inbox\""};
        std::string text;
        for (const std::string& line : stored) text += line + "\r\n";
        folder.Write(text);
        TMainState state;
        LoadSettings(folder.Ini(), state);
        TScriptedSeams seams;
        TFWebMail dialog(state, folder.Ini(), seams, nullptr);
        dialog.show();
        Child<QPushButton>(dialog, "BOK")->click();
        QVERIFY(seams.errors.isEmpty());
        QCOMPARE(Bytes(folder.Lines()), Bytes(stored));
    }

    void addResetsTheAddPage() {
        TShownDialog d;
        d.Add("Mail A", 12, 3, "Welcome");
        QVERIFY(d.Get<QLineEdit>("EWebMailName")->text().isEmpty());
        QVERIFY(d.Get<QLineEdit>("EWebMailString")->text().isEmpty());
        QCOMPARE(d.Get<QLineEdit>("EHeaderLine")->text(), QString("0"));
        QCOMPARE(d.Get<QLineEdit>("EFooterLine")->text(), QString("0"));
        // A new row goes to the end, so the indexes of the rows before it do not change.
        QCOMPARE(d.Entries(), (QStringList{"Mail B", "Mail A"}));
        // Adding selects nothing; a click on BDelete right afterwards is refused and does not
        // remove the new row.
        QCOMPARE(d.Get<QComboBox>("CBWebMailName")->currentIndex(), -1);
    }

    void arrowsStopAtTheirEnds_data() {
        QTest::addColumn<QByteArray>("upDown");
        QTest::addColumn<int>("start");
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("expected");
        // Both spin boxes run from 0 to 100. Each row starts one step from an end, so the first
        // press still counts.
        QTest::newRow("header up stops at 100") << QByteArray("UDHeaderLine") << 99 << int(Qt::Key_Up) << 100;
        QTest::newRow("header down stops at 0") << QByteArray("UDHeaderLine") << 1 << int(Qt::Key_Down) << 0;
        QTest::newRow("footer up stops at 100") << QByteArray("UDFooterLine") << 99 << int(Qt::Key_Up) << 100;
        QTest::newRow("footer down stops at 0") << QByteArray("UDFooterLine") << 1 << int(Qt::Key_Down) << 0;
    }
    void arrowsStopAtTheirEnds() {
        QFETCH(QByteArray, upDown);
        QFETCH(int, start);
        QFETCH(int, key);
        QFETCH(int, expected);
        TShownDialog d;
        auto* box = d.Get<QSpinBox>(upDown.constData());
        box->setValue(start);
        // From 99 the presses give 100, 100, 100, and from 1 they give 0, 0, 0: the ends hold and
        // do not wrap round.
        for (int i = 0; i < 3; ++i) QTest::keyClick(box, Qt::Key(key));
        QCOMPARE(box->value(), expected);
    }

    void selectingShowsTheRow() {
        TShownDialog d;
        d.Add("Mail A", 12, 3, "Welcome");
        // Row 1 exists only in the dialog's copies so far, so the fields have to be filled from
        // those and not from the state.
        d.Select(1);
        QCOMPARE(d.Shown(), (QStringList{"12", "3", "Welcome"}));
        d.Select(0);
        QCOMPARE(d.Shown(), (QStringList{"8", "5", "Mail B Inbox"}));
    }

    void typingInTheNameBoxSelectsNoRow() {
        TShownDialog d;
        d.Select(0);
        auto* box = d.Get<QComboBox>("CBWebMailName");
        // The typed letter is added to the selected name, which makes "Mail Bx". That is no row
        // any more, so the selection and the three fields have to be cleared.
        QTest::keyClicks(box->lineEdit(), "x");
        QCOMPARE(box->currentIndex(), -1);
        QCOMPARE(box->currentText(), QString("Mail Bx"));
        QCOMPARE(d.Shown(), kNothingShown);
        QCOMPARE(box->count(), 1);  // typed text never becomes a row
        // With no row selected the deletion is refused, although the box still shows a text close
        // to a real name.
        d.Get<QPushButton>("BDelete")->click();
        QCOMPARE(d.seams.errors.size(), 1);
    }

    void deleteRemovesTheRow() {
        TShownDialog d;
        d.Add("Mail A", 12, 3, "Welcome");
        d.Select(0);
        // Row 0 goes and "Mail A" moves up from 1 to 0. The selection is dropped, as the old index
        // would now stand for a different row.
        d.Get<QPushButton>("BDelete")->click();
        QVERIFY(d.seams.errors.isEmpty());
        QCOMPARE(d.Entries(), QStringList{"Mail A"});
        QCOMPARE(d.Get<QComboBox>("CBWebMailName")->currentIndex(), -1);
        QCOMPARE(d.Shown(), kNothingShown);
        d.Get<QPushButton>("BOK")->click();
        // All four lists must lose the same index. If one kept its entry, the name "Mail A" would
        // end up with the line counts or the string of "Mail B".
        QVERIFY(d.state.FServiceNames == LineList{"Mail A"});
        QVERIFY(d.state.FHeaderLines == LineList{"12"});
        QVERIFY(d.state.FFooterLines == LineList{"3"});
        QVERIFY(d.state.FServiceStrings == LineList{"Welcome"});
    }

    void deleteWithoutSelectionIsRefused_data() {
        QTest::addColumn<bool>("afterADeletion");
        QTest::newRow("right after showing") << false;
        QTest::newRow("right after a deletion") << true;
    }
    void deleteWithoutSelectionIsRefused() {
        QFETCH(bool, afterADeletion);
        TShownDialog d;
        // A second row is needed for the case after a deletion: one row is then left that a wrong
        // deletion could remove.
        d.Add("Mail A", 12, 3, "Welcome");
        // After row 0 is deleted, "Mail A" takes its index. A second click must not delete it by
        // using the old index again.
        if (afterADeletion) {
            d.Select(0);
            d.Get<QPushButton>("BDelete")->click();
        }
        const QStringList before = d.Entries();
        d.Get<QPushButton>("BDelete")->click();
        // One message in both cases, so the permitted deletion before it must have shown none.
        QCOMPARE(d.seams.errors.size(), 1);
        QVERIFY(d.dialog.isVisible());
        QCOMPARE(d.Entries(), before);
    }

    void cancelChangesNothing_data() {
        QTest::addColumn<bool>("closeBox");
        QTest::newRow("cancel button") << false;
        QTest::newRow("close box") << true;
    }
    void cancelChangesNothing() {
        QFETCH(bool, closeBox);
        TShownDialog d;
        // Differs from what the dialog would write, so a write on closing could not go unnoticed.
        d.folder.Write("[WebMail]\r\nHeaderLine=8\r\n");
        // Adds one row and deletes the stored one, which leaves the dialog's copies different from
        // the state in both directions.
        d.Add("Mail A", 12, 3, "Welcome");
        d.Select(0);
        d.Get<QPushButton>("BDelete")->click();
        if (closeBox)
            d.dialog.close();
        else
            d.Get<QPushButton>("BCancel")->click();

        QVERIFY(!d.dialog.isVisible());
        QVERIFY(d.StateIsStored());
        QCOMPARE(Bytes(d.folder.Bytes()), QByteArray("[WebMail]\r\nHeaderLine=8\r\n"));
        // The second showing copies the table from the state again: "Mail A" is gone and "Mail B"
        // is back.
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
        d.Get<QPushButton>("BCancel")->click();
        d.dialog.show();
        QCOMPARE(d.Get<QLineEdit>("EWebMailName")->text(), QString("half typed"));
        QCOMPARE(d.Get<QSpinBox>("UDHeaderLine")->value(), 7);
        // The fields still show the row of "Mail B" although the next check finds no row selected:
        // renewing the list resets the index but does not clear the fields.
        QCOMPARE(d.Shown(), (QStringList{"8", "5", "Mail B Inbox"}));
        QCOMPARE(d.Get<QComboBox>("CBWebMailName")->currentIndex(), -1);
    }

    // The file is written before the state: a file that cannot be written
    // leaves the state as it was, and the dialog open.
    void unwritableFileShowsTheReason() {
        TSettingsFolder folder;
        // The path leads into a folder that does not exist, so the write fails for any user, root
        // included.
        TShownDialog d(TShownDialog::kOneRow, folder.Path() / "missing" / "scrivette.INI");
        d.Add("Mail A", 12, 3, "Welcome");
        d.Get<QPushButton>("BOK")->click();
        QCOMPARE(d.seams.errors.size(), 1);
        QVERIFY(d.seams.errors[0].contains("scrivette.INI"));
        QVERIFY(d.dialog.isVisible());
        // The added row is not in the state, which would otherwise be ahead of the file. It is
        // still in the open dialog, so OK can be tried again.
        QVERIFY(d.StateIsStored());
    }
};

QTEST_MAIN(WebMailTest)
#include "WebMailTest.moc"
