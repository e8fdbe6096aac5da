#pragma once

#include <cstddef>
#include <optional>
#include <string>

namespace vertanum::config {

// Configuration files are a few tens of kilobytes (the largest model writes about 20 KB);
// anything far larger is not one, and reading it would only cost time and memory.
inline constexpr std::size_t kMaxConfigFileSize = 1024 * 1024;

// What went wrong with a file, in Russian, for a message box.
struct FileError {
    std::string message;
};

bool FileExists(const std::string& path);

// Reads a whole regular file. Nothing (and the reason) when it cannot be read, exceeds
// `max_size` or is not a regular file: a folder, a pipe or a device is refused without waiting
// on it.
std::optional<std::string> ReadWholeFile(const std::string& path, std::size_t max_size,
                                         FileError* error);

// Whether ReadWholeFile could take the file, found without reading it: a regular file of at
// most `max_size` bytes that may be opened. False with the reason otherwise.
bool CheckReadableFile(const std::string& path, std::size_t max_size, FileError* error);

// Replaces the file at `path` with `bytes` so that the file is either the old one or the new one,
// never something in between: the bytes go to a temporary file in the same folder, are flushed
// to the disk and then renamed over the old file. A symbolic link is followed, so the link stays.
// The old file's permissions are kept. Whatever CheckSaveTarget refuses is left alone.
bool WriteFileAtomically(const std::string& path, const std::string& bytes, FileError* error);

// Whether a save may put a file at `path`: nothing is there yet, or a regular file the user may
// write. A folder, a pipe, a device or another non-regular file is never replaced, nor is a
// write-protected file (one without any write permission is protected even from root). False
// with the reason ("Невозможно сохранить файл …: …") otherwise.
bool CheckSaveTarget(const std::string& path, FileError* error);

// Whether `path` names a regular file (following symbolic links).
bool IsRegularFile(const std::string& path);

// Copies a file, replacing the target atomically; used for .BAK copies.
bool CopyFileAtomically(const std::string& from, const std::string& to, FileError* error);

// The Russian description of an errno value.
std::string DescribeErrno(int error_number);

}  // namespace vertanum::config
