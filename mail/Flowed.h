#pragma once
// Text written with format=flowed (RFC 3676) as its writer typed it: a line
// that ends in a space is a soft break and joins the next line of the same
// quote depth (its space deleted when the part says delsp=yes), the space a
// writer stuffed in front of a line goes, and each line keeps its quote
// depth, written as ">" marks and a space. The signature separator "-- "
// is never a soft break.
#include <string>
#include <string_view>

namespace scrivette::mail {

// text: LF or CR LF lines. The result has LF lines.
std::string UndoFlowed(std::string_view text, bool delSp);

}  // namespace scrivette::mail
