// The general Dorimen panel's choice of Apollo detectors, on the model side: what a factory load
// keeps for switching them off again, and the four bytes the choice sets.
#include <gtest/gtest.h>

#include <vector>

#include "devices/dorimen/dorimen.hpp"
#include "support/model_fixture.hpp"
#include "support/temp_folder.hpp"

using namespace vertanum;
using namespace vertanum::testing;

namespace {

constexpr int kDorimen = 15;

std::vector<std::uint8_t> ApolloBytes(const TDorimen& d) {
    std::vector<std::uint8_t> bytes;
    for (std::size_t offset : TDorimen::kApolloBytes) bytes.push_back(d.FirmwareImage[offset]);
    return bytes;
}

}  // namespace

TEST(DorimenApollo, AFactoryLoadKeepsTheFactoryBytesAndStartsWithoutDetectors) {
    TempFolder dir;
    const auto path = dir.Write("a.qcf",
                                "[DEVICES]\r\nType=TDorimen\r\nDetectorsApollo=1\r\n[MEMORY]\r\n"
                                "$0019*2=1\r\n$001A*2=2\r\n$001B*2=3\r\n$001C*2=4\r\n");
    Models models;
    auto& d = dynamic_cast<TDorimen&>(models.At(kDorimen));
    d.FileName = path;
    ASSERT_EQ(d.LoadFactoryImage(), 0);
    EXPECT_EQ(d.DetectorsApollo, 0);
    const std::vector<std::uint8_t> factory = {244, 53, 32, 12};
    EXPECT_EQ(std::vector<std::uint8_t>(d.ApolloBackup.begin(), d.ApolloBackup.end()), factory);

    // The file changes the bytes and the choice, not what was kept.
    ASSERT_EQ(d.LoadConfig(), 0);
    EXPECT_EQ(d.DetectorsApollo, 1);
    EXPECT_EQ(ApolloBytes(d), (std::vector<std::uint8_t>{1, 2, 3, 4}));
    EXPECT_EQ(std::vector<std::uint8_t>(d.ApolloBackup.begin(), d.ApolloBackup.end()), factory);

    // A new load starts afresh.
    ASSERT_EQ(d.LoadFactoryImage(), 0);
    EXPECT_EQ(d.DetectorsApollo, 0);
    EXPECT_EQ(ApolloBytes(d), factory);
}

TEST(DorimenApollo, TheChoiceSetsItsFourBytesAndNoOther) {
    Models models;
    auto& d = dynamic_cast<TDorimen&>(models.New(kDorimen));
    d.FirmwareImage[0x33] = 0x5A;  // the high byte between two of them
    auto expected = d.FirmwareImage;
    for (const bool on : {true, false, true}) {
        d.SetDetectorsApollo(on);
        const std::vector<std::uint8_t> bytes = on ? std::vector<std::uint8_t>{240, 86, 42, 12}
                                                   : std::vector<std::uint8_t>{244, 53, 32, 12};
        for (std::size_t i = 0; i < 4; ++i) expected[TDorimen::kApolloBytes[i]] = bytes[i];
        EXPECT_EQ(d.FirmwareImage, expected) << on;
        EXPECT_EQ(d.DetectorsApollo, on ? 1 : 0);
    }
}
