#pragma once

#include <optional>
#include <string>

namespace vertanum {

// The backup of a file about to be replaced: the same name with its extension replaced by
// ".BAK" (added when it has none), in the same folder.
std::string BackupPathFor(const std::string& path);

// The message of a backup that could not be made; the save goes on.
inline constexpr const char* kBackupFailed = "Невозможно создать backup файл.";

// Keeps the file at `path`, about to be replaced, as its backup: a copy as the file is (its
// permissions, owner and times, so a backup of a private file stays private) that replaces an
// older backup only once it is whole. The file itself stays where it is until the save replaces
// it. A backup that is a symbolic link is replaced as a link, never followed.
//
// No backup is made over the file itself (a name that already ends in .BAK) nor over
// `document`, the file the document was read from. Nothing when the backup was made, else why
// not (in Russian); the caller says kBackupFailed and goes on, as the save replaces the file in
// one step either way.
std::optional<std::string> KeepBackup(const std::string& path, const std::string& document = {});

// Why a save was refused: another program changed the file after the document was read from it.
std::string ChangedOnDiskMessage(const std::string& path);

}  // namespace vertanum
