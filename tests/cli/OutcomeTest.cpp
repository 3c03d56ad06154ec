// The mails scrivette-cli names no file for: a blank mail, one without a
// date line, one whose date is not a day, one whose name series is full.
// Each has its result and its own Japanese reason, alike in a dry run and
// a save, and the window's status text.
#include <gmock/gmock.h>

#include <algorithm>
#include <cerrno>
#include <new>
#include <ostream>
#include <regex>
#include <stdexcept>
#include <string>
#include <vector>

#include "CliFixture.h"
#include "analysis/Analysis.h"
#include "cli/Escape.h"
#include "cli/Reasons.h"
#include "kit/TakenNames.h"
#include "support/Errors.h"

namespace scrivette::cli {
namespace {

using ::testing::HasSubstr;

struct OutcomeCase {
    const char* name;
    const char* fixture;  // null: the mail is text, from standard input or a file
    bool standardInput;
    std::string text;  // UTF-8
    bool seriesTaken;  // every name of the series 980105 is a file already
    const char* result;
    std::string reason;  // "<mail>" stands for the mail folder
};

void PrintTo(const OutcomeCase& c, std::ostream* out) { *out << c.name; }

// The field's JSON value, as written.
std::string JsonField(const std::string& json, const std::string& key) {
    const std::regex field("\"" + key + R"(":("(?:[^"\\]|\\.)*"|null|true|false|[0-9]+))");
    std::smatch match;
    return std::regex_search(json, match, field) ? match[1].str() : "(no " + key + ")";
}

// The JSON string's text; these reasons escape only quotes and backslashes.
std::string Unquoted(const std::string& json) {
    std::string text;
    for (std::size_t i = 1; i + 1 < json.size(); ++i) text += json[i] == '\\' ? json[++i] : json[i];
    return text;
}

// The words of ASCII letters in the text outside the names it quotes.
std::vector<std::string> AsciiWords(const std::string& text) {
    const std::string unquoted = std::regex_replace(text, std::regex(R"("[^"]*")"), "");
    std::vector<std::string> words;
    const std::regex word("[A-Za-z]{2,}");
    for (auto it = std::sregex_iterator(unquoted.begin(), unquoted.end(), word);
         it != std::sregex_iterator(); ++it)
        words.push_back(it->str());
    return words;
}

class OutcomeTest : public CliTest, public ::testing::WithParamInterface<OutcomeCase> {};

TEST_P(OutcomeTest, GivesItsResultAndJapaneseReason) {
    const OutcomeCase& c = GetParam();
    std::string input = "-";
    if (c.fixture) {
        input = Fixture(c.fixture);
    } else if (!c.standardInput) {
        input = (root_ / "mail.txt").string();
        test::WriteBytes(input, c.text);
    }
    if (c.seriesTaken) test::TakeEveryName(root_.string() + "/mail/", "980105", ".TXT");
    std::string reason = c.reason;
    if (const auto at = reason.find("<mail>"); at != std::string::npos)
        reason.replace(at, 6, root_.string() + "/mail/");
    const bool failed = std::string(c.result) == "failed" || std::string(c.result) == "series_full";

    for (const bool save : {false, true}) {
        SCOPED_TRACE(save ? "save" : "dry run");
        std::vector<std::string> args = {"--json", input};
        if (save) args.insert(args.begin(), "--save");
        EXPECT_EQ(Run(args, c.standardInput ? c.text : ""), failed || save ? kFailed : kOk);
        const std::string json = out_.str();
        EXPECT_EQ(JsonField(json, "result"), "\"" + std::string(c.result) + "\"");
        EXPECT_EQ(JsonField(json, "reason"), JsonString(reason));
        EXPECT_EQ(JsonField(json, "error"), "null");
        EXPECT_EQ(JsonField(json, "status"),
                  JsonString(failed ? "処理できませんでした"
                                    : (save ? "ファイル名が設定されていません" : "")));
        const std::string written = Unquoted(JsonField(json, "reason"));
        EXPECT_THAT(AsciiWords(written), ::testing::IsEmpty()) << written;
        EXPECT_TRUE(std::any_of(written.begin(), written.end(),
                                [](char b) { return static_cast<unsigned char>(b) >= 0x80; }));
        if (failed || save)
            EXPECT_THAT(err_.str(), HasSubstr("scrivette-cli: " + input + ": " + reason + "\n"));
        else
            EXPECT_THAT(err_.str(), ::testing::Not(HasSubstr(reason)));
    }
}

INSTANTIATE_TEST_SUITE_P(
    Mails, OutcomeTest,
    ::testing::Values(
        OutcomeCase{"BlankFromStandardInput", nullptr, true, "\r\n  \r\n\r\n", false, "failed",
                    "メールが空か、空白だけです"},
        OutcomeCase{"EmptyFile", nullptr, false, "", false, "failed", "メールが空か、空白だけです"},
        OutcomeCase{"WhitespaceOnly", nullptr, false, " \t \n\t\n\x0b   \n", false, "failed",
                    "メールが空か、空白だけです"},
        OutcomeCase{"NoDateLine", "nodate.txt", false, "", false, "no_date",
                    "日付行が見つかりません"},
        OutcomeCase{"SeriesFull", "plain.txt", false, "", true, "series_full",
                    "ファイル名の連番が尽きました: \"<mail>980105.TXT\""},
        OutcomeCase{"DayNotInTheCalendar", "bad-date.txt", false, "", false, "failed",
                    "日付行 \"Date: 31 Feb 1998\" の日付が正しくありません"},
        OutcomeCase{"DateWithoutYear", nullptr, false, "Date: 5 Jan\r\nbody\r\n", false, "failed",
                    "日付行 \"Date: 5 Jan\" の日付が正しくありません"}),
    [](const auto& info) { return std::string(info.param.name); });

// The reasons of errors inside the program and of the run's own failures
// are Japanese; the file layer's messages are given as they are.
TEST(ReasonsTest, ErrorsAndRunFailuresAreToldInJapanese) {
    const NameSeries series{"mail/", "980105", ".TXT", {}};
    const struct {
        const char* name;
        std::string reason;
        std::string expected;
    } cases[] = {
        {"file error", ErrorReason(FileError(cp932::FromUtf8("ファイル \"a\" を開けません"))),
         "ファイル \"a\" を開けません"},
        {"overflow", ErrorReason(OverflowError("Integer overflow: 1 + 1")),
         "数値が扱える範囲を超えています (メールか設定の数値が大きすぎます)"},
        {"range", ErrorReason(RangeError("Range check error: 70000")),
         "数値が扱える範囲を超えています (メールか設定の数値が大きすぎます)"},
        {"conversion", ErrorReason(ConvertError("'abc' is not a valid integer value")),
         "数値や日付に変換できない値があります"},
        {"index", ErrorReason(IndexError("List index out of bounds (3)")),
         "設定の表の項目が足りないか、行数が範囲外です"},
        {"memory", ErrorReason(std::bad_alloc()), "メモリが不足しています"},
        {"another", ErrorReason(std::runtime_error("boom")), "内部エラーが発生しました"},
        {"series full while saving", SaveErrorReason(OverflowError("Integer overflow"), series),
         "ファイル名の連番が尽きました: \"mail/980105.TXT\""},
        {"error while saving", SaveErrorReason(IndexError("x"), series),
         "設定の表の項目が足りないか、行数が範囲外です"},
        {"folder sync", FolderSyncReason(EIO),
         "フォルダの変更をディスクに書き込めません: 入出力エラーが発生しました"},
        {"standard output", OutputReason(ENOSPC),
         "標準出力に書き込めません: ディスクの空き容量が不足しています"},
        {"standard output, no reason", OutputReason(0),
         "標準出力に書き込めません: 入出力エラーが発生しました"},
        {"settings file", NoSettingsFileReason(), "設定ファイルがありません"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.reason, c.expected);
        EXPECT_THAT(AsciiWords(c.reason), ::testing::IsEmpty());
    }
}

}  // namespace
}  // namespace scrivette::cli
