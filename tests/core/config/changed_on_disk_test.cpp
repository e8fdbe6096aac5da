// A document's file changed by another program since it was loaded is never overwritten by a
// save; a file that only looks touched, or is gone, is no reason to refuse.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <functional>

#include "config/configuration_file.hpp"
#include "framework/document_files.hpp"
#include "support/model_fixture.hpp"
#include "support/temp_folder.hpp"

using namespace vertanum;
using vertanum::testing::Models;
using vertanum::testing::TempFolder;

namespace {

constexpr int kKrv = 7;
const std::string kFile =
    "[DEVICES]\r\nName=KRV\r\nType=TKRV\r\nMine=yes\r\n[MEMORY]\r\n$00FE=1\r\n";

}  // namespace

TEST(ChangedOnDisk, ASaveRefusesOnlyWhenAnotherProgramChangedTheFile) {
    struct Case {
        const char* name;
        std::function<void(const TempFolder&)> meanwhile;
        bool refused;
    } cases[] = {
        {"nothing happened", [](const TempFolder&) {}, false},
        {"another program rewrote it",
         [](const TempFolder& d) { d.Write("k.qcf", kFile + "$00FF=2\r\n"); }, true},
        {"another program wrote the same size",
         [](const TempFolder& d) {
             std::string same_size = kFile;
             same_size[same_size.size() - 3] = '9';
             d.Write("k.qcf", same_size);
         },
         true},
        {"only touched",
         [](const TempFolder& d) {
             const timespec later[2] = {{0, UTIME_NOW}, {::time(nullptr) + 100, 0}};
             ::utimensat(AT_FDCWD, d.Path("k.qcf").c_str(), later, 0);
         },
         false},
        {"written again with the same bytes", [](const TempFolder& d) { d.Write("k.qcf", kFile); },
         false},
        {"removed", [](const TempFolder& d) { ::unlink(d.Path("k.qcf").c_str()); }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempFolder dir;
        dir.Write("k.qcf", kFile);
        Models models;
        TDevices* model = models.Open(dir.Path("k.qcf"));
        ASSERT_TRUE(model);
        c.meanwhile(dir);
        const std::string on_disk = dir.Read("k.qcf");
        const std::int32_t result = model->SaveConfig();
        if (c.refused) {
            EXPECT_EQ(result, kConfigChangedOnDisk);
            EXPECT_EQ(dir.Read("k.qcf"), on_disk);
            ASSERT_EQ(models.messages.shown.size(), 1u);
            EXPECT_EQ(models.messages.shown[0].text,
                      "Файл " + dir.Path("k.qcf") +
                          " изменён другой программой после того, как был открыт.\r"
                          "Данные не сохранены, файл на диске не изменён.");
            EXPECT_EQ(dir.Listing(), "k.qcf");  // no temporary file left
        } else {
            EXPECT_EQ(result, 0) << models.messages.Texts().front();
            EXPECT_NE(dir.Read("k.qcf").find("Type=TKRV"), std::string::npos);
            EXPECT_TRUE(models.messages.shown.empty());
        }
    }
}

TEST(ChangedOnDisk, WhatADocumentSavedItselfIsNoChange) {
    TempFolder dir;
    dir.Write("k.qcf", kFile);
    Models models;
    TDevices* model = models.Open(dir.Path("k.qcf"));
    ASSERT_TRUE(model);
    model->EepromImage[0] = 42;
    ASSERT_EQ(model->SaveConfig(), 0);
    model->EepromImage[0] = 43;
    ASSERT_EQ(model->SaveConfig(), 0);
    EXPECT_NE(dir.Read("k.qcf").find("$0000=43"), std::string::npos);
    // Saved under a new name, the document follows its new file.
    model->FileName = dir.Path("n.qcf");
    model->SaveAsNewFile = true;
    ASSERT_EQ(model->SaveConfig(), 0);
    model->SaveAsNewFile = false;
    dir.Write("n.qcf", kFile);
    EXPECT_EQ(model->SaveConfig(), kConfigChangedOnDisk);
    EXPECT_EQ(dir.Read("n.qcf"), kFile);
}

// The last moment counts too: a file changed (or created) between the save's reading and its
// replacing is not replaced.
TEST(ChangedOnDisk, TheWriterChecksAgainJustBeforeReplacing) {
    TempFolder dir;
    dir.Write("f.qcf", "[DEVICES]\r\nName=old\r\n");
    for (const char* name : {"f.qcf", "new.qcf"}) {
        SCOPED_TRACE(name);
        config::FileError error;
        auto file = config::ConfigurationFile::Open(dir.Path(name), &error);
        ASSERT_TRUE(file);
        file->WriteString("DEVICES", "Name", "mine");
        dir.Write(name, "theirs\r\n");
        EXPECT_FALSE(file->Save(&error));
        EXPECT_TRUE(error.changed_on_disk);
        EXPECT_EQ(dir.Read(name), "theirs\r\n");
    }
    // A whole new file replaces what was there when it was made, never a file that came later.
    auto fresh = config::ConfigurationFile::Replacing(dir.Path("late.qcf"));
    fresh.WriteString("DEVICES", "Name", "mine");
    dir.Write("late.qcf", "theirs\r\n");
    config::FileError error;
    EXPECT_FALSE(fresh.Save(&error));
    EXPECT_TRUE(error.changed_on_disk);
    EXPECT_EQ(dir.Read("late.qcf"), "theirs\r\n");
    auto over = config::ConfigurationFile::Replacing(dir.Path("late.qcf"));
    over.WriteString("DEVICES", "Name", "mine");
    EXPECT_TRUE(over.Save(&error)) << error.message;
    EXPECT_EQ(dir.Read("late.qcf"), "[DEVICES]\r\nName=mine\r\n");
    EXPECT_EQ(dir.Listing(), "f.qcf late.qcf new.qcf");
}
