#include "config/file_lock.hpp"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <unistd.h>

#include <chrono>

#include "config/safe_write.hpp"
#include "support/temp_folder.hpp"

using namespace vertanum::config;
using vertanum::testing::TempFolder;

namespace {

// Whether another holder could take the file's lock right now.
bool Free(const std::string& path) {
    const int fd = ::open(path.c_str(), O_RDONLY);
    const bool free = ::flock(fd, LOCK_EX | LOCK_NB) == 0;
    ::close(fd);
    return free;
}

constexpr std::chrono::milliseconds kShort{100};

}  // namespace

TEST(FileLock, WaitsForAnotherHolderAndIsSharedWithinTheProgram) {
    TempFolder dir;
    const std::string path = dir.Write("f.qcf", "x");
    FileError error;
    {
        // Held elsewhere: refused after the wait, with the reason.
        const int other = ::open(path.c_str(), O_RDONLY);
        ASSERT_EQ(::flock(other, LOCK_EX), 0);
        EXPECT_FALSE(FileLock::Acquire(path, kShort, &error));
        EXPECT_EQ(error.message, "Файл " + path +
                                     " занят другой программой, которая его сохраняет; "
                                     "повторите позже");
        ::close(other);
    }
    auto first = FileLock::Acquire(path, kShort, &error);
    ASSERT_TRUE(first);
    EXPECT_TRUE(first->Holds());
    EXPECT_FALSE(Free(path));
    {
        // A save inside the same program shares the lock instead of waiting for itself.
        auto second = FileLock::Acquire(path, kShort, &error);
        ASSERT_TRUE(second);
        EXPECT_TRUE(
            WriteFileAtomically(path, "y", &error, {ExpectedTarget{FingerprintOf("x")}, {}, {}}))
            << error.message;
    }
    // The save replaced the file: the old file's lock no longer stands in anyone's way, and the
    // next lock is the new file's.
    EXPECT_TRUE(Free(path));
    first.reset();
    auto again = FileLock::Acquire(path, kShort, &error);
    ASSERT_TRUE(again);
    EXPECT_FALSE(Free(path));
    // Nothing to lock where there is no file.
    auto none = FileLock::Acquire(dir.Path("missing.qcf"), kShort, &error);
    ASSERT_TRUE(none);
    EXPECT_FALSE(none->Holds());
}
