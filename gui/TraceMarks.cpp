/*
 * Turns the trace of an analysis into coloured selections for the memo and into lines of
 * explanation. TraceMarks finds the date line and the matched text in the document by line number;
 * TraceText words the same trace through Filled, which puts names and numbers into CP932
 * templates. Both treat a missing date line or rule row as a normal result.
 */
#include "gui/TraceMarks.h"

#include <QDir>
#include <QPlainTextEdit>
#include <QTextBlock>

#include "analysis/Texts.h"
#include "gui/QtText.h"

namespace scrivette {

namespace {

QString Quoted(const QString& text) { return QLatin1Char('"') + text + QLatin1Char('"'); }

// line counts from 0 and is shown from 1, so 4 appears as 5. replace is used because QString::arg
// knows only numbered markers, not %n.
QString Filled(std::string_view text, const QString& name, std::size_t line = 0) {
    return FromCp932(text)
        .replace(QStringLiteral("%1"), Quoted(name))
        .replace(QStringLiteral("%n"), QString::number(line + 1));
}

}  // namespace

QList<QTextEdit::ExtraSelection> TraceMarks(const QPlainTextEdit& memo, const AnalysisTrace& trace,
                                            const MemoLineBytes& line) {
    QList<QTextEdit::ExtraSelection> marks;
    const QTextDocument& document = *memo.document();
    if (trace.dateLine) {
        const QTextBlock block = document.findBlockByNumber(static_cast<int>(*trace.dateLine));
        // A memo that is now shorter than the trace's line number gets no mark.
        if (block.isValid()) {
            QTextEdit::ExtraSelection mark;
            mark.cursor = QTextCursor(block);
            mark.format.setBackground(QColor(kDateLineColour));
            // The cursor selects nothing; this property colours the whole line.
            mark.format.setProperty(QTextFormat::FullWidthSelection, true);
            marks.append(mark);
        }
    }
    if (trace.ruleRow) {
        const QTextBlock block = document.findBlockByNumber(static_cast<int>(trace.ruleLine));
        if (block.isValid()) {
            const std::string bytes = line(trace.ruleLine);
            // ruleOffset counts CP932 bytes while cursor positions count UTF-16 units, so the
            // bytes before the match are decoded and measured: after two kanji, offset 4 becomes
            // 2.
            const auto start =
                FromCp932(std::string_view(bytes).substr(0, trace.ruleOffset)).size();
            const auto length = FromCp932(trace.rule).size();
            QTextCursor cursor(block);
            cursor.setPosition(block.position() + static_cast<int>(start));
            cursor.setPosition(block.position() + static_cast<int>(start + length),
                               QTextCursor::KeepAnchor);
            QTextEdit::ExtraSelection mark;
            mark.cursor = cursor;
            mark.format.setBackground(QColor(kRuleColour));
            marks.append(mark);
        }
    }
    return marks;
}

QString TraceText(const AnalysisTrace& trace, const MainState& state) {
    using namespace texts::why;
    QStringList lines;
    lines << (trace.frame ? Filled(kFrameRemoved, FromCp932(*trace.frame)) : FromCp932(kNoFrame));
    lines << (trace.ruleRow ? Filled(kRuleMatched, FromCp932(trace.rule), trace.ruleLine)
                            : FromCp932(kNoRuleMatched));
    if (trace.dateLine) {
        // A date line can be present without a date, which shows as a question mark. Padding turns
        // 2024, 3, 5 into 2024-03-05.
        const QString date = trace.date ? QStringLiteral("%1-%2-%3")
                                              .arg(trace.date->Year, 4, 10, QLatin1Char('0'))
                                              .arg(trace.date->Month, 2, 10, QLatin1Char('0'))
                                              .arg(trace.date->Day, 2, 10, QLatin1Char('0'))
                                        : QStringLiteral("?");
        lines << Filled(kDateLine, {}, *trace.dateLine).replace(QStringLiteral("%d"), date);
        // The folder is worked out from state, not from trace, so state must still be the one the
        // trace belongs to.
        lines << Filled(kFolder, QDir::toNativeSeparators(FromCp932(SaveFolder(state))));
    } else {
        lines << FromCp932(kNoDateLineFound);
    }
    return lines.join(QLatin1Char('\n'));
}

}  // namespace scrivette
