// Where the settings file is, and the seeding of the user's copy. The
// writability and the owner of a folder are scripted, so the cases of root
// and of a user both run whoever runs the tests.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "settings/SettingsLocation.h"
#include "support/Errors.h"
#include "support/FileIO.h"

namespace scrivette {
namespace {

namespace fs = std::filesystem;

// A fresh folder per test with the program folder "app", the system's
// folders "usr" and "opt", the configured prefix "srv/apps", the system's
// configuration folder "etc" and the homes below it.
class SettingsLocationTest : public testing::Test {
protected:
    void SetUp() override {
        std::string name = testing::UnitTest::GetInstance()->current_test_info()->name();
        for (char& c : name)
            if (c == '/') c = '-';
        root_ = fs::path(testing::TempDir()) / ("location-" + name);
        fs::remove_all(root_);
        fs::create_directories(App());
        fs::create_directories(Etc() / "scrivette");
        system_.folderWritable = [this](const fs::path& folder) {
            return writable_.count(folder) > 0;
        };
        system_.folderOwned = [this](const fs::path& folder) {
            return owned_.count(folder) > 0 || (ownAll_ && owned_.empty());
        };
        system_.variable = [this](const char* name) -> std::optional<std::string> {
            asked_.emplace_back(name);
            const auto it = variables_.find(name);
            if (it == variables_.end()) return std::nullopt;
            return it->second;
        };
        system_.accountHome = [this] { return root_ / "account"; };
        system_.systemConfigFolder = Etc();
        system_.systemFolders = {root_ / "usr", root_ / "opt", root_ / "srv" / "apps"};
        system_.dataFromProgram = "../../share/scrivette";
    }
    void TearDown() override { fs::remove_all(root_); }

    fs::path App() const { return root_ / "app"; }
    fs::path Etc() const { return root_ / "etc"; }
    fs::path Program() const { return App() / "scrivette"; }
    fs::path Beside() const { return App() / "scrivette.INI"; }
    fs::path SystemWide() const { return Etc() / "scrivette" / "scrivette.INI"; }
    static void Put(const fs::path& file, const std::string& text) {
        std::ofstream(file, std::ios::binary) << text;
    }

    fs::path root_;
    SettingsSystem system_;
    std::set<fs::path> writable_;
    std::set<fs::path> owned_;  // empty, with ownAll_: every folder is the user's
    bool ownAll_ = true;
    std::map<std::string, std::string> variables_;
    std::vector<std::string> asked_;
};

struct LookupCase {
    const char* name;
    bool besideCopy;   // a settings file beside the program
    bool systemCopy;   // one in <etc>/scrivette
    bool appWritable;  // the program's folder can be written
    const char* xdg;   // XDG_CONFIG_HOME below the test folder ("" unset, "rel": relative)
    bool home;         // HOME set
    const char* file;  // expected, below the test folder
    const char* seed;  // expected, below the test folder, "" none
    // The program's folder below the test folder, and whether it is the
    // user's (root owns the system's folders).
    const char* folder = "app";
    bool owned = true;
    bool installedManual = false;  // the manual in <folder>/../../share/scrivette
};

void PrintTo(const LookupCase& c, std::ostream* os) { *os << c.name; }

constexpr const char* kPackage = "usr/lib/x86_64-linux-gnu/scrivette";
constexpr const char* kHomeInstall = "home/.local/lib/scrivette";
constexpr const char* kUserFile = "home/.config/scrivette/scrivette.INI";
constexpr const char* kXdgFile = "xdg/scrivette/scrivette.INI";
constexpr const char* kSystemCopy = "etc/scrivette/scrivette.INI";

const LookupCase kLookupCases[] = {
    {"PortableFilePresent", true, true, true, "xdg", true, "app/scrivette.INI", ""},
    {"FolderWritable", false, false, true, "", true, "app/scrivette.INI", ""},
    {"ReadOnlyWithXdgConfigHome", false, false, false, "xdg", true, kXdgFile, ""},
    {"ReadOnlyWithoutXdgConfigHome", false, false, false, "", true, kUserFile, ""},
    {"ReadOnlyRelativeXdgIsIgnored", false, false, false, "rel", true, kUserFile, ""},
    {"ReadOnlyWithoutHome", false, false, false, "", false,
     "account/.config/scrivette/scrivette.INI", ""},
    {"SeedFromTheCopyBeside", true, false, false, "xdg", true, kXdgFile, "app/scrivette.INI"},
    {"SeedFromTheSystemCopy", false, true, false, "xdg", true, kXdgFile, kSystemCopy},
    {"CopyBesideBeforeTheSystemCopy", true, true, false, "", true, kUserFile, "app/scrivette.INI"},
    // The package: root owns and can write its folder, a user neither.
    {"PackageRunByRoot", false, true, true, "", true, kUserFile, kSystemCopy, kPackage},
    {"PackageRunByRootWithoutSystemCopy", false, false, true, "xdg", true, kXdgFile, "", kPackage},
    {"PackageRunByUser", false, true, false, "", true, kUserFile, kSystemCopy, kPackage, false},
    // A file an earlier run as root left beside the package is neither
    // used nor copied to anybody.
    {"FileBesideThePackageRunByRoot", true, true, true, "", true, kUserFile, kSystemCopy, kPackage},
    {"FileBesideThePackageRunByUser", true, false, false, "xdg", true, kXdgFile, "", kPackage,
     false},
    {"UnderTheConfiguredPrefix", true, true, true, "", true, kUserFile, kSystemCopy,
     "srv/apps/lib/scrivette"},
    {"InOpt", false, true, true, "", true, kUserFile, kSystemCopy, "opt/scrivette"},
    // A home installation is the user's own and writable, but installed.
    {"HomeInstall", false, true, true, "", true, kUserFile, kSystemCopy, kHomeInstall, true, true},
    {"HomeInstallKeepsItsOldFileAsSeed", true, true, true, "", true, kUserFile,
     "home/.local/lib/scrivette/scrivette.INI", kHomeInstall, true, true},
    // A build tree and a portable copy are the user's, root's too.
    {"BuildTree", false, true, true, "xdg", true, "src/build/dev/bin/scrivette.INI", "",
     "src/build/dev/bin"},
    {"BuildTreeWithItsFile", true, true, true, "xdg", true, "src/build/dev/bin/scrivette.INI", "",
     "src/build/dev/bin"},
    {"AnotherUsersBuildTree", true, true, true, "", true, kUserFile,
     "src/build/dev/bin/scrivette.INI", "src/build/dev/bin", false},
    {"AnotherUsersPortableCopy", false, true, false, "", true, kUserFile, kSystemCopy,
     "media/stick/scrivette", false},
};

class SettingsLookupTest : public SettingsLocationTest,
                           public testing::WithParamInterface<LookupCase> {};

TEST_P(SettingsLookupTest, FindsTheFileAndItsSeed) {
    const LookupCase& c = GetParam();
    const fs::path folder = root_ / c.folder;
    fs::create_directories(folder);
    if (c.besideCopy) Put(folder / "scrivette.INI", "[File]\r\n");
    if (c.systemCopy) Put(SystemWide(), "[Format]\r\n");
    if (c.appWritable) writable_.insert(folder);
    if (c.owned)
        owned_.insert(folder);
    else
        ownAll_ = false;
    if (c.installedManual) {
        fs::create_directories(folder / "../../share/scrivette");
        Put(folder / "../../share/scrivette/scrivet.html", "");
    }
    if (std::string(c.xdg) == "rel")
        variables_["XDG_CONFIG_HOME"] = "rel";
    else if (*c.xdg != '\0')
        variables_["XDG_CONFIG_HOME"] = (root_ / c.xdg).string();
    if (c.home) variables_["HOME"] = (root_ / "home").string();

    const SettingsLocation location = LocateSettingsFile(folder / "scrivette", system_);
    EXPECT_EQ(location.file, root_ / c.file);
    EXPECT_EQ(location.seed, *c.seed == '\0' ? fs::path() : root_ / c.seed);
    // The portable copy needs no folder made and no environment read.
    const bool portable = location.file.parent_path() == folder;
    EXPECT_EQ(location.makeFolders, !portable);
    if (portable) {
        EXPECT_TRUE(asked_.empty());
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, SettingsLookupTest, testing::ValuesIn(kLookupCases),
                         [](const auto& info) { return std::string(info.param.name); });

// The first folder of XDG_CONFIG_DIRS that holds a copy seeds the user's
// file; relative entries are skipped, as the folders' standard says.
TEST_F(SettingsLocationTest, SeedFromTheFirstConfigDirThatHasOne) {
    fs::create_directories(root_ / "vendor" / "scrivette");
    fs::create_directories(root_ / "site" / "scrivette");
    Put(root_ / "site" / "scrivette" / "scrivette.INI", "");
    Put(root_ / "rel" / "scrivette.INI", "");
    Put(SystemWide(), "");
    variables_["HOME"] = (root_ / "home").string();
    variables_["XDG_CONFIG_DIRS"] = "rel:" + (root_ / "vendor").string() + ":" +
                                    (root_ / "site").string() + ":" + Etc().string();
    EXPECT_EQ(LocateSettingsFile(Program(), system_).seed,
              root_ / "site" / "scrivette" / "scrivette.INI");
    variables_["XDG_CONFIG_DIRS"] = (root_ / "vendor").string();
    EXPECT_EQ(LocateSettingsFile(Program(), system_).seed, fs::path());
    variables_["XDG_CONFIG_DIRS"] = "";  // empty: the default folder
    EXPECT_EQ(LocateSettingsFile(Program(), system_).seed, SystemWide());
}

TEST_F(SettingsLocationTest, LinkedCopyCountsTheTargetsFolder) {
    fs::create_directories(root_ / "data");
    Put(root_ / "data" / "scrivette.INI", "");
    fs::create_symlink(root_ / "data" / "scrivette.INI", Beside());
    writable_.insert(root_ / "data");
    EXPECT_EQ(LocateSettingsFile(Program(), system_).file, Beside());
    writable_ = {App()};
    EXPECT_EQ(LocateSettingsFile(Program(), system_).seed, Beside());
}

TEST_F(SettingsLocationTest, TheFirstWriteMakesTheFoldersAndCopiesTheSeed) {
    Put(Beside(), "[Format]\r\nDate=YYYYMMDD\r\n");
    variables_["XDG_CONFIG_HOME"] = (root_ / "xdg").string();
    const SettingsLocation location = LocateSettingsFile(Program(), system_);

    // Before any write the seed is read in the file's place.
    MainState state;
    LoadSettings(location, state);
    EXPECT_EQ(state.dateFormat, "YYYYMMDD");
    EXPECT_FALSE(fs::exists(root_ / "xdg"));

    WriteWindowBounds(location, WindowBounds{});
    EXPECT_EQ(fs::status(root_ / "xdg" / "scrivette").permissions() & fs::perms::all,
              fs::perms::owner_all);
    EXPECT_EQ(ReadFileBytes(location.file),
              "[Format]\r\nDate=YYYYMMDD\r\n\r\n"
              "[Position]\r\nTop=0\r\nLeft=0\r\nWidth=400\r\nHeight=270\r\n");
    // From now on the file is read, and the seed is neither read nor changed.
    Put(Beside(), "[Format]\r\nDate=DD\r\n");
    WriteFontSetting(location, FontSetting{});
    LoadSettings(location, state);
    EXPECT_EQ(state.dateFormat, "YYYYMMDD");
    EXPECT_EQ(ReadFileBytes(Beside()), "[Format]\r\nDate=DD\r\n");
}

TEST_F(SettingsLocationTest, WithoutSeedTheFirstWriteStartsAnEmptyFile) {
    variables_["HOME"] = (root_ / "home").string();
    const SettingsLocation location = LocateSettingsFile(Program(), system_);
    MainState state;
    LoadSettings(location, state);  // no file anywhere: the defaults
    EXPECT_EQ(state.extension, ".TXT");
    WriteFileSettings(location, state);
    EXPECT_EQ(ReadFileBytes(location.file).rfind("[File]\r\nDefaultPath=\r\n", 0), 0u);
}

TEST_F(SettingsLocationTest, APlainFileIsNeverSeededNorGivenFolders) {
    const SettingsLocation plain(root_ / "gone" / "scrivette.INI");
    EXPECT_THROW(WriteWindowBounds(plain, WindowBounds{}), FileError);
    EXPECT_FALSE(fs::exists(root_ / "gone"));
}

TEST(RealSettingsSystemTest, AnswersFromTheSystem) {
    const SettingsSystem system = RealSettingsSystem();
    EXPECT_TRUE(system.folderWritable(testing::TempDir()));
    EXPECT_FALSE(system.folderWritable("/nonexistent-folder"));
    EXPECT_TRUE(system.folderOwned(testing::TempDir()) || ::geteuid() != 0);
    EXPECT_FALSE(system.folderOwned("/nonexistent-folder"));
    EXPECT_EQ(system.systemFolders.front(), "/usr");
    EXPECT_EQ(system.dataFromProgram.filename(), "scrivette");
    EXPECT_EQ(system.variable("SCRIVETTE_SURELY_UNSET"), std::nullopt);
    EXPECT_TRUE(system.accountHome().is_absolute());
}

}  // namespace
}  // namespace scrivette
