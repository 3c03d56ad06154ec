#include "cli/RunNameSeries.h"

#include <utility>

namespace scrivette::cli {

RunNameSeries::RunNameSeries(NameTest taken) : taken_(std::move(taken)) {}

RunSeries& RunNameSeries::Of(const NameSeries& series) {
    key_.assign(series.folder);
    key_ += '\0';  // no CP932 path holds one
    key_ += series.name;
    key_ += '\0';
    key_ += series.ext;
    const auto known = series_.find(key_);
    return known != series_.end() ? known->second : series_[key_];
}

std::string RunNameSeries::ChooseName(const NameSeries& series) {
    RunSeries& run = Of(series);
    if (run.placeTaken) {
        run.place = NextSuffixPlace(run.place);
        run.placeTaken = false;
    }
    return FreeOutputName(
        series.folder, series.name, series.ext,
        [this, &run](const std::string& path) {
            if (!taken_(path)) return false;
            run.taken.push_back({path, std::nullopt, 0, false, true});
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
