// Writes the system's fixed texts as CP932 byte constants: a header with one
// constant a text, and a source with the table of every text beside its
// readable form, for the test that holds the two together.
//
//   gen_texts Texts.txt OUTPUT.h OUTPUT.cpp
//
// The input's format is described at its top. A text without an exact CP932
// form, or a line that is none of the known kinds, stops the build.
#include <cctype>
#include <fstream>
#include <iostream>
#include <map>
#include <optional>
#include <sstream>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "codec/Cp932.h"

namespace {

using scrivette::cp932::FromUtf8Strict;
using scrivette::cp932::ToUtf8Strict;

// The two lists run in parallel: item i of one is item i of the other, and both hold at least one
// item once parsed. A single item becomes a string_view constant, more become an array.
struct Text {
    std::string name;
    std::vector<std::string> utf8;   // one, or the items of an array
    std::vector<std::string> cp932;  // their CP932 forms
};

struct Space {
    std::string name;  // "scrivette::texts"
    std::vector<Text> texts;
};

std::string_view Trimmed(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    // The carriage return goes too, because the input is opened in binary and getline leaves it on
    // lines that end in CR LF. The result is a view into the caller's text and is valid only as
    // long as that text is.
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r'))
        s.remove_suffix(1);
    return s;
}

std::string Cp932Of(const std::string& utf8) {
    const std::optional<std::string> bytes = FromUtf8Strict(utf8);
    // Converting is not enough: the bytes must also turn back into the same UTF-8, which refuses a
    // character that would come back as another one.
    if (!bytes || ToUtf8Strict(*bytes) != utf8)
        throw std::runtime_error("no exact CP932 form: \"" + utf8 + "\"");
    return *bytes;
}

// "a", "b", ... : the texts between the quotes.
std::vector<std::string> QuotedTexts(std::string_view s) {
    std::vector<std::string> texts;
    while (true) {
        s = Trimmed(s);
        // The size test comes first because front() needs a character. It also refuses a comma
        // with nothing behind it, since the loop then returns here with an empty rest.
        if (s.size() < 2 || s.front() != '"') throw std::runtime_error("a quoted text expected");
        const std::size_t end = s.find('"', 1);
        if (end == std::string_view::npos) throw std::runtime_error("an unclosed quote");
        const std::string text(s.substr(1, end - 1));
        // There are no escapes in the input. Refusing the backslash also keeps it out of the
        // comment that WriteHeader prints, where one at the end of the line would draw the next
        // line into the comment.
        if (text.find('\\') != std::string::npos) throw std::runtime_error("a backslash");
        texts.push_back(text);
        s = Trimmed(s.substr(end + 1));
        if (s.empty()) return texts;
        if (s.front() != ',') throw std::runtime_error("a comma expected");
        s.remove_prefix(1);
    }
}

Text ParseText(std::string_view line) {
    // Splits at the first equals sign, so the quoted text may contain more of them.
    const std::size_t equals = line.find('=');
    if (equals == std::string_view::npos) throw std::runtime_error("kName = \"text\" expected");
    Text text;
    text.name = std::string(Trimmed(line.substr(0, equals)));
    if (text.name.size() < 2 || text.name[0] != 'k')
        throw std::runtime_error("a constant's name begins with k");
    text.utf8 = QuotedTexts(line.substr(equals + 1));
    for (const std::string& utf8 : text.utf8) text.cp932.push_back(Cp932Of(utf8));
    return text;
}

std::vector<Space> Parse(std::istream& in) {
    std::vector<Space> spaces;
    std::map<std::string, int> seen;  // namespace::name, for doubles
    std::string raw;
    // The loop step also runs after a continue, so blank lines and remarks are counted and the
    // number matches the line in an editor.
    for (int number = 1; std::getline(in, raw); ++number) {
        const std::string_view line = Trimmed(raw);
        try {
            if (line.empty() || line.front() == '#') continue;
            if (line.front() == '[') {
                if (line.back() != ']') throw std::runtime_error("[namespace] expected");
                spaces.push_back({std::string(line.substr(1, line.size() - 2)), {}});
                continue;
            }
            if (spaces.empty()) throw std::runtime_error("a text before any [namespace]");
            Text text = ParseText(line);
            // The count is zero for a new name and is raised after the test, so the second use
            // throws. The key holds the namespace, so a name may recur in another one, but not in
            // the same one opened again further down.
            if (seen[spaces.back().name + "::" + text.name]++)
                throw std::runtime_error(text.name + " is written twice");
            spaces.back().texts.push_back(std::move(text));
        } catch (const std::runtime_error& error) {
            // Adds the line to an error from any depth of the parsing; main puts the file's name
            // in front.
            throw std::runtime_error("line " + std::to_string(number) + ": " + error.what());
        }
    }
    return spaces;
}

// The bytes as a C++ string literal: printable ASCII as itself, the rest
// as hex escapes, split where a hex digit would run on.
std::string Literal(std::string_view bytes) {
    static const char kHex[] = "0123456789abcdef";
    std::string out = "\"";
    bool afterEscape = false;
    for (const char c : bytes) {
        // Without the cast, a byte from 0x80 up could be negative, which would index outside kHex
        // and is not a valid argument for isxdigit.
        const auto b = static_cast<unsigned char>(c);
        // The question mark is escaped as well, since two of them in a row can begin a trigraph.
        const bool printable = b >= 0x20 && b < 0x7f && c != '"' && c != '\\' && c != '?';
        if (printable) {
            // A hex escape takes every hex digit that follows it. The bytes 83 41 therefore become
            // "\x83" "A", two literals the compiler joins, where "\x83A" would be read as one
            // larger number.
            if (afterEscape && std::isxdigit(b)) out += "\" \"";
            out += c;
            afterEscape = false;
        } else {
            out += "\\x";
            out += kHex[b >> 4];
            out += kHex[b & 15];
            afterEscape = true;
        }
    }
    return out + "\"";
}

std::string Joined(const std::vector<std::string>& items, std::string_view separator) {
    std::string out;
    for (const std::string& item : items) {
        // The output so far tells whether a separator is due. This suits the literals, as each
        // holds at least its two quotes and is never empty.
        if (!out.empty()) out += separator;
        out += item;
    }
    return out;
}

void WriteHeader(std::ostream& out, const std::vector<Space>& spaces) {
    out << "#pragma once\n"
           "// Generated by gen_texts from texts/Texts.txt: edit that file instead.\n"
           "#include <array>\n#include <cstddef>\n#include <string_view>\n";
    for (const Space& space : spaces) {
        out << "\nnamespace " << space.name << " {\n";
        for (const Text& text : space.texts) {
            std::vector<std::string> literals;
            for (const std::string& bytes : text.cp932) literals.push_back(Literal(bytes));
            out << "// " << Joined(text.utf8, " ") << "\n";
            if (text.cp932.size() == 1)
                out << "inline constexpr std::string_view " << text.name << " = " << literals[0]
                    << ";\n";
            else
                out << "inline constexpr std::array<std::string_view, " << literals.size() << "> "
                    << text.name << " = {" << Joined(literals, ", ") << "};\n";
        }
        out << "}  // namespace " << space.name << "\n";
    }
    out << "\nnamespace scrivette::texts {\n"
           "// Every text as written (UTF-8) beside its constant, one row an item.\n"
           "struct ReadableText {\n"
           "    std::string_view name;\n"
           "    std::string_view readable;\n"
           "    std::string_view cp932;\n"
           "};\n"
           "extern const ReadableText kEveryText[];\n"
           "extern const std::size_t kEveryTextCount;\n"
           "}  // namespace scrivette::texts\n";
}

void WriteTable(std::ostream& out, const std::vector<Space>& spaces) {
    // The generated source includes the header under this fixed name, so the header output has to
    // be reachable by it. The extern declarations there also matter: a const array or number at
    // namespace scope would otherwise be visible only in its own source.
    out << "// Generated by gen_texts from texts/Texts.txt: edit that file instead.\n"
           "#include \"texts/Cp932Texts.h\"\n\n"
           "namespace scrivette::texts {\n"
           "const ReadableText kEveryText[] = {\n";
    std::size_t count = 0;
    for (const Space& space : spaces) {
        for (const Text& text : space.texts) {
            for (std::size_t i = 0; i < text.utf8.size(); ++i, ++count) {
                std::string name = space.name + "::" + text.name;
                if (text.utf8.size() > 1) name += "[" + std::to_string(i) + "]";
                // The third column is the constant's own name, not a copy of its bytes, so the
                // table always shows what the header defines. An array gives one row an item, such
                // as kName[0] and kName[1], and the count is of rows, not constants.
                out << "    {" << Literal(name) << ", " << Literal(text.utf8[i]) << ", "
                    << (text.utf8.size() > 1 ? name : space.name + "::" + text.name) << "},\n";
            }
        }
    }
    out << "};\nconst std::size_t kEveryTextCount = " << count << ";\n"
        << "}  // namespace scrivette::texts\n";
}

void WriteFile(const char* file, const std::string& text) {
    std::ofstream out(file, std::ios::binary);
    out << text;
    // Closing writes out what is still buffered, so the state is tested only afterwards. A failed
    // open is caught here too, because the error stays set.
    out.close();
    if (!out) throw std::runtime_error(std::string("cannot write ") + file);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 4) {
        std::cerr << "usage: gen_texts Texts.txt OUTPUT.h OUTPUT.cpp\n";
        return 2;
    }
    try {
        std::ifstream in(argv[1], std::ios::binary);
        if (!in) throw std::runtime_error("cannot read the texts");
        const std::vector<Space> spaces = Parse(in);
        // Both outputs are built in memory first, so a bad line in the input throws before either
        // file is touched.
        std::ostringstream header;
        std::ostringstream table;
        WriteHeader(header, spaces);
        WriteTable(table, spaces);
        WriteFile(argv[2], header.str());
        WriteFile(argv[3], table.str());
    } catch (const std::exception& error) {
        std::cerr << argv[1] << ": " << error.what() << "\n";
        return 1;
    }
    return 0;
}
