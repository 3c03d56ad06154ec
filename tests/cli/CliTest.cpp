// scrivette-cli: arguments, the batch over fixture mails, its output and
// its exit codes.
#include <gmock/gmock.h>
#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "cli/Cli.h"
#include "codec/Cp932.h"
#include "settings/SettingsFile.h"

namespace scrivette::cli {
namespace {

using ::testing::HasSubstr;
using ::testing::IsEmpty;

const std::filesystem::path kFixtures = FIXTURES;

std::string ReadFile(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

TEST(ParseArgumentsTest, OptionsAndFiles) {
    std::string error;
    const auto options = ParseArguments(
        {"--ini", "a.INI", "--save", "x.txt", "--json", "-", "--print", "--", "--y"}, error);
    ASSERT_TRUE(options);
    EXPECT_EQ(options->ini, std::filesystem::path("a.INI"));
    EXPECT_TRUE(options->save && options->json && options->print);
    EXPECT_THAT(options->files, ::testing::ElementsAre("x.txt", "-", "--y"));
    EXPECT_TRUE(ParseArguments({"--help"}, error));
    EXPECT_EQ(ParseArguments({"--ini=b.INI", "x"}, error)->ini, std::filesystem::path("b.INI"));
}

TEST(ParseArgumentsTest, UsageErrors) {
    const struct {
        std::vector<std::string> args;
        const char* error;
    } cases[] = {
        {{}, "no FILE given"},
        {{"--save"}, "no FILE given"},
        {{"--bogus", "x"}, "unknown option --bogus"},
        {{"x", "--ini"}, "--ini needs a file name"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.error);
        std::string error;
        EXPECT_FALSE(ParseArguments(c.args, error));
        EXPECT_EQ(error, c.error);
    }
}

// A settings file of our own: automatic saving on (a dry run must ignore
// it), the mail-magazine row "[ML]" and the web-mail service "WebMail"
// with two header lines and one footer line.
class CliTest : public ::testing::Test {
protected:
    CliTest() {
        std::string pattern =
            (std::filesystem::temp_directory_path() / "scrivette-cli-XXXXXX").string();
        root_ = ::mkdtemp(pattern.data());
        std::filesystem::create_directory(root_ / "mail");
        std::filesystem::create_directory(root_ / "mag");
        TMainState state;
        state.FDefaultPath = root_.string() + "/mail/";
        state.FMailMagPath = root_.string() + "/mag/";
        state.FExtension = ".TXT";
        state.FDateFormat = "YYMMDD";
        state.FLineLimit = 10;
        state.FAutoSave = true;
        state.FHeaderDelete = true;
        state.FFindStrings = {"[ML]"};
        state.FFileHeaders = {"ML_"};
        state.FMailMagFlags = {"true"};
        state.FServiceNames = {"web"};
        state.FHeaderLines = {"2"};
        state.FFooterLines = {"1"};
        state.FServiceStrings = {"WebMail"};
        ini_ = root_ / "test.INI";
        WriteFileSettings(ini_, state);
        WriteFileHeaderTable(ini_, state);
        WriteWebMailTable(ini_, state);
        settings_ = state;
    }
    void AutoSave(bool on) {
        settings_.FAutoSave = on;
        WriteFileSettings(ini_, settings_);
    }
    ~CliTest() override { std::filesystem::remove_all(root_); }

    // Runs with the test settings and no conversion module (or the given one).
    int Run(std::vector<std::string> args, const std::string& stdinText = "",
            const char* module = "/nonexistent/libnkf32.so") {
        args.insert(args.begin(), {"--ini", ini_.string()});
        std::string error;
        auto options = ParseArguments(args, error);
        EXPECT_TRUE(options) << error;
        options->module = module;
        std::istringstream in(stdinText);
        out_.str("");
        err_.str("");
        return cli::Run(*options, in, out_, err_);
    }
    static std::string Fixture(const char* name) { return (kFixtures / name).string(); }
    std::string Mail(const char* file) const { return root_.string() + "/mail/" + file; }
    std::string Mag(const char* file) const { return root_.string() + "/mag/" + file; }

    std::filesystem::path root_;
    std::filesystem::path ini_;
    TMainState settings_;
    std::ostringstream out_;
    std::ostringstream err_;
};

const char* const kPlainText =
    "Date: Mon, 5 Jan 1998 12:34:56 +0900\r\nFrom: someone@example.com\r\nSubject: hello\r\n"
    "\r\n    Hello,\r\n    this is the body.\r\n";
const char* const kMagazineText =
    "[ML] 週刊ニュース 第12号\r\n送信日時: 1998年12月24日 "
    "10:00\r\n\r\nこんにちは。\r\n今週の話題です。\r\n";

TEST_F(CliTest, DryRunReportsAndWritesNothing) {
    EXPECT_EQ(Run({Fixture("plain.txt"), Fixture("magazine.txt"), Fixture("nodate.txt")}), kOk);
    EXPECT_EQ(out_.str(), Fixture("plain.txt") + "\t" + Mail("980105.TXT") + "\t\n" +
                              Fixture("magazine.txt") + "\t" + Mag("ML_981224.TXT") + "\t\n" +
                              Fixture("nodate.txt") + "\t(no name)\t\n");
    EXPECT_THAT(err_.str(), IsEmpty());
    EXPECT_TRUE(std::filesystem::is_empty(root_ / "mail"));
    EXPECT_TRUE(std::filesystem::is_empty(root_ / "mag"));
}

TEST_F(CliTest, SaveWritesEachMailAsAutomaticSavingDoes) {
    AutoSave(false);  // --save saves whatever the settings say
    EXPECT_EQ(Run({"--save", Fixture("plain.txt"), Fixture("magazine.txt"), Fixture("plain.txt")}),
              kOk);
    EXPECT_THAT(out_.str(), HasSubstr(Mail("980105.TXT") + "\t保存完了\n"));
    EXPECT_THAT(out_.str(), HasSubstr(Mail("980105A.TXT") + "\t保存完了\n"));
    EXPECT_EQ(ReadFile(Mail("980105.TXT")), kPlainText);
    EXPECT_EQ(ReadFile(Mail("980105A.TXT")), kPlainText);
    EXPECT_EQ(ReadFile(Mag("ML_981224.TXT")), cp932::FromUtf8(kMagazineText));
}

TEST_F(CliTest, JsonLinesStartEachFileFresh) {
    EXPECT_EQ(Run({"--json", Fixture("magazine.txt"), Fixture("nodate.txt")}), kOk);
    std::string text = kMagazineText;
    for (std::size_t at = 0; (at = text.find("\r\n", at)) != std::string::npos; at += 4)
        text.replace(at, 2, "\\r\\n");
    EXPECT_EQ(out_.str(),
              "{\"file\":\"" + Fixture("magazine.txt") +
                  "\",\"name\":\"ML_981224\",\"mail_magazine\":true,\"path\":\"" +
                  Mag("ML_981224.TXT") +
                  "\",\"status\":\"\",\"error\":null,\"lost\":null,\"approximated\":null,"
                  "\"text\":\"" +
                  text +
                  "\"}\n"
                  "{\"file\":\"" +
                  Fixture("nodate.txt") +
                  "\",\"name\":\"\",\"mail_magazine\":false,\"path\":null,\"status\":\"\","
                  "\"error\":null,\"lost\":null,\"approximated\":null,"
                  "\"text\":\"Hello\\r\\nno date line here\\r\\n\"}\n");
}

TEST_F(CliTest, LossesAreCountedAndWarnedOf) {
    // A UTF-8 mail with a character CP932 lacks (😀) and one with a best fit (©).
    const std::string mail = root_.string() + "/loss.txt";
    {
        std::ofstream(mail, std::ios::binary)
            << "Date: 5 Jan 1998\n\xe6\x97\xa5\xf0\x9f\x98\x80 \xc2\xa9\n";
    }
    EXPECT_EQ(Run({"--json", mail}, "", MODULE_FILE), kOk);
    EXPECT_THAT(out_.str(), HasSubstr(",\"lost\":1,\"approximated\":1,"));
    EXPECT_THAT(err_.str(), IsEmpty());
    EXPECT_EQ(Run({mail}, "", MODULE_FILE), kOk);
    EXPECT_EQ(err_.str(), "scrivette-cli: " + mail +
                              ": warning: 1 characters written as \"〓\", 1 replaced by a near "
                              "equivalent\n");
    EXPECT_EQ(Run({Fixture("plain.txt")}, "", MODULE_FILE), kOk);
    EXPECT_THAT(err_.str(), IsEmpty());  // nothing lost, nothing said
}

TEST_F(CliTest, PrintWritesTheTextFromStandardInput) {
    EXPECT_EQ(Run({"--print", "-"}, "  Date: 5 Jan 1998  \n  x\n"), kOk);
    EXPECT_EQ(out_.str(), "-\t" + Mail("980105.TXT") + "\t\nDate: 5 Jan 1998\r\nx\r\n");
}

TEST_F(CliTest, FailuresAreNamedAndTheBatchGoesOn) {
    EXPECT_EQ(
        Run({"--json", "/nonexistent/mail.txt", Fixture("bad-date.txt"), Fixture("plain.txt")}),
        kFailed);
    const std::string out = out_.str();
    EXPECT_THAT(out, HasSubstr("\"file\":\"/nonexistent/mail.txt\",\"name\":\"\""));
    EXPECT_THAT(out, HasSubstr("\"status\":\"解析中\",\"error\":\"Cannot open file"));
    EXPECT_THAT(out, HasSubstr("\"status\":\"処理できませんでした\",\"error\":null"));
    EXPECT_THAT(out, HasSubstr("\"name\":\"980105\""));
    EXPECT_THAT(err_.str(), HasSubstr("scrivette-cli: /nonexistent/mail.txt: Cannot open file"));
    EXPECT_THAT(err_.str(),
                HasSubstr("scrivette-cli: " + Fixture("bad-date.txt") + ": 処理できませんでした"));
}

TEST_F(CliTest, SaveErrorFailsTheFile) {
    std::filesystem::remove(root_ / "mail");
    EXPECT_EQ(Run({"--save", Fixture("plain.txt")}), kFailed);
    EXPECT_THAT(out_.str(), HasSubstr("\t処理できませんでした\n"));
}

TEST(CliMainTest, UsageAndHelp) {
    std::istringstream in;
    std::ostringstream out, err;
    EXPECT_EQ(Main({"--bogus"}, in, out, err), kUsage);
    EXPECT_THAT(err.str(), HasSubstr("Usage: scrivette-cli"));
    EXPECT_EQ(Main({"--help"}, in, out, err), kOk);
    EXPECT_THAT(out.str(), HasSubstr("--save"));
    EXPECT_THAT(out.str(), HasSubstr("Exit status"));
}

// The program itself, copied with the module into a folder of its own and
// given a settings file beside it, as an installation has them.
TEST_F(CliTest, ProgramFindsItsModuleAndSettingsBesideItself) {
    const auto bin = root_ / "bin";
    std::filesystem::create_directory(bin);
    std::filesystem::copy_file(CLI_PROGRAM, bin / "scrivette-cli");
    std::filesystem::copy_file(MODULE_FILE, bin / "libnkf32.so");
    std::filesystem::copy_file(ini_, bin / "scrivette.INI");
    auto run = [&](const std::string& args, std::string& out) {
        const std::string command =
            "'" + (bin / "scrivette-cli").string() + "' " + args + " 2>/dev/null";
        FILE* pipe = ::popen(command.c_str(), "r");
        out.clear();
        char buffer[4096];
        for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;)
            out.append(buffer, n);
        return WEXITSTATUS(::pclose(pipe));
    };
    std::string out;
    const std::string plain = "'" + Fixture("plain.txt") + "'";
    EXPECT_EQ(run("--save " + plain, out), kOk);
    EXPECT_EQ(out, Fixture("plain.txt") + "\t" + Mail("980105.TXT") + "\t保存完了\n");
    EXPECT_EQ(ReadFile(Mail("980105.TXT")), kPlainText);
    EXPECT_EQ(run("/nonexistent/mail.txt " + plain, out), kFailed);
    EXPECT_THAT(out, HasSubstr(Fixture("plain.txt") + "\t" + Mail("980105A.TXT") + "\t\n"));
    EXPECT_EQ(run("--frobnicate", out), kUsage);

    for (const char* coding : {"euc-jp", "iso-2022-jp", "utf-8"}) {
        SCOPED_TRACE(coding);
        const std::string mail = Fixture((std::string("magazine-") + coding + ".txt").c_str());
        EXPECT_EQ(run("--print '" + mail + "'", out), kOk);
        EXPECT_EQ(out, mail + "\t" + Mag("ML_981224.TXT") + "\t\n" + kMagazineText);
    }
}

}  // namespace
}  // namespace scrivette::cli
