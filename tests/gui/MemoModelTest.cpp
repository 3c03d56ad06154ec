// The memo's text: the filled bytes until an edit, the document's after.
#include <QTextDocument>
#include <QtTest>
#include <string>
#include <vector>

#include "gui/MailLines.h"
#include "gui/MemoModel.h"
#include "kit/TempFolder.h"

using namespace scrivette;

// Checks where a MemoModel takes its text from. Most tests give the document and the filled lines
// different contents, so the result shows which of the two was read. NoteEdit switches the model
// to the document, encoded in CP932, and a new Fill switches it back. With Fill's second argument
// true, edits go through ViewLines().Replace and must show in Text, Line and LineCount alike while
// FilledLines keeps the original bytes.
class MemoModelTest : public QObject {
    Q_OBJECT
private slots:
    void unEditedGivesTheFilledBytes();
    void editedGivesTheDocumentInCp932_data();
    void editedGivesTheDocumentInCp932();
    void aNewFillForgetsTheEdit();
    void viewEditsLieOverTheFilledLines_data();
    void viewEditsLieOverTheFilledLines();
};

void MemoModelTest::unEditedGivesTheFilledBytes() {
    // A lone lead byte and an NEC-selected IBM extension that CP932 also
    // encodes elsewhere: neither survives a round trip through Unicode.
    const std::string invalid = "a\x81";
    const std::string twice = "\xed\x40";
    QTextDocument document(QStringLiteral("whatever the widget shows"));
    MemoModel model(document);
    model.Fill(LineList{invalid, twice});
    QCOMPARE(model.LineCount(), std::size_t{2});
    QCOMPARE(std::string(model.Line(0)), invalid);
    // Each line gets its CRLF, the last one too.
    QCOMPARE(model.Text(), invalid + "\r\n" + twice + "\r\n");
    int yields = 0;
    QCOMPARE(model.Text([&] { ++yields; }), invalid + "\r\n" + twice + "\r\n");
}

void MemoModelTest::editedGivesTheDocumentInCp932_data() {
    QTest::addColumn<QString>("document");
    QTest::addColumn<QString>("text");
    QTest::newRow("kanji") << QString::fromUtf8("日付\nok") << QString::fromUtf8("日付\r\nok\r\n");
    // A line separator does not start a new block in the document, yet it must come out as a CRLF
    // like a block's end.
    QTest::newRow("soft line break")
        << QString::fromUtf8("a") + QChar::LineSeparator + "b" << QString::fromUtf8("a\r\nb\r\n");
    // "a\n" makes two blocks. The empty second one adds no line, so one CRLF comes out and not
    // two.
    QTest::newRow("empty last block is the end") << QString("a\n") << QString("a\r\n");
    QTest::newRow("blank lines stay") << QString("\n\na\n") << QString("\r\n\r\na\r\n");
}

void MemoModelTest::editedGivesTheDocumentInCp932() {
    QFETCH(QString, document);
    QFETCH(QString, text);
    QTextDocument doc;
    MemoModel model(doc);
    model.Fill(LineList{"filled"});
    doc.setPlainText(document);
    model.NoteEdit();
    QVERIFY(model.Edited());
    // toStdString gives UTF-8, from which Sjis makes the expected bytes.
    QCOMPARE(model.Text(), test::Sjis(text.toStdString().c_str()));
}

void MemoModelTest::aNewFillForgetsTheEdit() {
    QTextDocument doc(QStringLiteral("typed"));
    MemoModel model(doc);
    model.NoteEdit();
    // Reading the text between the two edits matters: a result kept from here would show up as
    // "typed" below.
    QCOMPARE(model.Text(), std::string("typed\r\n"));
    doc.setPlainText(QStringLiteral("typed again"));
    model.NoteEdit();  // a second edit is read anew
    QCOMPARE(model.Text(), std::string("typed again\r\n"));
    model.Fill(LineList{"x"});
    QVERIFY(!model.Edited());
    QCOMPARE(model.Text(), std::string("x\r\n"));
}

// One Replace call: count lines from first on give way to lines. The numbers refer to the text as
// the edits before it left it.
struct ViewEdit {
    std::size_t first;
    std::size_t count;
    std::vector<std::string> lines;
};
Q_DECLARE_METATYPE(std::vector<ViewEdit>)

void MemoModelTest::viewEditsLieOverTheFilledLines_data() {
    QTest::addColumn<std::vector<ViewEdit>>("edits");
    QTest::addColumn<std::string>("text");
    QTest::newRow("none") << std::vector<ViewEdit>{} << std::string("a\r\n\x81\r\nc\r\nd\r\n");
    QTest::newRow("a line replaced in the middle")
        << std::vector<ViewEdit>{{2, 1, {"C"}}} << std::string("a\r\n\x81\r\nC\r\nd\r\n");
    QTest::newRow("a line split in two") << std::vector<ViewEdit>{{0, 1, {"a1", "a2"}}}
                                         << std::string("a1\r\na2\r\n\x81\r\nc\r\nd\r\n");
    QTest::newRow("lines joined across the edges")
        << std::vector<ViewEdit>{{0, 2, {"x"}}, {1, 2, {"y"}}} << std::string("x\r\ny\r\n");
    // No line is left, so there is no CRLF either.
    QTest::newRow("everything deleted") << std::vector<ViewEdit>{{0, 4, {}}} << std::string();
    QTest::newRow("an edit inside an edit")
        << std::vector<ViewEdit>{{1, 2, {"p", "q", "r"}}, {2, 1, {"Q"}}}
        << std::string("a\r\np\r\nQ\r\nr\r\nd\r\n");
}

// The view's lines: the filled bytes where no edit lies, the edits' lines
// where one does; the filled list itself is never changed.
void MemoModelTest::viewEditsLieOverTheFilledLines() {
    QFETCH(std::vector<ViewEdit>, edits);
    QFETCH(std::string, text);
    // The document stays empty, so any text must come from the lines.
    QTextDocument document;
    MemoModel model(document);
    model.Fill(LineList{"a", "\x81", "c", "d"}, true);
    for (const ViewEdit& edit : edits)
        model.ViewLines().Replace(edit.first, edit.count, edit.lines);
    QCOMPARE(model.Text(), text);
    QCOMPARE(model.Edited(), !edits.empty());
    // Splitting the expected text gives the count and the single lines that the model must agree
    // with.
    LineList expected;
    expected.SetText(text);
    QCOMPARE(model.LineCount(), expected.Count());
    for (std::size_t i = 0; i < expected.Count(); ++i)
        QCOMPARE(std::string(model.Line(i)), std::string(expected.At(i)));
    QCOMPARE(model.FilledLines().Text(), std::string("a\r\n\x81\r\nc\r\nd\r\n"));
    int yields = 0;
    QCOMPARE(model.Text([&] { ++yields; }), text);
    // The first index past the end must throw, also when edits have changed the number of lines.
    QVERIFY_THROWS_EXCEPTION(std::exception, model.Line(expected.Count()));
}

QTEST_MAIN(MemoModelTest)
#include "MemoModelTest.moc"
