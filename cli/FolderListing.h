#pragma once
// What a run knows of the folders it names files in: whether each exists,
// and which names its files have. A folder's names are tested one by one
// at first, the folder is listed once it has been tested often, and the
// run's own saves keep the listing up to date: a run of a few mails into a
// big archive never lists it, and a run of many costs no call per name.
#include <string>
#include <unordered_map>
#include <unordered_set>

namespace scrivette::cli {

class FolderListing {
public:
    // A folder is listed once this many of its names have been tested.
    static constexpr int kListingAfter = 16;

    // Whether a file has the CP932 path: FileExists tells it until the
    // folder is listed, the listing from then on (a folder is no file; a
    // dangling link is one there, as the creation finds it taken).
    bool Exists(const std::string& path);
    // Notes a file created at the CP932 path since its folder was listed.
    void NoteCreated(const std::string& path);
    // Whether the CP932 folder (the current one when empty) does not exist;
    // looked at once a run.
    bool FolderMissing(const std::string& folder);

private:
    // Names are the native (UTF-8) file names.
    struct FolderFiles {
        int tests = 0;
        bool listed = false;
        std::unordered_set<std::string> names;
    };

    std::unordered_map<std::string, FolderFiles> folders_;  // by CP932 folder, "/" ending
    std::unordered_map<std::string, bool> folderMissing_;
    // Kept from test to test, so that a test makes no new strings.
    std::string folderKey_;  // the folder and the native name tested last
    std::string nameKey_;
};

}  // namespace scrivette::cli
