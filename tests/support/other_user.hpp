#pragma once

// What the tests of a hostile local user share: that user, and the tool that injects faults
// into system calls.
#include <sys/types.h>

#include <cstdlib>

namespace vertanum::testing {

// A user that is not the one running the tests (no account needs to exist for it).
inline constexpr uid_t kOtherUser = 4321;

inline bool HaveStrace() {
    return std::system("strace -V >/dev/null 2>&1") == 0;
}

}  // namespace vertanum::testing
