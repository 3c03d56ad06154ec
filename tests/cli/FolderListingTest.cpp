// What a run knows of a folder's files: the same answers as the disk
// before and after the folder is listed, the run's own files noted in the
// listing, and a folder's existence looked at once.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "cli/FolderListing.h"
#include "kit/TempFolder.h"

namespace scrivette::cli {
namespace {

namespace fs = std::filesystem;

class FolderListingTest : public testing::Test {
protected:
    // Tests as many names as it takes for the folder to be listed.
    static void TestUntilListed(FolderListing& listing, const std::string& folder) {
        for (int i = 0; i < FolderListing::kListingAfter; ++i)
            EXPECT_FALSE(listing.Exists(folder + "missing" + std::to_string(i)));
    }

    test::TempFolder temp_;
    std::string folder_ = temp_.Folder();  // CP932, "/" ending
    FolderListing listing_;
};

TEST_F(FolderListingTest, ExistsAnswersAsTheDiskBeforeAndAfterTheListing) {
    temp_.Write("mail.TXT", "text");
    temp_.Write("会議.TXT", "text");
    fs::create_directory(temp_.Path() / "folder");
    fs::create_symlink(temp_.Path() / "mail.TXT", temp_.Path() / "link");
    fs::create_symlink(temp_.Path() / "nowhere.TXT", temp_.Path() / "dangling");
    const struct {
        const char* name;
        std::string file;  // CP932
        bool exists;
    } cases[] = {
        {"a file", "mail.TXT", true},
        {"a file of a Japanese name", test::Sjis("会議.TXT"), true},
        {"a folder is no file", "folder", false},
        {"a link to a file", "link", true},
        {"a link that points nowhere takes its name", "dangling", true},
        {"no such name", "free.TXT", false},
    };
    for (const bool listed : {false, true}) {
        FolderListing listing;
        if (listed) TestUntilListed(listing, folder_);
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(c.name) + (listed ? ", listed" : ", tested one by one"));
            EXPECT_EQ(listing.Exists(folder_ + c.file), c.exists);
        }
    }
}

// The listing stands for the folder from then on: a file another process
// creates is found by the creation, which never replaces one.
TEST_F(FolderListingTest, AListedFolderKnowsTheFilesNotedSinceTheListing) {
    temp_.Write("before.TXT", "text");
    EXPECT_TRUE(listing_.Exists(folder_ + "before.TXT"));
    temp_.Write("early.TXT", "text");
    EXPECT_TRUE(listing_.Exists(folder_ + "early.TXT"));  // not listed yet: the disk answers

    TestUntilListed(listing_, folder_);
    temp_.Write("later.TXT", "text");
    EXPECT_FALSE(listing_.Exists(folder_ + "later.TXT"));
    listing_.NoteCreated(folder_ + "later.TXT");
    EXPECT_TRUE(listing_.Exists(folder_ + "later.TXT"));
    temp_.Write("会議.TXT", "text");
    listing_.NoteCreated(folder_ + test::Sjis("会議.TXT"));
    EXPECT_TRUE(listing_.Exists(folder_ + test::Sjis("会議.TXT")));
    EXPECT_TRUE(listing_.Exists(folder_ + "before.TXT"));
}

TEST_F(FolderListingTest, AFolderThatCannotBeListedIsTestedOneByOne) {
    const std::string folder = folder_ + "later/";
    TestUntilListed(listing_, folder);
    EXPECT_FALSE(listing_.Exists(folder + "mail.TXT"));  // the listing failed here
    fs::create_directory(temp_.Path() / "later");
    temp_.Write("later/mail.TXT", "text");
    EXPECT_TRUE(listing_.Exists(folder + "mail.TXT"));
}

TEST_F(FolderListingTest, WhetherAFolderIsMissingIsLookedAtOnce) {
    fs::create_directory(temp_.Path() / "there");
    const struct {
        const char* name;
        std::string folder;
        bool missing;
    } cases[] = {
        {"a folder", folder_ + "there/", false},
        {"no such folder", folder_ + "gone/", true},
        {"a file is no folder", folder_ + "file/", true},
        {"the current folder", "", false},
    };
    temp_.Write("file", "text");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(listing_.FolderMissing(c.folder), c.missing);
    }
    fs::remove(temp_.Path() / "there");
    fs::create_directory(temp_.Path() / "gone");
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.name) + ", changed since");
        EXPECT_EQ(listing_.FolderMissing(c.folder), c.missing);
    }
}

}  // namespace
}  // namespace scrivette::cli
