/*
 * Turns errors, outcomes and errno values into UTF-8 sentences for the reports. Most functions put
 * the CP932 name into the CP932 text and convert the whole once at the end; those given a UTF-8
 * name convert the text first.
 */
#include "cli/Reasons.h"

#include <cerrno>

#include "analysis/Texts.h"
#include "codec/Cp932.h"
#include "support/ErrorText.h"
#include "support/Errors.h"
#include "support/SystemReason.h"

namespace scrivette::cli {

namespace text = texts::cli;

std::string ErrorReason(const std::exception& error) { return cp932::ToUtf8(ErrorText(error)); }

std::string SaveErrorReason(const std::exception& error, const NameSeries& series) {
    // The pointer form of the cast gives null for other error types instead of throwing, so they
    // fall through to the general reason.
    if (dynamic_cast<const OverflowError*>(&error)) return cp932::ToUtf8(SeriesFullText(series));
    return ErrorReason(error);
}

std::string OutcomeReason(const MailAnalysis& analysis) {
    return cp932::ToUtf8(analysis.OutcomeText());
}

std::string EmptyNameReason(const MainState& settings) {
    return cp932::ToUtf8(WithQuotedName(text::kEmptyName, settings.dateFormat));
}

std::string NoFolderReason(const std::string& folder) {
    return cp932::ToUtf8(WithQuotedName(text::kNoFolder, folder));
}

std::string NameTakenReason(const std::string& path) {
    return cp932::ToUtf8(WithQuotedName(text::kNameTaken, path));
}

std::string FolderSyncReason(int err) {
    return cp932::ToUtf8(std::string(text::kCannotSyncFolder) + SystemReason(err));
}

std::string NoSettingsFileReason() { return cp932::ToUtf8(text::kNoSettingsFile); }

std::string OutputReason(int err) {
    // EPIPE means that the reader of the output has gone, which gets its own wording; an err of 0
    // falls back to the general I/O text.
    if (err == EPIPE)
        return cp932::ToUtf8(std::string(text::kCannotWriteOutput) +
                             std::string(text::kOutputClosed));
    return cp932::ToUtf8(std::string(text::kCannotWriteOutput) +
                         (err != 0 ? SystemReason(err) : std::string(texts::reason::kIoError)));
}

std::string FolderReadReason(const std::string& folder, int err) {
    // folder is UTF-8 already, so only the texts around it are converted; converting the joined
    // string would garble the name.
    return WithQuotedName(cp932::ToUtf8(text::kCannotReadFolder), folder) +
           cp932::ToUtf8(SystemReason(err));
}

std::string LooksLikeMailboxReason(const std::string& file) {
    return WithQuotedName(cp932::ToUtf8(text::kLooksLikeMailbox), file);
}

std::string FolderWithoutSlashWarning(const std::string& folder) {
    return cp932::ToUtf8(WithQuotedName(text::kFolderWithoutSlash, folder));
}

}  // namespace scrivette::cli
