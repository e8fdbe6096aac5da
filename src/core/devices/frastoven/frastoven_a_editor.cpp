#include "devices/frastoven/frastoven_a_editor.hpp"

#include "devices/frastoven/frastoven_editor_rows.hpp"
#include "framework/conversion_error.hpp"
#include "framework/editor/value_patterns.hpp"

namespace vertanum {
namespace {

using namespace frastoven;

// A loop of the network is panel q (1 to 62) and its loop l (1 or 2), stored as one byte
// 2·(q-1) + l; 0 is no loop.
constexpr std::size_t kLoopBytes = 0x005C;         // + 2·(q-1) + (l-1): type and arming blocks
constexpr std::size_t kPlaceBytes = 0x00D8;        // + 8·(P-1) + (n-1): loop in place n of P
constexpr std::size_t kPartition90Bytes = 0x01D7;  // + n: loop in place n of partition 90
constexpr int kLoopCount = 2 * kPanels;
constexpr int kPartitions = 32;
constexpr int kPlaces = 8;

std::string N(int n) {
    return std::to_string(n);
}

// The loop a place value names: the item text read back by its panel and loop numbers; "Нет"
// names none and stores 0. A loop the network lacks is refused.
std::string DecodePlace(const Node& node, const TDevices& model) {
    return rowmap::ItemAt(node.items, rowmap::MemoryOf(node, model).at(node.place.offset));
}

bool ApplyPlace(const Node& node, const std::string& text, std::string& error_text,
                TDevices& model) {
    static const std::regex loop_item{"^.*?(ППКОП Доримен ){1}(\\d{1,2}).*?( шлейф ){1}(\\d{1})$"};
    std::smatch m;
    std::uint8_t loop = 0;
    if (std::regex_search(text, m, loop_item)) {
        const int q = std::stoi(m.str(2));
        const int l = std::stoi(m.str(4));
        if (q < 1 || q > kPanels || l < 1 || l > 2) {
            error_text = kCheckInputText;
            return false;
        }
        loop = static_cast<std::uint8_t>(2 * (q - 1) + l);
    }
    rowmap::MemoryOf(node, model).at(node.place.offset) = loop;
    return true;
}

const rowmap::Codec kPlace{
    .name = "Place", .kind = RowKind::Pick, .decode = DecodePlace, .apply = ApplyPlace};

// The items of every place: "Нет", then each loop of the network at the index it is stored as.
// A place byte above 124 (0xFF from a file without the key) names no loop: it shows empty.
const ItemList& LoopItems() {
    static const ItemList items = SharedItems("frastoven-a:loops", [] {
        std::vector<std::string> list{"Нет"};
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

// The name of loop z (1 to 124) shown beside its text; the second form has a space before the
// comma.
std::string ZoneCaption(int z) {
    const int q = (z + 1) / 2;
    const int l = z % 2 == 1 ? 1 : 2;
    if (z <= kPanels) return "RS485/1  Доримен №" + N(q) + ", шлейф №" + N(l);
    return "RS485/2  Доримен №" + N(q) + " (" + N(q - kPanelsPerLine) + ") " + ", шлейф №" + N(l);
}

// Partition 90 is shared out among partitions 91 to 96 by quarters of its places.
std::string Partition90Caption(int n) {
    const char* partitions = n <= 31   ? "Разделы 90, 91, 93. Место "
                             : n <= 62 ? "Разделы 90, 91, 94. Место "
                             : n <= 93 ? "Разделы 90, 92, 95. Место "
                                       : "Разделы 90, 92, 96. Место ";
    return partitions + N(n);
}

// Each panel's two loops: the type in bit 0, blocked disarming in bit 1, blocked arming in bit 2.
Node LoopRows() {
    static const ItemList types = MakeItems({"Пожарный", "Охранный"});
    Node loops = Heading("SlPar", "Параметры шлейфов ППКОП \"Доримен\"");
    for (int q = 1; q <= kPanels; ++q) {
        const std::string caption = q <= kPanelsPerLine ? "RS485/1  ППКОП \"Доримен\" №" + N(q)
                                                        : "RS485/2  ППКОП \"Доримен\" №" + N(q) +
                                                              "  (" + N(q - kPanelsPerLine) + ")";
        Node panel = Heading(Numbered("DorimenSl", q), caption);
        for (int l = 1; l <= 2; ++l) {
            const std::size_t byte = kLoopBytes + static_cast<std::size_t>(2 * (q - 1) + (l - 1));
            const std::string loop = N(q) + "_" + N(l);
            panel.children.push_back(Value(rowmap::kBitUnlessFirst, "TypeSl" + loop,
                                           Numbered("Тип шлейфа ", l), {byte, 0}, types));
            panel.children.push_back(Value(kCheckNumber, "BlockReGuard" + loop,
                                           Numbered("Блокировка снятия с охраны шлейфа №", l),
                                           {byte, 1}));
            panel.children.push_back(Value(kCheckNumber, "BlockGuard" + loop,
                                           Numbered("Блокировка постановки на охрану шлейфа №", l),
                                           {byte, 2}));
        }
        panel.steps_after_children = 1;
        loops.children.push_back(std::move(panel));
    }
    return loops;
}

// 32 partitions of 8 places and partition 90 of 124, each place a loop of the network.
Node PartitionRows() {
    Node partitions = Heading("Partition", "Охранные разделы");
    for (int p = 1; p <= kPartitions; ++p) {
        Node partition = Heading(Numbered("Partition", p), Numbered("Раздел ", p));
        for (int n = 1; n <= kPlaces; ++n) {
            partition.children.push_back(
                Value(kPlace, "Place" + N(p) + "_" + N(n), Numbered("Место ", n),
                      {kPlaceBytes + static_cast<std::size_t>(kPlaces * (p - 1) + (n - 1))},
                      LoopItems()));
        }
        partition.steps_after_children = 1;
        partitions.children.push_back(std::move(partition));
    }
    Node partition90 = Heading("Partition90", "Раздел 90");
    for (int n = 1; n <= kLoopCount; ++n) {
        partition90.children.push_back(
            Value(kPlace, Numbered("Part90Place", n), Partition90Caption(n),
                  {kPartition90Bytes + static_cast<std::size_t>(n)}, LoopItems()));
    }
    partitions.children.push_back(std::move(partition90));
    return partitions;
}

const CodeTable& UpperLevelKinds() {
    // A text outside the table is stored as the report system.
    static const CodeTable kinds(
        {{4, "Интегратор"}, {6, "Система отчетов"}, {9, "Оповещение о пожаре по \"кольцу\""}}, 6);
    return kinds;
}

Map MakeMap() {
    std::vector<Node> rows;
    rows.push_back(rowmap::AddressRow(kAddressByte));
    rows.push_back(SubscriberRows({.base = 0x083C,
                                   .panel = "Доримен",
                                   .panel_code = 1,
                                   .upper_level = &UpperLevelKinds(),
                                   .caption = PanelCaption}));
    rows.push_back(LoopRows());
    rows.push_back(OutputRows(kAllEvents));
    rows.push_back(PartitionRows());
    rows.push_back(
        BuzzerRows("Включение всех зуммеров (и сирен) ППКОП \"Доримен\" по событиям", kAllEvents));
    rows.push_back(ConsoleTexts({
        AlarmWords(0x0254, 4),
        ZoneNames("Названия зон охраны", 0x026C, kLoopCount, ZoneCaption),
        // The main-screen line sits after the subscriber table, not after message 4.
        MessageRows({Message(1, "Сообщение 1", 0x0942), Message(2, "Сообщение 2", 0x0954),
                     Message(3, "Сообщение 3", 0x0966), Message(4, "Сообщение 4", 0x0978),
                     Message(5, "Сообщение главного экрана", 0x087C)}),
    }));
    return Map(std::move(rows), kMemory);
}

}  // namespace

const rowmap::Map& TInsFrastovenADevices::ParameterMap() {
    static const Map map = MakeMap();
    return map;
}

}  // namespace vertanum
