// The web-mail settings dialog, driven through its widgets.
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QtTest>

#include "gui/WebMailDialog.h"
#include "kit/DialogKit.h"
#include "settings/SettingsFile.h"

using namespace scrivette;
using namespace scrivette::test;

namespace {

// The four lists are parallel: the same index in each describes one service, so they must stay
// equally long. Line counts are kept as text. StateIsStored repeats these values and has to change
// with them.
MainState OneRow() {
    MainState state;
    state.serviceNames = {"Mail B"};
    state.headerLines = {"8"};
    state.footerLines = {"5"};
    state.serviceStrings = {"Mail B Inbox"};
    return state;
}

// The dialog shown on a state with one stored service, or none.
class ShownDialog : public DialogRig<WebMailDialog> {
public:
    // kEmpty starts from a default MainState, for tests in which the added service must be the
    // only one.
    enum StartTable { kOneRow, kEmpty };
    // The base class receives the state before the dialog is shown, and that order matters:
    // showing is when the dialog takes its copies and fills the list.
    explicit ShownDialog(StartTable table = kOneRow, IniPlace place = IniPlace::kWritable)
        : DialogRig(table == kOneRow ? OneRow() : MainState(), place) {
        dialog.show();
    }
    // Goes through the add page as a user would. The new row lands at the end of the list but
    // stays in the dialog's copies; the state changes only with OK.
    void Add(const QString& name, int header, int footer, const QString& string) {
        Get<QLineEdit>("serviceNameEdit")->setText(name);
        Get<QSpinBox>("headerLinesSpin")->setValue(header);
        Get<QSpinBox>("footerLinesSpin")->setValue(footer);
        Get<QLineEdit>("serviceStringEdit")->setText(string);
        Click("addButton");
    }
    // Setting an index that is already current emits no change signal, so ServiceChosen is called
    // directly and runs in that case too.
    void Select(int row) {
        Get<QComboBox>("serviceNameCombo")->setCurrentIndex(row);
        dialog.ServiceChosen();
    }
    // Reads the delete page in the order header lines, footer lines, service string. Expected
    // lists must follow the same order.
    QStringList Shown() const {
        return {Get<QLineEdit>("shownHeaderLinesEdit")->text(),
                Get<QLineEdit>("shownFooterLinesEdit")->text(),
                Get<QLineEdit>("shownServiceStringEdit")->text()};
    }
    // The qualifier is needed: this function hides the base class's Entries, so an unqualified
    // call with an argument would not compile.
    QStringList Entries() const { return DialogRig::Entries("serviceNameCombo"); }
    // Tells whether the state still equals OneRow, so it makes sense only for a dialog started
    // with kOneRow.
    bool StateIsStored() const {
        return state.serviceNames == LineList{"Mail B"} && state.headerLines == LineList{"8"} &&
               state.footerLines == LineList{"5"} &&
               state.serviceStrings == LineList{"Mail B Inbox"};
    }
};

// Three empty strings, one for each field Shown returns; an empty list would differ in length and
// not match.
const QStringList kNothingShown = {"", "", ""};

}  // namespace

// Each test builds its own dialog, so no edits carry over between tests. Input goes through the
// widgets, found by object name, into the dialog's copies; OK writes the settings file and then
// the state, while Cancel drops the copies. Refusals and failures are collected in seams.errors,
// which a test reads instead of meeting a message box.
class WebMailTest : public QObject {
    Q_OBJECT

private slots:
    // Rows pair a widget's object name with its caption. The add and delete pages repeat the same
    // four label texts under different names, so a renamed widget must be renamed here too.
    void captions_data() {
        CaptionRows({{"", "Webﾒｰﾙ ﾍｯﾀﾞ/ﾌｯﾀ設定"},
                     {"addNameLabel", "Webﾒｰﾙｻｰﾋﾞｽ名"},
                     {"addHeaderLinesLabel", "ﾍｯﾀﾞ行数"},
                     {"addFooterLinesLabel", "ﾌｯﾀ行数"},
                     {"addServiceStringLabel", "Webﾒｰﾙｻｰﾋﾞｽ判断文字列"},
                     {"addButton", "追加"},
                     {"deleteNameLabel", "Webﾒｰﾙｻｰﾋﾞｽ名"},
                     {"deleteHeaderLinesLabel", "ﾍｯﾀﾞ行数"},
                     {"deleteFooterLinesLabel", "ﾌｯﾀ行数"},
                     {"deleteServiceStringLabel", "Webﾒｰﾙｻｰﾋﾞｽ判断文字列"},
                     {"deleteButton", "削除"},
                     {"okButton", "OK"},
                     {"cancelButton", "ｷｬﾝｾﾙ"}});
    }
    void captions() {
        ShownDialog d;
        CompareCaption(d.dialog);
    }

    void pagesAndReadOnlyFields() {
        ShownDialog d;
        auto* pages = d.Get<QTabWidget>("pages");
        QCOMPARE(Bytes(ToCp932(pages->tabText(0))), Bytes(Sjis("追加")));
        QCOMPARE(Bytes(ToCp932(pages->tabText(1))), Bytes(Sjis("削除")));
        QCOMPARE(pages->currentWidget(), d.Get<QWidget>("addPage"));
        // The name doubles as the failure message, so a failure inside the loop tells which field
        // it concerns.
        for (const char* name :
             {"shownHeaderLinesEdit", "shownFooterLinesEdit", "shownServiceStringEdit"}) {
            QVERIFY2(d.Get<QLineEdit>(name)->isReadOnly(), name);
            QVERIFY2(!d.Get<QLineEdit>(name)->isEnabled(), name);
        }
        QCOMPARE(d.Get<QLineEdit>("headerLinesEdit")->text(), QString("0"));
        QCOMPARE(d.Get<QLineEdit>("footerLinesEdit")->text(), QString("0"));
    }

    void addedRowIsWrittenAndReadBack_data() {
        QTest::addColumn<QString>("string");
        QTest::addColumn<QByteArray>("stored");
        QTest::newRow("plain service string")
            << "Welcome to Mail A" << QByteArray("ServiceString=\"Welcome to Mail A\"");
        // The value is stored in quotes with inner quotes doubled: Inbox, "new" becomes "Inbox,
        // ""new""". Of the three closing quotes, two stand for the inner one and the last ends the
        // value. The comma is inside the quotes and so does not split the list.
        QTest::newRow("comma and double quotes")
            << "Inbox, \"new\"" << QByteArray("ServiceString=\"Inbox, \"\"new\"\"\"");
    }
    void addedRowIsWrittenAndReadBack() {
        QFETCH(QString, string);
        QFETCH(QByteArray, stored);
        // Starting without a service makes the file hold the added row alone, so its lines can be
        // compared in full.
        ShownDialog d(ShownDialog::kEmpty);
        d.Add("Mail A", 12, 3, string);
        d.Click("okButton");

        QVERIFY(d.seams.errors.isEmpty());
        QVERIFY(!d.dialog.isVisible());
        const QList<QByteArray> expected = {"[WebMail]", "ServiceName=\"Mail A\"", "HeaderLine=12",
                                            "FooterLine=3", stored};
        QCOMPARE(Bytes(d.folder.Lines()), expected);
        // Widgets hold Unicode while the state holds CP932 bytes, so the expected row is converted
        // first.
        const LineList row = {ToCp932(string)};
        QVERIFY(d.state.serviceNames == LineList{"Mail A"});
        QVERIFY(d.state.headerLines == LineList{"12"});
        QVERIFY(d.state.footerLines == LineList{"3"});
        QVERIFY(d.state.serviceStrings == row);
        MainState loaded;  // the next start
        // Loaded into a fresh state, so the values can only have come from the file; this shows
        // that the doubled quotes are undone on reading.
        LoadSettings(d.folder.Ini(), loaded);
        QVERIFY(loaded.serviceStrings == row);
        QVERIFY(loaded.serviceNames == LineList{"Mail A"});
    }

    void okWithoutChangesWritesTheLoadedTable() {
        const std::vector<std::string> stored = {
            "[WebMail]", "ServiceName=\"Mail A\",\"Mail B\"", "HeaderLine=12,8", "FooterLine=3,5",
            "ServiceString=\"Welcome to Mail A\",\"Mail B Inbox\""};
        // The plain rig is used because ShownDialog shows its dialog in the constructor, before a
        // file could be loaded. LoadAndShow does both in the right order.
        DialogRig<WebMailDialog> d;
        d.LoadAndShow(CrLfText(stored));
        d.Click("okButton");
        QVERIFY(d.seams.errors.isEmpty());
        // Names, counts and strings must return in the same order and quoting, so pressing OK
        // without an edit leaves the lines as they were.
        QCOMPARE(Bytes(d.folder.Lines()), Bytes(stored));
    }

    void addResetsTheAddPage() {
        ShownDialog d;
        d.Add("Mail A", 12, 3, "Welcome");
        QVERIFY(d.Get<QLineEdit>("serviceNameEdit")->text().isEmpty());
        QVERIFY(d.Get<QLineEdit>("serviceStringEdit")->text().isEmpty());
        QCOMPARE(d.Get<QLineEdit>("headerLinesEdit")->text(), QString("0"));
        QCOMPARE(d.Get<QLineEdit>("footerLinesEdit")->text(), QString("0"));
        // The extra parentheses keep the comma in the braces from splitting the macro's arguments.
        QCOMPARE(d.Entries(), (QStringList{"Mail B", "Mail A"}));
        // Adding selects nothing on the delete page, so a delete straight after an add has no row
        // to act on.
        QCOMPARE(d.Get<QComboBox>("serviceNameCombo")->currentIndex(), -1);
    }

    void arrowsStopAtTheirEnds_data() {
        QTest::addColumn<QByteArray>("spinBox");
        QTest::addColumn<int>("start");
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("expected");
        QTest::newRow("header up stops at 100")
            << QByteArray("headerLinesSpin") << 99 << int(Qt::Key_Up) << 100;
        QTest::newRow("header down stops at 0")
            << QByteArray("headerLinesSpin") << 1 << int(Qt::Key_Down) << 0;
        QTest::newRow("footer up stops at 100")
            << QByteArray("footerLinesSpin") << 99 << int(Qt::Key_Up) << 100;
        QTest::newRow("footer down stops at 0")
            << QByteArray("footerLinesSpin") << 1 << int(Qt::Key_Down) << 0;
    }
    void arrowsStopAtTheirEnds() {
        QFETCH(QByteArray, spinBox);
        QFETCH(int, start);
        QFETCH(int, key);
        QFETCH(int, expected);
        ShownDialog d;
        auto* box = d.Get<QSpinBox>(spinBox.constData());
        box->setValue(start);
        // One press reaches the limit and two more push against it: from 99 the value goes to 100
        // and stays, from 1 it goes to 0 and stays. A box that wrapped around would end elsewhere.
        for (int i = 0; i < 3; ++i) QTest::keyClick(box, Qt::Key(key));
        QCOMPARE(box->value(), expected);
    }

    void selectingShowsTheRow() {
        ShownDialog d;
        d.Add("Mail A", 12, 3, "Welcome");
        // Row 1 is the service just added, row 0 the stored one. Going back to row 0 shows that
        // the fields are replaced on each choice.
        d.Select(1);
        QCOMPARE(d.Shown(), (QStringList{"12", "3", "Welcome"}));
        d.Select(0);
        QCOMPARE(d.Shown(), (QStringList{"8", "5", "Mail B Inbox"}));
    }

    void typingInTheNameBoxSelectsNoRow() {
        ShownDialog d;
        d.Select(0);
        auto* box = d.Get<QComboBox>("serviceNameCombo");
        // The key lands behind the selected name, giving "Mail Bx". That matches no row, so the
        // selection and the shown fields are dropped.
        QTest::keyClicks(box->lineEdit(), "x");
        QCOMPARE(box->currentIndex(), -1);
        QCOMPARE(box->currentText(), QString("Mail Bx"));
        QCOMPARE(d.Shown(), kNothingShown);
        QCOMPARE(box->count(), 1);  // typed text never becomes a row
        // With no row selected the click must be refused, not applied to the service chosen before
        // the typing.
        d.Click("deleteButton");
        QCOMPARE(d.seams.errors.size(), 1);
    }

    void deleteRemovesTheRow() {
        ShownDialog d;
        d.Add("Mail A", 12, 3, "Welcome");
        d.Select(0);
        d.Click("deleteButton");
        QVERIFY(d.seams.errors.isEmpty());
        QCOMPARE(d.Entries(), QStringList{"Mail A"});
        QCOMPARE(d.Get<QComboBox>("serviceNameCombo")->currentIndex(), -1);
        QCOMPARE(d.Shown(), kNothingShown);
        d.Click("okButton");
        // The remaining service must keep its own values. If one list lost a different index than
        // the others, 8 or 5 would turn up here beside Mail A.
        QVERIFY(d.state.serviceNames == LineList{"Mail A"});
        QVERIFY(d.state.headerLines == LineList{"12"});
        QVERIFY(d.state.footerLines == LineList{"3"});
        QVERIFY(d.state.serviceStrings == LineList{"Welcome"});
    }

    void deleteWithoutSelectionIsRefused_data() { NoSelectionRows(); }
    void deleteWithoutSelectionIsRefused() {
        QFETCH(bool, afterADeletion);
        ShownDialog d;
        d.Add("Mail A", 12, 3, "Welcome");
        // After the deletion one row is still in the list but none is selected, so the next click
        // must not take the neighbour.
        if (afterADeletion) {
            d.Select(0);
            d.Click("deleteButton");
        }
        // Taken after the optional deletion, so the comparison covers the refused click alone.
        const QStringList before = d.Entries();
        d.Click("deleteButton");
        QCOMPARE(d.seams.errors.size(), 1);
        QVERIFY(d.dialog.isVisible());
        QCOMPARE(d.Entries(), before);
    }

    void cancelChangesNothing_data() { CancelRows(); }
    void cancelChangesNothing() {
        QFETCH(bool, closeBox);
        ShownDialog d;
        // The file differs from what OK would write for this state, so any write on cancelling
        // would show in the byte comparison.
        d.folder.Write("[WebMail]\r\nHeaderLine=8\r\n");
        d.Add("Mail A", 12, 3, "Welcome");
        d.Select(0);
        d.Click("deleteButton");
        d.Cancel(closeBox);

        QVERIFY(!d.dialog.isVisible());
        QVERIFY(d.StateIsStored());
        QCOMPARE(Bytes(d.folder.Bytes()), QByteArray("[WebMail]\r\nHeaderLine=8\r\n"));
        // Showing again refills the list from the state: the added Mail A is gone and the deleted
        // Mail B is back.
        d.dialog.show();
        QCOMPARE(d.Entries(), QStringList{"Mail B"});
    }

    // Showing renews the copies and the list only: the fields keep what
    // they showed when the dialog was closed.
    void showingKeepsTheFields() {
        ShownDialog d;
        d.Select(0);
        d.Get<QLineEdit>("serviceNameEdit")->setText("half typed");
        d.Get<QSpinBox>("headerLinesSpin")->setValue(7);
        d.Click("cancelButton");
        d.dialog.show();
        QCOMPARE(d.Get<QLineEdit>("serviceNameEdit")->text(), QString("half typed"));
        QCOMPARE(d.Get<QSpinBox>("headerLinesSpin")->value(), 7);
        // The fields still show the row chosen before closing although the refilled list has no
        // selection, so they say nothing about what a delete would act on.
        QCOMPARE(d.Shown(), (QStringList{"8", "5", "Mail B Inbox"}));
        QCOMPARE(d.Get<QComboBox>("serviceNameCombo")->currentIndex(), -1);
    }

    // The file is written before the state: a file that cannot be written
    // leaves the state as it was, and the dialog open.
    void unwritableFileShowsTheReason() {
        ShownDialog d(ShownDialog::kOneRow, IniPlace::kUnwritable);
        // The pending row gives the last check its force: without it the state would equal the
        // stored one even if it were set before the write.
        d.Add("Mail A", 12, 3, "Welcome");
        d.Click("okButton");
        d.ExpectWriteReported();
        QVERIFY(d.StateIsStored());
    }
};

// The generated main runs the slots of this class. Its Q_OBJECT stands in a source file, hence the
// moc include below.
QTEST_MAIN(WebMailTest)
#include "WebMailDialogTest.moc"
