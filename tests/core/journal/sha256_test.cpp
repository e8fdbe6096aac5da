#include "journal/sha256.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vertanum::journal {
namespace {

std::string HexOf(const std::string& text) {
    const std::vector<std::uint8_t> bytes(text.begin(), text.end());
    return Sha256Hex(bytes);
}

// The examples of FIPS 180-2 (one block, a padding that spills into a second block, a million
// bytes) and the empty message.
TEST(Sha256, GivesTheDigestsOfTheStandardsExamples) {
    struct Case {
        std::string message;
        const char* digest;
    };
    const Case cases[] = {
        {"", "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
        {"abc", "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
        {"abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq",
         "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1"},
        {std::string(1000000, 'a'),
         "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0"},
    };
    for (const Case& c : cases) EXPECT_EQ(HexOf(c.message), c.digest) << c.message.size();
}

// Lengths around the end of a block, where the length field fits in the last block or spills
// into one more (digests of a reference implementation).
TEST(Sha256, HandlesEveryPaddingAroundTheBlockEnd) {
    struct Case {
        std::size_t length;
        const char* digest;
    };
    const Case cases[] = {
        {54, "45f316e10b2c99abf374b22bda893cf3300d77263f1e272349ed414680522952"},
        {55, "d5e285683cd4efc02d021a5c62014694958901005d6f71e89e0989fac77e4072"},
        {56, "04c26261370ee7541549d16dee320c723e3fd14671e66a099afe0a377c16888e"},
        {57, "ae14a2563ccf969d99aca69ce6bb74981f734bbf9f655f73b8f06db68cab5217"},
        {63, "75220b47218278e656f2013bb8f0c455a25eaf01e86c64924e9d48d89776d6f2"},
        {64, "7ce100971f64e7001e8fe5a51973ecdfe1ced42befe7ee8d5fd6219506b5393c"},
        {65, "9537c5fdf120482f7d58d25e9ed583f52c02b4e304ea814db1633ad565aed7e9"},
        {119, "000b48d4edf0fa7bee3c6236ecd2785baa5db4eeb8bb54341b029e0d9fa5fb0c"},
        {120, "13f05a0b594787f5ecd315edc96141bd3243203d1b7d4f0836f37308b276ba98"},
    };
    for (const Case& c : cases) EXPECT_EQ(HexOf(std::string(c.length, 'x')), c.digest) << c.length;
}

}  // namespace
}  // namespace vertanum::journal
