#pragma once

// What the three console map tests share: positions, byte reading, and the round trip over every
// value of a map.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "devices/frastoven/frastoven.hpp"
#include "editor_fixture.hpp"
#include "support/temp_folder.hpp"
#include "text/cp1251.hpp"
#include "text/display_charset.hpp"
#include "text/utf8.hpp"

namespace vertanum::testing {

inline const int kFrastovenAPosition = PositionOf("FrastovenA");
inline const int kFrastovenNPosition = PositionOf("FrastovenN");
inline const int kFrastovenPTPosition = PositionOf("FrastovenPT");

// The bytes of `count` from `address` on.
inline std::vector<std::uint8_t> BytesAt(const std::vector<std::uint8_t>& image,
                                         std::size_t address, std::size_t count) {
    return {image.begin() + static_cast<std::ptrdiff_t>(address),
            image.begin() + static_cast<std::ptrdiff_t>(address + count)};
}

// The bytes in which `image` differs from `expected`, as "address: got, expected" lines; empty
// when they are equal. Keeps a failure readable in a 16 KB image.
inline std::string Differences(const std::vector<std::uint8_t>& image,
                               const std::vector<std::uint8_t>& expected) {
    if (image.size() != expected.size()) return "sizes differ";
    std::string lines;
    char line[48];
    for (std::size_t a = 0; a < image.size(); ++a) {
        if (image[a] == expected[a]) continue;
        std::snprintf(line, sizeof line, "%04zX: %02X, expected %02X\n", a, image[a], expected[a]);
        lines += line;
    }
    return lines;
}

// The document's file as the console model keeps it: its Name, its Type and every byte of its
// key ranges. Written plainly (the model's own save makes each write durable, which would make
// hundreds of saves slow); the model's own reading takes it back.
inline std::string ConsoleDocumentFile(TDevices& model) {
    auto& console = dynamic_cast<TFrastoven&>(model);
    std::string file =
        "[DEVICES]\r\nName=" + model.Name + "\r\nType=" + model.ClassName() + "\r\n[MEMORY]\r\n";
    char key[32];
    for (unsigned address : console.KeyAddresses()) {
        std::snprintf(key, sizeof key, "$%04X=%u\r\n", address, model.FirmwareImage.at(address));
        file += key;
    }
    return file;
}

// A console text as it is shown after it was stored: each character as the display gives it
// back (Cyrillic look-alikes come back Latin), padded with spaces to the field's width.
inline std::string ShownConsoleText(const std::string& typed, int width) {
    const std::string cp1251 = text::Utf8ToCp1251OrThrow(typed);
    std::string back;
    for (char c : cp1251) {
        back += static_cast<char>(
            text::FromDisplayChar(text::ToDisplayChar(static_cast<unsigned char>(c))));
    }
    back.resize(static_cast<std::size_t>(width), ' ');
    return text::Cp1251ToUtf8(back);
}

// Every character a console text may hold, as UTF-8, one per entry.
inline const std::vector<std::string>& ConsoleCharacters() {
    static const std::vector<std::string> characters = [] {
        std::vector<std::string> all;
        for (int c = 0; c < 256; ++c) {
            if (text::ToDisplayChar(static_cast<unsigned char>(c)) == 0) continue;
            all.push_back(text::Cp1251ToUtf8(std::string(1, static_cast<char>(c))));
        }
        return all;
    }();
    return characters;
}

// Texts for a text row of `width`: of every length from 0 to the width, drawn in turn from all
// the characters a console text may hold, so that the rows of a map pass every one of them.
inline std::vector<std::string> ConsoleTextSamples(int width, std::size_t seed) {
    const auto& chars = ConsoleCharacters();
    std::vector<std::string> samples;
    std::size_t next = seed * 7;
    for (int length = 0; length <= width; ++length) {
        std::string sample;
        for (int i = 0; i < length; ++i) sample += chars[next++ % chars.size()];
        samples.push_back(sample);
    }
    return samples;
}

// The round trip over every value of a map: round after round, each value row is given one of
// its values (every item of a pick row, both states of a check row, console texts of every
// length for a text row, and the offered word as well as free texts for an editable pick), then
// the document is saved, opened again and every value row must show what was chosen last for
// it. The first rounds walk each row through all its values, neighbours offset from each other;
// a few more rounds choose at random, so two rows that share a byte or a bit by mistake are
// given different values and one of them shows the other's. Rows are written in display order
// and in reverse by turns.
//
// What a row shows is what was chosen, with one exception: a console text (a text row, and the
// free text or word of an alarm-word pick) comes back through the display's character set,
// Cyrillic look-alikes as Latin letters and padded with spaces to its width.
inline void RoundTripEveryValue(int position) {
    TempFolder dir;
    OpenEditor open(position);
    ASSERT_EQ(open.result, 0);

    struct ValueRow {
        std::string name;
        std::vector<std::string> values;
        int text_width;  // 0: shown as chosen
    };
    std::vector<ValueRow> rows;
    std::map<std::string, std::string> expected;
    std::size_t longest = 0;
    open.Rows().ForEach([&](const Row& row, int) {
        if (row.Category()) return;
        ValueRow r{row.Name(), {}, 0};
        switch (row.Kind()) {
            case RowKind::Check:
                r.values = {"0", "1"};
                break;
            case RowKind::Pick:
                r.values = row.Items();
                if (!row.ListOnly()) {
                    r.text_width = row.MaxLength();
                    for (auto& s : ConsoleTextSamples(row.MaxLength(), rows.size()))
                        r.values.push_back(s);
                }
                break;
            case RowKind::Text:
                r.text_width = row.MaxLength();
                r.values = ConsoleTextSamples(row.MaxLength(), rows.size());
                break;
            case RowKind::Mask:
                ADD_FAILURE() << "no mask rows in these maps: " << row.Name();
                break;
        }
        expected[r.name] = row.Value();
        longest = std::max(longest, r.values.size());
        rows.push_back(std::move(r));
    });
    ASSERT_FALSE(rows.empty());

    // The second document that opens the file after every round.
    OpenEditor reopened(position, dir.Write("round0.qcf", ConsoleDocumentFile(open.Model())));
    ASSERT_EQ(reopened.result, 0);

    constexpr std::size_t kRandomRounds = 8;
    std::uint32_t random = 12345;
    std::size_t chosen = 0;
    for (std::size_t round = 0; round < longest + kRandomRounds; ++round) {
        // Every other round backwards, so that of two rows that overlap each is written last
        // in some round.
        for (std::size_t step = 0; step < rows.size(); ++step) {
            const std::size_t i = round % 2 == 0 ? step : rows.size() - 1 - step;
            const ValueRow& r = rows[i];
            const std::size_t count = r.values.size();
            if (round >= count + kRandomRounds) continue;
            random = random * 1103515245u + 12345u;
            const std::size_t pick = round < count ? (round + i) % count : (random >> 8) % count;
            const std::string& value = r.values[pick];
            const EditOutcome outcome = open.Post(r.name, value);
            ASSERT_TRUE(outcome.accepted) << r.name << "=" << value << ": " << outcome.message;
            expected[r.name] = r.text_width ? ShownConsoleText(value, r.text_width) : value;
            ++chosen;
        }
        // A new file each round: rewriting one in place makes the file system flush it.
        std::filesystem::remove(reopened.Model().FileName);
        reopened.Model().FileName = dir.Write("round" + std::to_string(round + 1) + ".qcf",
                                              ConsoleDocumentFile(open.Model()));

        // Opening the file again: the factory images, the file over them, the rows.
        const std::int32_t result = reopened.Editor().BuildEditor(reopened.host, reopened.Model());
        ASSERT_EQ(result, 0) << "round " << round;
        int wrong = 0;
        reopened.Rows().ForEach([&](const Row& row, int) {
            if (row.Category() || wrong > 5) return;
            if (row.Value() != expected[row.Name()]) {
                ++wrong;
                ADD_FAILURE() << "round " << round << ": " << row.Name() << " shows '"
                              << row.Value() << "', chosen '" << expected[row.Name()] << "'";
            }
        });
        ASSERT_EQ(wrong, 0);
    }
    // The model's own save keeps the last values just as well.
    open.Model().FileName = dir.Path("saved.qcf");
    ASSERT_EQ(open.Model().SaveConfig(), 0);
    OpenEditor saved(position, open.Model().FileName);
    ASSERT_EQ(saved.result, 0);
    saved.Rows().ForEach([&](const Row& row, int) {
        if (row.Category()) return;
        EXPECT_EQ(row.Value(), expected[row.Name()]) << row.Name();
    });

    // Every value of every row was chosen at least once.
    std::size_t all_values = 0;
    for (const auto& r : rows) all_values += r.values.size();
    EXPECT_GE(chosen, all_values);
}

}  // namespace vertanum::testing
