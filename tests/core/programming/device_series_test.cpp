#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

#include "core/editor/dorimen_fixture.hpp"
#include "core/programming/programming_test_support.hpp"
#include "hardware/device_series.hpp"
#include "hardware/simulated_cable.hpp"
#include "hardware/spi.hpp"

using namespace vertanum;
using namespace vertanum::hardware;
using namespace vertanum::testing;
using namespace vertanum::programming_test;

namespace {

constexpr std::uint32_t kFaultyDevice = 5;

// A Dorimen document and a simulated cable that hands over 16 ATmega8 devices, the fifth with a
// program-memory bit that will not take the image's level.
struct SeriesBench {
    explicit SeriesBench(std::uint32_t devices = 16) {
        SetPortFreeWaitDone(true);
        SeriesPresentation presentation;
        presentation.devices = devices;
        presentation.faulty = kFaultyDevice;
        const std::uint8_t first = document.Model().FirmwareImage.at(0);
        presentation.faulty_faults.stuck_bits.push_back(
            {ChipMemory::Flash, 0, 0, (first & 1u) == 0});
        session.Cable().PresentSeries(
            std::make_unique<SimulatedSeries>(ChipType::ATmega8, ChipFaults{}, presentation));
    }

    SeriesResult Run(const std::string& plan_text, SeriesOnFailure on_failure,
                     std::function<bool()> stop = {}) {
        std::string error;
        const auto plan = ParseSeriesPlan(plan_text, error);
        EXPECT_TRUE(plan) << error;
        SeriesRequest request;
        request.editor = &document.Editor();
        request.model = &document.Model();
        request.chip = ChipType::ATmega8;
        request.plan = *plan;
        request.on_failure = on_failure;
        SeriesHooks hooks;
        hooks.record = [this](const RunRecord& record) { records.push_back(record); };
        hooks.device_done = [this](const SeriesDevice& device) { done.push_back(device.value); };
        hooks.stop_requested = std::move(stop);
        return RunDeviceSeries(request, display, messages, front_end, hooks);
    }

    // The images a device programmed with `value` must hold; the document is left as it was.
    std::pair<std::vector<std::uint8_t>, std::vector<std::uint8_t>> ImagesFor(
        const std::string& value) {
        const auto firmware = document.Model().FirmwareImage;
        const auto eeprom = document.Model().EepromImage;
        const bool modified = document.Model().Modified;
        EXPECT_TRUE(document.Post("Addr", value).accepted);
        document.RunRules();
        std::pair images{document.Model().FirmwareImage, document.Model().EepromImage};
        document.Model().FirmwareImage = firmware;
        document.Model().EepromImage = eeprom;
        document.Editor().ShowRestoredImages(document.Model());
        document.Model().Modified = modified;
        return images;
    }

    // Whether the device holds the document's images with `value`.
    bool Holds(const SimulatedChip& chip, const std::string& value) {
        const auto [firmware, eeprom] = ImagesFor(value);
        return std::equal(firmware.begin(), firmware.end(), chip.Flash().begin()) &&
               std::equal(eeprom.begin(), eeprom.end(), chip.Eeprom().begin());
    }

    const std::vector<std::unique_ptr<SimulatedChip>>& Devices() {
        return session.Cable().Series()->Devices();
    }

    DorimenDocument document{kDorimenPosition};
    SimulationSession session{std::nullopt};
    RecordingDisplay display;
    RecordingMessages messages;
    RecordingFrontEnd front_end;
    std::vector<RunRecord> records;
    std::vector<std::string> done;
};

TEST(DeviceSeries, SkipsTheFaultyDeviceAndGivesEveryOtherItsOwnAddress) {
    SeriesBench bench;
    const std::string address_before = bench.document.Value("Addr");
    bench.document.Model().Modified = false;

    const SeriesResult result = bench.Run("Addr=1..16", SeriesOnFailure::Skip);

    EXPECT_EQ(result.end, SeriesEnd::Completed);
    ASSERT_EQ(result.devices.size(), 16u);
    EXPECT_EQ(bench.records.size(), 16u);
    EXPECT_EQ(bench.front_end.records.size(), 16u);  // the front end's own record still goes
    ASSERT_EQ(bench.Devices().size(), 16u);
    for (std::size_t i = 0; i < 16; ++i) {
        const SeriesDevice& device = result.devices[i];
        const std::string value = std::to_string(i + 1);
        EXPECT_EQ(device.value, value);
        EXPECT_EQ(bench.done[i], value);
        if (i + 1 == kFaultyDevice) {
            EXPECT_EQ(device.outcome, RunOutcome::Failure);
            EXPECT_EQ(device.message, kWriteErrorMessage);
            continue;
        }
        EXPECT_EQ(device.outcome, RunOutcome::Success) << value;
        EXPECT_EQ(device.signature, "-- -- 07");  // the sequence reads the device code
        EXPECT_TRUE(bench.Holds(*bench.Devices()[i], value)) << "device " << value;
        EXPECT_FALSE(bench.Holds(*bench.Devices()[i], i == 0 ? "2" : "1")) << "device " << value;
    }
    EXPECT_EQ(result.Succeeded(), 15u);
    EXPECT_EQ(SeriesSummaryText(result), "Серия завершена: записано 15 из 16, отказов 1.");
    EXPECT_TRUE(bench.messages.shown.empty());  // no box for each device

    // The statuses asked for each device in turn and for each to be taken out.
    const auto& statuses = bench.display.statuses;
    for (const std::string& wanted : {std::string("Подключите устройство 1 из 16"),
                                      std::string("Подключите устройство 16 из 16"),
                                      std::string("Отключите устройство 15 из 16")}) {
        EXPECT_NE(std::find(statuses.begin(), statuses.end(), wanted), statuses.end()) << wanted;
    }
    // The document is the one the series started from.
    EXPECT_EQ(bench.document.Value("Addr"), address_before);
    EXPECT_FALSE(bench.document.Model().Modified);
}

TEST(DeviceSeries, StopsAtTheFirstFailedDevice) {
    SeriesBench bench;
    const SeriesResult result = bench.Run("Addr=1..16", SeriesOnFailure::Stop);
    EXPECT_EQ(result.end, SeriesEnd::Failed);
    ASSERT_EQ(result.devices.size(), kFaultyDevice);
    EXPECT_EQ(bench.records.size(), kFaultyDevice);
    EXPECT_EQ(result.devices.back().outcome, RunOutcome::Failure);
    EXPECT_EQ(bench.Devices().size(), kFaultyDevice);
    EXPECT_EQ(SeriesSummaryText(result),
              "Серия остановлена после отказа устройства 5: записано 4 из 16.");
}

TEST(DeviceSeries, AStopRequestFinishesTheDeviceOnTheCableFirst) {
    SeriesBench bench;
    const SeriesResult result =
        bench.Run("Addr=1..16", SeriesOnFailure::Stop, [&] { return bench.done.size() >= 3; });
    EXPECT_EQ(result.end, SeriesEnd::Stopped);
    ASSERT_EQ(result.devices.size(), 3u);
    EXPECT_EQ(result.devices.back().outcome, RunOutcome::Success);
    EXPECT_TRUE(bench.Holds(*bench.Devices()[2], "3"));
    EXPECT_EQ(SeriesSummaryText(result), "Серия остановлена: записано 3 из 16.");
}

TEST(DeviceSeries, AValueTheGridRefusesRefusesTheWholeSeriesBeforeTheFirstDevice) {
    SeriesBench bench;
    const std::string address_before = bench.document.Value("Addr");
    const SeriesResult result = bench.Run("Addr=29..33", SeriesOnFailure::Skip);
    EXPECT_EQ(result.end, SeriesEnd::Refused);
    EXPECT_TRUE(result.devices.empty());
    EXPECT_TRUE(bench.records.empty());
    EXPECT_TRUE(bench.Devices().empty());  // no device was even looked for
    EXPECT_NE(result.message.find("«32»"), std::string::npos) << result.message;
    ASSERT_EQ(bench.messages.shown.size(), 1u);
    EXPECT_EQ(bench.messages.shown[0].text, result.message);
    EXPECT_EQ(bench.document.Value("Addr"), address_before);

    // A row that does not exist, and one that takes no numbers.
    EXPECT_NE(bench.Run("Adress=1..2", SeriesOnFailure::Skip).message.find("Adress"),
              std::string::npos);
    EXPECT_EQ(bench.Run("Type_sl1=1..2", SeriesOnFailure::Skip).end, SeriesEnd::Refused);
    EXPECT_TRUE(bench.Devices().empty());
}

TEST(DeviceSeries, ASimulatedCableWithOneChipOfItsOwnHandsOverFreshOnes) {
    DorimenDocument document{kDorimenPosition};
    SimulationSession session{ChipType::ATmega8};
    SetPortFreeWaitDone(true);
    RecordingDisplay display;
    RecordingMessages messages;
    RecordingFrontEnd front_end;
    std::string error;
    SeriesRequest request;
    request.editor = &document.Editor();
    request.model = &document.Model();
    request.chip = ChipType::ATmega8;
    request.plan = *ParseSeriesPlan("Addr=7..9", error);
    const SeriesResult result = RunDeviceSeries(request, display, messages, front_end, {});
    EXPECT_TRUE(result.AllSucceeded()) << SeriesSummaryText(result);
    ASSERT_NE(session.Cable().Series(), nullptr);
    EXPECT_EQ(session.Cable().Series()->Devices().size(), 3u);
}

TEST(DeviceSeries, RefusesAChipThatCannotBeSeenBlank) {
    SeriesBench bench;
    SeriesRequest request;
    request.editor = &bench.document.Editor();
    request.model = &bench.document.Model();
    request.chip = ChipType::AT89S53;
    request.plan = {"Addr", 1, 2};
    const SeriesResult result =
        RunDeviceSeries(request, bench.display, bench.messages, bench.front_end, {});
    EXPECT_EQ(result.end, SeriesEnd::Refused);
    EXPECT_NE(result.message.find("AT89S53"), std::string::npos);
}

TEST(DeviceSeries, PlansAreNameEqualsFromDotDotTo) {
    struct Case {
        const char* text;
        bool ok;
        const char* error_part;
    };
    const Case cases[] = {
        {"Addr=1..16", true, ""},
        {"Addr=3..3", true, ""},
        {"Addr", false, "ИМЯ=ОТ..ДО"},
        {"=1..2", false, "ИМЯ=ОТ..ДО"},
        {"Addr=1..x", false, "ИМЯ=ОТ..ДО"},
        {"Addr=-1..2", false, "ИМЯ=ОТ..ДО"},
        {"Addr=5..3", false, "начало серии больше"},
        {"Addr=1..1001", false, "больше 1000"},
    };
    for (const Case& c : cases) {
        std::string error;
        const auto plan = ParseSeriesPlan(c.text, error);
        EXPECT_EQ(plan.has_value(), c.ok) << c.text;
        EXPECT_NE(error.find(c.error_part), std::string::npos) << c.text << ": " << error;
    }
    std::string error;
    const auto plan = ParseSeriesPlan("Addr=1..16", error);
    EXPECT_EQ(plan->row_name, "Addr");
    EXPECT_EQ(plan->Count(), 16u);
    EXPECT_EQ(plan->ValueAt(15), "16");
}

TEST(DeviceSeries, OffersTheRowsThatTakeNumbers) {
    DorimenDocument document{kDorimenPosition};
    document.RunRules();
    std::vector<std::string> names;
    for (const Row* row : SeriesRows(document.Rows())) names.push_back(row->Name());
    EXPECT_NE(std::find(names.begin(), names.end(), "Addr"), names.end());
    EXPECT_NE(std::find(names.begin(), names.end(), "Zadvh_sl1"), names.end());
    // Words, checks and rows switched off are not counted through.
    EXPECT_EQ(std::find(names.begin(), names.end(), "Type_sl1"), names.end());
    EXPECT_EQ(std::find(names.begin(), names.end(), "DetectorsApollo"), names.end());
    EXPECT_EQ(std::find(names.begin(), names.end(), "TimeReadyFire_sl1"), names.end());
}

}  // namespace
