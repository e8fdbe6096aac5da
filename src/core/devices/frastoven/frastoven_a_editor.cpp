#include "devices/frastoven/frastoven_a_editor.hpp"

#include "devices/frastoven/frastoven_editor_rows.hpp"
#include "framework/conversion_error.hpp"
#include "framework/editor/name_patterns.hpp"
#include "framework/value_helpers.hpp"

namespace vertanum {
namespace {

using namespace frastoven;

// A loop of the network is panel q (1 to 62) and its loop l (1 or 2), stored as one byte
// 2·(q-1) + l; 0 is no loop.
constexpr std::size_t kLoopBytes = 0x005C;         // + 2·(q-1) + (l-1): type and arming blocks
constexpr std::size_t kPlaceBytes = 0x00D8;        // + 8·(P-1) + (n-1): loop in place n of P
constexpr std::size_t kPartition90Bytes = 0x01D7;  // + n: loop in place n of partition 90
constexpr int kLoopTypeBit = 0;
constexpr int kBlockDisarmingBit = 1;
constexpr int kBlockArmingBit = 2;
constexpr int kLoopCount = 2 * kPanels;

const char* const kFireLoop = "Пожарный";
const char* const kNoLoop = "Нет";

std::string N(int n) {
    return std::to_string(n);
}

// The name of loop z (1 to 124) shown beside its text.
std::string ZoneCaption(int z) {
    const int q = (z + 1) / 2;
    const int l = z % 2 == 1 ? 1 : 2;
    if (z <= kPanels) return "RS485/1  Доримен №" + N(q) + ", шлейф №" + N(l);
    return "RS485/2  Доримен №" + N(q) + " (" + N(q - kPanelsPerLine) + ") " + ", шлейф №" + N(l);
}

constexpr UpperLevelKind kUpperLevel[] = {
    {"Интегратор", 4},
    {"Система отчетов", 6},
    {"Оповещение о пожаре по \"кольцу\"", 9},
};

constexpr ConsoleMessage kMessages[] = {
    {1, "Сообщение 1", 0x0942},
    {2, "Сообщение 2", 0x0954},
    {3, "Сообщение 3", 0x0966},
    {4, "Сообщение 4", 0x0978},
    // The main-screen line sits after the subscriber table, not after message 4.
    {5, "Сообщение главного экрана", 0x087C},
};

const ConsoleMap kMap{
    .subscribers = 0x083C,
    .panel_item = "Доримен",
    .panel_code = 1,
    .panel_bits = 0x01,
    .upper_level = kUpperLevel,
    .upper_level_otherwise = 6,
    .line_in_subscriber_captions = false,
    .events = kConsoleEvents,
    .buzzer_caption = "Включение всех зуммеров (и сирен) ППКОП \"Доримен\" по событиям",
    .alarm_words = 0x0254,
    .alarm_word_rows = kAlarmWords,
    .zone_heading = "Названия зон охраны",
    .zone_names = 0x026C,
    .zones = kLoopCount,
    .zone_caption = ZoneCaption,
    .messages = kMessages,
    .every_message_number_names_the_first = false,
};

// The items of every place: "Нет", then each loop of the network at the index it is stored as.
const ItemList& LoopItems() {
    static const ItemList items = SharedItems("frastoven-a:loops", [] {
        std::vector<std::string> list{kNoLoop};
        list.reserve(1 + kLoopCount);
        for (int q = 1; q <= kPanels; ++q) {
            const std::string panel = q <= kPanelsPerLine ? "RS485/1  ППКОП Доримен " + N(q)
                                                          : "RS485/2  ППКОП Доримен " + N(q) +
                                                                " (" + N(q - kPanelsPerLine) + ") ";
            for (int l = 1; l <= 2; ++l) list.push_back(panel + " шлейф " + N(l));
        }
        return list;
    });
    return items;
}

const ItemList& LoopTypeItems() {
    static const ItemList items = MakeItems({kFireLoop, "Охранный"});
    return items;
}

std::size_t LoopByte(int q, int l) {
    return kLoopBytes + 2 * static_cast<std::size_t>(q - 1) + static_cast<std::size_t>(l - 1);
}

std::size_t PlaceByte(int partition, int n) {
    return kPlaceBytes + 8 * static_cast<std::size_t>(partition - 1) +
           static_cast<std::size_t>(n - 1);
}

// Partition 90 is shared out among partitions 91 to 96 by quarters of its places.
std::string Partition90Caption(int n) {
    const char* partitions = n <= 31   ? "Разделы 90, 91, 93. Место "
                             : n <= 62 ? "Разделы 90, 91, 94. Место "
                             : n <= 93 ? "Разделы 90, 92, 95. Место "
                                       : "Разделы 90, 92, 96. Место ";
    return partitions + N(n);
}

void AddLoopRows(RowModel& rows, const std::vector<std::uint8_t>& image,
                 ProgressDisplay& progress) {
    Row& loops = rows.AddCategory("SlPar", "Параметры шлейфов ППКОП \"Доримен\"");
    for (int q = 1; q <= kPanels; ++q) {
        const std::string caption = q <= kPanelsPerLine ? "RS485/1  ППКОП \"Доримен\" №" + N(q)
                                                        : "RS485/2  ППКОП \"Доримен\" №" + N(q) +
                                                              "  (" + N(q - kPanelsPerLine) + ")";
        Row& panel = rows.AddCategory("DorimenSl" + N(q), caption, &loops);
        for (int l = 1; l <= 2; ++l) {
            const std::int32_t byte = image.at(LoopByte(q, l));
            const std::string loop = N(q) + "_" + N(l);
            rows.AddPick("TypeSl" + loop, "Тип шлейфа " + N(l), LoopTypeItems(),
                         ItemAt(LoopTypeItems(), BitTest(byte, kLoopTypeBit) ? 1 : 0), &panel);
            rows.AddCheck("BlockReGuard" + loop, "Блокировка снятия с охраны шлейфа №" + N(l),
                          BitTest(byte, kBlockDisarmingBit), &panel);
            rows.AddCheck("BlockGuard" + loop, "Блокировка постановки на охрану шлейфа №" + N(l),
                          BitTest(byte, kBlockArmingBit), &panel);
        }
        progress.Advance();
    }
}

void AddPartitionRows(RowModel& rows, const std::vector<std::uint8_t>& image,
                      ProgressDisplay& progress) {
    // A place byte above 124 (0xFF from a file without the key) names no loop: it shows empty.
    Row& partitions = rows.AddCategory("Partition", "Охранные разделы");
    for (int p = 1; p <= TInsFrastovenADevices::kPartitions; ++p) {
        Row& partition = rows.AddCategory("Partition" + N(p), "Раздел " + N(p), &partitions);
        for (int n = 1; n <= TInsFrastovenADevices::kPlaces; ++n) {
            rows.AddPick("Place" + N(p) + "_" + N(n), "Место " + N(n), LoopItems(),
                         ItemAt(LoopItems(), image.at(PlaceByte(p, n))), &partition);
        }
        progress.Advance();
    }
    Row& partition90 = rows.AddCategory("Partition90", "Раздел 90", &partitions);
    for (int n = 1; n <= TInsFrastovenADevices::kPartition90Places; ++n) {
        rows.AddPick("Part90Place" + N(n), Partition90Caption(n), LoopItems(),
                     ItemAt(LoopItems(), image.at(kPartition90Bytes + n)), &partition90);
    }
}

struct Patterns {
    NamePattern loop_type{"TypeSl", "^(TypeSl){1}(\\d{1,2})(_){1}(\\d{1})$"};
    NamePattern block_disarming{"BlockReGuard", "^(BlockReGuard){1}(\\d{1,2})(_){1}(\\d{1})$"};
    NamePattern block_arming{"BlockGuard", "^(BlockGuard){1}(\\d{1,2})(_){1}(\\d{1})$"};
    NamePattern place{"Place", "^(Place){1}(\\d{1,2})(_){1}(\\d{1})$"};
    NamePattern partition90_place{"Part90Place", "^(Part90Place){1}(\\d{1,3})$"};
    // The loop named by an item of the list; "Нет" matches nothing and is no loop.
    std::regex loop_item{"^.*?(ППКОП Доримен ){1}(\\d{1,2}).*?( шлейф ){1}(\\d{1})$"};
};

const Patterns& P() {
    static const Patterns patterns;
    return patterns;
}

// The stored byte of a place value, or false (with the refusal) for a loop the network lacks.
bool LoopOfValue(const std::string& text, std::uint8_t& loop, std::string& error_text) {
    std::smatch m;
    if (!std::regex_search(text, m, P().loop_item)) {
        loop = 0;
        return true;
    }
    const int q = GroupNumber(m, 2);
    const int l = GroupNumber(m, 4);
    if (q < 1 || q > kPanels || l < 1 || l > 2) {
        error_text = kCheckInputText;
        return false;
    }
    loop = static_cast<std::uint8_t>(2 * (q - 1) + l);
    return true;
}

bool IsLoop(int q, int l) {
    return q >= 1 && q <= kPanels && l >= 1 && l <= 2;
}

void StoreLoopBit(std::vector<std::uint8_t>& image, int q, int l, int bit, bool on) {
    const std::int32_t byte = image.at(LoopByte(q, l));
    image.at(LoopByte(q, l)) =
        static_cast<std::uint8_t>(on ? BitSet(byte, bit) : BitClear(byte, bit));
}

}  // namespace

void TInsFrastovenADevices::BuildRows(RowModel& rows, TDevices& model, ProgressDisplay& progress) {
    const auto& image = model.FirmwareImage;
    AddAddressRow(rows, image);
    AddSubscriberRows(rows, kMap, image);
    progress.Advance();
    AddLoopRows(rows, image, progress);
    AddOutputRows(rows, kMap, image, progress);
    AddPartitionRows(rows, image, progress);
    AddBuzzerRows(rows, kMap, image);
    progress.Advance();
    AddConsoleTextRows(rows, kMap, image);
}

void TInsFrastovenADevices::ApplyValue(const std::string& row_name, const std::string& text,
                                       std::string& error_text, TDevices& model) {
    auto& image = model.FirmwareImage;
    // The shared rows and this console's own have names no pattern of the other matches, so
    // trying the shared ones first decides as the single ordered list would.
    if (ApplyConsoleValue(kMap, row_name, text, error_text, image)) return;

    const Patterns& p = P();
    std::smatch m;
    if (p.loop_type.Match(row_name, m)) {
        const int q = GroupNumber(m, 2);
        const int l = GroupNumber(m, 4);
        if (IsLoop(q, l)) StoreLoopBit(image, q, l, kLoopTypeBit, text != kFireLoop);
        return;
    }
    if (p.block_disarming.Match(row_name, m) || p.block_arming.Match(row_name, m)) {
        const int bit = m.str(1) == "BlockReGuard" ? kBlockDisarmingBit : kBlockArmingBit;
        const int q = GroupNumber(m, 2);
        const int l = GroupNumber(m, 4);
        if (!IsLoop(q, l)) return;
        const std::int32_t value = StrToInt(text);
        if (value == 0 || value == 1) StoreLoopBit(image, q, l, bit, value == 1);
        return;
    }
    if (p.place.Match(row_name, m)) {
        const int partition = GroupNumber(m, 2);
        const int n = GroupNumber(m, 4);
        if (partition < 1 || partition > kPartitions || n < 1 || n > kPlaces) return;
        std::uint8_t loop = 0;
        if (LoopOfValue(text, loop, error_text)) image.at(PlaceByte(partition, n)) = loop;
        return;
    }
    if (p.partition90_place.Match(row_name, m)) {
        const int n = GroupNumber(m, 2);
        if (n < 1 || n > kPartition90Places) return;
        std::uint8_t loop = 0;
        if (LoopOfValue(text, loop, error_text)) image.at(kPartition90Bytes + n) = loop;
        return;
    }
}

}  // namespace vertanum
