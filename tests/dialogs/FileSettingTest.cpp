// The file settings dialog, driven through its widgets.
#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QtTest>

#include "DialogKit.h"
#include "settings/SettingsFile.h"
#include "settings/fset.h"

using namespace scrivette;
using namespace scrivette::test;

// Drives the file settings dialog through its child widgets, found by object name, and checks what
// the widgets show, what reaches the state and what bytes reach the settings file. A test builds
// its own state, scripted seams, temporary folder and dialog, in an order that lets the dialog go
// first when the test ends. Showing the dialog loads the controls from the state; OK takes them
// back into the state and then writes the file; Cancel and the close box drop them. Folder pickers
// and error messages go through the seams, so no real window waits for an answer. Texts are
// compared as CP932 bytes, the form that state and file hold.
class FileSettingTest : public QObject {
    Q_OBJECT

private:
    // A state as a settings file with all seven keys loads it.
    static TMainState StoredState() {
        // okWithoutChangesWritesTheLoadedValues spells out these same values as file text and
        // compares its result with this state, so a value changed here has to be changed there
        // too.
        TMainState state;
        // The hex escapes end where they should because neither 'm' nor '/' is a hex digit; a
        // letter from a to f right after one would be read as part of the number.
        state.FDefaultPath = "/home/u/\x80mail\xfd/";  // bytes that are no CP932 character
        // In CP932 表 is the two bytes 0x95 0x5C, and 0x5C alone is a backslash. The path therefore
        // shows whether bytes inside a character are mistaken for a separator.
        state.FMailMagPath = Sjis("/home/u/表示/");
        state.FExtension = ".TXT";
        state.FDateFormat = "yymmdd";
        state.FLineLimit = 37;
        state.FAutoSave = true;
        state.FHeaderDelete = false;
        return state;
    }
    // Compares the seven settings the dialog edits, with the strings as raw bytes, so that two
    // different bytes without a CP932 character cannot pass as equal. A failing QCOMPARE returns
    // from this helper only: the test is marked as failed, but its remaining lines still run.
    static void ExpectSameSettings(const TMainState& a, const TMainState& b) {
        QCOMPARE(Bytes(a.FDefaultPath), Bytes(b.FDefaultPath));
        QCOMPARE(Bytes(a.FMailMagPath), Bytes(b.FMailMagPath));
        QCOMPARE(Bytes(a.FExtension), Bytes(b.FExtension));
        QCOMPARE(Bytes(a.FDateFormat), Bytes(b.FDateFormat));
        QCOMPARE(a.FLineLimit, b.FLineLimit);
        QCOMPARE(a.FAutoSave, b.FAutoSave);
        QCOMPARE(a.FHeaderDelete, b.FHeaderDelete);
    }

private slots:
    void captions_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("readable");
        // A null name makes CaptionOf read the window title; the other rows name a child widget.
        QTest::newRow("window") << QString() << QByteArray("ﾌｧｲﾙ設定ダイアログ");
        QTest::newRow("Label1") << "Label1" << QByteArray("ﾒｰﾙ保存ﾌｫﾙﾀﾞ：");
        QTest::newRow("Label5") << "Label5" << QByteArray("ﾒｰﾙﾏｶﾞｼﾞﾝﾌｫﾙﾀﾞ ：");
        QTest::newRow("Label2") << "Label2" << QByteArray("ﾒｰﾙ拡張子：");
        QTest::newRow("Label3") << "Label3" << QByteArray("日付ﾌｫｰﾏｯﾄ：");
        QTest::newRow("Label4") << "Label4" << QByteArray("ﾒｰﾙ種別判断行数：");
        QTest::newRow("BMailFolder") << "BMailFolder" << QByteArray("設定");
        QTest::newRow("BMailMagPath") << "BMailMagPath" << QByteArray("設定");
        QTest::newRow("CBAutoSave") << "CBAutoSave" << QByteArray("解析後自動保存");
        QTest::newRow("CBHeaderDelete") << "CBHeaderDelete" << QByteArray("Web ﾒｰﾙﾍｯﾀﾞ/ﾌｯﾀﾞの削除");
        QTest::newRow("BOK") << "BOK" << QByteArray("OK");
        QTest::newRow("BCancel") << "BCancel" << QByteArray("ｷｬﾝｾﾙ");
    }
    // The dialog is not shown here, so the captions have to be in place once the constructor is
    // done. The expected text is UTF-8 in the table and is converted, because the comparison is
    // made in CP932 bytes.
    void captions() {
        QFETCH(QString, name);
        QFETCH(QByteArray, readable);
        TMainState state;
        TScriptedSeams seams;
        TSettingsFolder folder;
        TFFileSetting dialog(state, folder.Ini(), seams, nullptr);
        QCOMPARE(Bytes(CaptionOf(dialog, name)), Bytes(Sjis(readable.constData())));
    }

    void fixedLayout() {
        TMainState state;
        TScriptedSeams seams;
        TSettingsFolder folder;
        TFFileSetting dialog(state, folder.Ini(), seams, nullptr);
        QCOMPARE(Bytes(ToCp932(dialog.font().family())), Bytes(Sjis("ＭＳ Ｐゴシック")));
        // Equal minimum and maximum sizes are what keep the user from resizing the window.
        QCOMPARE(dialog.minimumSize(), QSize(338, 242));
        QCOMPARE(dialog.maximumSize(), QSize(338, 242));
        // The two folder fields change through their buttons, which add the separator and refuse
        // names CP932 cannot hold; typing into the fields would go round both steps.
        QVERIFY(Child<QLineEdit>(dialog, "EMailPath")->isReadOnly());
        QVERIFY(Child<QLineEdit>(dialog, "EMailMagPath")->isReadOnly());
        QVERIFY(!Child<QLineEdit>(dialog, "EExt")->isReadOnly());
        // Qt makes push buttons in a dialog auto-default unless told otherwise, and Enter in a
        // text field would then press one. With both flags off on each button, Enter cannot set
        // off OK or Cancel by accident.
        for (QPushButton* button : dialog.findChildren<QPushButton*>()) {
            QVERIFY2(!button->autoDefault() && !button->isDefault(),
                     qPrintable(button->objectName()));
        }
        // The line limit's field is the arrows' own field.
        QCOMPARE(Child<QLineEdit>(dialog, "ELineLimit")->parentWidget(),
                 Child<QSpinBox>(dialog, "UDLineLimit"));
    }

    void tabOrder() {
        TMainState state;
        TScriptedSeams seams;
        TSettingsFolder folder;
        TFFileSetting dialog(state, folder.Ini(), seams, nullptr);
        // ELineLimit is the arrows' own field: one stop with UDLineLimit.
        const QStringList expected = {"BCancel",     "BOK",          "EMailPath",     "BMailFolder",
                                      "EExt",        "EDateFormat",  "UDLineLimit",   "CBAutoSave",
                                      "EMailMagPath", "BMailMagPath", "CBHeaderDelete"};
        // Collects the expected names in the order the focus chain reaches them, so the final
        // comparison checks order and completeness at once.
        QStringList chain;
        // The focus chain is a ring without a beginning; the walk has to start at the first
        // expected name, or the same order would come out shifted.
        QWidget* w = Child<QWidget>(dialog, "BCancel");
        // The walk ends when all expected names are found. The limit of 100 steps is for a name
        // that is not in the ring: without it the loop would circle forever, with it the
        // comparison fails and prints the shorter list.
        for (int i = 0; i < 100 && chain.size() < expected.size(); ++i, w = w->nextInFocusChain()) {
            // The ring also runs through widgets that are not listed, and comes back to ones
            // already seen; both are passed over.
            if (expected.contains(w->objectName()) && !chain.contains(w->objectName()))
                chain.append(w->objectName());
        }
        QCOMPARE(chain, expected);
    }

    void showFillsControlsFromState() {
        TMainState state = StoredState();
        TScriptedSeams seams;
        TSettingsFolder folder;
        TFFileSetting dialog(state, folder.Ini(), seams, nullptr);
        // The controls are read after show() because showing is what fills them;
        // cancelChangesNothing relies on the same step to bring the stored values back.
        dialog.show();
        QCOMPARE(Bytes(ToCp932(Child<QLineEdit>(dialog, "EMailMagPath")->text())),
                 Bytes(state.FMailMagPath));
        QCOMPARE(Child<QLineEdit>(dialog, "EDateFormat")->text(), QString("yymmdd"));
        QCOMPARE(Child<QLineEdit>(dialog, "ELineLimit")->text(), QString("37"));
        QVERIFY(Child<QCheckBox>(dialog, "CBAutoSave")->isChecked());
        QVERIFY(!Child<QCheckBox>(dialog, "CBHeaderDelete")->isChecked());
    }

    // Takes the values once round: file to state by LoadSettings, state to controls by show(), and
    // back to state and file by OK. Bytes that are no CP932 character must survive the stay in a
    // QString field, and a group the dialog does not edit must stay in the file.
    void okWithoutChangesWritesTheLoadedValues() {
        TSettingsFolder folder;
        // Only the MailMagPath line goes through Sjis. The line before it already holds raw bytes,
        // which are not valid UTF-8 and so cannot be converted from it.
        const std::string stored = "[File]\r\nDefaultPath=/home/u/\x80mail\xfd/\r\n" +
                                   Sjis("MailMagPath=/home/u/表示/\r\n") +
                                   "Extension=.TXT\r\n[Format]\r\nDate=yymmdd\r\nLineLimit=37\r\n"
                                   "[Setting]\r\nAutoSave=1\r\nHeaderDelete=0\r\n"
                                   "[Font]\r\nName=Sans\r\n";
        // The file has to exist before LoadSettings reads it, and the state has to be loaded
        // before show() copies it into the controls.
        folder.Write(stored);
        TMainState state;
        LoadSettings(folder.Ini(), state);
        TScriptedSeams seams;
        TFFileSetting dialog(state, folder.Ini(), seams, nullptr);
        dialog.show();
        Child<QPushButton>(dialog, "BOK")->click();

        QVERIFY(seams.errors.isEmpty());
        QVERIFY(!dialog.isVisible());
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
        // Lines() leaves out blank lines, so this fixes the order and content of groups and keys
        // but not the spacing between them.
        const std::vector<std::string> expected = {
            "[File]",     "DefaultPath=/home/u/\x80mail\xfd/", Sjis("MailMagPath=/home/u/表示/"),
            "Extension=.TXT", "[Format]", "Date=yymmdd", "LineLimit=37", "[Setting]",
            "AutoSave=1", "HeaderDelete=0", "[Font]", "Name=Sans"};
        QCOMPARE(Bytes(folder.Lines()), Bytes(expected));
        ExpectSameSettings(state, StoredState());
    }

    // No settings file exists beforehand, so the order of groups and keys found at the end is the
    // writer's own and not one kept from an older file.
    void okWritesTheEditedControlsInOrder() {
        TMainState state = StoredState();
        TScriptedSeams seams;
        TSettingsFolder folder;
        TFFileSetting dialog(state, folder.Ini(), seams, nullptr);
        dialog.show();
        Child<QLineEdit>(dialog, "EExt")->setText(QString::fromUtf8(".ﾒｰﾙ"));
        // An emptied field is still written, as "Date=" with nothing behind it; the key does not
        // disappear.
        Child<QLineEdit>(dialog, "EDateFormat")->setText(QString());
        // Zero is the lower end of the range and a real value: it must come out as "LineLimit=0".
        Child<QSpinBox>(dialog, "UDLineLimit")->setValue(0);
        Child<QCheckBox>(dialog, "CBAutoSave")->setChecked(false);
        Child<QCheckBox>(dialog, "CBHeaderDelete")->setChecked(true);
        Child<QPushButton>(dialog, "BOK")->click();

        QVERIFY(seams.errors.isEmpty());
        std::vector<std::string> expected = {"[File]", "DefaultPath=/home/u/\x80mail\xfd/",
                                             Sjis("MailMagPath=/home/u/表示/"),
                                             Sjis("Extension=.ﾒｰﾙ"), "[Format]", "Date=",
                                             "LineLimit=0", "[Setting]", "AutoSave=0",
                                             "HeaderDelete=1"};
        QCOMPARE(Bytes(folder.Lines()), Bytes(expected));
        QCOMPARE(Bytes(state.FExtension), Bytes(Sjis(".ﾒｰﾙ")));
        QCOMPARE(Bytes(state.FDateFormat), QByteArray());
        QCOMPARE(state.FLineLimit, 0);
        QVERIFY(!state.FAutoSave);
        QVERIFY(state.FHeaderDelete);
    }

    void cancelChangesNothing_data() {
        QTest::addColumn<bool>("closeBox");
        QTest::newRow("cancel button") << false;
        QTest::newRow("close box") << true;
    }
    void cancelChangesNothing() {
        QFETCH(bool, closeBox);
        TMainState state = StoredState();
        TScriptedSeams seams;
        // Used up by the click on BMailFolder below, which changes the mail folder field although
        // it is read-only for typing.
        seams.folderAnswers.push_back(QString("/elsewhere"));
        TSettingsFolder folder;
        // The file holds one key only. OK would write all the keys, so any write at all would show
        // in the byte comparison below.
        folder.Write("[File]\r\nExtension=.TXT\r\n");
        TFFileSetting dialog(state, folder.Ini(), seams, nullptr);
        dialog.show();
        Child<QPushButton>(dialog, "BMailFolder")->click();
        Child<QLineEdit>(dialog, "EExt")->setText("x");
        Child<QSpinBox>(dialog, "UDLineLimit")->setValue(200);
        Child<QCheckBox>(dialog, "CBHeaderDelete")->setChecked(true);
        // The close box has to count as Cancel; both ways out are held to the same checks.
        if (closeBox)
            dialog.close();
        else
            Child<QPushButton>(dialog, "BCancel")->click();

        QVERIFY(!dialog.isVisible());
        ExpectSameSettings(state, StoredState());
        // Compares the whole file, line ends included, which Lines() would not show.
        QCOMPARE(Bytes(folder.Bytes()), QByteArray("[File]\r\nExtension=.TXT\r\n"));
        dialog.show();  // the next showing shows the stored values
        QCOMPARE(Child<QLineEdit>(dialog, "EMailPath")->text(), FromCp932("/home/u/\x80mail\xfd/"));
        QCOMPARE(Child<QLineEdit>(dialog, "EExt")->text(), QString(".TXT"));
        QCOMPARE(Child<QSpinBox>(dialog, "UDLineLimit")->value(), 37);
        QVERIFY(!Child<QCheckBox>(dialog, "CBHeaderDelete")->isChecked());
    }

    // A QDialog normally closes on Escape. This one has to stay open, so the key must be caught
    // before the base class acts on it.
    void escapeClosesNothing() {
        TMainState state;
        TScriptedSeams seams;
        TSettingsFolder folder;
        TFFileSetting dialog(state, folder.Ini(), seams, nullptr);
        dialog.show();
        QTest::keyClick(&dialog, Qt::Key_Escape);
        QVERIFY(dialog.isVisible());
    }

    // answer: the picker's folder; an empty row answer means cancelled.
    void folderButtons_data() {
        // button and field are object names, expected is the field's content in CP932 bytes after
        // the click, and refused tells whether an error message must appear.
        QTest::addColumn<QByteArray>("button");
        QTest::addColumn<QByteArray>("field");
        QTest::addColumn<std::optional<QString>>("answer");
        QTest::addColumn<std::string>("expected");
        QTest::addColumn<bool>("refused");
        QTest::newRow("mail folder gets its separator")
            << QByteArray("BMailFolder") << QByteArray("EMailPath")
            << std::optional<QString>("/srv/Mail") << std::string("/srv/Mail/") << false;
        QTest::newRow("magazine folder gets its separator")
            << QByteArray("BMailMagPath") << QByteArray("EMailMagPath")
            << std::optional<QString>("/srv/Mag") << std::string("/srv/Mag/") << false;
        // The bytes 0x95 0x5C 0x8E 0xA6 are 表示. The 0x5C in the middle must be neither changed nor
        // taken for a separator; one '/' is added at the end.
        QTest::newRow("trail byte 0x5C is kept")
            << QByteArray("BMailFolder") << QByteArray("EMailPath")
            << std::optional<QString>(QString::fromUtf8("/srv/表示"))
            << std::string("/srv/\x95\x5c\x8e\xa6/") << false;
        // "/" already ends in a separator, so nothing is added: "//" would be wrong.
        QTest::newRow("root keeps its one separator")
            << QByteArray("BMailFolder") << QByteArray("EMailPath")
            << std::optional<QString>("/") << std::string("/") << false;
        // The missing value is what the picker returns on cancel. The old folder stays and no
        // message is shown.
        QTest::newRow("cancelled picker keeps the field")
            << QByteArray("BMailFolder") << QByteArray("EMailPath") << std::optional<QString>()
            << std::string("/old/mail/") << false;
        // The four bytes are one UTF-8 character that CP932 does not have. The field keeps its old
        // folder, since a converted name would point to a different one.
        QTest::newRow("no CP932 name is refused")
            << QByteArray("BMailMagPath") << QByteArray("EMailMagPath")
            << std::optional<QString>(QString::fromUtf8("/srv/\xF0\x9F\x98\x80"))
            << std::string("/old/mag/") << true;
    }
    void folderButtons() {
        QFETCH(QByteArray, button);
        QFETCH(QByteArray, field);
        QFETCH(std::optional<QString>, answer);
        QFETCH(std::string, expected);
        QFETCH(bool, refused);
        TMainState state;
        // Both fields start with known folders, so a row can tell an untouched field from a
        // changed one, and the start folder shows which of the two was used.
        state.FDefaultPath = "/old/mail/";
        state.FMailMagPath = "/old/mag/";
        TScriptedSeams seams;
        seams.folderAnswers.push_back(answer);
        TSettingsFolder folder;
        TFFileSetting dialog(state, folder.Ini(), seams, nullptr);
        dialog.show();
        Child<QPushButton>(dialog, button.constData())->click();

        QCOMPARE(Bytes(ToCp932(Child<QLineEdit>(dialog, field.constData())->text())),
                 Bytes(expected));
        QCOMPARE(seams.errors.size(), refused ? 1 : 0);
        if (refused) {
            // The message is itself compared in CP932, where the character that cannot be
            // expressed appears as 〓.
            QCOMPARE(Bytes(ToCp932(seams.errors[0])),
                     Bytes(Sjis("このフォルダ名はShift_JISで表せません: /srv/〓")));
        }
        // The picker starts in the field's folder, without its separator.
        QCOMPARE(seams.folderStarts, QStringList{button == "BMailFolder" ? "/old/mail" : "/old/mag"});
        const QByteArray title = button == "BMailFolder" ? "ﾒｰﾙ保存ﾌｫﾙﾀﾞ指定" : "ﾒｰﾙﾏｶﾞｼﾞﾝ保存ﾌｫﾙﾀﾞ指定";
        QCOMPARE(Bytes(ToCp932(seams.folderTitles.value(0))), Bytes(Sjis(title.constData())));
    }

    void chosenFolderReachesStateAndFileByteForByte() {
        TMainState state;
        TScriptedSeams seams;
        seams.folderAnswers.push_back(QString::fromUtf8("/srv/表示"));
        TSettingsFolder folder;
        TFFileSetting dialog(state, folder.Ini(), seams, nullptr);
        dialog.show();
        Child<QPushButton>(dialog, "BMailFolder")->click();
        Child<QPushButton>(dialog, "BOK")->click();

        // Written as raw bytes and not through Sjis, so the expectation does not rest on the
        // converter used elsewhere in these tests.
        const std::string expected = "/srv/\x95\x5c\x8e\xa6/";
        QCOMPARE(Bytes(state.FDefaultPath), Bytes(expected));
        QCOMPARE(Bytes(folder.Lines().at(1)), Bytes("DefaultPath=" + expected));
    }

    void arrowsStopAtTheirEnds_data() {
        QTest::addColumn<int>("start");
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("expected");
        // Each start lies one step from the end, so the first key press must still move the value.
        QTest::newRow("up stops at 255") << 254 << int(Qt::Key_Up) << 255;
        QTest::newRow("down stops at 0") << 1 << int(Qt::Key_Down) << 0;
    }
    void arrowsStopAtTheirEnds() {
        QFETCH(int, start);
        QFETCH(int, key);
        QFETCH(int, expected);
        TMainState state;
        state.FLineLimit = start;
        TScriptedSeams seams;
        TSettingsFolder folder;
        TFFileSetting dialog(state, folder.Ini(), seams, nullptr);
        dialog.show();
        auto* upDown = Child<QSpinBox>(dialog, "UDLineLimit");
        // From 254 the first press gives 255 and the other two must change nothing; a value that
        // wrapped round would end at 1. Downwards it is 1, 0, 0, 0.
        for (int i = 0; i < 3; ++i) QTest::keyClick(upDown, Qt::Key(key));
        QCOMPARE(upDown->value(), expected);
        QCOMPARE(Child<QLineEdit>(dialog, "ELineLimit")->text(), QString::number(expected));
    }

    // Root may write anywhere, so the file is made unwritable by a settings
    // folder that does not exist.
    void unwritableFileShowsTheReason() {
        TMainState state = StoredState();
        TScriptedSeams seams;
        TSettingsFolder folder;
        // The folder "missing" is not created here, and the last check makes sure that the dialog
        // did not create the file either.
        const std::filesystem::path ini = folder.Path() / "missing" / "scrivette.INI";
        TFFileSetting dialog(state, ini, seams, nullptr);
        dialog.show();
        Child<QLineEdit>(dialog, "EExt")->setText(".MSG");
        Child<QPushButton>(dialog, "BOK")->click();

        QCOMPARE(seams.errors.size(), 1);
        QVERIFY(seams.errors[0].contains("scrivette.INI"));
        // The dialog stays open, so the user can try again or cancel with the entries still there.
        QVERIFY(dialog.isVisible());
        // After a failed write the state therefore holds the new values while the file does not.
        // TFWebMail works the other way round and writes the file first.
        QCOMPARE(Bytes(state.FExtension), QByteArray(".MSG"));  // the state is taken first
        QVERIFY(!std::filesystem::exists(ini));
    }

    // Every failing step of the write shows a message and leaves the old file.
    void failedWriteLeavesTheOldFile() {
        TSettingsFolder folder;
        const std::string old = "[File]\r\nExtension=.TXT\r\n[Font]\r\nName=Sans\r\n";
        TMainState state = StoredState();
        TScriptedSeams seams;
        TFFileSetting dialog(state, folder.Ini(), seams, nullptr);
        dialog.show();
        int failures = 0;
        // Round n lets the n-th file call fail, so the rounds move through the write step by step.
        // Once n is larger than the number of calls the write makes, nothing fails, OK succeeds
        // and the loop ends. The limit of 100 keeps a write that goes on failing from looping
        // forever.
        for (int n = 1; n < 100; ++n) {
            // The old file is put back before the fault is set, and the fault is cleared before
            // the file is read again; otherwise the test's own file access could be the call that
            // fails.
            folder.Write(old);
            seams.errors.clear();
            io_fault::FailNthCall(n, EIO);
            Child<QPushButton>(dialog, "BOK")->click();
            io_fault::Reset();
            if (seams.errors.isEmpty()) break;
            ++failures;
            QVERIFY(dialog.isVisible());
            QCOMPARE(Bytes(folder.Bytes()), Bytes(old));
        }
        // If the fault never took effect, the first round would succeed at once and the loop would
        // have checked nothing.
        QVERIFY(failures > 0);
        // Shows that the loop ended with a successful write and not by reaching its limit.
        QVERIFY(!dialog.isVisible());
        QVERIFY(Bytes(folder.Lines()).contains("Name=Sans"));  // other groups are kept
    }
};

// Supplies main() with a QApplication, which widgets need. The include below it brings in the moc
// code for a Q_OBJECT class that is declared in a .cpp file.
QTEST_MAIN(FileSettingTest)
#include "FileSettingTest.moc"
