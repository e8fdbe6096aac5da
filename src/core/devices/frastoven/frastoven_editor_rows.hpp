#pragma once

// The rows of the consoles' maps as data. Фрастовен-А and Фрастовен-ПТ share the address, the
// subscriber table, the relays, the buzzer events and the console texts: Фрастовен-ПТ is a
// reduced Фрастовен-А, composed of the same pieces at its own addresses. Фрастовен-Н shares the
// codecs. A row is described once (Name, caption, where it lives, how its text and its bytes
// correspond) and the builder and the encoder read that one description.

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "devices/frastoven/frastoven.hpp"
#include "framework/editor/code_table.hpp"
#include "framework/editor/row_map.hpp"
#include "framework/editor/standard_codecs.hpp"

namespace vertanum::frastoven {

using rowmap::Advancing;
using rowmap::Heading;
using rowmap::Map;
using rowmap::Node;
using rowmap::Numbered;
using rowmap::Place;
using rowmap::Value;

// The memories every console map lives in; its parameters are all in the program image.
inline constexpr rowmap::MemorySizes kMemory{TFrastoven::kFirmwareSize, TFrastoven::kEepromSize};

inline constexpr int kPanels = 62;  // subscribers 1 to 62, 31 on each RS485 line
inline constexpr int kPanelsPerLine = 31;

// ---- The family's codecs ----

using rowmap::kCheckNumber;
// A panel of the subscriber table, read through AND 0x3F: 0 shows the first item, the node's
// `number` (the panel's code) the second. "None" keeps only the top bit; a panel ORs its code in.
extern const rowmap::Codec kPanel;
// The upper-level subscriber, read through AND 0x3F, by the node's CodeTable.
extern const rowmap::Codec kUpperLevel;
// A console text over the node's place: the text in the display's characters, space padded,
// then 0x00; the place spans the width and the terminator. A text row, and an editable pick row
// offering a word.
extern const rowmap::Codec kConsoleText;
extern const rowmap::Codec kConsoleWord;

using rowmap::CodeTable;

// ---- The pieces of Фрастовен-А and Фрастовен-ПТ ----

// The console's address.
inline constexpr std::size_t kAddressByte = 0x0055;

// The subscriber table: subscriber i (1 to 63) is the byte at `base` + i; 1 to 62 the panels of
// the two RS485 lines, 63 the upper-level subscriber on RS232.
struct Subscribers {
    std::size_t base;
    const char* panel;  // the item of a present panel
    int panel_code;
    const CodeTable* upper_level;
    std::string (*caption)(int i);  // of panel i
};
Node SubscriberRows(const Subscribers& table);
// "Абонент 32  (1)": the panel's number and, on the second line, its number there.
std::string PanelCaption(int i);
// The same after the line: "RS485/2  Абонент 32  (1)".
std::string PanelCaptionWithLine(int i);

// The events that can switch a relay or the buzzers on: bit n-1 of the event byte, n = 1, 3 to 8.
inline constexpr int kAllEvents[] = {1, 3, 4, 5, 6, 7, 8};
// "Тревога" (n = 6) is not an event of the extinguishing consoles.
inline constexpr int kEventsWithoutAlarm[] = {1, 3, 4, 5, 7, 8};

// The two relays: initial states, the events of each, the switch-on delays.
Node OutputRows(std::span<const int> events);
// The events that switch on all buzzers (and sirens) of the panels.
Node BuzzerRows(const char* caption, std::span<const int> events);

// The console texts: the alarm words, the zone names and the messages, each group a heading.
Node ConsoleTexts(std::vector<Node> groups);
// Alarm words 1 to `count`, word k at `base` + 6·(k-1).
Node AlarmWords(std::size_t base, int count);
// Names 1 to `count`, name z at `base` + 12·(z-1).
Node ZoneNames(const char* heading, std::size_t base, int count, std::string (*caption)(int z));
// A 16-character message line at `address`.
Node Message(int m, const char* caption, std::size_t address);
Node MessageRows(std::vector<Node> messages);

}  // namespace vertanum::frastoven
