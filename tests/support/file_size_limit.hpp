#pragma once

#include <sys/resource.h>

#include <csignal>

namespace vertanum::testing {

// Makes every write past `bytes` fail, as a full disk does, for the life of the object.
class FileSizeLimit {
  public:
    explicit FileSizeLimit(rlim_t bytes) {
        old_handler_ = std::signal(SIGXFSZ, SIG_IGN);
        getrlimit(RLIMIT_FSIZE, &old_);
        rlimit limit = old_;
        limit.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &limit);
    }
    ~FileSizeLimit() {
        setrlimit(RLIMIT_FSIZE, &old_);
        std::signal(SIGXFSZ, old_handler_);
    }
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

  private:
    rlimit old_{};
    void (*old_handler_)(int) = nullptr;
};

// The shell's way to the same for a program a test starts: every write past two of the
// shell's blocks (1 or 2 KB) fails.
inline constexpr const char* kShellFileSizeLimit = "trap '' XFSZ; ulimit -f 2";

}  // namespace vertanum::testing
