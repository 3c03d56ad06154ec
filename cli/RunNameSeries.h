#pragma once
// The name series of a run (a proposed name and its suffixed forms, see
// analysis/NameSeries.h) with what the run knows of each: the members
// taken, and where its suffix walk stopped. Names proposed or saved earlier
// in the run count as taken, so a dry run proposes exactly the names a save
// writes, and a walk resumes where the last one stopped.
#include <bitset>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "analysis/Analysis.h"
#include "analysis/NameSeries.h"
#include "cli/MemoContent.h"

namespace scrivette::cli {

// A member of a name series known to be taken in this run: found on the
// disk, or reserved by this run (by a dry run's proposal or a save).
struct SeriesMember {
    std::string path;                 // CP932, as the naming tests it
    std::optional<std::size_t> size;  // unknown for a file found until it is compared
    std::size_t hash = 0;             // reserved members only
    bool reserved = false;
    bool onDisk = true;
};

// What the run knows of a series: the first place whose name it has not
// seen taken, and the members before it; when the run looks for every
// member, also those found behind a free place when the series was first
// met (a file deleted from the middle of a series leaves the later
// members to be compared). A file another process creates
// later at a place passed already does not matter (the run never proposes
// it again); one created at a place ahead is found by the walk or, after
// the walk, by the creation that never replaces a file.
struct RunSeries {
    SuffixPlace place = 0;
    bool placeTaken = false;  // the name at place was taken since the walk
    std::vector<SeriesMember> taken;
    std::bitset<256> found;  // places whose member was found when the series was first met
};

// A series as it was at a point of the run, to go back to when a save of a
// group failed or found its name taken: the mails after it choose their
// names again as one save at a time would have. A series' members are only
// ever added.
struct SeriesPoint {
    RunSeries* run = nullptr;
    SuffixPlace place = 0;
    bool placeTaken = false;
    std::size_t taken = 0;
};

class RunNameSeries {
public:
    // taken: whether a path is taken apart from the run's reservations (a
    // file on the disk, or a save planned there). everyMember: a series
    // first met is tested at each of its places, so that the duplicate
    // check compares the mail with every member, not only those before the
    // first free name.
    explicit RunNameSeries(NameTest taken, bool everyMember = false);

    // The run's knowledge of the series; it stays where it is.
    RunSeries& Of(const NameSeries& series);
    // The series' first free name: the suffix walk resumed where the run's
    // last walk in the series stopped, so only places not passed yet are
    // tested; each name found taken becomes a member.
    std::string ChooseName(const NameSeries& series);

    // The series member's path for a name of the series.
    static std::string MemberPath(const NameSeries& series, std::string_view name);
    static SeriesPoint PointOf(RunSeries& run);
    static void GoBackTo(const SeriesPoint& point);
    // The path reserved for the content, its place taken: on the disk (a
    // save) or not (a dry run's proposal). The last mail of a run is
    // compared with no later one, so its content is not hashed.
    static void Reserve(RunSeries& run, std::string path, const MemoContent& content, bool onDisk,
                        bool lastOfRun);
    // The path, at the series' place, found taken after the walk (another
    // process created it).
    static void NoteTaken(RunSeries& run, std::string path);

private:
    void FindMembers(const NameSeries& series, RunSeries& run);

    NameTest taken_;
    bool everyMember_;
    std::unordered_map<std::string, RunSeries> series_;  // by folder, name and extension
    std::string key_;  // the key looked up last, kept so that a lookup makes no new string
};

}  // namespace scrivette::cli
