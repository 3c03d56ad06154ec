// The window's learnt web-mail frame, its marks of why a mail got its
// name, and taking back the last save.
#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QDialog>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QStatusBar>
#include <QTextBlock>
#include <QTimer>
#include <QtTest>
#include <memory>

#include "analysis/Texts.h"
#include "gui/MainWindow.h"
#include "gui/QtText.h"
#include "gui/TraceMarks.h"
#include "kit/QtKit.h"

using namespace scrivette;
using namespace scrivette::test;
namespace fs = std::filesystem;

namespace {

// A mail inside its web-mail frame: two header lines above and one footer line below, the same on
// every page, while the mail between them varies in content and length.
QString Page(const char* mail) {
    return QString::fromUtf8("ポストボックス\n受信箱 | 送信箱\n") + QString::fromUtf8(mail) +
           QStringLiteral("\n(c) Postbox\n");
}

// The window under test with its own folder and scripted dialogs. The form is made last, in the
// constructor's body, because the settings file it is given must be written first; declared last,
// it is also destroyed before the seams it refers to.
struct Window {
    TempFolder folder;
    ScriptedSeams seams;
    std::unique_ptr<MainWindow> form;

    explicit Window(const std::string& more = {}) {
        fs::create_directories(folder.Path() / "mail");
        // The extra text follows the [Setting] section's last key, so a bare "AutoSave=1\r\n"
        // lands in that section. A new section would need its own heading in the text.
        WriteBytes(folder.Ini(), "[File]\r\nDefaultPath=" + (folder.Path() / "mail").string() +
                                     "/\r\n[Format]\r\nFindString=\"taro@example.jp\"\r\n"
                                     "FileHeader=taro\r\nMailMagazine=false\r\n[Setting]\r\n"
                                     "HeaderDelete=1\r\n" +
                                     more);
        form = std::make_unique<MainWindow>(seams, folder.Ini(), folder.Path());
    }
    QPlainTextEdit* Memo() const { return form->findChild<QPlainTextEdit*>("memo"); }
    QString Status() const { return form->findChild<QStatusBar*>("statusBar")->currentMessage(); }
    // Takes the user's path, clipboard then action, so whatever the window does on a paste runs
    // too: the tests rely on it for the marks, the automatic save and the remembered inputs.
    void Paste(const QString& text) {
        QGuiApplication::clipboard()->setText(text);
        form->findChild<QAction*>("pasteAction")->trigger();
    }
    void Trigger(const char* name) { form->findChild<QAction*>(name)->trigger(); }
};

}  // namespace

class WindowWhyTest : public QObject {
    Q_OBJECT
private slots:
    // QtTest runs this before each test function and each of its data rows. The trash of the save
    // tests is looked for under this data folder, so both variables must be set before a window
    // saves or deletes anything.
    void init() {
        home_.emplace();
        qputenv("HOME", QByteArray::fromStdString(home_->Path().string()));
        qputenv("XDG_DATA_HOME", QByteArray::fromStdString((home_->Path() / "data").string()));
    }
    void cleanup() { home_.reset(); }

    void learnsTheFrameOfTheLastTwoPastes_data() {
        QTest::addColumn<bool>("ok");
        QTest::newRow("OK stores the row") << true;
        QTest::newRow("Cancel stores nothing") << false;
    }
    void learnsTheFrameOfTheLastTwoPastes() {
        QFETCH(bool, ok);
        Window w;
        w.Paste(Page("Date: Mon, 5 Jan 1998 12:34:56 +0900\nhello"));
        // The pages differ in their dates and in length, one body line against two. From the top
        // they agree for two lines, until the dates differ; from the bottom just the footer
        // agrees, before "hello" meets "now".
        w.Paste(Page("Date: Tue, 6 Jan 1998 01:02:03 +0900\nbye\nnow"));
        QString shownString;
        int shownHeader = -1;
        int struck = 0;
        // Queued before the action is triggered, because the modal dialog holds up that call until
        // it is closed; the timer fires inside the dialog's own event loop. What is seen there is
        // copied to locals, to be compared once the dialog has gone.
        QTimer::singleShot(0, [&] {
            auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
            QVERIFY(dialog);
            shownString = dialog->findChild<QLineEdit*>("serviceStringEdit")->text();
            shownHeader = dialog->findChild<QSpinBox*>("headerLinesSpin")->value();
            auto* preview = dialog->findChild<QPlainTextEdit*>("framePreview");
            // Counts lines by the format of their first fragment, which is enough as long as a
            // line is struck out as a whole.
            for (QTextBlock b = preview->document()->begin(); b.isValid(); b = b.next())
                if (b.begin().fragment().charFormat().fontStrikeOut()) ++struck;
            dialog->findChild<QPushButton*>(ok ? "okButton" : "cancelButton")->click();
        });
        w.Trigger("learnFrameAction");
        QCOMPARE(shownString, QString::fromUtf8("ポストボックス"));
        QCOMPARE(shownHeader, 2);
        QCOMPARE(struck, 3);  // two header lines and the footer of the last paste
        QVERIFY(w.seams.errors.isEmpty());
        // The settings written by Window have no [WebMail] section, so finding one shows that the
        // dialog stored its row.
        const bool stored = ReadBytes(w.folder.Ini()).find("[WebMail]") != std::string::npos;
        QCOMPARE(stored, ok);
        // A third paste of the page: its frame goes when the row was stored.
        w.Paste(Page("Date: Wed, 7 Jan 1998 10:00:00 +0900\nthird"));
        const QString memo = w.Memo()->toPlainText();
        QCOMPARE(memo.contains(QString::fromUtf8("ポストボックス")), !ok);
        QVERIFY(memo.contains("third"));
    }

    void learningNeedsTwoPastesWithAFrame() {
        Window w;
        w.Trigger("learnFrameAction");
        QCOMPARE(w.seams.errors, QStringList{FromCp932(texts::learn::kNotEnoughInputs)});
        w.Paste("one\nDate: Mon, 5 Jan 1998 12:34:56 +0900");
        w.Paste("two\nDate: Mon, 6 Jan 1998 12:34:56 +0900\nthree");
        // These two inputs share neither their first line ("one", "two") nor their last (a date
        // line, "three"), so no frame can be found. The seams keep the earlier error, hence a list
        // of two with the new one at index 1.
        w.Trigger("learnFrameAction");
        QCOMPARE(w.seams.errors.size(), 2);
        QCOMPARE(w.seams.errors[1], FromCp932(texts::learn::kNoCommonFrame));
    }

    void marksTheDateLineAndTheMatchedText() {
        Window w;
        w.Paste("From: taro@example.jp\nDate: Mon, 5 Jan 1998 12:34:56 +0900\n\nbody");
        const QString before = w.Memo()->toPlainText();
        const QList<QTextEdit::ExtraSelection> marks = w.Memo()->extraSelections();
        QCOMPARE(marks.size(), 2);
        QCOMPARE(marks[0].cursor.block().blockNumber(), 1);
        QCOMPARE(marks[0].format.background().color(), QColor(kDateLineColour));
        QCOMPARE(marks[1].cursor.selectedText(), QString("taro@example.jp"));
        QCOMPARE(marks[1].format.background().color(), QColor(kRuleColour));
        QCOMPARE(w.Memo()->toPlainText(), before);  // marks, not a change of the text
        const QString tip = w.form->findChild<QStatusBar*>("statusBar")->toolTip();
        QVERIFY2(tip.contains(QString::fromUtf8("\"taro@example.jp\" が 1 行目")), qPrintable(tip));
        QVERIFY2(tip.contains(QString::fromUtf8("日付行: 2 行目 (1998-01-05)")), qPrintable(tip));
        // A mail with neither a match nor a date must also clear the marks of the one before.
        w.Paste("nobody\nno date");
        QVERIFY(w.Memo()->extraSelections().isEmpty());
        const QString none = w.form->findChild<QStatusBar*>("statusBar")->toolTip();
        QVERIFY(none.contains(FromCp932(texts::why::kNoRuleMatched)));
        QVERIFY(none.contains(FromCp932(texts::why::kNoDateLineFound)));
    }

    void ctrlZTakesBackTheAutomaticSave_data() {
        QTest::addColumn<bool>("editFirst");
        QTest::newRow("memo as saved") << false;
        QTest::newRow("memo edited since") << true;
    }
    void ctrlZTakesBackTheAutomaticSave() {
        QFETCH(bool, editFirst);
        Window w("AutoSave=1\r\n");
        w.form->show();
        w.Paste("From: taro@example.jp\nDate: Mon, 5 Jan 1998 12:34:56 +0900\nbody");
        // The name is the FileHeader "taro" followed by the mail's date as yymmdd: 5 Jan 1998
        // gives taro980105. The paste alone writes it, as AutoSave is on.
        const fs::path saved = w.folder.Path() / "mail/taro980105.TXT";
        QVERIFY(fs::exists(saved));
        w.Memo()->setFocus();
        // One typed letter gives the memo something of its own to undo, which then takes
        // precedence over the save.
        if (editFirst) QTest::keyClick(w.Memo(), Qt::Key_X);
        QTest::keyClick(w.Memo(), Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(fs::exists(saved), editFirst);  // after an edit Ctrl+Z is the memo's undo
        const fs::path trashed = home_->Path() / "data/Trash/files/taro980105.TXT";
        QCOMPARE(fs::exists(trashed), !editFirst);
        if (!editFirst) {
            QVERIFY(w.Status().contains(QStringLiteral("taro980105.TXT")));
            // The name is back in the output field without its extension, ready for another save.
            QCOMPARE(w.form->OutputFile(), std::string("taro980105"));
        }
        // The menu command takes it back even after an edit; one level only.
        w.Trigger("undoSaveAction");
        // In the unedited row Ctrl+Z has already removed the file, so this holds before the
        // command as well; the edited row is the one that proves it. From here both rows are
        // alike, with no save left to take back.
        QVERIFY(!fs::exists(saved));
        w.Trigger("undoSaveAction");
        QCOMPARE(w.Status(), FromCp932(texts::undo::kNothingToUndo));
    }

private:
    // Optional because one test object serves all rows: init makes a new folder and cleanup
    // removes it, so no trashed file reaches the next row.
    std::optional<TempFolder> home_;
};

QTEST_MAIN(WindowWhyTest)
#include "WindowWhyTest.moc"
