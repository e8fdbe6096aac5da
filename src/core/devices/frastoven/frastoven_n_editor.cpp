#include "devices/frastoven/frastoven_n_editor.hpp"

#include "devices/frastoven/frastoven_editor_rows.hpp"
#include "framework/conversion_error.hpp"
#include "framework/editor/name_patterns.hpp"
#include "framework/value_helpers.hpp"

namespace vertanum {
namespace {

using frastoven::ByteValue;
using frastoven::ItemAt;
using frastoven::NamePattern;

constexpr std::size_t kLeadingPanels = 0x3F8A;  // 1 to 9
constexpr std::size_t kAddress = 0x3F8B;        // 1 to 63, read AND 0x3F
constexpr std::size_t kMasks = 0x3F8B;          // + K: event classes that switch output K
constexpr std::uint8_t kAddressMask = 0x3F;
constexpr int kMaxAddress = 63;
constexpr int kMaxLeadingPanels = 9;
constexpr int kOutputs = 2;

// The three event classes of each output: the mask bit, and their captions at K1 and at K2.
struct EventClass {
    int bit;
    const char* caption[kOutputs];
};
constexpr EventClass kEventClasses[] = {
    {7, {"Внимание, пожар", "Внимание, пожар"}},
    {6, {"Тревога", "Обрыв, короткое замыкание"}},
    {5, {"Тампер, принуждение", "Нет сети, нет батареи, плохая батарея"}},
};
constexpr int kClasses = 3;

// The four times of a class: row j = 3·(K-1) + i lives at base + j; the item index is the byte.
// A group whose 0 means something else names it in its first item.
struct TimeGroup {
    const char* stem;
    const char* heading_stem;
    const char* heading;
    std::size_t base;
    const char* zero_item;  // nullptr: 0 is "0"
};
constexpr TimeGroup kTimeGroups[] = {
    {"Con", "RelayCon", "Длительность включения (сек.)", 0x3F8D, nullptr},
    {"Copz", "RelayCopz", "Длительность паузы (сек.)", 0x3F93, "Однократное включение"},
    {"Cozd", "RelayCozd", "Задержка включения (сек.)", 0x3F99, nullptr},
    {"Cko", "RelayCko", "Длительность действия режима (сек.)", 0x3F9F, "Постоянно"},
};

std::string N(int n) {
    return std::to_string(n);
}

ItemList TimeItems(const TimeGroup& group) {
    if (!group.zero_item) return NumberItems(0, 255);
    return NoneThenNumbers(group.zero_item, 255);
}

std::string AddressText(std::uint8_t byte) {
    const int address = byte & kAddressMask;
    return N(address == 0 ? 1 : address);
}

// A count outside 1 to 9 is shown as 1; it is written back only when the row is applied.
std::string LeadingPanelsText(std::uint8_t byte) {
    return N(byte >= 1 && byte <= kMaxLeadingPanels ? byte : 1);
}

struct Patterns {
    NamePattern address{"Adpl", "^Adpl$"};
    NamePattern leading_panels{"Knf", "^Knf$"};
    NamePattern mask{"Msk", "^(Msk){1}(\\d{1})(_){1}(\\d{1})$"};
    // In the order of kTimeGroups.
    NamePattern time[4] = {
        {"Con", "^(Con){1}(\\d{1})$"},
        {"Copz", "^(Copz){1}(\\d{1})$"},
        {"Cozd", "^(Cozd){1}(\\d{1})$"},
        {"Cko", "^(Cko){1}(\\d{1})$"},
    };
    std::regex address_text{"^[\\s]*[\\d]{1,2}[\\s]*$"};
    std::regex leading_panels_text{"^[\\s]*[\\d]{1,1}[\\s]*$"};
};

const Patterns& P() {
    static const Patterns patterns;
    return patterns;
}

// A number typed into a digits row, within its range; anything else is refused.
bool StoreRanged(const std::string& text, const std::regex& pattern, int last, std::uint8_t& byte,
                 std::string& error_text) {
    const std::int32_t number = std::regex_search(text, pattern) ? TrimmedStrToInt(text) : 0;
    if (number < 1 || number > last) {
        error_text = kCheckInputText;
        return false;
    }
    byte = static_cast<std::uint8_t>(number);
    return true;
}

}  // namespace

void TInsFrastovenNDevices::BuildRows(RowModel& rows, TDevices& model, ProgressDisplay& progress) {
    const auto& image = model.FirmwareImage;
    progress.Advance();
    rows.AddPick("Adpl", "Адрес прибора в системе", NumberItems(1, kMaxAddress),
                 AddressText(image.at(kAddress)));
    progress.Advance();
    rows.AddPick("Knf", "Количество ведущих ППКОП \"Велкар\"", NumberItems(1, kMaxLeadingPanels),
                 LeadingPanelsText(image.at(kLeadingPanels)));
    progress.Advance();
    Row& outputs = rows.AddCategory("Relay", "Настройка исполнительных выходов");
    progress.Advance();

    for (int k = 1; k <= kOutputs; ++k) {
        // The K of the output captions is a Latin K.
        Row& mask = rows.AddCategory(
            "RelayMsk" + N(k), "Настройка включения выхода K" + N(k) + " по событию", &outputs);
        progress.Advance();
        for (const auto& event : kEventClasses) {
            rows.AddCheck("Msk" + N(k) + "_" + N(event.bit), event.caption[k - 1],
                          BitTest(image.at(kMasks + k), event.bit), &mask);
            progress.Advance();
        }
        Row& times = rows.AddCategory("RelayTime" + N(k), "Временные параметры для выхода K" + N(k),
                                      &outputs);
        progress.Advance();
        for (const auto& group : kTimeGroups) {
            Row& heading = rows.AddCategory(group.heading_stem + N(k), group.heading, &times);
            progress.Advance();
            const ItemList items = TimeItems(group);
            for (int i = 1; i <= kClasses; ++i) {
                const int j = kClasses * (k - 1) + i;
                rows.AddPick(group.stem + N(j), kEventClasses[i - 1].caption[k - 1], items,
                             ItemAt(items, image.at(group.base + j)), &heading);
                progress.Advance();
            }
        }
    }
}

void TInsFrastovenNDevices::ApplyValue(const std::string& row_name, const std::string& text,
                                       std::string& error_text, TDevices& model) {
    auto& image = model.FirmwareImage;
    const Patterns& p = P();
    std::smatch m;

    if (p.address.Match(row_name)) {
        StoreRanged(text, p.address_text, kMaxAddress, image.at(kAddress), error_text);
        return;
    }
    if (p.leading_panels.Match(row_name)) {
        StoreRanged(text, p.leading_panels_text, kMaxLeadingPanels, image.at(kLeadingPanels),
                    error_text);
        return;
    }
    if (p.mask.Match(row_name, m)) {
        // The bit number is the one in the name itself.
        const int k = std::stoi(m.str(2));
        const int bit = std::stoi(m.str(4));
        if (k < 1 || k > kOutputs || bit > 7) return;
        const std::int32_t value = StrToInt(text);
        std::uint8_t& byte = image.at(kMasks + k);
        if (value == 0) byte = static_cast<std::uint8_t>(BitClear(byte, bit));
        if (value == 1) byte = static_cast<std::uint8_t>(BitSet(byte, bit));
        return;
    }
    for (std::size_t g = 0; g < std::size(kTimeGroups); ++g) {
        if (!p.time[g].Match(row_name, m)) continue;
        const TimeGroup& group = kTimeGroups[g];
        const int j = std::stoi(m.str(2));
        if (j < 1 || j > kOutputs * kClasses) return;
        std::uint8_t seconds = 0;
        if (group.zero_item && text == group.zero_item) {
            image.at(group.base + j) = 0;
        } else if (ByteValue(text, seconds, error_text)) {
            image.at(group.base + j) = seconds;
        }
        return;
    }
}

}  // namespace vertanum
