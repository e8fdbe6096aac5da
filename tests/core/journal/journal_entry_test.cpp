#include "journal/journal_entry.hpp"

#include <gtest/gtest.h>

#include "journal/journal_formats.hpp"
#include "journal/sha256.hpp"
#include "support/model_fixture.hpp"

namespace vertanum::journal {
namespace {

using testing::Models;
using testing::PositionOf;

TEST(JournalEntry, NamesTheModelAndHashesTheImagesItWrote) {
    Models models;
    TDevices& krv = models.New(PositionOf("KRV"));
    hardware::RunRecord record;
    record.model = &krv;
    record.port = 2;
    record.cable_key = "ftdi:A1B2";
    record.started =
        std::chrono::system_clock::time_point(std::chrono::milliseconds(1'700'000'000'123));
    record.duration_ms = 75'000;
    record.outcome = hardware::RunOutcome::Failure;
    record.message = "Ошибка записи.\rПрограммирование прервано.";
    record.sck_phase_us = 3;
    record.signature = "1E 93 07";
    const JournalEntry entry = EntryOfRun(record, "relative/site.qcf");
    EXPECT_EQ(entry.model_class, "TKRV");
    EXPECT_EQ(entry.model_name, "KRV");
    EXPECT_EQ(entry.model_caption, krv.Caption);
    EXPECT_EQ(entry.flash_sha256, Sha256Hex(krv.FirmwareImage));
    EXPECT_EQ(entry.eeprom_sha256, Sha256Hex(krv.EepromImage));
    EXPECT_NE(entry.flash_sha256, entry.eeprom_sha256);
    EXPECT_EQ(entry.started_ms, 1'700'000'000'123);
    EXPECT_EQ(entry.started_utc, "2023-11-14T22:13:20Z");
    EXPECT_EQ(entry.duration_ms, 75'000u);
    EXPECT_EQ(entry.result, "failure");
    EXPECT_EQ(entry.message, "Ошибка записи.\nПрограммирование прервано.");
    EXPECT_EQ(entry.port, 2);
    EXPECT_EQ(entry.cable_key, "ftdi:A1B2");
    EXPECT_FALSE(entry.user.empty());
    EXPECT_FALSE(entry.program_version.empty());
    // The document is named so that it can be found again from anywhere.
    EXPECT_TRUE(entry.document_path.starts_with("/")) << entry.document_path;
    EXPECT_TRUE(entry.document_path.ends_with("/relative/site.qcf")) << entry.document_path;
    EXPECT_EQ(EntryOfRun(record, "").document_path, "");

    // An edit changes what identifies the configuration.
    krv.EepromImage[0] ^= 0x01;
    EXPECT_NE(EntryOfRun(record, "").eeprom_sha256, entry.eeprom_sha256);
    EXPECT_EQ(EntryOfRun(record, "").flash_sha256, entry.flash_sha256);
}

TEST(JournalEntry, EveryOutcomeHasItsKeyAndWord) {
    struct Case {
        hardware::RunOutcome outcome;
        const char* key;
        const char* word;
    };
    const Case cases[] = {
        {hardware::RunOutcome::Success, "success", "успех"},
        {hardware::RunOutcome::Failure, "failure", "отказ"},
        {hardware::RunOutcome::Declined, "declined", "отменено"},
        {hardware::RunOutcome::Stopped, "stopped", "остановлено"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ResultKey(c.outcome), c.key);
        EXPECT_EQ(ResultWord(c.key), c.word);
    }
}

JournalEntry Sample() {
    JournalEntry e;
    e.id = 7;
    e.started_utc = "2026-12-13T17:42:54Z";
    e.started_local = "2026-12-13 20:42:54 +0300";
    e.duration_ms = 12'345;
    e.user = "engineer";
    e.host = "pc";
    e.program_version = "1.0.0";
    e.model_class = "TKRV";
    e.model_name = "KRV";
    e.model_caption = "КРВ";
    e.document_path = "/home/e/объект \"Юг\", корпус 2.qcf";
    e.flash_sha256 = "aa";
    e.eeprom_sha256 = "bb";
    e.port = 1;
    e.cable_key = "lpt:0378";
    e.signature = "1E 93 07";
    e.sck_phase_us = 2.5;
    e.result = "failure";
    e.message = "Ошибка записи.\nПрограммирование прервано.";
    return e;
}

TEST(JournalFormats, CsvQuotesWhatNeedsItAndKeepsEveryField) {
    const std::string csv = JournalCsv({Sample()});
    const std::string header = csv.substr(0, csv.find('\n'));
    EXPECT_TRUE(header.starts_with("№,Время (UTC),Время (местное),\"Длительность, мс\","));
    EXPECT_EQ(csv.substr(header.size() + 1),
              "7,2026-12-13T17:42:54Z,2026-12-13 20:42:54 +0300,12345,engineer,pc,1.0.0,KRV,КРВ,"
              "\"/home/e/объект \"\"Юг\"\", корпус 2.qcf\",aa,bb,1,lpt:0378,нет,1E 93 07,2.5,"
              "отказ,\"Ошибка записи.\nПрограммирование прервано.\"\n");
    EXPECT_EQ(JournalCsv({}), header + "\n");
}

TEST(JournalFormats, JsonEscapesTextsAndKeepsTypes) {
    const std::string json = JournalJson({Sample()});
    for (const char* part :
         {"\"id\": 7,", "\"durationMs\": 12345,",
          "\"document\": \"/home/e/объект \\\"Юг\\\", корпус 2.qcf\"", "\"simulated\": false,",
          "\"sckPhaseUs\": 2.5,", "\"result\": \"failure\"",
          "\"message\": \"Ошибка записи.\\nПрограммирование прервано.\"}"}) {
        EXPECT_NE(json.find(part), std::string::npos) << part << "\n" << json;
    }
    EXPECT_EQ(JournalJson({}), "[]\n");
}

TEST(JournalFormats, ListingIsOneEscapedLineAnEntry) {
    JournalEntry e = Sample();
    e.document_path = "/tmp/\x1b[31mred.qcf";
    EXPECT_EQ(JournalListing({e, Sample()}),
              "2026-12-13 20:42:54 +0300\t00:12\tKRV\tотказ\tlpt:0378\t1E 93 07\t"
              "/tmp/\\x1B[31mred.qcf\tОшибка записи.\n"
              "2026-12-13 20:42:54 +0300\t00:12\tKRV\tотказ\tlpt:0378\t1E 93 07\t"
              "/home/e/объект \"Юг\", корпус 2.qcf\tОшибка записи.\n");
}

TEST(JournalFormats, DurationShowsHoursOnlyWhenThereAreAny) {
    EXPECT_EQ(DurationText(0), "00:00");
    EXPECT_EQ(DurationText(75'999), "01:15");
    EXPECT_EQ(DurationText(3'665'000), "1:01:05");
}

TEST(JournalFormats, ParsesLocalMomentsAndRefusesAnythingElse) {
    const auto midnight = ParseLocalMoment("2026-12-13");
    ASSERT_TRUE(midnight);
    EXPECT_EQ(ParseLocalMoment("2026-12-13 14:30"), *midnight + (14 * 60 + 30) * 60'000LL);
    EXPECT_EQ(ParseLocalMoment("2026-12-13T14:30:05"),
              *midnight + ((14 * 60 + 30) * 60 + 5) * 1000LL);
    EXPECT_EQ(LocalText(*midnight).substr(0, 19), "2026-12-13 00:00:00");
    for (const char* wrong : {"", "2026-02-30", "2026-13-01", "2026-12-13 24:00", "13.12.2026",
                              "2026-12-13 14:60", "вчера", "2026-12-13x"}) {
        EXPECT_FALSE(ParseLocalMoment(wrong)) << wrong;
    }
}

}  // namespace
}  // namespace vertanum::journal
