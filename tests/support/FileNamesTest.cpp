/*
 * Checks how path strings split into folder and file name, and which directory entries count as
 * existing files, using literal paths and real entries in the test temp directory.
 */
#include <gtest/gtest.h>

#include "kit/TempFolder.h"
#include "support/FileNames.h"

namespace scrivette {
namespace {

TEST(FileNamesTest, FolderParts) {
    const struct {
        const char* name;
        const char* path;
        // The path without its closing slash, except at the root: "a/b/" gives "a/b", but "/"
        // stays "/".
        const char* dir;
        const char* file;
    } cases[] = {
        {"/home/u/mail/Dummy", "/home/u/mail/", "/home/u/mail", "Dummy"},
        {"/Dummy", "/", "/", "Dummy"},
        {"Dummy", "", "", "Dummy"},
        {"a/b/", "a/b/", "a/b", ""},
        {"", "", "", ""},
        {"/m/\x95\x5c/x", "/m/\x95\x5c/", "/m/\x95\x5c", "x"},  // 表: trail byte 0x5C
    };
    // In the last case, taking byte 0x5C for a backslash separator would cut the two-byte
    // character in half.
    for (const auto& c : cases) {
        SCOPED_TRACE(test::Quoted(c.name));
        EXPECT_EQ(ExtractFilePath(c.name), c.path);
        EXPECT_EQ(ExtractFileDir(c.name), c.dir);
        EXPECT_EQ(ExtractFileName(c.name), c.file);
    }
}

TEST(FileNamesTest, FileExistsSeesFilesNotFolders) {
    const std::string dir = testing::TempDir();
    EXPECT_FALSE(FileExists(dir));
    EXPECT_FALSE(FileExists(dir + "/no-such-file"));
    std::FILE* f = std::fopen((dir + "/exists.txt").c_str(), "w");
    ASSERT_NE(f, nullptr);
    std::fclose(f);
    EXPECT_TRUE(FileExists(dir + "/exists.txt"));
    // A link that points nowhere takes its name as a file does.
    const std::string dangling = dir + "/dangling.txt";
    // The temp directory can outlive a run, and create_symlink throws if the name is taken; remove
    // deletes the link itself and accepts a missing one.
    std::filesystem::remove(dangling);
    std::filesystem::create_symlink(dir + "/no-such-file", dangling);
    EXPECT_TRUE(FileExists(dangling));
}

TEST(FileNamesTest, ProgramFolderHoldsTheProgram) {
    EXPECT_TRUE(std::filesystem::exists(ProgramFile()));
    EXPECT_EQ(ProgramFile().parent_path(), ProgramFolder());
}

}  // namespace
}  // namespace scrivette
