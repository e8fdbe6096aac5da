// A write that keeps the previous version as a backup: the older backup goes only together with
// the file, so any write that is refused or fails leaves both as they were.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>

#include "config/safe_write.hpp"
#include "support/temp_folder.hpp"

using vertanum::config::ExpectedTarget;
using vertanum::config::FileError;
using vertanum::config::FingerprintOf;
using vertanum::config::WriteFileAtomically;
using vertanum::config::WriteOptions;
using vertanum::testing::TempFolder;

TEST(BackupWrite, TheOlderBackupGoesOnlyTogetherWithTheFile) {
    const struct {
        const char* name;
        std::string expected;  // what the write expects the file to hold
        bool written;
    } cases[] = {
        {"the file as it was read", "old", true},
        {"the file changed by another program", "something else", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempFolder dir;
        dir.Write("k.qcf", "old");
        dir.Write("k.BAK", "older");
        ASSERT_EQ(::chmod(dir.Path("k.qcf").c_str(), 0600), 0);
        FileError error;
        WriteOptions options{ExpectedTarget{FingerprintOf(c.expected)}, dir.Path("k.BAK"), {}};
        EXPECT_EQ(WriteFileAtomically(dir.Path("k.qcf"), "new", &error, options), c.written)
            << error.message;
        EXPECT_EQ(error.changed_on_disk, !c.written);
        EXPECT_EQ(dir.Read("k.qcf"), c.written ? "new" : "old");
        EXPECT_EQ(dir.Read("k.BAK"), c.written ? "old" : "older");
        if (c.written) {
            // The backup is as private as the file it keeps.
            struct stat st {};
            ASSERT_EQ(::stat(dir.Path("k.BAK").c_str(), &st), 0);
            EXPECT_EQ(st.st_mode & 0777, 0600u);
        }
        EXPECT_EQ(dir.Listing(), "k.BAK k.qcf");
    }
}
