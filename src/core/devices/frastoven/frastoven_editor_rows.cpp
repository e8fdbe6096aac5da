/*
 * Builds the row trees that the Фрастовен console maps put together, and the codecs that turn a
 * row's bytes into its text and back. Each builder returns a Node: a heading whose children are
 * value rows, and each value row carries a codec, a place (byte offset, bit or length) and, for
 * picks, its item list. The subscriber and text builders take their addresses from the caller; the
 * relay and buzzer rows use the fixed bytes declared below. The panel codec reads its code from
 * the node's `number`, and the upper-level codec reads its CodeTable from the node's `table`, so
 * the builders must set both on those rows.
 */
#include "devices/frastoven/frastoven_editor_rows.hpp"

#include "framework/conversion_error.hpp"
#include "framework/editor/ins_devices.hpp"
#include "framework/value_helpers.hpp"
#include "text/display_text.hpp"

namespace vertanum::frastoven {
namespace {

using rowmap::ByteAt;
using rowmap::ByteIn;
using rowmap::ItemAt;
using rowmap::MemoryOf;

constexpr std::size_t kRelayStates = 0x0054;  // bit r-1: relay r on at power-up
// Relay r's event byte is this plus r: 0x56 for relay 1 and 0x57 for relay 2. The delay bytes
// therefore start one past relay 2's event byte, at 0x58 and 0x59.
constexpr std::size_t kRelayEvents = 0x0055;  // + r: the events that switch relay r on
constexpr std::size_t kRelayDelays = 0x0057;  // + r: relay r's switch-on delay, s
constexpr std::size_t kBuzzerEvents = 0x005A;
constexpr int kRelays = 2;
constexpr int kUpperLevelSubscriber = 63;

// A subscriber byte holds its code (0 to 63) in these six bits; bits 6 and 7 belong to something
// else and are carried through.
constexpr std::uint8_t kSubscriberMask = 0x3F;
constexpr std::uint8_t kKeptWhenNoPanel = 0x80;

constexpr int kAlarmWordWidth = 5;
constexpr int kZoneNameWidth = 11;
constexpr int kMessageWidth = 16;

// The caption of event n (1 to 8) of the relays and the buzzers; bit 1 has no event.
constexpr const char* kEventCaptions[8] = {"Непросмотренное сообщение",
                                           "",
                                           "Нарушение связи",
                                           "Неисправность",
                                           "Тамперы",
                                           "Тревога",
                                           "Внимание",
                                           "Пожар"};

// The alarm words: the row's caption and the word it offers.
constexpr std::pair<const char*, const char*> kAlarmWords[4] = {
    {"Пожар", "Пожар"},
    {"Внимание", "Вним."},
    {"Тревога", "Трев."},
    {"Вмешательство", "Вмеш."},
};

// Any code that is neither 0 nor this row's panel code decodes to an empty text. For example, byte
// 0x85 with panel code 1 gives code 5, so the row shows empty.
std::string DecodePanel(const Node& node, const TDevices& model) {
    const int code = ByteAt(node, model) & kSubscriberMask;
    if (code == 0) return ItemAt(node.items, 0);
    if (code == node.number) return ItemAt(node.items, 1);
    return {};
}

bool ApplyPanel(const Node& node, const std::string& text, std::string&, TDevices& model) {
    // A panel's byte keeps its top bit either way. A byte whose other bits would still name no
    // panel (0xFF, what a missing key loads as) is cleared as for "none" first, so that the
    // panel chosen is the panel stored.
    const std::uint8_t byte = ByteAt(node, model);
    const auto none = static_cast<std::uint8_t>(byte & kKeptWhenNoPanel);
    const auto code = static_cast<std::uint8_t>(node.number);
    if (text == ItemAt(node.items, 0)) {
        ByteIn(node, model) = none;
        return true;
    }
    // ORing the code in keeps the byte's high bits, but it only yields the code when the low bits
    // were clear or already equal to it. Byte 0x80 with code 1 gives 0x81, which is stored as it
    // is. Byte 0xFF gives 0xFF, whose low bits read 0x3F, so 0x80 | 1 = 0x81 is stored instead.
    const auto chosen = static_cast<std::uint8_t>(byte | code);
    ByteIn(node, model) =
        (chosen & kSubscriberMask) == code ? chosen : static_cast<std::uint8_t>(none | code);
    return true;
}

std::string DecodeUpperLevel(const Node& node, const TDevices& model) {
    return node.Table<CodeTable>().TextOf(ByteAt(node, model) & kSubscriberMask);
}

bool ApplyUpperLevel(const Node& node, const std::string& text, std::string&, TDevices& model) {
    // The whole byte is replaced by the table's code, so unlike the panel rows no high bits are
    // kept.
    ByteIn(node, model) = node.Table<CodeTable>().CodeOf(text);
    return true;
}

text::DisplayText FieldOf(const Node& node) {
    // The place's length counts the 0x00 terminator, so the text field is one byte shorter. A zone
    // name's place of 12 bytes gives an 11-character field.
    return {node.place.offset, node.place.length - 1};
}

std::string DecodeConsoleText(const Node& node, const TDevices& model) {
    return text::ReadDisplayText(MemoryOf(node, model), FieldOf(node));
}

bool ApplyConsoleText(const Node& node, const std::string& text, std::string& error_text,
                      TDevices& model) {
    error_text = text::WriteDisplayText(MemoryOf(node, model), FieldOf(node), text);
    // The row is accepted only when the display text writer reports no error.
    return error_text.empty();
}

const ItemList& RelayStates() {
    static const ItemList items = MakeItems({"Выключено", "Включено"});
    return items;
}

const char* EventCaption(int n) {
    // n is 1-based, from 1 to 8. n = 2 returns the empty caption, which is why the event lists
    // skip 2.
    return kEventCaptions[n - 1];
}

// A text row of `width` characters over the field at `address`.
Node ConsoleTextRow(std::string name, std::string caption, std::size_t address, int width) {
    // The place is one byte wider than `width` to hold the terminator, and max_length stops typing
    // at `width`.
    Node row = Value(kConsoleText, std::move(name), std::move(caption),
                     {address, 0, static_cast<std::size_t>(width) + 1});
    row.max_length = width;
    return row;
}

}  // namespace

const rowmap::Codec kPanel{
    .name = "Panel", .kind = RowKind::Pick, .decode = DecodePanel, .apply = ApplyPanel};
const rowmap::Codec kUpperLevel{.name = "UpperLevel",
                                .kind = RowKind::Pick,
                                .decode = DecodeUpperLevel,
                                .apply = ApplyUpperLevel};
const rowmap::Codec kConsoleText{.name = "ConsoleText",
                                 .kind = RowKind::Text,
                                 .decode = DecodeConsoleText,
                                 .apply = ApplyConsoleText};
// Uses the same byte layout as kConsoleText but is shown as a pick row, so a word can be chosen
// from the row's items.
const rowmap::Codec kConsoleWord{.name = "ConsoleWord",
                                 .kind = RowKind::Pick,
                                 .decode = DecodeConsoleText,
                                 .apply = ApplyConsoleText};

std::string PanelCaption(int i) {
    if (i <= kPanelsPerLine) return Numbered("Абонент ", i);
    return Numbered("Абонент ", i) + "  (" + std::to_string(i - kPanelsPerLine) + ")";
}

std::string PanelCaptionWithLine(int i) {
    return (i <= kPanelsPerLine ? "RS485/1  " : "RS485/2  ") + PanelCaption(i);
}

Node SubscriberRows(const Subscribers& table) {
    const ItemList panels = MakeItems({"Нет", table.panel});
    const auto panel = [&](int i) {
        // Subscriber i lives at base + i. With base 0x083C, panel 1 is at 0x083D and panel 62 at
        // 0x087A.
        Node row = Value(kPanel, Numbered("Abon", i), table.caption(i),
                         {table.base + static_cast<std::size_t>(i)}, panels);
        // DecodePanel and ApplyPanel compare against this number, so every panel row of a map
        // stores the same code.
        row.number = table.panel_code;
        return row;
    };
    Node line1 = Heading("PortRS1", "Порт RS485/1");
    for (int i = 1; i <= kPanelsPerLine; ++i) line1.children.push_back(panel(i));
    Node line2 = Heading("PortRS32", "Порт RS485/2");
    for (int i = kPanelsPerLine + 1; i <= kPanels; ++i) line2.children.push_back(panel(i));
    Node upper_level =
        Value(kUpperLevel, Numbered("Abon", kUpperLevelSubscriber), "Абонент верхнего уровня",
              {table.base + kUpperLevelSubscriber}, table.upper_level->items);
    // This is the CodeTable that DecodeUpperLevel and ApplyUpperLevel read through
    // node.Table<CodeTable>(). The row's items come from the same table.
    upper_level.table = rowmap::TableRef::Of(*table.upper_level);

    Node subscribers = Heading("Abon", "Настройка архитектуры системы",
                               {std::move(line1), std::move(line2),
                                Heading("PortRS63", "Порт RS232", {std::move(upper_level)})});
    subscribers.steps_after_children = 1;
    return subscribers;
}

Node OutputRows(std::span<const int> events) {
    Node states = Heading("OutsRel", "Начальное состояние");
    Node switching = Heading("RelEvents", "Срабатывание по событиям");
    Node delays = Heading("RelDelay", "Задержка включения (сек.)");
    for (int r = 1; r <= kRelays; ++r) {
        const std::string relay = Numbered("Реле ", r);
        // All power-up states share one byte, with relay r in bit r-1. The first item stores the
        // bit clear and the second sets it.
        states.children.push_back(Value(rowmap::kBitUnlessFirst, Numbered("OutsRelState", r), relay,
                                        {kRelayStates, r - 1}, RelayStates()));
        Node per_relay = Heading(Numbered("MaskRel", r), relay);
        for (const int n : events) {
            // Event n of relay r is bit n-1 of that relay's event byte. Fire (n = 8) of relay 2 is
            // therefore bit 7 of 0x57.
            per_relay.children.push_back(
                Value(kCheckNumber, Numbered("MaskRel", r) + Numbered("_", n), EventCaption(n),
                      {kRelayEvents + static_cast<std::size_t>(r), n - 1}));
        }
        switching.children.push_back(std::move(per_relay));
        // The delay is one byte per relay, offered as a no-delay item followed by the numbers up
        // to 255.
        delays.children.push_back(Value(rowmap::kItemAtByteWithin255, Numbered("RelDelay", r),
                                        relay, {kRelayDelays + static_cast<std::size_t>(r)},
                                        NoneThenNumbers("Нет задержки", 255)));
    }
    states.steps_after_children = 1;
    switching.steps_after_children = 1;
    delays.steps_after_children = 1;
    return Advancing(Heading("Outs", "Исполнительные выходы",
                             {std::move(states), std::move(switching), std::move(delays)}),
                     1);
}

Node BuzzerRows(const char* caption, std::span<const int> events) {
    // The same Name as the partitions' heading of Фрастовен-А; nothing finds headings by Name.
    Node buzzers = Heading("Partition", caption);
    for (const int n : events) {
        buzzers.children.push_back(
            Value(kCheckNumber, Numbered("Summer", n), EventCaption(n), {kBuzzerEvents, n - 1}));
    }
    buzzers.steps_after_children = 1;
    return buzzers;
}

Node ConsoleTexts(std::vector<Node> groups) {
    // The second word begins with a Latin c.
    return Heading("UserMessage", "Пользовательские cообщения", std::move(groups));
}

Node AlarmWords(std::size_t base, int count) {
    Node words = Heading("AlarmMessage", "Экстренные");
    for (int k = 1; k <= count; ++k) {
        // k indexes the four-entry kAlarmWords table, so `count` may not exceed 4.
        const auto& [caption, word] = kAlarmWords[k - 1];
        // Each word takes 6 bytes, 5 characters and the terminator, packed back to back. With base
        // 0x0254 the words sit at 0x0254, 0x025A, 0x0260 and 0x0266.
        Node row = Value(kConsoleWord, Numbered("AlarmMessage", k), caption,
                         {base + static_cast<std::size_t>(6 * (k - 1)), 0, kAlarmWordWidth + 1},
                         MakeItems({word}));
        // Lets the user type a word other than the one offered, limited to 5 characters.
        row.list_only = false;
        row.max_length = kAlarmWordWidth;
        words.children.push_back(std::move(row));
    }
    return words;
}

Node ZoneNames(const char* heading, std::size_t base, int count, std::string (*caption)(int z)) {
    Node names = Heading("CaptionZone", heading);
    for (int z = 1; z <= count; ++z) {
        // The stride of 12 equals the 11-character field plus its terminator, so the names are
        // contiguous. In Фрастовен-А, 124 names from 0x026C end just before 0x083C.
        names.children.push_back(ConsoleTextRow(Numbered("CaptionZone", z), caption(z),
                                                base + static_cast<std::size_t>(12 * (z - 1)),
                                                kZoneNameWidth));
    }
    return names;
}

Node Message(int m, const char* caption, std::size_t address) {
    // Each message takes 17 bytes: 16 characters and the terminator.
    return ConsoleTextRow(Numbered("UserMessageProg", m), caption, address, kMessageWidth);
}

Node MessageRows(std::vector<Node> messages) {
    return Heading("UserMessageProg", "Программируемые сообщения", std::move(messages));
}

}  // namespace vertanum::frastoven
