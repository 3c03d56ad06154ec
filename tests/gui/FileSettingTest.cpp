// The file settings dialog, driven through its widgets.
#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QtTest>

#include "gui/fset.h"
#include "kit/DialogKit.h"
#include "settings/SettingsFile.h"

using namespace scrivette;
using namespace scrivette::test;

using TFileDialog = TDialogRig<TFFileSetting>;

// Checks the dialog through a rig that holds the dialog, its state, a settings folder and scripted
// answers for the folder picker. A test gives the rig a starting state or file text, shows the
// dialog, changes widgets found by object name, presses a button and then compares widgets, state
// and file bytes. Showing fills the controls from the state, OK moves them into the state and then
// into the file, and cancelling leaves both as they were. An answer for the picker must be queued
// before the button that opens it is clicked.
class FileSettingTest : public QObject {
    Q_OBJECT

private:
    // A state as a settings file with all seven keys loads it.
    static TMainState StoredState() {
        // These values match the file lines in okWithoutChangesWritesTheLoadedValues, so a change
        // here needs the same change there. The two flags differ, so a swap between their check
        // boxes shows up.
        TMainState state;
        state.FDefaultPath = "/home/u/\x80mail\xfd/";  // bytes that are no CP932 character
        // In CP932 表 is 0x95 0x5C: its second byte equals an ASCII backslash, which makes this
        // path sensitive to code that looks for separators byte by byte.
        state.FMailMagPath = Sjis("/home/u/表示/");
        state.FExtension = ".TXT";
        state.FDateFormat = "yymmdd";
        state.FLineLimit = 37;
        state.FAutoSave = true;
        state.FHeaderDelete = false;
        return state;
    }
    // The first argument is the tested state, the second the expected one. A failing QCOMPARE
    // normally returns from this helper alone: the test is marked as failed, but the calling test
    // goes on with its next line.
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
        // Pairs of object name and caption. Half-width ﾌｧｲﾙ and full-width ファイル are different
        // characters, and Label5 has a space before its colon, so the texts must stay as typed.
        CaptionRows({{"", "ﾌｧｲﾙ設定ダイアログ"},
                     {"Label1", "ﾒｰﾙ保存ﾌｫﾙﾀﾞ："},
                     {"Label5", "ﾒｰﾙﾏｶﾞｼﾞﾝﾌｫﾙﾀﾞ ："},
                     {"Label2", "ﾒｰﾙ拡張子："},
                     {"Label3", "日付ﾌｫｰﾏｯﾄ："},
                     {"Label4", "ﾒｰﾙ種別判断行数："},
                     {"BMailFolder", "設定"},
                     {"BMailMagPath", "設定"},
                     {"CBAutoSave", "解析後自動保存"},
                     {"CBHeaderDelete", "Web ﾒｰﾙﾍｯﾀﾞ/ﾌｯﾀﾞの削除"},
                     {"BOK", "OK"},
                     {"BCancel", "ｷｬﾝｾﾙ"}});
    }
    // Runs once per row of captions_data, with a new dialog that this test does not show itself.
    // CompareCaption is given just the dialog; the name and text come from the current row.
    void captions() {
        TFileDialog d;
        CompareCaption(d.dialog);
    }

    void fixedLayout() {
        TFileDialog d;
        QCOMPARE(Bytes(ToCp932(d.dialog.font().family())), Bytes(Sjis("ＭＳ Ｐゴシック")));
        // An equal minimum and maximum size keeps the user from resizing the dialog.
        QCOMPARE(d.dialog.minimumSize(), QSize(338, 242));
        QCOMPARE(d.dialog.maximumSize(), QSize(338, 242));
        QVERIFY(d.Get<QLineEdit>("EMailPath")->isReadOnly());
        QVERIFY(d.Get<QLineEdit>("EMailMagPath")->isReadOnly());
        QVERIFY(!d.Get<QLineEdit>("EExt")->isReadOnly());
        // Qt makes push buttons inside a QDialog auto-default unless told otherwise, and Enter in
        // a line edit would then press one of them. The object name in the message tells which
        // button failed.
        for (QPushButton* button : d.dialog.findChildren<QPushButton*>()) {
            QVERIFY2(!button->autoDefault() && !button->isDefault(),
                     qPrintable(button->objectName()));
        }
        // The line limit's field is the arrows' own field.
        QCOMPARE(d.Get<QLineEdit>("ELineLimit")->parentWidget(), d.Get<QSpinBox>("UDLineLimit"));
    }

    void tabOrder() {
        TFileDialog d;
        // ELineLimit is the arrows' own field: one stop with UDLineLimit.
        const QStringList expected = {"BCancel",      "BOK",           "EMailPath",
                                      "BMailFolder",  "EExt",          "EDateFormat",
                                      "UDLineLimit",  "CBAutoSave",    "EMailMagPath",
                                      "BMailMagPath", "CBHeaderDelete"};
        QStringList chain;
        // The focus chain is a ring, so the widget chosen here fixes where the collected list
        // begins.
        QWidget* w = d.Get<QWidget>("BCancel");
        // The chain also holds widgets that are no tab stop, such as labels, so names not in
        // expected are skipped; a new control has to be added to expected to be covered. If a name
        // is missing from the chain, the cap of 100 steps ends the walk and the comparison shows
        // the shorter list.
        for (int i = 0; i < 100 && chain.size() < expected.size(); ++i, w = w->nextInFocusChain()) {
            if (expected.contains(w->objectName()) && !chain.contains(w->objectName()))
                chain.append(w->objectName());
        }
        QCOMPARE(chain, expected);
    }

    // Shown again after a use of the fields, the focus is back at the start.
    void opensWithTheFocusWhereTheTabOrderStarts() {
        TFileDialog d;
        // Both rounds use one dialog. The second starts after a close with EExt focused, which a
        // window remembers as its focus widget unless the dialog sets the focus anew.
        for (int round = 0; round < 2; ++round) {
            d.dialog.show();
            QApplication::setActiveWindow(&d.dialog);
            // There is no focus widget while no window of the application is active, so the wait
            // has to come before the comparison.
            QVERIFY(QTest::qWaitForWindowActive(&d.dialog));
            QCOMPARE(QApplication::focusWidget(), d.Get<QWidget>("BCancel"));
            d.Get<QLineEdit>("EExt")->setFocus();
            d.Click("BCancel");
        }
    }

    void showFillsControlsFromState() {
        TFileDialog d(StoredState());
        d.dialog.show();
        // Turning the field's text back into CP932 must give the state's bytes, which proves the
        // conversion into the field lost nothing.
        QCOMPARE(Bytes(ToCp932(d.Get<QLineEdit>("EMailMagPath")->text())),
                 Bytes(d.state.FMailMagPath));
        QCOMPARE(d.Get<QLineEdit>("EDateFormat")->text(), QString("yymmdd"));
        QCOMPARE(d.Get<QLineEdit>("ELineLimit")->text(), QString("37"));
        QVERIFY(d.Get<QCheckBox>("CBAutoSave")->isChecked());
        QVERIFY(!d.Get<QCheckBox>("CBHeaderDelete")->isChecked());
    }

    void okWithoutChangesWritesTheLoadedValues() {
        // The file holds the seven keys of StoredState plus a [Font] group that has no control
        // here. Flags are stored as 1 and 0, so AutoSave=1 loads as true and HeaderDelete=0 as
        // false.
        const std::vector<std::string> stored = {"[File]",
                                                 "DefaultPath=/home/u/\x80mail\xfd/",
                                                 Sjis("MailMagPath=/home/u/表示/"),
                                                 "Extension=.TXT",
                                                 "[Format]",
                                                 "Date=yymmdd",
                                                 "LineLimit=37",
                                                 "[Setting]",
                                                 "AutoSave=1",
                                                 "HeaderDelete=0",
                                                 "[Font]",
                                                 "Name=Sans"};
        TFileDialog d;
        d.LoadAndShow(CrLfText(stored));
        d.Click("BOK");

        QVERIFY(d.seams.errors.isEmpty());
        QVERIFY(!d.dialog.isVisible());
        QCOMPARE(d.dialog.result(), int(QDialog::Accepted));
        // Comparing the whole file shows that the write keeps the order of lines, the foreign
        // [Font] group, and the bytes 0x80 and 0xFD after their way through a line edit.
        QCOMPARE(Bytes(d.folder.Lines()), Bytes(stored));
        ExpectSameSettings(d.state, StoredState());
    }

    void okWritesTheEditedControlsInOrder() {
        TFileDialog d(StoredState());
        d.dialog.show();
        // Half-width kana take one byte each in CP932, so this extension is four bytes long: the
        // dot, 0xD2, 0xB0 and 0xD9.
        d.Get<QLineEdit>("EExt")->setText(QString::fromUtf8(".ﾒｰﾙ"));
        // An empty format is a value of its own: it is written as "Date=" and the key is not
        // dropped.
        d.Get<QLineEdit>("EDateFormat")->setText(QString());
        d.Get<QSpinBox>("UDLineLimit")->setValue(0);
        d.Get<QCheckBox>("CBAutoSave")->setChecked(false);
        d.Get<QCheckBox>("CBHeaderDelete")->setChecked(true);
        d.Click("BOK");

        QVERIFY(d.seams.errors.isEmpty());
        // The state was handed over directly and no file was written first, so this is the full
        // text that the dialog creates, with groups and keys in their writing order. The mail
        // folder was not edited and keeps its odd bytes.
        std::vector<std::string> expected = {"[File]",
                                             "DefaultPath=/home/u/\x80mail\xfd/",
                                             Sjis("MailMagPath=/home/u/表示/"),
                                             Sjis("Extension=.ﾒｰﾙ"),
                                             "[Format]",
                                             "Date=",
                                             "LineLimit=0",
                                             "[Setting]",
                                             "AutoSave=0",
                                             "HeaderDelete=1"};
        QCOMPARE(Bytes(d.folder.Lines()), Bytes(expected));
        QCOMPARE(Bytes(d.state.FExtension), Bytes(Sjis(".ﾒｰﾙ")));
        QCOMPARE(Bytes(d.state.FDateFormat), QByteArray());
        QCOMPARE(d.state.FLineLimit, 0);
        QVERIFY(!d.state.FAutoSave);
        QVERIFY(d.state.FHeaderDelete);
    }

    void cancelChangesNothing_data() { CancelRows(); }
    void cancelChangesNothing() {
        QFETCH(bool, closeBox);
        TFileDialog d(StoredState());
        // Queued ahead of the click on BMailFolder, so the picker has its answer when it opens.
        d.seams.folderAnswers.emplace_back(QString("/elsewhere"));
        // The file has one key on purpose: a write on cancel would add the other six, even with
        // unchanged values.
        d.folder.Write("[File]\r\nExtension=.TXT\r\n");
        d.dialog.show();
        // One change of each kind: a picked folder, a typed text, a number and a check box. None
        // of them may reach the state before OK.
        d.Click("BMailFolder");
        d.Get<QLineEdit>("EExt")->setText("x");
        d.Get<QSpinBox>("UDLineLimit")->setValue(200);
        d.Get<QCheckBox>("CBHeaderDelete")->setChecked(true);
        d.Cancel(closeBox);

        QVERIFY(!d.dialog.isVisible());
        ExpectSameSettings(d.state, StoredState());
        QCOMPARE(Bytes(d.folder.Bytes()), QByteArray("[File]\r\nExtension=.TXT\r\n"));
        d.dialog.show();  // the next showing shows the stored values
        // The dialog object is the same, so its controls still hold the edits until showing fills
        // them again. EMailPath would otherwise read /elsewhere/ and the arrows 200.
        QCOMPARE(d.Get<QLineEdit>("EMailPath")->text(), FromCp932("/home/u/\x80mail\xfd/"));
        QCOMPARE(d.Get<QLineEdit>("EExt")->text(), QString(".TXT"));
        QCOMPARE(d.Get<QSpinBox>("UDLineLimit")->value(), 37);
        QVERIFY(!d.Get<QCheckBox>("CBHeaderDelete")->isChecked());
    }

    // QDialog by itself rejects and hides on Escape, so this holds just as long as the dialog
    // handles the key differently.
    void escapeClosesNothing() {
        TFileDialog d;
        d.dialog.show();
        QTest::keyClick(&d.dialog, Qt::Key_Escape);
        QVERIFY(d.dialog.isVisible());
    }

    // answer: the picker's folder; an empty row answer means cancelled.
    void folderButtons_data() {
        // Values are streamed into a row in the order of these columns and must have exactly the
        // column's type, hence the spelled-out QByteArray, std::optional and std::string in the
        // rows.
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
        // The 0x5C inside 表 must neither be taken for a separator nor be changed; the one added
        // byte is the slash at the end.
        QTest::newRow("trail byte 0x5C is kept")
            << QByteArray("BMailFolder") << QByteArray("EMailPath")
            << std::optional<QString>(QString::fromUtf8("/srv/表示"))
            << std::string("/srv/\x95\x5c\x8e\xa6/") << false;
        // "/" already ends in a separator, so a second one must not be added to make "//".
        QTest::newRow("root keeps its one separator")
            << QByteArray("BMailFolder") << QByteArray("EMailPath") << std::optional<QString>("/")
            << std::string("/") << false;
        QTest::newRow("cancelled picker keeps the field")
            << QByteArray("BMailFolder") << QByteArray("EMailPath") << std::optional<QString>()
            << std::string("/old/mail/") << false;
        // The four bytes are one emoji in UTF-8, a character CP932 does not have. The field keeps
        // its old folder and one error appears.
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
        // The two folders differ, so a button that fills or reads the wrong field is noticed.
        state.FDefaultPath = "/old/mail/";
        state.FMailMagPath = "/old/mag/";
        TFileDialog d(state);
        d.seams.folderAnswers.emplace_back(answer);
        d.dialog.show();
        d.Click(button.constData());

        QCOMPARE(Bytes(ToCp932(d.Get<QLineEdit>(field.constData())->text())), Bytes(expected));
        QCOMPARE(d.seams.errors.size(), refused ? 1 : 0);
        if (refused) {
            // After the conversion to CP932 the emoji in the message reads as 〓. The size check
            // above returns on a mismatch, so errors[0] exists here.
            QCOMPARE(Bytes(ToCp932(d.seams.errors[0])),
                     Bytes(Sjis("このフォルダ名はShift_JISで表せません: /srv/〓")));
        }
        // The picker starts in the field's folder, without its separator.
        QCOMPARE(d.seams.folderStarts,
                 QStringList{button == "BMailFolder" ? "/old/mail" : "/old/mag"});
        const QByteArray title =
            button == "BMailFolder" ? "ﾒｰﾙ保存ﾌｫﾙﾀﾞ指定" : "ﾒｰﾙﾏｶﾞｼﾞﾝ保存ﾌｫﾙﾀﾞ指定";
        // value(0) gives an empty title when none was recorded, so a missing call fails the
        // comparison and does not index past the end.
        QCOMPARE(Bytes(ToCp932(d.seams.folderTitles.value(0))), Bytes(Sjis(title.constData())));
    }

    void chosenFolderReachesStateAndFileByteForByte() {
        TFileDialog d;
        d.seams.folderAnswers.emplace_back(QString::fromUtf8("/srv/表示"));
        d.dialog.show();
        d.Click("BMailFolder");
        d.Click("BOK");

        const std::string expected = "/srv/\x95\x5c\x8e\xa6/";
        QCOMPARE(Bytes(d.state.FDefaultPath), Bytes(expected));
        QCOMPARE(Bytes(d.folder.Lines().at(1)), Bytes("DefaultPath=" + expected));
    }

    void arrowsStopAtTheirEnds_data() {
        QTest::addColumn<int>("start");
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("expected");
        // Keys are stored as int because the column is declared as int; the test casts them back
        // to Qt::Key.
        QTest::newRow("up stops at 255") << 254 << int(Qt::Key_Up) << 255;
        QTest::newRow("down stops at 0") << 1 << int(Qt::Key_Down) << 0;
    }
    void arrowsStopAtTheirEnds() {
        QFETCH(int, start);
        QFETCH(int, key);
        QFETCH(int, expected);
        TMainState state;
        state.FLineLimit = start;
        TFileDialog d(state);
        d.dialog.show();
        auto* upDown = d.Get<QSpinBox>("UDLineLimit");
        // Three presses go past the limit: 254 becomes 255 and stays there. With wrapping it would
        // run 255, 0, 1. Downwards 1 becomes 0 and stays, where wrapping would end at 254.
        for (int i = 0; i < 3; ++i) QTest::keyClick(upDown, Qt::Key(key));
        QCOMPARE(upDown->value(), expected);
        QCOMPARE(d.Get<QLineEdit>("ELineLimit")->text(), QString::number(expected));
    }

    void unwritableFileShowsTheReason() {
        TFileDialog d(StoredState(), TIniPlace::kUnwritable);
        d.dialog.show();
        // StoredState has .TXT, so finding .MSG in the state afterwards proves that it was updated
        // although the write failed.
        d.Get<QLineEdit>("EExt")->setText(".MSG");
        d.Click("BOK");

        d.ExpectWriteReported();
        QCOMPARE(Bytes(d.state.FExtension), QByteArray(".MSG"));  // the state is taken first
        QVERIFY(!std::filesystem::exists(d.folder.Unwritable()));
    }

    // Every failing step of the write shows a message and leaves the old file.
    void failedWriteLeavesTheOldFile() {
        const std::string old = "[File]\r\nExtension=.TXT\r\n[Font]\r\nName=Sans\r\n";
        TFileDialog d(StoredState());
        d.dialog.show();
        int failures = 0;
        // Round n lets the n-th I/O call fail. If a save made five calls, rounds 1 to 5 would
        // report an error and round 6 would succeed and end the loop. The limit of 100 keeps a
        // save that fails each time from looping forever.
        for (int n = 1; n < 100; ++n) {
            // File and error list are restored before the fault is armed, so the setup cannot use
            // up the failing call and an old error cannot count for this round.
            d.folder.Write(old);
            d.seams.errors.clear();
            io_fault::FailNthCall(n, EIO);
            d.Click("BOK");
            // Disarmed before the checks, since reading the file back is I/O as well.
            io_fault::Reset();
            if (d.seams.errors.isEmpty()) break;
            ++failures;
            QVERIFY(d.dialog.isVisible());
            QCOMPARE(Bytes(d.folder.Bytes()), Bytes(old));
        }
        // Without this a loop whose faults never hit would pass after one clean save. The closed
        // dialog below then shows that the last round did save.
        QVERIFY(failures > 0);
        QVERIFY(!d.dialog.isVisible());
        QVERIFY(Bytes(d.folder.Lines()).contains("Name=Sans"));  // other groups are kept
    }
};

// Supplies main() with the application object and runs the private slots in their order of
// declaration. The .moc include after it is needed because a class with Q_OBJECT is defined in a
// .cpp file.
QTEST_MAIN(FileSettingTest)
#include "FileSettingTest.moc"
