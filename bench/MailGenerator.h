#pragma once
// Generated mails for the benchmarks: a web-mail frame, an indented date
// line, Japanese and ASCII lines of varied length with indentation and
// trailing blanks, in each input coding. Uses glibc's iconv for the codings.
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "settings/MainState.h"

namespace scrivette::bench {

struct Coding {
    const char* name;   // in file names and benchmark names
    const char* iconv;  // iconv's name of it
};

inline const std::vector<Coding>& Codings() {
    static const std::vector<Coding> codings = {{"cp932", "CP932"},
                                                {"euc-jp", "EUC-JP"},
                                                {"iso-2022-jp", "ISO-2022-JP"},
                                                {"utf-8", "UTF-8"}};
    return codings;
}

// The UTF-8 text in another coding; throws on a character it cannot hold.
std::string Iconv(std::string_view utf8, const char* to);

// A mail of about `bytes` bytes in the coding, as files and pastes have
// them: LF line ends, lines of varied length and content, indentation,
// quoted lines, trailing blanks and empty lines.
std::string GenerateMail(std::size_t bytes, const Coding& coding);
// The former benchmark mail: one paragraph of CR LF lines repeated, which
// needs no join and so flatters the analysis; kept as a labelled row.
std::string GenerateCrLfBlockMail(std::size_t bytes, const Coding& coding);

// Settings that recognise the generated mail's frame and class.
void BenchSettings(MainState& state);

}  // namespace scrivette::bench
