/*
 * Maps each result of a mail to the fixed string that reports carry.
 */
#include "cli/Report.h"

namespace scrivette::cli {

std::string_view ResultName(Result result) {
    switch (result) {
        case Result::Saved:
            return "saved";
        case Result::Duplicate:
            return "duplicate";
        case Result::Exists:
            return "exists";
        case Result::NoName:
            return "no_name";
        case Result::NoDate:
            return "no_date";
        case Result::SeriesFull:
            return "series_full";
        case Result::Failed:
            return "failed";
        case Result::DryRun:
            return "dry_run";
    }
    // Reached only by a value outside the enumerators; without a default case, compilers can warn
    // when a new enumerator has no name.
    return "failed";
}

}  // namespace scrivette::cli
