// The file settings dialog, driven through its widgets.
#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QtTest>

#include "gui/FileSettingsDialog.h"
#include "kit/DialogKit.h"
#include "kit/FaultLoop.h"
#include "settings/SettingsFile.h"

using namespace scrivette;
using namespace scrivette::test;

using ShownDialog = DialogRig<FileSettingsDialog>;

// Drives the settings dialog as a user would and compares what ends up in its widgets, in the
// shared state and in the settings file. The rig owns these together with scripted picker answers
// and a list of reported errors. Data flows from state to controls on showing, and from controls
// to state to file on OK; a refused date pattern stops that flow before the state, a failed write
// after it. Tests queue picker answers and write file contents before the click that uses them.
class FileSettingTest : public QObject {
    Q_OBJECT

private:
    // A state as a settings file with all seven keys loads it.
    static MainState StoredState() {
        // Pairs with the file text in okWithoutChangesWritesTheLoadedValues. The keys there have
        // other names than the fields: mailFolder is DefaultPath, magazineFolder is MailMagPath
        // and removeFrame is HeaderDelete.
        MainState state;
        state.mailFolder = "/home/u/\x80mail\xfd/";  // bytes that are no CP932 character
        // 表 encodes as 0x95 0x5C in CP932. The second byte is also the ASCII backslash, so a path
        // routine working on single bytes could mistake it for a separator.
        state.magazineFolder = Sjis("/home/u/表示/");
        state.extension = ".TXT";
        state.dateFormat = "yymmdd";
        state.lineLimit = 37;
        state.autoSave = true;
        state.removeFrame = false;
        return state;
    }
    // Compares tested against expected and stops at the first difference. That normally leaves
    // just this helper, so the calling test is marked as failed but still runs on.
    static void ExpectSameSettings(const MainState& a, const MainState& b) {
        QCOMPARE(Bytes(a.mailFolder), Bytes(b.mailFolder));
        QCOMPARE(Bytes(a.magazineFolder), Bytes(b.magazineFolder));
        QCOMPARE(Bytes(a.extension), Bytes(b.extension));
        QCOMPARE(Bytes(a.dateFormat), Bytes(b.dateFormat));
        QCOMPARE(a.lineLimit, b.lineLimit);
        QCOMPARE(a.autoSave, b.autoSave);
        QCOMPARE(a.removeFrame, b.removeFrame);
    }

private slots:
    void captions_data() {
        // Object names with their captions. The mix of half-width and full-width kana and the
        // space before the colon of magazineFolderLabel belong to the expected texts, so an editor
        // must not normalise them.
        CaptionRows({{"", "ﾌｧｲﾙ設定ダイアログ"},
                     {"mailFolderLabel", "ﾒｰﾙ保存ﾌｫﾙﾀﾞ："},
                     {"magazineFolderLabel", "ﾒｰﾙﾏｶﾞｼﾞﾝﾌｫﾙﾀﾞ ："},
                     {"extensionLabel", "ﾒｰﾙ拡張子："},
                     {"dateFormatLabel", "日付ﾌｫｰﾏｯﾄ："},
                     {"lineLimitLabel", "ﾒｰﾙ種別判断行数："},
                     {"mailFolderButton", "設定"},
                     {"magazineFolderButton", "設定"},
                     {"autoSaveCheck", "解析後自動保存"},
                     {"removeFrameCheck", "Web ﾒｰﾙﾍｯﾀﾞ/ﾌｯﾀﾞの削除"},
                     {"okButton", "OK"},
                     {"cancelButton", "ｷｬﾝｾﾙ"}});
    }
    // Called once per caption row. The dialog is built anew each time and this test does not show
    // it; CompareCaption looks up the row's values itself.
    void captions() {
        ShownDialog d;
        CompareCaption(d.dialog);
    }

    void fixedLayout() {
        ShownDialog d;
        QCOMPARE(Bytes(ToCp932(d.dialog.font().family())), Bytes(Sjis("ＭＳ Ｐゴシック")));
        // Both limits are the same size, which leaves the user nothing to resize.
        QCOMPARE(d.dialog.minimumSize(), QSize(338, 242));
        QCOMPARE(d.dialog.maximumSize(), QSize(338, 242));
        // The folder fields are read-only, so the user changes them through the picker buttons,
        // which add the separator and refuse names that CP932 cannot hold.
        QVERIFY(d.Get<QLineEdit>("mailFolderEdit")->isReadOnly());
        QVERIFY(d.Get<QLineEdit>("magazineFolderEdit")->isReadOnly());
        QVERIFY(!d.Get<QLineEdit>("extensionEdit")->isReadOnly());
        // Inside a QDialog a push button is auto-default unless this is switched off, and Enter in
        // a text field would then trigger it. findChildren searches all levels, so a button added
        // later is covered as well.
        for (QPushButton* button : d.dialog.findChildren<QPushButton*>()) {
            QVERIFY2(!button->autoDefault() && !button->isDefault(),
                     qPrintable(button->objectName()));
        }
        // The line limit's field is the arrows' own field.
        QCOMPARE(d.Get<QLineEdit>("lineLimitEdit")->parentWidget(),
                 d.Get<QSpinBox>("lineLimitSpin"));
    }

    void tabOrder() {
        ShownDialog d;
        // lineLimitEdit_ is the arrows' own field: one stop with lineLimitSpin_.
        const QStringList expected = {
            "cancelButton",         "okButton",        "mailFolderEdit",
            "mailFolderButton",     "extensionEdit",   "dateFormatEdit",
            "lineLimitSpin",        "autoSaveCheck",   "magazineFolderEdit",
            "magazineFolderButton", "removeFrameCheck"};
        QStringList chain;
        // Starting at the cancel button makes it the first entry; the order of the rest comes from
        // the chain.
        QWidget* w = d.Get<QWidget>("cancelButton");
        // The walk stops once eleven names are found or after 100 steps, so a missing widget gives
        // a short list and no endless loop around the ring.
        for (int i = 0; i < 100 && chain.size() < expected.size(); ++i, w = w->nextInFocusChain()) {
            // Labels and inner widgets are in the focus chain too and are passed over. The second
            // test keeps a name from being listed twice when the walk comes round again.
            if (expected.contains(w->objectName()) && !chain.contains(w->objectName()))
                chain.append(w->objectName());
        }
        QCOMPARE(chain, expected);
    }

    // Shown again after a use of the fields, the focus is back at the start.
    void opensWithTheFocusWhereTheTabOrderStarts() {
        ShownDialog d;
        // The second round reuses the dialog after it was closed with the focus in extensionEdit.
        // Qt keeps that as the window's focus widget, so the start position has to be set again on
        // showing.
        for (int round = 0; round < 2; ++round) {
            d.dialog.show();
            QApplication::setActiveWindow(&d.dialog);
            // Focus is given to an active window, so without this wait focusWidget() could still
            // be null.
            QVERIFY(QTest::qWaitForWindowActive(&d.dialog));
            QCOMPARE(QApplication::focusWidget(), d.Get<QWidget>("cancelButton"));
            d.Get<QLineEdit>("extensionEdit")->setFocus();
            d.Click("cancelButton");
        }
    }

    // The state is passed to the rig, but the controls are read after show(), since showing is
    // what fills them.
    void showFillsControlsFromState() {
        ShownDialog d(StoredState());
        d.dialog.show();
        QCOMPARE(Bytes(ToCp932(d.Get<QLineEdit>("magazineFolderEdit")->text())),
                 Bytes(d.state.magazineFolder));
        QCOMPARE(d.Get<QLineEdit>("dateFormatEdit")->text(), QString("yymmdd"));
        // Read from the text field and not from the arrows, which shows that the number 37 also
        // reached the visible text.
        QCOMPARE(d.Get<QLineEdit>("lineLimitEdit")->text(), QString("37"));
        QVERIFY(d.Get<QCheckBox>("autoSaveCheck")->isChecked());
        QVERIFY(!d.Get<QCheckBox>("removeFrameCheck")->isChecked());
    }

    void okWithoutChangesWritesTheLoadedValues() {
        // Seven keys known to the dialog and one foreign group. The flags appear as 1 and 0 and
        // load as true and false.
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
        ShownDialog d;
        // The text goes through loading first, so this test covers the full round: file to state,
        // state to controls, controls back to state and file.
        d.LoadAndShow(CrLfText(stored));
        d.Click("okButton");

        QVERIFY(d.seams.errors.isEmpty());
        QVERIFY(!d.dialog.isVisible());
        QCOMPARE(d.dialog.result(), int(QDialog::Accepted));
        // An unchanged OK must give back the same lines, including [Font] and the bytes 0x80 and
        // 0xFD, which have to survive the conversion to text and back.
        QCOMPARE(Bytes(d.folder.Lines()), Bytes(stored));
        ExpectSameSettings(d.state, StoredState());
    }

    void okWritesTheEditedControlsInOrder() {
        ShownDialog d(StoredState());
        d.dialog.show();
        d.Get<QLineEdit>("extensionEdit")->setText(QString::fromUtf8(".ﾒｰﾙ"));
        d.Get<QLineEdit>("dateFormatEdit")->setText(QString());
        // 0 is the lowest limit the arrows reach and must be stored as a number like the others,
        // as "LineLimit=0".
        d.Get<QSpinBox>("lineLimitSpin")->setValue(0);
        d.Get<QCheckBox>("autoSaveCheck")->setChecked(false);
        d.Get<QCheckBox>("removeFrameCheck")->setChecked(true);
        d.Click("okButton");

        QVERIFY(d.seams.errors.isEmpty());
        // The complete file, since no text was put there before. An empty date format still has
        // its "Date=" line, and the two flags are the reverse of StoredState.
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
        QCOMPARE(Bytes(d.state.extension), Bytes(Sjis(".ﾒｰﾙ")));
        QCOMPARE(Bytes(d.state.dateFormat), QByteArray());
        QCOMPARE(d.state.lineLimit, 0);
        QVERIFY(!d.state.autoSave);
        QVERIFY(d.state.removeFrame);
    }

    // The rows supply closeBox, which d.Cancel takes to choose the way of closing; both ways must
    // discard the edits.
    void cancelChangesNothing_data() { CancelRows(); }
    void cancelChangesNothing() {
        QFETCH(bool, closeBox);
        ShownDialog d(StoredState());
        d.seams.folderAnswers.emplace_back(QString("/elsewhere"));
        // A file with a single key reveals a write on cancel even if the values are unchanged,
        // because six more keys would appear.
        d.folder.Write("[File]\r\nExtension=.TXT\r\n");
        d.dialog.show();
        // The picked folder goes into the field at once but must stay out of the state until OK.
        d.Click("mailFolderButton");
        d.Get<QLineEdit>("extensionEdit")->setText("x");
        d.Get<QSpinBox>("lineLimitSpin")->setValue(200);
        d.Get<QCheckBox>("removeFrameCheck")->setChecked(true);
        d.Cancel(closeBox);

        QVERIFY(!d.dialog.isVisible());
        ExpectSameSettings(d.state, StoredState());
        QCOMPARE(Bytes(d.folder.Bytes()), QByteArray("[File]\r\nExtension=.TXT\r\n"));
        d.dialog.show();  // the next showing shows the stored values
        // Showing must overwrite the leftovers of the cancelled edits: /elsewhere/, x, 200 and the
        // set check box are still in the controls of this same dialog.
        QCOMPARE(d.Get<QLineEdit>("mailFolderEdit")->text(), FromCp932("/home/u/\x80mail\xfd/"));
        QCOMPARE(d.Get<QLineEdit>("extensionEdit")->text(), QString(".TXT"));
        QCOMPARE(d.Get<QSpinBox>("lineLimitSpin")->value(), 37);
        QVERIFY(!d.Get<QCheckBox>("removeFrameCheck")->isChecked());
    }

    void escapeClosesNothing() {
        ShownDialog d;
        d.dialog.show();
        // By default Escape makes a QDialog reject and hide. The key is sent to the dialog itself,
        // so no child widget can swallow it first.
        QTest::keyClick(&d.dialog, Qt::Key_Escape);
        QVERIFY(d.dialog.isVisible());
    }

    // answer: the picker's folder; an empty row answer means cancelled.
    void folderButtons_data() {
        // A row lists its values in this order and with exactly these types, because Qt Test
        // checks them against the columns at run time.
        QTest::addColumn<QByteArray>("button");
        QTest::addColumn<QByteArray>("field");
        QTest::addColumn<std::optional<QString>>("answer");
        QTest::addColumn<std::string>("expected");
        QTest::addColumn<bool>("refused");
        QTest::newRow("mail folder gets its separator")
            << QByteArray("mailFolderButton") << QByteArray("mailFolderEdit")
            << std::optional<QString>("/srv/Mail") << std::string("/srv/Mail/") << false;
        QTest::newRow("magazine folder gets its separator")
            << QByteArray("magazineFolderButton") << QByteArray("magazineFolderEdit")
            << std::optional<QString>("/srv/Mag") << std::string("/srv/Mag/") << false;
        // The picked name has 0x5C as its fourth byte from the end. It has to come through
        // unchanged, with one slash added after the last character.
        QTest::newRow("trail byte 0x5C is kept")
            << QByteArray("mailFolderButton") << QByteArray("mailFolderEdit")
            << std::optional<QString>(QString::fromUtf8("/srv/表示"))
            << std::string("/srv/\x95\x5c\x8e\xa6/") << false;
        // The root folder ends in a separator already; adding another would give "//".
        QTest::newRow("root keeps its one separator")
            << QByteArray("mailFolderButton") << QByteArray("mailFolderEdit")
            << std::optional<QString>("/") << std::string("/") << false;
        QTest::newRow("cancelled picker keeps the field")
            << QByteArray("mailFolderButton") << QByteArray("mailFolderEdit")
            << std::optional<QString>() << std::string("/old/mail/") << false;
        // An emoji given by its UTF-8 bytes. It has no CP932 code, so the old folder stays in the
        // field and an error is reported.
        QTest::newRow("no CP932 name is refused")
            << QByteArray("magazineFolderButton") << QByteArray("magazineFolderEdit")
            << std::optional<QString>(QString::fromUtf8("/srv/\xF0\x9F\x98\x80"))
            << std::string("/old/mag/") << true;
    }
    void folderButtons() {
        QFETCH(QByteArray, button);
        QFETCH(QByteArray, field);
        QFETCH(std::optional<QString>, answer);
        QFETCH(std::string, expected);
        QFETCH(bool, refused);
        MainState state;
        // Two different old folders show whether the button read and changed its own field and not
        // the other one.
        state.mailFolder = "/old/mail/";
        state.magazineFolder = "/old/mag/";
        ShownDialog d(state);
        d.seams.folderAnswers.emplace_back(answer);
        d.dialog.show();
        d.Click(button.constData());

        QCOMPARE(Bytes(ToCp932(d.Get<QLineEdit>(field.constData())->text())), Bytes(expected));
        // Checked before errors[0] is read: with a wrong count the test returns here.
        QCOMPARE(d.seams.errors.size(), refused ? 1 : 0);
        if (refused) {
            // The message names the refused folder, with 〓 standing where the emoji cannot be
            // encoded.
            QCOMPARE(Bytes(ToCp932(d.seams.errors[0])),
                     Bytes(Sjis("このフォルダ名はShift_JISで表せません: /srv/〓")));
        }
        // The picker starts in the field's folder, without its separator.
        QCOMPARE(d.seams.folderStarts,
                 QStringList{button == "mailFolderButton" ? "/old/mail" : "/old/mag"});
        const QByteArray title =
            button == "mailFolderButton" ? "ﾒｰﾙ保存ﾌｫﾙﾀﾞ指定" : "ﾒｰﾙﾏｶﾞｼﾞﾝ保存ﾌｫﾙﾀﾞ指定";
        // With no recorded title value(0) returns an empty string, so the comparison fails
        // cleanly.
        QCOMPARE(Bytes(ToCp932(d.seams.folderTitles.value(0))), Bytes(Sjis(title.constData())));
    }

    void chosenFolderReachesStateAndFileByteForByte() {
        ShownDialog d;
        d.seams.folderAnswers.emplace_back(QString::fromUtf8("/srv/表示"));
        d.dialog.show();
        d.Click("mailFolderButton");
        d.Click("okButton");

        // The same four bytes for 表示 must arrive in the state and in the file, followed by the
        // added slash.
        const std::string expected = "/srv/\x95\x5c\x8e\xa6/";
        QCOMPARE(Bytes(d.state.mailFolder), Bytes(expected));
        QCOMPARE(Bytes(d.folder.Lines().at(1)), Bytes("DefaultPath=" + expected));
    }

    void arrowsStopAtTheirEnds_data() {
        QTest::addColumn<int>("start");
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("expected");
        QTest::newRow("up stops at 255") << 254 << int(Qt::Key_Up) << 255;
        QTest::newRow("down stops at 0") << 1 << int(Qt::Key_Down) << 0;
    }
    void arrowsStopAtTheirEnds() {
        QFETCH(int, start);
        QFETCH(int, key);
        QFETCH(int, expected);
        MainState state;
        state.lineLimit = start;
        ShownDialog d(state);
        d.dialog.show();
        auto* spinBox = d.Get<QSpinBox>("lineLimitSpin");
        // One press reaches the end and two more push against it. From 254 upwards the value stays
        // at 255; a wrapping box would go on to 0 and 1.
        for (int i = 0; i < 3; ++i) QTest::keyClick(spinBox, Qt::Key(key));
        QCOMPARE(spinBox->value(), expected);
        QCOMPARE(d.Get<QLineEdit>("lineLimitEdit")->text(), QString::number(expected));
    }

    void datePatternLeavingTheFolderIsRefused_data() {
        QTest::addColumn<QString>("pattern");
        // A slash would make the formatted date a path with subfolders, quoted dots would lead to
        // the parent folder, and a tab is a control character.
        QTest::newRow("into subfolders") << QString("YYYY/MM/DD");
        QTest::newRow("a quoted climb") << QString("'..'YYMMDD");
        QTest::newRow("a control byte") << QString("YY\tMMDD");
    }
    void datePatternLeavingTheFolderIsRefused() {
        QFETCH(QString, pattern);
        ShownDialog d(StoredState());
        d.dialog.show();
        // Taken before OK is pressed, so the later comparison shows that the refusal came before
        // any write.
        const auto before = d.folder.Lines();
        d.Get<QLineEdit>("dateFormatEdit")->setText(pattern);
        d.Click("okButton");

        QCOMPARE(d.seams.errors.size(), 1);
        // The pattern is quoted in the message after this fixed beginning, so one comparison
        // serves the three rows.
        QVERIFY(Bytes(ToCp932(d.seams.errors[0])).startsWith(Bytes(Sjis("日付ﾌｫｰﾏｯﾄ \""))));
        QVERIFY(d.dialog.isVisible());
        // The pattern is checked before the controls are taken into the state. A failed write is
        // different: there the state already has the new values.
        QCOMPARE(Bytes(d.state.dateFormat), QByteArray("yymmdd"));
        QCOMPARE(Bytes(d.folder.Lines()), Bytes(before));
    }

    void unwritableFileShowsTheReason() {
        ShownDialog d(StoredState(), IniPlace::kUnwritable);
        d.dialog.show();
        // The state starts with .TXT, so .MSG found there later can have come from this field
        // alone.
        d.Get<QLineEdit>("extensionEdit")->setText(".MSG");
        d.Click("okButton");

        d.ExpectWriteReported();
        QCOMPARE(Bytes(d.state.extension), QByteArray(".MSG"));  // the state is taken first
        QVERIFY(!std::filesystem::exists(d.folder.Unwritable()));
    }

    // Every failing step of the write shows a message and leaves the old file.
    void failedWriteLeavesTheOldFile() {
        // Just one of the dialog's keys is present, so a write that got through would change the
        // text and be seen.
        const std::string old = "[File]\r\nExtension=.TXT\r\n[Font]\r\nName=Sans\r\n";
        ShownDialog d(StoredState());
        d.dialog.show();
        int failures = 0;
        // The loop calls this function for run after run with an I/O error armed. QVERIFY2 and
        // QCOMPARE inside return from the lambda and not from the test, so the loop's own result
        // has to be checked afterwards.
        const auto loop = RunFaultLoop({kIoError}, [&](FaultRun& run) {
            d.folder.Write(old);
            d.seams.errors.clear();
            // Armed after the file is written and the errors are cleared, so that the fault falls
            // into the save and not into the preparation.
            run.Arm();
            d.Click("okButton");
            const bool failed = !d.seams.errors.isEmpty();
            // Ends the fault before the file is read back, and tells the loop whether the save
            // reported an error.
            run.Disarm(failed);
            // A run without an error has saved and closed the dialog, so the checks for a failed
            // save do not apply to it.
            if (!failed) return;
            ++failures;
            QVERIFY2(d.dialog.isVisible(), run.Name().c_str());
            QCOMPARE(Bytes(d.folder.Bytes()), Bytes(old));
        });
        QVERIFY2(loop, loop.problems.c_str());
        // Proves that at least one fault hit the save; otherwise the checks inside the loop would
        // never have run.
        QVERIFY(failures > 0);
        QVERIFY(!d.dialog.isVisible());
        QVERIFY(Bytes(d.folder.Lines()).contains("Name=Sans"));  // other groups are kept
    }
};

// Creates main() and the application object and runs the private slots in declaration order. The
// .moc include below belongs to the Q_OBJECT class defined in this .cpp file.
QTEST_MAIN(FileSettingTest)
#include "FileSettingsDialogTest.moc"
