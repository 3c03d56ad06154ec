// The memo's text: the filled bytes until an edit, the document's after.
#include <QTextDocument>
#include <QtTest>
#include <string>

#include "gui/MemoModel.h"
#include "kit/TempFolder.h"

using namespace scrivette;

class MemoModelTest : public QObject {
    Q_OBJECT
private slots:
    void unEditedGivesTheFilledBytes();
    void editedGivesTheDocumentInCp932_data();
    void editedGivesTheDocumentInCp932();
    void aNewFillForgetsTheEdit();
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
    QCOMPARE(model.Text(), invalid + "\r\n" + twice + "\r\n");
    int yields = 0;
    QCOMPARE(model.Text([&] { ++yields; }), invalid + "\r\n" + twice + "\r\n");
}

void MemoModelTest::editedGivesTheDocumentInCp932_data() {
    QTest::addColumn<QString>("document");
    QTest::addColumn<QString>("text");
    QTest::newRow("kanji") << QString::fromUtf8("日付\nok") << QString::fromUtf8("日付\r\nok\r\n");
    QTest::newRow("soft line break")
        << QString::fromUtf8("a") + QChar::LineSeparator + "b" << QString::fromUtf8("a\r\nb\r\n");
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
    QCOMPARE(model.Text(), test::Sjis(text.toStdString().c_str()));
}

void MemoModelTest::aNewFillForgetsTheEdit() {
    QTextDocument doc(QStringLiteral("typed"));
    MemoModel model(doc);
    model.NoteEdit();
    QCOMPARE(model.Text(), std::string("typed\r\n"));
    doc.setPlainText(QStringLiteral("typed again"));
    model.NoteEdit();  // a second edit is read anew
    QCOMPARE(model.Text(), std::string("typed again\r\n"));
    model.Fill(LineList{"x"});
    QVERIFY(!model.Edited());
    QCOMPARE(model.Text(), std::string("x\r\n"));
}

QTEST_MAIN(MemoModelTest)
#include "MemoModelTest.moc"
