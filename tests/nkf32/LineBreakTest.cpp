// Whether the conversion is neutral to line breaks: a text with LF breaks
// only, converted as it is and converted with every LF made CR LF, splits
// into the same lines (at CR LF, CR or LF) with the same losses. It is, but
// for a MIME word that decodes to a CR right before the text's line break:
// the LF behind it then joins that CR into one break.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "nkf32/Convert.h"

namespace scrivette::nkf {
namespace {

std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::size_t at = 0;
    while (at < text.size()) {
        const std::size_t end = text.find_first_of("\r\n", at);
        if (end == std::string::npos) {
            lines.push_back(text.substr(at));
            break;
        }
        lines.push_back(text.substr(at, end - at));
        at = end + (text.compare(end, 2, "\r\n") == 0 ? 2 : 1);
    }
    return lines;
}

std::string WithCrLf(const std::string& text) {
    std::string out;
    for (const char c : text) {
        if (c == '\n') out += '\r';
        out += c;
    }
    return out;
}

// Converted as the entry converts, into twice the input's length.
std::string Converted(const std::string& in, LossReport& loss) {
    std::string out(2 * in.size(), '\0');
    out.resize(Convert(in, out.data(), out.size(), std::nullopt, &loss));
    return out;
}

struct Case {
    const char* what;
    std::string text;  // LF breaks only
    bool neutral;
};

void PrintTo(const Case& c, std::ostream* os) { *os << c.what; }

class LineBreaks : public ::testing::TestWithParam<Case> {};

TEST_P(LineBreaks, SplitAlikeWithLfAndWithCrLf) {
    LossReport lfLoss, crlfLoss;
    const auto lf = Lines(Converted(GetParam().text, lfLoss));
    const auto crlf = Lines(Converted(WithCrLf(GetParam().text), crlfLoss));
    if (GetParam().neutral) {
        EXPECT_EQ(lf, crlf);
    } else {
        EXPECT_NE(lf, crlf);
    }
    EXPECT_EQ(lfLoss.lost, crlfLoss.lost);
    EXPECT_EQ(lfLoss.approximated, crlfLoss.approximated);
}

const std::string kJisNihon = "\x1b$BF|K\\\x1b(B";  // 日本

INSTANTIATE_TEST_SUITE_P(
    Module, LineBreaks,
    ::testing::Values(
        Case{"MimeWordsFoldedOverALine",
             "Subject: =?ISO-2022-JP?B?GyRCRnxLXBsoQg==?=\n =?ISO-2022-JP?B?GyRCRnxLXBsoQg==?=\n",
             true},
        Case{"MimeWordBeforeAnUnfoldedLine", "=?utf-8?B?5pel?=\nnext =?utf-8?Q?=E6=97=A5?=\n",
             true},
        Case{"MimeWordDecodingToALineFeed", "=?utf-8?Q?a=0Ab?=\nc\n", true},
        Case{"MimeWordDecodingToACarriageReturnBeforeTheBreak", "=?utf-8?Q?a=0D?=\nb\n", false},
        Case{"JisKanjiLeftOpenAtTheLineEnd", "\x1b$BF|K\\\nF|\n" + kJisNihon + "\n", true},
        Case{"JisShiftOutLeftOpenAtTheLineEnd",
             kJisNihon + "\x0e"
                         "6E\nab\x0f\n",
             true},
        Case{"JisHalfAPairBeforeTheBreak", kJisNihon + "\x1b$BF\nF|\n", true},
        Case{"EscapeBeforeTheBreak", kJisNihon + "\x1b\n\x1b$\n", true},
        Case{"ShiftJisLeadBeforeTheBreak", "\x93\xfa\x96\x7b\x82\n\x82\xa0\n", true},
        Case{"EucJpLeadBeforeTheBreak",
             "\xa4\xb3\xa4\xf3\xa4\xcb\xa4\xc1\xa4\xcf\xa4\n\xa4\xa2\x8f\xb0\n", true},
        Case{"Utf8LeadBeforeTheBreak", "\xe6\x97\xa5\xe6\x9c\xac\xe6\x97\n\xe3\x81\x82\n", true},
        Case{"Utf8CombiningMarkAfterTheBreak", "\xe3\x81\x8b\n\xe3\x82\x99\xe3\x81\x8b\n", true},
        Case{"DetectionBehindManyBreaks",
             std::string(300, '\n') + "\xa4\xb3\xa4\xf3\n\xc6\xfc\n\xcb\xdc\n", true}),
    [](const auto& info) { return std::string(info.param.what); });

}  // namespace
}  // namespace scrivette::nkf
