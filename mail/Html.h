#pragma once
// HTML as the text a reader of the rendered page sees, read with libxml2's
// HTML parser (recovering from any fault of the markup): scripts, styles and
// the head dropped, entities decoded, runs of white space one space (but in
// <pre>), block elements on lines of their own and paragraphs, headings,
// lists, quotes and tables set apart by an empty line, <br> a line break,
// a list item a line, a table row a line with a tab between its cells, a
// link's text followed by its address in brackets when that differs from
// the text, an image by its alternative text.
#include <string>
#include <string_view>

namespace scrivette::mail {

// html: UTF-8. The text: UTF-8, LF lines, no blank lines at its ends.
std::string HtmlToText(std::string_view html);

}  // namespace scrivette::mail
