// Every test program gets a data folder of its own for the whole run, so that no programming run
// of a test (in the program itself or in a vertanum-cli it starts) writes the user's real
// journal. Tests that look at the journal set their own folder on top of this one.
#include <stdlib.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace {

class JournalSandbox {
  public:
    JournalSandbox() {
        std::string pattern = std::filesystem::temp_directory_path().string() + "/vt-data-XXXXXX";
        // Without a folder of its own a test could reach the user's journal: it does not run.
        if (!::mkdtemp(pattern.data())) {
            std::fputs("no temporary data folder for the tests\n", stderr);
            std::abort();
        }
        folder_ = pattern;
        ::setenv("XDG_DATA_HOME", folder_.c_str(), 1);
    }
    ~JournalSandbox() {
        std::error_code ignored;
        if (!folder_.empty()) std::filesystem::remove_all(folder_, ignored);
    }

  private:
    std::string folder_;
};

const JournalSandbox sandbox;

}  // namespace
