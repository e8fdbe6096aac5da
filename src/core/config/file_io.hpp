#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace vertanum::config {

// Configuration files are a few tens of kilobytes (the largest model writes about 20 KB);
// anything far larger is not one, and reading it would only cost time and memory.
inline constexpr std::size_t kMaxConfigFileSize = 1024 * 1024;

// What went wrong with a file, in Russian, for a message box.
struct FileError {
    std::string message;
    // The reason alone ("нет прав доступа"), for a caller that words the message its own way,
    // and the system's error number behind it (0 when there is none).
    std::string reason;
    int error_number = 0;
    // Set when a save was refused because another program changed the file since it was read.
    bool changed_on_disk = false;
};

// What a file held, to tell later whether another program has changed it since: its size and a
// hash of its bytes. A file that was only touched, or written again with the same bytes, has
// not changed.
struct FileFingerprint {
    std::uint64_t size = 0;
    std::uint64_t hash = 0;
    bool operator==(const FileFingerprint&) const = default;
};

FileFingerprint FingerprintOf(std::string_view bytes);

// Fills `error` (when given) with "WHAT: REASON", the reason and its error number.
void Fail(FileError* error, const std::string& what, const std::string& reason,
          int error_number = 0);
// The same with the Russian description of an errno value as the reason.
void Fail(FileError* error, const std::string& what, int error_number);

// Whether two paths name one file however each is spelt (links, "./", "..", hard links), or
// would name one file once it is created.
bool NameSameFile(const std::string& a, const std::string& b);

bool FileExists(const std::string& path);

// Reads a whole regular file. Nothing (and the reason) when it cannot be read, exceeds
// `max_size` or is not a regular file: a folder, a pipe or a device is refused without waiting
// on it.
std::optional<std::string> ReadWholeFile(const std::string& path, std::size_t max_size,
                                         FileError* error);

// Opens a regular file of at most `max_size` bytes for reading, refusing anything else without
// waiting on it: a descriptor, or -1 with the reason.
int OpenRegularFile(const std::string& path, std::size_t max_size, FileError* error);

// Whether ReadWholeFile could take the file, found without reading it: a regular file of at
// most `max_size` bytes that may be opened. False with the reason otherwise.
bool CheckReadableFile(const std::string& path, std::size_t max_size, FileError* error);

// Whether a save may put a file at `path`: nothing is there yet, or a regular file the user may
// write. A folder, a pipe, a device or another non-regular file is never replaced, nor is a
// write-protected file (one without any write permission is protected even from root). False
// with the reason ("Невозможно сохранить файл …: …") otherwise.
// `shown` names the file in the message when `path` is not the name the user gave.
bool CheckSaveTarget(const std::string& path, FileError* error, const std::string& shown = {});

// Whether `path` names a regular file (following symbolic links).
bool IsRegularFile(const std::string& path);

// The Russian description of an errno value; never the system's English text.
std::string DescribeErrno(int error_number);

// Why a file larger than `max_size` bytes is not taken ("больше 1 МБ").
std::string TooLargeReason(std::size_t max_size);

}  // namespace vertanum::config
