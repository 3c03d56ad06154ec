#pragma once
// CP932 byte strings <-> QString for the widgets. Lossless for bytes that are
// not valid CP932: they travel as the code points U+DC80..U+DCFF.
#include <QString>
#include <string>
#include <string_view>

namespace scrivette {

QString FromCp932(std::string_view bytes);
// A character with no CP932 form becomes "〓".
std::string ToCp932(const QString& text);

}  // namespace scrivette
