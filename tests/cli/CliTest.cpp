// scrivette-cli: arguments, the batch over fixture mails, its output and
// its exit codes.
#include <gmock/gmock.h>
#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "CliFixture.h"
#include "cli/Cli.h"
#include "codec/Cp932.h"
#include "kit/TempFolder.h"
#include "settings/SettingsFile.h"

namespace scrivette::cli {
namespace {

using ::testing::HasSubstr;
using ::testing::IsEmpty;
using ::testing::Not;

TEST(ParseArgumentsTest, OptionsAndFiles) {
    std::string error;
    // A lone "-" counts as a file, and "--" ends the options, so "--y" after it is a file too and
    // no unknown option.
    const auto options =
        ParseArguments({"--ini", "a.INI", "--save", "x.txt", "--json", "-", "--", "--y"}, error);
    ASSERT_TRUE(options);
    EXPECT_EQ(options->ini, std::filesystem::path("a.INI"));
    EXPECT_TRUE(options->save && options->json && !options->print);
    EXPECT_THAT(options->files, ::testing::ElementsAre("x.txt", "-", "--y"));
    // Help needs no FILE, unlike an empty argument list, which is a usage error.
    EXPECT_TRUE(ParseArguments({"--help"}, error));
    EXPECT_EQ(ParseArguments({"--ini=b.INI", "x"}, error)->ini, std::filesystem::path("b.INI"));
    EXPECT_TRUE(ParseArguments({"--print", "x"}, error)->print);
}

// Short options, bundled or not, an option's value in the same word or the
// next, and the long options without a short form.
TEST(ParseArgumentsTest, ShortAndLongOptions) {
    std::string error;
    // "-sj" is two flags in one word, while in "-ic.INI" the i takes the rest of the word,
    // "c.INI", as its value. Options may also follow a file, as -m follows "a".
    const auto options = ParseArguments(
        {"-sj", "-ic.INI", "a", "-m", "--allow-duplicates", "--summary-json", "--", "-b"}, error);
    ASSERT_TRUE(options) << error;
    EXPECT_TRUE(options->save && options->json && options->mbox);
    EXPECT_TRUE(options->allowDuplicates && options->summaryJson);
    EXPECT_EQ(options->ini, std::filesystem::path("c.INI"));
    EXPECT_THAT(options->files, ::testing::ElementsAre("a", "-b"));
    EXPECT_EQ(ParseArguments({"-i", "d.INI", "-p", "x"}, error)->ini,
              std::filesystem::path("d.INI"));
    EXPECT_TRUE(ParseArguments({"-V"}, error)->version);
    EXPECT_TRUE(ParseArguments({"-h"}, error)->help);
}

TEST(ParseArgumentsTest, UsageErrors) {
    // Messages name the long form whatever was typed: "-i" is reported as "--ini" and "-0" as
    // "--null". In a bundle just the unknown letter is named, so "-sx" gives "-x". A flag given a
    // value, such as "--save=yes", counts as unknown. The last case has two readers for standard
    // input, the list and the mail "-".
    const struct {
        std::vector<std::string> args;
        const char* error;
    } cases[] = {
        {{}, "FILE がありません"},
        {{"--save"}, "FILE がありません"},
        {{"--bogus", "x"}, "知らないオプションです: --bogus"},
        {{"x", "--ini"}, "\"--ini\" にはファイル名が要ります"},
        {{"x", "-i"}, "\"--ini\" にはファイル名が要ります"},
        {{"x", "--files-from"}, "\"--files-from\" にはファイル名が要ります"},
        {{"-x", "y"}, "知らないオプションです: -x"},
        {{"-sx", "y"}, "知らないオプションです: -x"},
        {{"--save=yes", "y"}, "知らないオプションです: --save"},
        {{"--json", "--print", "x"},
         "--json と --print は一緒に使えません (テキストは JSON にあります)"},
        {{"-jp", "x"}, "--json と --print は一緒に使えません (テキストは JSON にあります)"},
        {{"--summary-json", "x"}, "--summary-json は --json と一緒に使います"},
        {{"-0", "x"}, "--null は --files-from と一緒に使います"},
        {{"--files-from", "-", "-"}, "標準入力はファイル名の一覧と FILE の両方にはなれません"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.error);
        std::string error;
        EXPECT_FALSE(ParseArguments(c.args, error));
        EXPECT_EQ(error, c.error);
    }
}

TEST_F(CliTest, DryRunReportsAndWritesNothing) {
    // The settings have automatic saving on, so the empty folders below show that a run without
    // --save ignores it. A mail without a date gets no name, yet it is no failure: the exit code
    // stays kOk.
    EXPECT_EQ(Run({Fixture("plain.txt"), Fixture("magazine.txt"), Fixture("nodate.txt")}), kOk);
    EXPECT_EQ(out_.str(), Fixture("plain.txt") + "\t" + Mail("980105.TXT") + "\t\n" +
                              Fixture("magazine.txt") + "\t" + Mag("ML_981224.TXT") + "\t\n" +
                              Fixture("nodate.txt") + "\t(no name)\t\n");
    EXPECT_EQ(err_.str(), "3 件: 保存予定 2, 名前なし 1, 重複 0, 失敗 0\n");
    EXPECT_TRUE(std::filesystem::is_empty(root_ / "mail"));
    EXPECT_TRUE(std::filesystem::is_empty(root_ / "mag"));
}

TEST_F(CliTest, SaveWritesEachMailAsAutomaticSavingDoes) {
    AutoSave(false);  // --save saves whatever the settings say
    // plain.txt comes twice. The second one finds its bytes already stored under 980105.TXT, so it
    // is counted as a duplicate and 980105A.TXT is not made: 2 saved + 1 duplicate = 3.
    EXPECT_EQ(Run({"--save", Fixture("plain.txt"), Fixture("magazine.txt"), Fixture("plain.txt")}),
              kOk);
    EXPECT_THAT(out_.str(), HasSubstr(Mail("980105.TXT") + "\t保存完了\n"));
    EXPECT_THAT(out_.str(), HasSubstr(Mail("980105.TXT") + "\t同じ内容: 980105.TXT\n"));
    EXPECT_EQ(err_.str(), "3 件: 保存 2, 重複 1, 失敗 0\n");
    EXPECT_EQ(ReadFile(Mail("980105.TXT")), kPlainText);
    EXPECT_FALSE(std::filesystem::exists(Mail("980105A.TXT")));
    // The name 980105 is still taken by the run before, so the allowed copy moves on to the next
    // name of the series, 980105A.
    EXPECT_EQ(Run({"--save", "--allow-duplicates", Fixture("plain.txt")}), kOk);
    EXPECT_THAT(out_.str(), HasSubstr(Mail("980105A.TXT") + "\t保存完了\n"));
    EXPECT_EQ(ReadFile(Mail("980105A.TXT")), kPlainText);
    // Saved files are in CP932. The plain mail needs no conversion before it is compared because
    // it is pure ASCII.
    EXPECT_EQ(ReadFile(Mag("ML_981224.TXT")), cp932::FromUtf8(kMagazineText));
}

TEST_F(CliTest, JsonLinesStartEachFileFresh) {
    EXPECT_EQ(Run({"--json", Fixture("magazine.txt"), Fixture("nodate.txt")}), kOk);
    std::string text = kMagazineText;
    // Turns each line end into the four characters \r\n that JSON shows. The step of 4 passes over
    // the replacement just written.
    for (std::size_t at = 0; (at = text.find("\r\n", at)) != std::string::npos; at += 4)
        text.replace(at, 2, "\\r\\n");
    // The whole output is compared, so the order of the keys is fixed as well. The date stands on
    // the second line of the magazine text, hence date_line 2, counted from 1. The mail without a
    // date comes second, to show that rule, frame and date_line go back to null and keep nothing
    // from the mail before.
    EXPECT_EQ(out_.str(),
              "{\"file\":\"" + Fixture("magazine.txt") +
                  "\",\"name\":\"ML_981224\",\"mail_magazine\":true,\"path\":\"" +
                  Mag("ML_981224.TXT") +
                  "\",\"status\":\"\",\"result\":\"dry_run\",\"reason\":null,\"error\":null,"
                  "\"lost\":null,\"approximated\":null,"
                  "\"text\":\"" +
                  text +
                  "\",\"date_line\":2,\"rule\":\"[ML]\",\"frame\":\"web\"}\n"
                  "{\"file\":\"" +
                  Fixture("nodate.txt") +
                  "\",\"name\":\"\",\"mail_magazine\":false,\"path\":null,\"status\":\"\","
                  "\"result\":\"no_date\",\"reason\":\"日付行が見つかりません\","
                  "\"error\":null,\"lost\":null,\"approximated\":null,"
                  "\"text\":\"Hello\\r\\nno date line here\\r\\n\",\"date_line\":null,"
                  "\"rule\":null,\"frame\":null}\n");
}

// The fields that say why: the frame removed, the row matched, the date
// line counted in the cleaned text.
TEST_F(CliTest, JsonSaysWhyTheMailGotItsName) {
    const std::string mail = root_.string() + "/framed.txt";
    test::WriteBytes(mail,
                     "WebMail inbox\r\nmenu\r\n  [ML] news\r\n\r\n"
                     "  Date: Mon, 5 Jan 1998 12:34:56 +0900\r\n  body\r\n(c) WebMail\r\n");
    EXPECT_EQ(Run({"--json", mail}), kOk) << err_.str();
    EXPECT_THAT(out_.str(), HasSubstr("\"name\":\"ML_980105\""));
    EXPECT_THAT(out_.str(), HasSubstr("\"date_line\":3,\"rule\":\"[ML]\",\"frame\":\"web\"}\n"));
}

TEST_F(CliTest, LossesAreCountedAndWarnedOf) {
    // A UTF-8 mail with a character CP932 lacks (😀) and one with a best fit (©).
    const std::string mail = root_.string() + "/loss.txt";
    {
        // The stream is a temporary, closed at the end of this statement, so the mail is complete
        // on the disk before the first run reads it.
        std::ofstream(mail, std::ios::binary)
            << "Date: 5 Jan 1998\n\xe6\x97\xa5\xf0\x9f\x98\x80 \xc2\xa9\n";
    }
    // Run sets a module path that does not exist; these cases need the real module, which gives
    // numbers for lost and approximated where the runs without it give null.
    const auto withModule = [](Options& options) { options.module = MODULE_FILE; };
    // With --json the counts are in the report, so no warning goes to the error stream; the run
    // without it below must warn there.
    EXPECT_EQ(Run({"--json", mail}, "", withModule), kOk);
    EXPECT_THAT(out_.str(), HasSubstr(",\"lost\":1,\"approximated\":1,"));
    EXPECT_THAT(err_.str(), Not(HasSubstr("警告")));
    EXPECT_EQ(Run({mail}, "", withModule), kOk);
    EXPECT_THAT(err_.str(),
                HasSubstr("scrivette-cli: " + mail +
                          ": 警告: 1 文字を「〓」にしました、1 文字を近い文字に置き換えました\n"));
    EXPECT_EQ(Run({Fixture("plain.txt")}, "", withModule), kOk);
    EXPECT_THAT(err_.str(), Not(HasSubstr("警告")));  // nothing lost, nothing said
}

TEST_F(CliTest, PrintWritesTheTextFromStandardInput) {
    // The blanks around each line are dropped and "\n" becomes "\r\n". The text follows its report
    // line directly, and the file is reported as "-".
    EXPECT_EQ(Run({"--print", "-"}, "  Date: 5 Jan 1998  \n  x\n"), kOk);
    EXPECT_EQ(out_.str(), "-\t" + Mail("980105.TXT") + "\t\nDate: 5 Jan 1998\r\nx\r\n");
}

TEST_F(CliTest, FailuresAreNamedAndTheBatchGoesOn) {
    // The good mail comes last on purpose: it must still get its name after two failures, while
    // the exit code tells that something failed.
    EXPECT_EQ(
        Run({"--json", "/nonexistent/mail.txt", Fixture("bad-date.txt"), Fixture("plain.txt")}),
        kFailed);
    const std::string out = out_.str();
    EXPECT_THAT(out, HasSubstr("\"file\":\"/nonexistent/mail.txt\",\"name\":\"\""));
    EXPECT_THAT(out, HasSubstr("\"status\":\"解析中\",\"result\":\"failed\",\"reason\":\"ファイル "
                               "\\\"/nonexistent/mail.txt\\\" を開けません"));
    EXPECT_THAT(out, HasSubstr("\"error\":\"ファイル \\\"/nonexistent/mail.txt\\\" "
                               "を開けません: そのようなファイルやフォルダはありません\""));
    // The mail with the bad date fails in the analysis, not in reading, and so has another status
    // than the missing file.
    EXPECT_THAT(out, HasSubstr("\"status\":\"処理できませんでした\",\"result\":\"failed\""));
    EXPECT_THAT(out, HasSubstr("\"name\":\"980105\""));
    EXPECT_THAT(err_.str(), HasSubstr("scrivette-cli: /nonexistent/mail.txt: ファイル "
                                      "\"/nonexistent/mail.txt\" を開けません"));
    // The reason the analysis gave up, not only its status text.
    EXPECT_THAT(err_.str(), HasSubstr("scrivette-cli: " + Fixture("bad-date.txt") + ": "));
    EXPECT_THAT(err_.str(), ::testing::Not(HasSubstr("処理できませんでした")));
}

TEST_F(CliTest, SaveErrorFailsTheFile) {
    // The folder is still empty, which remove() needs to succeed. The run must then report the
    // failed save and not make the folder again.
    std::filesystem::remove(root_ / "mail");
    EXPECT_EQ(Run({"--save", Fixture("plain.txt")}), kFailed);
    EXPECT_THAT(out_.str(), HasSubstr("\t処理できませんでした\n"));
}

TEST(CliMainTest, UsageAndHelp) {
    std::istringstream in;
    std::ostringstream out, err;
    // A usage error prints the usage on the error stream, while help that was asked for goes to
    // the normal output.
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
    // Runs the copied program through the shell and replaces out with what it prints; callers
    // quote the paths in args themselves. Errors are discarded, so out can be compared whole. The
    // result is the exit code taken out of the wait status that pclose returns.
    auto run = [&](const std::string& args, std::string& out) {
        const std::string command =
            CLI_RUNNER "'" + (bin / "scrivette-cli").string() + "' " + args + " 2>/dev/null";
        FILE* pipe = ::popen(command.c_str(), "r");
        out.clear();
        char buffer[4096];
        for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;)
            out.append(buffer, n);
        return WEXITSTATUS(::pclose(pipe));
    };
    std::string out;
    const std::string plain = "'" + Fixture("plain.txt") + "'";
    // No --ini is given: the mail lands in the test's mail folder only if the program read the
    // settings copied beside it.
    EXPECT_EQ(run("--save " + plain, out), kOk);
    EXPECT_EQ(out, Fixture("plain.txt") + "\t" + Mail("980105.TXT") + "\t保存完了\n");
    EXPECT_EQ(ReadFile(Mail("980105.TXT")), kPlainText);
    // A dry run also compares with what is on the disk, so it reports the mail saved just before
    // as a duplicate. The missing file ahead of it decides the exit code.
    EXPECT_EQ(run("/nonexistent/mail.txt " + plain, out), kFailed);
    EXPECT_THAT(out, HasSubstr(Fixture("plain.txt") + "\t" + Mail("980105.TXT") +
                               "\t同じ内容: 980105.TXT\n"));
    EXPECT_EQ(run("--frobnicate", out), kUsage);

    // The same magazine mail in three codings must come out as one UTF-8 text under one name,
    // which needs the module copied beside the program.
    for (const char* coding : {"euc-jp", "iso-2022-jp", "utf-8"}) {
        SCOPED_TRACE(coding);
        const std::string mail = Fixture((std::string("magazine-") + coding + ".txt").c_str());
        EXPECT_EQ(run("--print '" + mail + "'", out), kOk);
        EXPECT_EQ(out, mail + "\t" + Mag("ML_981224.TXT") + "\t\n" + kMagazineText);
    }
}

// --settings-file names the file read and the file a change writes: beside
// a portable copy; in the user's configuration folder, seeded from the
// system-wide copy, for a copy in the installation's layout.
TEST_F(CliTest, SettingsFileNamesTheFileReadAndTheFileWritten) {
    const auto portable = root_ / "portable";
    const auto installed = root_ / "prefix" / "lib" / "scrivette";
    const auto data = root_ / "prefix" / "share" / "scrivette";
    for (const auto& folder : {portable, installed, data})
        std::filesystem::create_directories(folder);
    std::filesystem::copy_file(CLI_PROGRAM, portable / "scrivette-cli");
    std::filesystem::copy_file(CLI_PROGRAM, installed / "scrivette-cli");
    // Empty is enough here: together with the program under lib/scrivette, this file in
    // share/scrivette makes up the installation's layout. The portable copy has nothing like it
    // around it.
    test::WriteBytes(data / "scrivet.html", "");
    std::filesystem::create_directories(root_ / "etc" / "scrivette");
    test::WriteBytes(root_ / "etc" / "scrivette" / "scrivette.INI", "");
    // The two XDG variables point into the test's folder, so the settings of whoever runs the
    // tests play no part. Error output is merged into the result, which makes an unexpected
    // message break the comparison.
    auto run = [&](const std::filesystem::path& program, const std::string& args) {
        const std::string command = "env XDG_CONFIG_HOME='" + (root_ / "config").string() +
                                    "' XDG_CONFIG_DIRS='" + (root_ / "etc").string() +
                                    "' " CLI_RUNNER "'" + program.string() + "' " + args + " 2>&1";
        FILE* pipe = ::popen(command.c_str(), "r");
        std::string out;
        char buffer[4096];
        for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;)
            out.append(buffer, n);
        EXPECT_EQ(WEXITSTATUS(::pclose(pipe)), kOk) << command;
        return out;
    };
    const std::string beside = (portable / "scrivette.INI").string();
    // The first line printed is the file read, the second the file a change writes. No settings
    // file exists beside the portable copy yet, and its path is named all the same.
    EXPECT_EQ(run(portable / "scrivette-cli", "--settings-file"), beside + "\n" + beside + "\n");
    const std::string user = (root_ / "config" / "scrivette" / "scrivette.INI").string();
    const std::string seed = (root_ / "etc" / "scrivette" / "scrivette.INI").string();
    // From here each step adds a file that wins over the one read before: first the system-wide
    // copy, then a file beside the program, then the user's own. The file written stays the user's
    // throughout, until --ini replaces both.
    EXPECT_EQ(run(installed / "scrivette-cli", "--settings-file"), seed + "\n" + user + "\n");
    // An old file beside a home installation seeds the user's file.
    test::WriteBytes(installed / "scrivette.INI", "");
    EXPECT_EQ(run(installed / "scrivette-cli", "--settings-file"),
              (installed / "scrivette.INI").string() + "\n" + user + "\n");
    std::filesystem::create_directories(root_ / "config" / "scrivette");
    test::WriteBytes(user, "");
    EXPECT_EQ(run(installed / "scrivette-cli", "--settings-file"), user + "\n" + user + "\n");
    EXPECT_EQ(run(installed / "scrivette-cli", "--ini /x/a.INI --settings-file"),
              "/x/a.INI\n/x/a.INI\n");
}

}  // namespace
}  // namespace scrivette::cli
