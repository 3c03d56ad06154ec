#pragma once
// Takes back the window's last save: the file goes to the desktop's trash,
// and only while it is still exactly what was saved. One level.
#include <QString>
#include <optional>

#include "analysis/SavedFile.h"

namespace scrivette {

class SaveUndo {
public:
    enum class Result {
        kNothing,      // no save to take back
        kMoved,        // the file is in the trash (TrashPath)
        kChanged,      // the file was changed or replaced since: left alone
        kGone,         // no file under the name any more
        kTrashFailed,  // the trash cannot take it: left where it is
    };
    struct Outcome {
        Result result = Result::kNothing;
        QString trashPath;  // for kMoved: where the trash keeps it
    };

    // The save to take back next (replaces the one remembered).
    void Remember(const SavedFile& saved) { saved_ = saved; }
    void Forget() { saved_.reset(); }
    bool CanUndo() const { return saved_.has_value(); }
    const std::optional<SavedFile>& Saved() const { return saved_; }

    // Moves the file to the trash when it is unchanged; the record is
    // forgotten in every case but a trash that failed, which may be tried
    // again.
    Outcome Undo();

    // The Japanese text of an outcome for the status line; name: the file's.
    static QString Text(const Outcome& outcome, const QString& name);

private:
    std::optional<SavedFile> saved_;
};

}  // namespace scrivette
