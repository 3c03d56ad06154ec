/*
 * Keeps one RunSeries for each folder, name and extension, and chooses free names from it. Of
 * finds or creates the entry, ChooseName walks on from its place, and Reserve or NoteTaken then
 * marks that place as used, so the next walk starts one further. PointOf and GoBackTo take a
 * series back to an earlier state.
 */
#include "cli/RunNameSeries.h"

#include <utility>

#include "support/Errors.h"

namespace scrivette::cli {

RunNameSeries::RunNameSeries(NameTest taken, bool everyMember)
    : taken_(std::move(taken)), everyMember_(everyMember) {}

RunSeries& RunNameSeries::Of(const NameSeries& series) {
    key_.assign(series.folder);
    // Without a separator, the folder "a" with the name "bc" and the folder "ab" with the name "c"
    // would share a key.
    key_ += '\0';  // no CP932 path holds one
    key_ += series.name;
    key_ += '\0';
    key_ += series.ext;
    const auto known = series_.find(key_);
    if (known != series_.end()) return known->second;
    // References to an unordered_map's elements survive rehashing, so callers and SeriesPoint may
    // keep them while other series are added.
    RunSeries& run = series_[key_];
    if (everyMember_) FindMembers(series, run);
    return run;
}

// Every place of the series is tested once; the walks then skip the
// members found here, which stay before any point a group goes back to.
void RunNameSeries::FindMembers(const NameSeries& series, RunSeries& run) {
    for (SuffixPlace place = 0;;) {
        std::string path = MemberPath(series, SuffixedName(series.name, place));
        if (taken_(path)) {
            run.taken.push_back({std::move(path), std::nullopt, 0, false, true});
            run.found.set(place);
        }
        // The overflow error is the normal end of this loop: it says that the last place has been
        // tested.
        try {
            place = NextSuffixPlace(place);
        } catch (const OverflowError&) {
            return;
        }
    }
}

std::string RunNameSeries::ChooseName(const NameSeries& series) {
    RunSeries& run = Of(series);
    // The step is put off until a name is needed, so a series that runs out raises its
    // OverflowError here and not in Reserve.
    if (run.placeTaken) {
        run.place = NextSuffixPlace(run.place);
        run.placeTaken = false;
    }
    const std::size_t suffixAt = series.folder.size() + series.name.size();
    const std::size_t unsuffixed = suffixAt + series.ext.size();
    return FreeOutputName(
        series.folder, series.name, series.ext,
        [this, &run, suffixAt, unsuffixed](const std::string& path) {
            if (!taken_(path)) return false;
            // The place is read back from the path: with folder "d/", name "ab" and extension
            // ".txt", a path of 8 bytes is place 0, while "d/abB.txt" has 'B' at index 4, place
            // 66. The cast keeps bytes from 0x80 up from turning negative.
            const auto place =
                path.size() == unsuffixed ? 0 : static_cast<unsigned char>(path[suffixAt]);
            // A member that FindMembers listed already is not added twice.
            if (!run.found.test(place)) run.taken.push_back({path, std::nullopt, 0, false, true});
            return true;
        },
        run.place);
}

std::string RunNameSeries::MemberPath(const NameSeries& series, std::string_view name) {
    return series.folder + std::string(name) + series.ext;
}

SeriesPoint RunNameSeries::PointOf(RunSeries& run) {
    return {&run, run.place, run.placeTaken, run.taken.size()};
}

void RunNameSeries::GoBackTo(const SeriesPoint& point) {
    point.run->place = point.place;
    point.run->placeTaken = point.placeTaken;
    // Members are only appended, so cutting the list to its earlier length removes just those
    // added since the point.
    point.run->taken.erase(point.run->taken.begin() + static_cast<std::ptrdiff_t>(point.taken),
                           point.run->taken.end());
}

void RunNameSeries::Reserve(RunSeries& run, std::string path, const MemoContent& content,
                            bool onDisk, bool lastOfRun) {
    const std::size_t hash = lastOfRun ? 0 : content.Hash();
    run.taken.push_back({std::move(path), content.Size(), hash, true, onDisk});
    run.placeTaken = true;
}

void RunNameSeries::NoteTaken(RunSeries& run, std::string path) {
    run.taken.push_back({std::move(path), std::nullopt, 0, false, true});
    run.placeTaken = true;
}

}  // namespace scrivette::cli
