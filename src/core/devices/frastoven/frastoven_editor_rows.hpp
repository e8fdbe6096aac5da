#pragma once

// The rows the Фрастовен-А and Фрастовен-ПТ maps share: the console address, the subscriber
// table, the relays, the buzzer events and the console texts. Фрастовен-ПТ is a reduced
// Фрастовен-А; each map describes its own addresses, items and captions in a ConsoleMap and the
// builders and the encoder below read that one description.

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "framework/editor/name_patterns.hpp"
#include "framework/editor/row_model.hpp"
#include "framework/progress_display.hpp"
#include "text/display_text.hpp"

namespace vertanum::frastoven {

// Bytes both consoles keep at the same place.
inline constexpr std::size_t kRelayStates = 0x0054;  // bit r-1: relay r on at power-up
inline constexpr std::size_t kAddress = 0x0055;      // the console's address, read AND 0x1F
inline constexpr std::size_t kRelayEvents = 0x0055;  // + r: events that switch relay r on
inline constexpr std::size_t kRelayDelays = 0x0057;  // + r: switch-on delay of relay r, s
inline constexpr std::size_t kBuzzerEvents = 0x005A;

inline constexpr int kRelays = 2;
inline constexpr int kPanels = 62;  // subscribers 1 to 62, 31 on each RS485 line
inline constexpr int kPanelsPerLine = 31;
inline constexpr int kUpperLevelSubscriber = 63;  // the RS232 port
inline constexpr int kAlarmWordWidth = 5;
inline constexpr int kZoneNameWidth = 11;
inline constexpr int kMessageWidth = 16;

// An event that can switch a relay or the panels' buzzers on: bit n-1 of the event byte.
struct ConsoleEvent {
    int n;
    const char* caption;
};

// What the upper-level subscriber may be, and the code it is stored as.
struct UpperLevelKind {
    const char* item;
    std::uint8_t code;
};

// An alarm word: the row's caption and the word offered.
struct AlarmWord {
    const char* caption;
    const char* item;
};

// A programmable message row and where its text lives.
struct ConsoleMessage {
    int m;
    const char* caption;
    std::size_t address;
};

struct ConsoleMap {
    // Subscriber i (1 to 63) is the byte at subscribers + i, read through AND 0x3F.
    std::size_t subscribers;
    const char* panel_item;   // what a present panel shows
    std::uint8_t panel_code;  // and the code it is read from
    std::uint8_t panel_bits;  // ORed into the byte when a panel is chosen
    std::span<const UpperLevelKind> upper_level;
    std::uint8_t upper_level_otherwise;  // stored for a value that names none of them
    bool line_in_subscriber_captions;  // "RS485/1  Абонент 5" rather than "Абонент 5"

    std::span<const ConsoleEvent> events;  // of the relays and the buzzers alike
    const char* buzzer_caption;

    std::size_t alarm_words;  // field of word 1; each word takes 6 bytes
    std::span<const AlarmWord> alarm_word_rows;
    const char* zone_heading;
    std::size_t zone_names;  // field of name 1; each name takes 12 bytes
    int zones;
    std::string (*zone_caption)(int z);
    std::span<const ConsoleMessage> messages;
    // Фрастовен-ПТ has one message line, and every message number names it.
    bool every_message_number_names_the_first;
};

// A row-name pattern with the literal stem that every name it matches begins with, so that the
// names of other rows are turned away without running the expression.
struct NamePattern {
    NamePattern(std::string_view name_stem, const char* expression)
        : stem(name_stem), pattern(expression) {}
    bool Match(const std::string& name, std::smatch& m) const {
        return name.starts_with(stem) && std::regex_search(name, m, pattern);
    }
    bool Match(const std::string& name) const {
        std::smatch m;
        return Match(name, m);
    }
    std::string_view stem;
    std::regex pattern;
};

// The number a matched Name holds in `group` (at most three digits, so it always fits).
inline int GroupNumber(const std::smatch& m, int group) {
    return std::stoi(m.str(static_cast<std::size_t>(group)));
}

// The events of Фрастовен-А, in row order (bit 1 has no event).
extern const ConsoleEvent kConsoleEvents[7];
// The same without the event numbered `n`.
std::vector<ConsoleEvent> ConsoleEventsWithout(int n);

// The alarm words of Фрастовен-А; Фрастовен-ПТ has the first two.
extern const AlarmWord kAlarmWords[4];

// The item of a list at `index`, or an empty text for an index the list lacks.
std::string ItemAt(const ItemList& items, std::size_t index);

// The rows, each group in its place in the tree; the Outs group advances the progress itself
// (after its heading and after each of its three groups).
void AddAddressRow(RowModel& rows, const std::vector<std::uint8_t>& image);
void AddSubscriberRows(RowModel& rows, const ConsoleMap& map,
                       const std::vector<std::uint8_t>& image);
void AddOutputRows(RowModel& rows, const ConsoleMap& map, const std::vector<std::uint8_t>& image,
                   ProgressDisplay& progress);
void AddBuzzerRows(RowModel& rows, const ConsoleMap& map, const std::vector<std::uint8_t>& image);
void AddConsoleTextRows(RowModel& rows, const ConsoleMap& map,
                        const std::vector<std::uint8_t>& image);

// Encodes a value of one of the rows above. False when the name is none of theirs; true when it
// is (the value stored, or refused in `error_text`). A name whose numbers lie outside the map
// is taken and changes nothing. May throw ConversionError.
bool ApplyConsoleValue(const ConsoleMap& map, const std::string& row_name, const std::string& text,
                       std::string& error_text, std::vector<std::uint8_t>& image);

// The number of a value that must be a byte: 0 to 255, or a refusal in `error_text`.
// Throws ConversionError for a text that is no number.
bool ByteValue(const std::string& text, std::uint8_t& byte, std::string& error_text);

}  // namespace vertanum::frastoven
