#include "devices/frastoven/frastoven_n_editor.hpp"

#include "devices/frastoven/frastoven_editor_rows.hpp"
#include "framework/conversion_error.hpp"
#include "framework/editor/value_patterns.hpp"

namespace vertanum {
namespace {

using namespace frastoven;

constexpr std::size_t kLeadingPanels = 0x3F8A;
constexpr std::size_t kAddress = 0x3F8B;
constexpr std::size_t kMasks = 0x3F8B;  // + K: the event classes that switch output K

// A number typed from a list of 1 to `last`, read through `mask`: a stored value outside the
// list shows "1" and is written back only when the row is applied.
struct NumberRange {
    int last;
    std::uint8_t mask;
    const std::regex& digits;  // the text must be this many digits, spaces around them allowed
};

const std::regex kOneDigit{"^[\\s]*[\\d]{1,1}[\\s]*$"};
const NumberRange kAddressRange{63, 0x3F, rowmap::AddressPattern()};
const NumberRange kLeadingPanelsRange{9, 0xFF, kOneDigit};

std::string DecodeRanged(const Node& node, const TDevices& model) {
    const NumberRange& range = node.Table<NumberRange>();
    const int value = rowmap::MemoryOf(node, model).at(node.place.offset) & range.mask;
    return std::to_string(value >= 1 && value <= range.last ? value : 1);
}

bool ApplyRanged(const Node& node, const std::string& text, std::string& error_text,
                 TDevices& model) {
    const NumberRange& range = node.Table<NumberRange>();
    const std::int32_t number = std::regex_search(text, range.digits) ? TrimmedStrToInt(text) : 0;
    if (number < 1 || number > range.last) {
        error_text = kCheckInputText;
        return false;
    }
    rowmap::MemoryOf(node, model).at(node.place.offset) = static_cast<std::uint8_t>(number);
    return true;
}

const rowmap::Codec kRanged{
    .name = "Ranged", .kind = RowKind::Pick, .decode = DecodeRanged, .apply = ApplyRanged};

Node Ranged(std::string name, std::string caption, std::size_t offset, const NumberRange& range) {
    Node row =
        Value(kRanged, std::move(name), std::move(caption), {offset}, NumberItems(1, range.last));
    row.table = rowmap::TableRef::Of(range);
    return row;
}

// The three event classes of each output: the mask bit, and their captions at K1 and at K2.
struct EventClass {
    int bit;
    const char* caption[2];
};
constexpr EventClass kEventClasses[] = {
    {7, {"Внимание, пожар", "Внимание, пожар"}},
    {6, {"Тревога", "Обрыв, короткое замыкание"}},
    {5, {"Тампер, принуждение", "Нет сети, нет батареи, плохая батарея"}},
};

// The four times of a class: row j = 3·(K-1) + i lives at base + j; the item index is the byte.
struct TimeGroup {
    const char* stem;
    const char* heading_stem;
    const char* heading;
    std::size_t base;
    ItemList (*items)();
};

ItemList Seconds() {
    return NumberItems(0, 255);
}
ItemList OnceThenSeconds() {
    return NoneThenNumbers("Однократное включение", 255);
}
ItemList ConstantlyThenSeconds() {
    return NoneThenNumbers("Постоянно", 255);
}

constexpr TimeGroup kTimeGroups[] = {
    {"Con", "RelayCon", "Длительность включения (сек.)", 0x3F8D, Seconds},
    {"Copz", "RelayCopz", "Длительность паузы (сек.)", 0x3F93, OnceThenSeconds},
    {"Cozd", "RelayCozd", "Задержка включения (сек.)", 0x3F99, Seconds},
    {"Cko", "RelayCko", "Длительность действия режима (сек.)", 0x3F9F, ConstantlyThenSeconds},
};

// Output K's event classes, then its times. The K of the captions is a Latin K.
std::vector<Node> OutputRows(int k) {
    const std::string output = "K" + std::to_string(k);
    Node mask =
        Heading(Numbered("RelayMsk", k), "Настройка включения выхода " + output + " по событию");
    for (const auto& event : kEventClasses) {
        // The bit number is the one in the name itself.
        mask.children.push_back(Value(kCheckNumber, Numbered("Msk", k) + Numbered("_", event.bit),
                                      event.caption[k - 1],
                                      {kMasks + static_cast<std::size_t>(k), event.bit}));
    }
    Node times = Heading(Numbered("RelayTime", k), "Временные параметры для выхода " + output);
    for (const auto& group : kTimeGroups) {
        Node heading = Heading(Numbered(group.heading_stem, k), group.heading);
        const ItemList items = group.items();
        for (int i = 1; i <= 3; ++i) {
            const int j = 3 * (k - 1) + i;
            heading.children.push_back(Value(rowmap::kItemAtByteWithin255, Numbered(group.stem, j),
                                             kEventClasses[i - 1].caption[k - 1],
                                             {group.base + static_cast<std::size_t>(j)}, items));
        }
        times.children.push_back(std::move(heading));
    }
    std::vector<Node> rows;
    rows.push_back(std::move(mask));
    rows.push_back(std::move(times));
    return rows;
}

// The progress moves by one after every row.
Node AdvancingEach(Node node) {
    node.steps = 1;
    for (Node& child : node.children) child = AdvancingEach(std::move(child));
    return node;
}

Map MakeMap() {
    Node outputs = Heading("Relay", "Настройка исполнительных выходов");
    for (int k = 1; k <= 2; ++k) {
        for (Node& group : OutputRows(k)) outputs.children.push_back(std::move(group));
    }
    std::vector<Node> rows;
    rows.push_back(
        AdvancingEach(Ranged("Adpl", "Адрес прибора в системе", kAddress, kAddressRange)));
    rows.push_back(AdvancingEach(
        Ranged("Knf", "Количество ведущих ППКОП \"Велкар\"", kLeadingPanels, kLeadingPanelsRange)));
    rows.push_back(AdvancingEach(std::move(outputs)));
    return Map(std::move(rows), kMemory);
}

}  // namespace

const rowmap::Map& TInsFrastovenNDevices::ParameterMap() {
    static const Map map = MakeMap();
    return map;
}

void TInsFrastovenNDevices::BuildRows(RowModel& rows, TDevices& model, ProgressDisplay& progress) {
    // One step before the first row.
    progress.Advance();
    ParameterMap().Build(rows, model, progress);
}

void TInsFrastovenNDevices::ApplyValue(const std::string& row_name, const std::string& text,
                                       std::string& error_text, TDevices& model) {
    ParameterMap().Apply(row_name, text, error_text, model);
}

}  // namespace vertanum
