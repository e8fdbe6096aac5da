// Where a write lands: the path walked one folder at a time, links followed as the kernel follows
// them, each folder held; what cannot be walked is refused with the reason.
#include "config/write_place.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "support/temp_folder.hpp"

using vertanum::config::FileError;
using vertanum::config::FindWritePlace;
using vertanum::config::LastLink;
using vertanum::testing::TempFolder;

TEST(WritePlace, APathLeadsToTheFolderAndNameItFinallyNamesOrIsRefusedWithTheReason) {
    TempFolder dir;
    ASSERT_EQ(::mkdir(dir.Path("a").c_str(), 0755), 0);
    ASSERT_EQ(::mkdir(dir.Path("b").c_str(), 0755), 0);
    dir.Write("b/file", "x");
    ASSERT_EQ(::symlink("b", dir.Path("to-b").c_str()), 0);
    ASSERT_EQ(::symlink("to-b/file", dir.Path("to-file").c_str()), 0);
    ASSERT_EQ(::symlink("nowhere", dir.Path("dangling").c_str()), 0);
    ASSERT_EQ(::symlink("loop", dir.Path("loop").c_str()), 0);
    dir.Write("plain", "x");
    const struct {
        const char* path;
        LastLink last;
        const char* folder;  // where it lands ("" when refused)
        const char* name;
        const char* reason;
    } cases[] = {
        {"a/new", LastLink::Follow, "a", "new", ""},
        {"a/../b/file", LastLink::Follow, "b", "file", ""},
        {"to-b/file", LastLink::Follow, "b", "file", ""},
        {"to-file", LastLink::Follow, "b", "file", ""},
        {"to-file", LastLink::Replace, "", "to-file", ""},
        {"dangling", LastLink::Follow, "", "dangling", ""},
        {"./a/./new", LastLink::Follow, "a", "new", ""},
        {"a/", LastLink::Follow, nullptr, nullptr, "указана папка, а не файл"},
        {"a/..", LastLink::Follow, nullptr, nullptr, "указана папка, а не файл"},
        {"loop/x", LastLink::Follow, nullptr, nullptr, "слишком много символических ссылок в пути"},
        {"plain/x", LastLink::Follow, nullptr, nullptr, "неверный путь к файлу"},
        {"missing/x", LastLink::Follow, nullptr, nullptr, "файл или папка не найдены"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        FileError error;
        const auto place = FindWritePlace(dir.Path(c.path), c.last, "Невозможно", &error);
        if (!c.folder) {
            EXPECT_FALSE(place);
            EXPECT_EQ(error.message, std::string("Невозможно: ") + c.reason);
            continue;
        }
        ASSERT_TRUE(place) << error.message;
        EXPECT_EQ(place->name, c.name);
        EXPECT_EQ(place->folder.RealPath(),
                  std::string(c.folder).empty() ? dir.Path("") : dir.Path(c.folder));
        // The held folder is the one reached, whatever is renamed on the way afterwards.
        struct stat through {};
        struct stat direct {};
        ASSERT_EQ(::stat(place->folder.Path().c_str(), &through), 0);
        ASSERT_EQ(::stat(place->folder.RealPath().c_str(), &direct), 0);
        EXPECT_EQ(through.st_ino, direct.st_ino);
    }
    // A relative path starts in the current folder.
    const auto here = std::filesystem::current_path();
    std::filesystem::current_path(dir.Path("a"));
    FileError error;
    const auto place = FindWritePlace("../b/file", LastLink::Follow, "Невозможно", &error);
    std::filesystem::current_path(here);
    ASSERT_TRUE(place) << error.message;
    EXPECT_EQ(place->folder.RealPath(), dir.Path("b"));
}
