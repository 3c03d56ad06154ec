#pragma once
// CP932 byte strings <-> QString for the widgets. Lossless for bytes that are
// not valid CP932: they travel as the code points U+DC80..U+DCFF.
#include <QString>
#include <string>
#include <string_view>

#include "codec/Cp932.h"

namespace scrivette {

QString FromCp932(std::string_view bytes);
// A character with no CP932 form becomes "〓".
std::string ToCp932(const QString& text);
// Text from outside (the clipboard), through its UTF-8 straight to CP932: a
// character with no CP932 form takes its best-fit form (codec/BestFit.h),
// else "〓".
// The losses are counted in counts; out receives the text.
void AppendPasted(std::string& out, const QString& text, cp932::LossCounts& counts);

}  // namespace scrivette
