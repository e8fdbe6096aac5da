#pragma once

// The permission bits and owner of a file (not of what a link points to), for the tests of what
// a save or a backup keeps.
#include <sys/stat.h>

#include <string>

namespace vertanum::testing {

struct Owner {
    mode_t mode = 0;
    uid_t uid = 0;
    gid_t gid = 0;
    bool operator==(const Owner&) const = default;
};

inline Owner OwnerOf(const std::string& path) {
    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0) return {};
    return {st.st_mode, st.st_uid, st.st_gid};
}

}  // namespace vertanum::testing
