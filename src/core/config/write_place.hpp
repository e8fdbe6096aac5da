#pragma once

#include <sys/stat.h>

#include <optional>
#include <string>

#include "config/file_io.hpp"

namespace vertanum::config {

// A folder held open while a write works in it: every later step reaches it through the held
// descriptor, so that a folder renamed, or a link put in the place of one on the way, after the
// checks changes nothing.
class HeldFolder {
  public:
    HeldFolder() = default;
    HeldFolder(int fd, std::string shown);
    HeldFolder(HeldFolder&& other) noexcept;
    HeldFolder& operator=(HeldFolder&& other) noexcept;
    HeldFolder(const HeldFolder&) = delete;
    ~HeldFolder();

    bool Held() const { return fd_ >= 0; }
    int Descriptor() const { return fd_; }
    // A path by which the system reaches the held folder itself.
    const std::string& Path() const { return path_; }
    // Where the folder is, for a program that does not hold it (a save's journal); empty when
    // that cannot be told.
    std::string RealPath() const;

  private:
    int fd_ = -1;
    std::string path_;
};

// Where a write lands: the folder that holds the file's name, held, and that name.
struct WritePlace {
    HeldFolder folder;
    std::string name;
    std::string Path() const { return folder.Path() + "/" + name; }
    std::string RealPath() const;
};

// Whether the last name of a path, when it is a symbolic link, is followed (a file written) or
// is the name replaced itself (a backup).
enum class LastLink { Follow, Replace };

// A folder that others may write to but whose sticky bit keeps their files apart (/tmp).
bool SharedStickyFolder(const struct stat& folder, mode_t writable_by);

// Why the kernel's protections (protected_symlinks, protected_regular), were they on, would not
// let this user follow the link or write the file `entry` found in `folder`: another user's link
// in a sticky, world-writable folder, or another user's file there. Nothing when they would.
std::optional<std::string> ProtectionRefusal(const struct stat& folder, const struct stat& entry);

// Walks `path` one name at a time, each folder held as it is reached, and follows its symbolic
// links only as the kernel would with its protections on: a link another user left in a sticky,
// world-writable folder is refused at any place in the path. The last name's link is followed
// or kept as `last` says; a link that leads nowhere is the name replaced itself. Nothing, with
// the reason after `what` ("Невозможно сохранить файл …"), when the path cannot be walked.
std::optional<WritePlace> FindWritePlace(const std::string& path, LastLink last,
                                         const std::string& what, FileError* error);

}  // namespace vertanum::config
