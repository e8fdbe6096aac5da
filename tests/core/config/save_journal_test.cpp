// The journal of a save that a killed program left: the next program finishes the save or undoes
// it, and never writes over what another program put in the file since.
#include "config/save_journal.hpp"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>

#include "config/temporary_files.hpp"
#include "support/temp_folder.hpp"

using vertanum::config::JournalFile;
using vertanum::config::OurTemporaryName;
using vertanum::config::RecoverInterruptedSaves;
using vertanum::config::SaveJournal;
using vertanum::testing::TempFolder;

namespace {

// Writes the journal from a program that then ends without finishing, as a killed one does.
void LeaveJournalOfAKilledProgram(const std::string& folder, const SaveJournal& journal) {
    const pid_t child = ::fork();
    if (child == 0) {
        const bool written = JournalFile::Write(folder, journal).has_value();
        ::_exit(written ? 0 : 1);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    ASSERT_EQ(WEXITSTATUS(status), 0);
}

// A temporary file of ours holding `bytes`, as a save stages the previous version for the .BAK.
std::string StagedTemporary(const TempFolder& dir, const std::string& bytes) {
    const std::string made = dir.Write("staged", bytes);
    struct stat st {};
    ::stat(made.c_str(), &st);
    const std::string name = OurTemporaryName(::getpid(), "staged", st.st_dev, st.st_ino);
    ::rename(made.c_str(), dir.Path(name).c_str());
    return dir.Path(name);
}

std::size_t Journals(const TempFolder& dir) {
    const std::string listing = dir.Listing();
    std::size_t count = 0;
    for (std::size_t at = listing.find(".journal"); at != std::string::npos;
         at = listing.find(".journal", at + 1)) {
        ++count;
    }
    return count;
}

}  // namespace

TEST(SaveJournal, AKilledSaveInPlaceIsFinishedOrUndoneAndAnotherProgramsWorkIsLeftAlone) {
    const std::string old_bytes = "[DEVICES]\r\nName=old\r\nType=TKRV\r\nMasterCode=4444\r\n";
    const std::string new_bytes = "[DEVICES]\r\nName=new\r\nType=TKRV\r\n";
    const struct {
        const char* name;
        std::string now;   // what the file holds when the next program comes
        std::string then;  // what it holds after
        bool backup_moved;
    } cases[] = {
        {"killed before the write", old_bytes, old_bytes, false},
        {"killed half way", new_bytes.substr(0, 20) + old_bytes.substr(20), old_bytes, false},
        {"killed before the truncation", new_bytes + old_bytes.substr(new_bytes.size()), old_bytes,
         false},
        {"killed after the write", new_bytes, new_bytes, true},
        {"written by another program since", "something else", "something else", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempFolder dir;
        const std::string file = dir.Write("site.qcf", c.now);
        dir.Write("site.BAK", "an older backup");
        const std::string staged = StagedTemporary(dir, old_bytes);
        struct stat st {};
        ASSERT_EQ(::stat(file.c_str(), &st), 0);
        SaveJournal journal;
        journal.moves.push_back({staged, dir.Path("site.BAK")});
        journal.in_place =
            SaveJournal::InPlace{file, st.st_dev, st.st_ino, 0, old_bytes, new_bytes};
        LeaveJournalOfAKilledProgram(dir.Path(""), journal);
        ASSERT_EQ(Journals(dir), 1u);

        RecoverInterruptedSaves(dir.Path(""));
        EXPECT_EQ(dir.Read("site.qcf"), c.then);
        EXPECT_EQ(dir.Read("site.BAK"), c.backup_moved ? old_bytes : "an older backup");
        EXPECT_EQ(dir.Listing(), "site.BAK site.qcf");
    }
}

TEST(SaveJournal, AJournalIsOnlyForTheFileItWasWrittenForAndOnlyOnceItsProgramIsGone) {
    TempFolder dir;
    const std::string old_bytes = "old and longer";
    const std::string file = dir.Write("site.qcf", "new" + old_bytes.substr(3));
    struct stat st {};
    ASSERT_EQ(::stat(file.c_str(), &st), 0);
    const int fd = ::open(file.c_str(), O_RDONLY);
    const std::uint64_t birth = vertanum::config::BirthOf(fd);
    ::close(fd);
    if (birth == 0) GTEST_SKIP() << "the file system does not say when a file was made";
    SaveJournal journal;
    journal.in_place = SaveJournal::InPlace{file, st.st_dev, st.st_ino, birth, old_bytes, "new"};
    // A program that is still at work keeps its journal.
    int go[2];
    ASSERT_EQ(::pipe(go), 0);
    const pid_t working = ::fork();
    if (working == 0) {
        ::close(go[1]);
        auto kept = JournalFile::Write(dir.Path(""), journal);
        char byte;
        [[maybe_unused]] const ssize_t n = ::read(go[0], &byte, 1);
        ::_exit(kept ? 0 : 1);
    }
    while (Journals(dir) == 0) ::usleep(1000);
    RecoverInterruptedSaves(dir.Path(""));
    EXPECT_EQ(Journals(dir), 1u);
    EXPECT_EQ(dir.Read("site.qcf"), "new" + old_bytes.substr(3));
    // Gone, with the file replaced by another one under its name (which may well get the same
    // inode number): the other file is not touched.
    ::close(go[0]);
    ::close(go[1]);
    ::waitpid(working, nullptr, 0);
    ASSERT_EQ(::unlink(file.c_str()), 0);
    ::usleep(10000);  // another moment of making, on a coarse clock too
    dir.Write("site.qcf", "new" + old_bytes.substr(3));
    RecoverInterruptedSaves(dir.Path(""));
    EXPECT_EQ(Journals(dir), 0u);
    EXPECT_EQ(dir.Read("site.qcf"), "new" + old_bytes.substr(3));
}
