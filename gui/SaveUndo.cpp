#include "gui/SaveUndo.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QStorageInfo>

#include "analysis/Texts.h"
#include "gui/QtText.h"

namespace scrivette {

namespace {

// The home trash as freedesktop desktops lay it out, made ready, when
// QFile::moveToTrash would put the file there: in the data folder, on the
// file's own disk (one rename, no copy). Qt 6.4 goes on when it cannot make
// the trash folder and renames the file into "files/" of the current
// folder instead; so the folders are made here first, and anything else
// (a file on another disk than the home folder) is refused.
std::optional<QString> ReadyHomeTrash(const QString& file) {
    const QString data = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    if (data.isEmpty()) return std::nullopt;
    const QString trash = data + QStringLiteral("/Trash");
    for (const QString& folder :
         {trash, trash + QStringLiteral("/files"), trash + QStringLiteral("/info")}) {
        if (!QDir().mkpath(folder) || !QFileInfo(folder).isDir()) return std::nullopt;
        QFile::setPermissions(
            folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    }
    if (QStorageInfo(file) != QStorageInfo(QDir::home())) return std::nullopt;
    if (QStorageInfo(trash) != QStorageInfo(file)) return std::nullopt;
    return trash + QStringLiteral("/files/");
}

}  // namespace

SaveUndo::Outcome SaveUndo::Undo() {
    if (!saved_) return {};
    Outcome outcome;
    switch (saved_->Check()) {
        case SavedFile::State::kChanged:
            outcome.result = Result::kChanged;
            break;
        case SavedFile::State::kGone:
            outcome.result = Result::kGone;
            break;
        case SavedFile::State::kUnchanged: {
            QString trashed;
            const QString path = QString::fromStdString(saved_->Path().string());
            const std::optional<QString> files = ReadyHomeTrash(path);
            if (!files || !QFile::moveToTrash(path, &trashed)) {
                outcome.result = Result::kTrashFailed;
                return outcome;  // still remembered: the user may make room and try again
            }
            if (!trashed.startsWith(*files)) {  // not where the trash keeps it: put it back
                QFile::rename(trashed, path);
                outcome.result = Result::kTrashFailed;
                return outcome;
            }
            outcome.result = Result::kMoved;
            outcome.trashPath = trashed;
            break;
        }
    }
    saved_.reset();
    return outcome;
}

QString SaveUndo::Text(const Outcome& outcome, const QString& name) {
    std::string_view text;
    switch (outcome.result) {
        case Result::kNothing:
            text = texts::undo::kNothingToUndo;
            break;
        case Result::kMoved:
            text = texts::undo::kMovedToTrash;
            break;
        case Result::kChanged:
            text = texts::undo::kChangedSince;
            break;
        case Result::kGone:
            text = texts::undo::kGoneSince;
            break;
        case Result::kTrashFailed:
            text = texts::undo::kTrashFailed;
            break;
    }
    return FromCp932(text).replace(QStringLiteral("%1"),
                                   QLatin1Char('"') + name + QLatin1Char('"'));
}

}  // namespace scrivette
