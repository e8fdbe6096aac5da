#include "devices/frastoven/frastoven_editor_rows.hpp"

#include <algorithm>

#include "framework/conversion_error.hpp"
#include "framework/editor/ins_devices.hpp"
#include "framework/editor/name_patterns.hpp"
#include "framework/value_helpers.hpp"

namespace vertanum::frastoven {

const ConsoleEvent kConsoleEvents[7] = {
    {1, "Непросмотренное сообщение"},
    {3, "Нарушение связи"},
    {4, "Неисправность"},
    {5, "Тамперы"},
    {6, "Тревога"},
    {7, "Внимание"},
    {8, "Пожар"},
};

std::vector<ConsoleEvent> ConsoleEventsWithout(int n) {
    std::vector<ConsoleEvent> events;
    for (const auto& event : kConsoleEvents) {
        if (event.n != n) events.push_back(event);
    }
    return events;
}

const AlarmWord kAlarmWords[4] = {
    {"Пожар", "Пожар"},
    {"Внимание", "Вним."},
    {"Тревога", "Трев."},
    {"Вмешательство", "Вмеш."},
};

namespace {

constexpr std::uint8_t kSubscriberMask = 0x3F;
constexpr std::uint8_t kAddressMask = 0x1F;
constexpr std::uint8_t kKeptWhenNoPanel = 0x80;
constexpr int kMaxAddress = 31;
constexpr std::size_t kAlarmWordSize = kAlarmWordWidth + 1;
constexpr std::size_t kZoneNameSize = kZoneNameWidth + 1;

const char* const kNoPanel = "Нет";
const char* const kRelayOff = "Выключено";
const char* const kNoDelay = "Нет задержки";
// The second word begins with a Latin c.
const char* const kUserMessagesCaption = "Пользовательские cообщения";

std::string N(int n) {
    return std::to_string(n);
}

const ItemList& RelayStateItems() {
    static const ItemList items = MakeItems({kRelayOff, "Включено"});
    return items;
}

const ItemList& RelayDelayItems() {
    static const ItemList items = NoneThenNumbers(kNoDelay, 255);
    return items;
}

ItemList PanelItems(const ConsoleMap& map) {
    return SharedItems(std::string("frastoven:panel:") + map.panel_item, [&] {
        return std::vector<std::string>{kNoPanel, map.panel_item};
    });
}

ItemList UpperLevelItems(const ConsoleMap& map) {
    std::vector<std::string> items;
    for (const auto& kind : map.upper_level) items.emplace_back(kind.item);
    return MakeItems(std::move(items));
}

bool Bit(const std::vector<std::uint8_t>& image, std::size_t address, int bit) {
    return BitTest(image.at(address), bit);
}

void StoreBit(std::vector<std::uint8_t>& image, std::size_t address, int bit, bool on) {
    const std::int32_t byte = image.at(address);
    image.at(address) = static_cast<std::uint8_t>(on ? BitSet(byte, bit) : BitClear(byte, bit));
}

bool HasEvent(const ConsoleMap& map, int n) {
    return std::any_of(map.events.begin(), map.events.end(),
                       [n](const ConsoleEvent& e) { return e.n == n; });
}

std::string SubscriberText(const ConsoleMap& map, const std::vector<std::uint8_t>& image, int i) {
    const std::uint8_t code = image.at(map.subscribers + i) & kSubscriberMask;
    if (i == kUpperLevelSubscriber) {
        for (const auto& kind : map.upper_level) {
            if (kind.code == code) return kind.item;
        }
        return {};
    }
    if (code == 0) return kNoPanel;
    if (code == map.panel_code) return map.panel_item;
    return {};
}

std::string SubscriberCaption(const ConsoleMap& map, int i) {
    if (i <= kPanelsPerLine) {
        return (map.line_in_subscriber_captions ? "RS485/1  " : "") + std::string("Абонент ") +
               N(i);
    }
    return (map.line_in_subscriber_captions ? "RS485/2  " : "") + std::string("Абонент ") + N(i) +
           "  (" + N(i - kPanelsPerLine) + ")";
}

text::DisplayText AlarmWordField(const ConsoleMap& map, int k) {
    return {map.alarm_words + kAlarmWordSize * static_cast<std::size_t>(k - 1), kAlarmWordWidth};
}

text::DisplayText ZoneNameField(const ConsoleMap& map, int z) {
    return {map.zone_names + kZoneNameSize * static_cast<std::size_t>(z - 1), kZoneNameWidth};
}

const ConsoleMessage* MessageNumbered(const ConsoleMap& map, int m) {
    if (map.every_message_number_names_the_first && !map.messages.empty())
        return &map.messages.front();
    for (const auto& message : map.messages) {
        if (message.m == m) return &message;
    }
    return nullptr;
}

struct Patterns {
    NamePattern address{"Addr", "^Addr$"};
    NamePattern subscriber{"Abon", "^(Abon){1}(\\d{1,2})$"};
    NamePattern relay_state{"OutsRelState", "^(OutsRelState){1}(\\d{1})$"};
    NamePattern relay_event{"MaskRel", "^(MaskRel){1}(\\d{1})(_){1}(\\d{1})$"};
    NamePattern relay_delay{"RelDelay", "^(RelDelay){1}(\\d{1})$"};
    NamePattern buzzer_event{"Summer", "^(Summer){1}(\\d{1})$"};
    NamePattern alarm_word{"AlarmMessage", "^(AlarmMessage){1}(\\d{1})$"};
    NamePattern zone_name{"CaptionZone", "^(CaptionZone){1}(\\d{1,3})$"};
    NamePattern message{"UserMessageProg", "^(UserMessageProg){1}(\\d{1})$"};
    std::regex address_text{"^[\\s]*[\\d]{1,2}[\\s]*$"};
};

const Patterns& P() {
    static const Patterns patterns;
    return patterns;
}

}  // namespace

std::string ItemAt(const ItemList& items, std::size_t index) {
    return index < items->size() ? (*items)[index] : std::string();
}

bool ByteValue(const std::string& text, std::uint8_t& byte, std::string& error_text) {
    const std::int32_t number = StrToInt(text);
    if (number < 0 || number > 255) {
        error_text = kCheckInputText;
        return false;
    }
    byte = static_cast<std::uint8_t>(number);
    return true;
}

void AddAddressRow(RowModel& rows, const std::vector<std::uint8_t>& image) {
    const int address = image.at(kAddress) & kAddressMask;
    rows.AddPick("Addr", "Адрес прибора в системе", NumberItems(1, kMaxAddress),
                 N(address == 0 ? 1 : address));
}

void AddSubscriberRows(RowModel& rows, const ConsoleMap& map,
                       const std::vector<std::uint8_t>& image) {
    Row& subscribers = rows.AddCategory("Abon", "Настройка архитектуры системы");
    const ItemList panels = PanelItems(map);
    Row& line1 = rows.AddCategory("PortRS1", "Порт RS485/1", &subscribers);
    for (int i = 1; i <= kPanelsPerLine; ++i) {
        rows.AddPick("Abon" + N(i), SubscriberCaption(map, i), panels,
                     SubscriberText(map, image, i), &line1);
    }
    Row& line2 = rows.AddCategory("PortRS32", "Порт RS485/2", &subscribers);
    for (int i = kPanelsPerLine + 1; i <= kPanels; ++i) {
        rows.AddPick("Abon" + N(i), SubscriberCaption(map, i), panels,
                     SubscriberText(map, image, i), &line2);
    }
    Row& rs232 = rows.AddCategory("PortRS63", "Порт RS232", &subscribers);
    rows.AddPick("Abon63", "Абонент верхнего уровня", UpperLevelItems(map),
                 SubscriberText(map, image, kUpperLevelSubscriber), &rs232);
}

void AddOutputRows(RowModel& rows, const ConsoleMap& map, const std::vector<std::uint8_t>& image,
                   ProgressDisplay& progress) {
    Row& outputs = rows.AddCategory("Outs", "Исполнительные выходы");
    progress.Advance();

    Row& states = rows.AddCategory("OutsRel", "Начальное состояние", &outputs);
    for (int r = 1; r <= kRelays; ++r) {
        rows.AddPick("OutsRelState" + N(r), "Реле " + N(r), RelayStateItems(),
                     ItemAt(RelayStateItems(), Bit(image, kRelayStates, r - 1) ? 1 : 0), &states);
    }
    progress.Advance();

    Row& events = rows.AddCategory("RelEvents", "Срабатывание по событиям", &outputs);
    for (int r = 1; r <= kRelays; ++r) {
        Row& relay = rows.AddCategory("MaskRel" + N(r), "Реле " + N(r), &events);
        for (const auto& event : map.events) {
            rows.AddCheck("MaskRel" + N(r) + "_" + N(event.n), event.caption,
                          Bit(image, kRelayEvents + r, event.n - 1), &relay);
        }
    }
    progress.Advance();

    Row& delays = rows.AddCategory("RelDelay", "Задержка включения (сек.)", &outputs);
    for (int r = 1; r <= kRelays; ++r) {
        rows.AddPick("RelDelay" + N(r), "Реле " + N(r), RelayDelayItems(),
                     ItemAt(RelayDelayItems(), image.at(kRelayDelays + r)), &delays);
    }
    progress.Advance();
}

void AddBuzzerRows(RowModel& rows, const ConsoleMap& map, const std::vector<std::uint8_t>& image) {
    // The same Name as the partitions' heading of Фрастовен-А; nothing finds headings by Name.
    Row& buzzers = rows.AddCategory("Partition", map.buzzer_caption);
    for (const auto& event : map.events) {
        rows.AddCheck("Summer" + N(event.n), event.caption, Bit(image, kBuzzerEvents, event.n - 1),
                      &buzzers);
    }
}

void AddConsoleTextRows(RowModel& rows, const ConsoleMap& map,
                        const std::vector<std::uint8_t>& image) {
    Row& texts = rows.AddCategory("UserMessage", kUserMessagesCaption);

    Row& alarms = rows.AddCategory("AlarmMessage", "Экстренные", &texts);
    int k = 0;
    for (const auto& word : map.alarm_word_rows) {
        ++k;
        rows.AddEditablePick("AlarmMessage" + N(k), word.caption, MakeItems({word.item}),
                             text::ReadDisplayText(image, AlarmWordField(map, k)), kAlarmWordWidth,
                             &alarms);
    }

    Row& zones = rows.AddCategory("CaptionZone", map.zone_heading, &texts);
    for (int z = 1; z <= map.zones; ++z) {
        rows.AddText("CaptionZone" + N(z), map.zone_caption(z),
                     text::ReadDisplayText(image, ZoneNameField(map, z)), &zones, kZoneNameWidth);
    }

    Row& messages = rows.AddCategory("UserMessageProg", "Программируемые сообщения", &texts);
    for (const auto& message : map.messages) {
        rows.AddText("UserMessageProg" + N(message.m), message.caption,
                     text::ReadDisplayText(image, {message.address, kMessageWidth}), &messages,
                     kMessageWidth);
    }
}

bool ApplyConsoleValue(const ConsoleMap& map, const std::string& row_name, const std::string& text,
                       std::string& error_text, std::vector<std::uint8_t>& image) {
    const Patterns& p = P();
    std::smatch m;

    if (p.address.Match(row_name)) {
        const bool number = std::regex_search(text, p.address_text);
        const std::int32_t address = number ? TrimmedStrToInt(text) : 0;
        if (address < 1 || address > kMaxAddress) {
            error_text = kCheckInputText;
        } else {
            image.at(kAddress) = static_cast<std::uint8_t>(address);
        }
        return true;
    }

    if (p.subscriber.Match(row_name, m)) {
        const int i = GroupNumber(m, 2);
        if (i < 1 || i > kUpperLevelSubscriber) return true;
        std::uint8_t& byte = image.at(map.subscribers + static_cast<std::size_t>(i));
        if (i == kUpperLevelSubscriber) {
            byte = map.upper_level_otherwise;
            for (const auto& kind : map.upper_level) {
                if (text == kind.item) byte = kind.code;
            }
        } else {
            // A panel's byte keeps its top bit either way. A byte whose other bits would still
            // name no panel (0xFF, what a missing key loads as) is cleared as for "none" first,
            // so that the panel chosen is the panel stored.
            const auto none = static_cast<std::uint8_t>(byte & kKeptWhenNoPanel);
            if (text == kNoPanel) {
                byte = none;
            } else {
                const auto chosen = static_cast<std::uint8_t>(byte | map.panel_bits);
                byte = (chosen & kSubscriberMask) == map.panel_code
                           ? chosen
                           : static_cast<std::uint8_t>(none | map.panel_bits);
            }
        }
        return true;
    }

    if (p.relay_state.Match(row_name, m)) {
        const int r = GroupNumber(m, 2);
        if (r >= 1 && r <= kRelays) StoreBit(image, kRelayStates, r - 1, text != kRelayOff);
        return true;
    }

    if (p.relay_event.Match(row_name, m)) {
        const int r = GroupNumber(m, 2);
        const int n = GroupNumber(m, 4);
        if (r < 1 || r > kRelays || !HasEvent(map, n)) return true;
        const std::int32_t value = StrToInt(text);
        if (value == 0 || value == 1) StoreBit(image, kRelayEvents + r, n - 1, value == 1);
        return true;
    }

    if (p.relay_delay.Match(row_name, m)) {
        const int r = GroupNumber(m, 2);
        if (r < 1 || r > kRelays) return true;
        std::uint8_t delay = 0;
        if (text != kNoDelay && !ByteValue(text, delay, error_text)) return true;
        image.at(kRelayDelays + r) = delay;
        return true;
    }

    if (p.buzzer_event.Match(row_name, m)) {
        const int n = GroupNumber(m, 2);
        if (!HasEvent(map, n)) return true;
        const std::int32_t value = StrToInt(text);
        if (value == 0 || value == 1) StoreBit(image, kBuzzerEvents, n - 1, value == 1);
        return true;
    }

    if (p.alarm_word.Match(row_name, m)) {
        const int k = GroupNumber(m, 2);
        if (k >= 1 && k <= static_cast<int>(map.alarm_word_rows.size())) {
            error_text = text::WriteDisplayText(image, AlarmWordField(map, k), text);
        }
        return true;
    }

    if (p.zone_name.Match(row_name, m)) {
        const int z = GroupNumber(m, 2);
        if (z >= 1 && z <= map.zones) {
            error_text = text::WriteDisplayText(image, ZoneNameField(map, z), text);
        }
        return true;
    }

    if (p.message.Match(row_name, m)) {
        if (const ConsoleMessage* message = MessageNumbered(map, GroupNumber(m, 2))) {
            error_text = text::WriteDisplayText(image, {message->address, kMessageWidth}, text);
        }
        return true;
    }

    return false;
}

}  // namespace vertanum::frastoven
