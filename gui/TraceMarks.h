#pragma once
// Shows why the last analysis named its mail as it did: marks in the memo
// (a background colour behind the date line and the text the file-header
// row matched; the text itself is not changed) and a Japanese explanation.
#include <QList>
#include <QString>
#include <QTextEdit>
#include <functional>
#include <string>

#include "analysis/Analysis.h"

class QPlainTextEdit;

namespace scrivette {

// The memo's line i as the analysis read it (CP932).
using MemoLineBytes = std::function<std::string(std::size_t)>;

QList<QTextEdit::ExtraSelection> TraceMarks(const QPlainTextEdit& memo, const AnalysisTrace& trace,
                                            const MemoLineBytes& line);

// One line a fact: the frame removed, the row that matched and its line,
// the date line and its date, the folder the name belongs to.
QString TraceText(const AnalysisTrace& trace, const MainState& state);

// The colours of the marks.
inline constexpr QRgb kDateLineColour = 0xFFF3C4;
inline constexpr QRgb kRuleColour = 0xC8F0C8;

}  // namespace scrivette
