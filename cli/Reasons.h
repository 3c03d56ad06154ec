#pragma once
// The reasons scrivette-cli gives, in UTF-8: why a mail was not saved or
// proposed (a report's reason and error), and why a run failed. Each is
// Japanese and names the folder, file or series concerned where the line
// it stands on does not; the message of an error inside the program is
// never one of them.
#include <exception>
#include <string>

#include "analysis/Analysis.h"
#include "analysis/NameSeries.h"
#include "settings/MainState.h"

namespace scrivette::cli {

// An error of reading, analysing or saving a mail.
std::string ErrorReason(const std::exception& error);
// An error while a save chose its name or wrote its file: an overflow
// there is the series running out of names.
std::string SaveErrorReason(const std::exception& error, const NameSeries& series);
// The outcome of the mail's analysis, when it proposed no name.
std::string OutcomeReason(const MailAnalysis& analysis);
// The name proposed is empty.
std::string EmptyNameReason(const MainState& settings);
// The save folder (CP932) does not exist.
std::string NoFolderReason(const std::string& folder);
// The path (CP932) the save writes, outside the name series, is taken.
std::string NameTakenReason(const std::string& path);

// The failures of a run: a folder saved to that could not be synced and
// the settings file given that does not exist (each after its name), and
// standard output that could not be written (err 0: the reason is unknown).
std::string FolderSyncReason(int err);
std::string NoSettingsFileReason();
std::string OutputReason(int err);
// A folder (UTF-8, as given) that could not be read, with why.
std::string FolderReadReason(const std::string& folder, int err);
// A file given without --mbox that reads as a mailbox.
std::string LooksLikeMailboxReason(const std::string& file);
// A warning: the save folder (CP932) names a folder but lacks its "/".
std::string FolderWithoutSlashWarning(const std::string& folder);

}  // namespace scrivette::cli
