// Mails written by real mail programs at test time (write_corpus.py:
// Python's email generator and mailbox module, mutt, s-nail,
// mime-construct, mpack), each read as a mail client shows it.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "kit/TempFolder.h"
#include "mail/MailboxReader.h"
#include "mail/Message.h"

namespace scrivette::mail {
namespace {

using test::ReadBytes;
using test::TempFolder;
using ::testing::HasSubstr;
using ::testing::Not;

// One line of the manifest: a file in the test's folder, the kind of check, and the text or number
// it needs. Manifest() reads them, and the test turns each into a plain failure, a look at
// MessageText() of the whole file, or a look at the mails that Mails() splits off. For the kind
// "mails" the text is a count; a kind not named in the test is a five-character prefix and a
// mail's number.
struct Check {
    std::string file;
    std::string kind;
    std::string text;
};

// Turns \n and \t back into the break and the tab that would split a manifest line. Before another
// character the backslash is dropped, so two give one; a backslash at the very end stays.
std::string Unescaped(const std::string& text) {
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '\\' || i + 1 == text.size()) {
            out += text[i];
            continue;
        }
        const char next = text[++i];
        out += next == 'n' ? '\n' : next == 't' ? '\t' : next;
    }
    return out;
}

std::vector<Check> Manifest(const std::filesystem::path& file) {
    std::vector<Check> checks;
    std::ifstream in(file);
    for (std::string line; std::getline(in, line);) {
        const std::size_t first = line.find('\t');
        const std::size_t second = line.find('\t', first + 1);
        if (first == std::string::npos || second == std::string::npos) continue;
        // With tabs at 5 and 11, the kind is the 11 - 5 - 1 = 5 characters between them. Further
        // tabs stay in the text.
        checks.push_back({line.substr(0, first), line.substr(first + 1, second - first - 1),
                          Unescaped(line.substr(second + 1))});
    }
    return checks;
}

std::vector<std::string> Mails(const std::filesystem::path& file) {
    MailboxReader reader(file);
    std::vector<std::string> mails;
    while (auto mail = reader.Next()) mails.push_back(std::move(*mail));
    return mails;
}

TEST(CorpusTest, MailsOfRealMailProgramsReadAsAMailClientShowsThem) {
    TempFolder folder;
    const std::string command =
        "python3 " + std::string(PYTHON_CORPUS) + " " + folder.Path().string() + " 2>&1";
    ASSERT_EQ(std::system(command.c_str()), 0) << command;
    const std::vector<Check> checks = Manifest(folder.Path() / "manifest.tsv");
    // Without this, an empty or unreadable manifest would pass with nothing checked.
    ASSERT_GT(checks.size(), 30u);
    std::map<std::string, std::vector<std::string>> mailboxes;
    for (const Check& check : checks) {
        SCOPED_TRACE(check.file + " " + check.kind + " " + check.text);
        const auto file = folder.Path() / check.file;
        if (check.kind == "missing") {
            ADD_FAILURE() << check.file << " is not installed (scripts/packages.txt)";
            continue;
        }
        if (check.kind == "shown" || check.kind == "hidden") {
            const std::string text = MessageText(ReadBytes(file));
            if (check.kind == "shown")
                EXPECT_THAT(text, HasSubstr(check.text));
            else
                EXPECT_THAT(text, Not(HasSubstr(check.text)));
            continue;
        }
        // Several checks may name one mailbox: added is true for the first of them only, so the
        // file is read once.
        auto [box, added] = mailboxes.try_emplace(check.file);
        if (added) box->second = Mails(file);
        if (check.kind == "mails") {
            EXPECT_EQ(box->second.size(), std::stoul(check.text));
        } else {
            // Mails count from 1, so a 2 behind the prefix gives index 1. A 0 wraps to a huge
            // index, which the assertion stops before the vector is read.
            const std::size_t index = std::stoul(check.kind.substr(5)) - 1;
            ASSERT_LT(index, box->second.size());
            EXPECT_THAT(MessageText(box->second[index]), HasSubstr(check.text));
        }
    }
}

}  // namespace
}  // namespace scrivette::mail
