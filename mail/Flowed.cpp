/*
 * Rebuilds the text in one pass: each line loses its quote marks and stuffing, then the previous
 * line's depth and soft break decide whether it continues that line or starts its own.
 */
#include "mail/Flowed.h"

namespace scrivette::mail {

std::string UndoFlowed(std::string_view text, bool delSp) {
    std::string out;
    out.reserve(text.size());
    bool joining = false;  // the last line written was a soft break
    std::size_t joinDepth = 0;
    for (std::size_t pos = 0; pos < text.size();) {
        std::size_t end = text.find('\n', pos);
        const std::size_t next = end == std::string_view::npos ? text.size() : end + 1;
        if (end == std::string_view::npos) end = text.size();
        std::string_view line = text.substr(pos, end - pos);
        pos = next;
        if (line.ends_with('\r')) line.remove_suffix(1);
        std::size_t depth = 0;
        while (depth < line.size() && line[depth] == '>') ++depth;
        line.remove_prefix(depth);
        // Must precede the soft-break test: a line of one space is then empty, not a soft break.
        if (line.starts_with(' ')) line.remove_prefix(1);  // space-stuffing
        const bool signature = line == "-- ";
        const bool soft = !signature && line.ends_with(' ');
        if (joining && depth != joinDepth) out += '\n';  // a soft break across depths is hard
        // A continuing line gets no marks of its own: "> a " and "> b" give "> a b".
        if (!joining || depth != joinDepth) {
            out.append(depth, '>');
            if (depth > 0 && !line.empty()) out += ' ';
        }
        if (soft && delSp) line.remove_suffix(1);
        out += line;
        joining = soft;
        joinDepth = depth;
        if (!soft) out += '\n';
    }
    // The last line was soft, so its line end is still owed.
    if (joining) out += '\n';
    return out;
}

}  // namespace scrivette::mail
