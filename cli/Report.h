#pragma once
// What became of a mail of a run, as the front end reports it.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace scrivette::cli {

// What became of a mail; the names are those of the JSON "result" field.
enum class Result { Saved, Duplicate, Exists, NoName, NoDate, SeriesFull, Failed, DryRun };
std::string_view ResultName(Result result);

// One mail's report, every text in UTF-8 but file, which is as given.
struct Report {
    std::string file;
    std::string name;
    bool mailMagazine = false;
    std::optional<std::string> path;
    std::string status;
    std::optional<std::string> error;  // the input could not be read or analysed
    Result result = Result::Failed;
    std::optional<std::string> reason;  // why it was not saved or proposed
    std::string text;
    // Characters the conversion wrote as "〓" and through its best-fit
    // table; unknown without a module that reports them.
    std::optional<int64_t> lost;
    std::optional<int64_t> approximated;
    // Why the mail got its name: the date line (1-based, in the cleaned
    // text), the file-header row's find string, the web-mail frame's service.
    std::optional<int64_t> dateLine;
    std::optional<std::string> rule;
    std::optional<std::string> frame;
};

}  // namespace scrivette::cli
