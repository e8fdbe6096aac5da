#pragma once

#include <optional>
#include <string>

namespace vertanum {

// The backup of a file about to be replaced: the same name with its extension replaced by
// ".BAK" (added when it has none), in the same folder.
std::string BackupPathFor(const std::string& path);

// The message of a backup that could not be made.
inline constexpr const char* kBackupFailed = "Невозможно создать backup файл.";

// How a save over the existing file at `path` keeps its previous version.
struct BackupPlan {
    // Where the save keeps it (TDevices::KeepPreviousAs); empty when it keeps none.
    std::string backup;
    // Why the save must not go on (in Russian): the backup cannot be made, and nothing may be
    // replaced without it.
    std::optional<std::string> refusal;
    // What to tell the user of a save that goes on without a backup: a file that carries its own
    // backup's name (NAME.BAK) has nowhere else to keep one.
    std::optional<std::string> note;
};

// The backup a save over the file at `path` makes: a copy as the file is (its permissions, owner
// and times, so a backup of a private file stays private), made by the save itself, so that an
// older backup is replaced only together with the file (a failed save keeps both). A backup that
// is a symbolic link is replaced as a link, never followed. A backup is refused when it would
// cost the file itself (another name of it) or `document`, the file the document was read from,
// or cannot be made (a folder, a pipe or a write-protected file in its place, a name too long).
BackupPlan PlanBackup(const std::string& path, const std::string& document = {});

// Why a save was refused: another program changed the file after the document was read from it.
std::string ChangedOnDiskMessage(const std::string& path);

}  // namespace vertanum
