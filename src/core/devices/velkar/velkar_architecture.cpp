#include "devices/velkar/velkar_architecture.hpp"

#include "devices/velkar/velkar_layout.hpp"
#include "framework/conversion_error.hpp"
#include "text/utf8.hpp"

namespace vertanum::velkar {
namespace {

constexpr int kLastAddress = 31;
constexpr std::uint8_t kAutonomousByte = 255;

const char* const kNetworkMember = "В составе сети \"Мирдан\"";
const char* const kSlave = "Ведомый в сегменте";
const char* const kMaster = "Ведущий в сегменте";
constexpr std::uint8_t kMasterOrAutonomousCode = 2;
constexpr std::uint8_t kSlaveCode = 3;
constexpr int kMemberBit = 1;
constexpr int kMasterBit = 0;

char32_t UpperCodePoint(char32_t c) {
    if (c >= U'a' && c <= U'z') return c - 0x20;
    if (c >= U'а' && c <= U'я') return c - 0x20;  // а..я to А..Я
    if (c >= U'ѐ' && c <= U'џ') return c - 0x50;  // ѐ..џ (ё among them) to Ѐ..Џ
    return c;
}

ItemList AddressItems() {
    return NoneThenNumbers(kAutonomous, kLastAddress);
}

}  // namespace

std::string UpperCase(const std::string& text) {
    std::string upper;
    upper.reserve(text.size());
    for (std::size_t pos = 0; pos < text.size();) {
        const std::size_t start = pos;
        if (auto c = text::NextCodePoint(text, pos)) {
            text::AppendUtf8(upper, UpperCodePoint(*c));
        } else {
            upper.append(text, start, pos - start);
        }
    }
    return upper;
}

Row& AddArchitectureHeading(RowModel& rows) {
    return rows.AddCategory("Architecture", "Настройка архитектуры системы");
}

Row& AddNetworkAddress(RowModel& rows, Row* parent, const Image& image) {
    const std::uint8_t address = image.at(kNetworkAddress);
    const bool networked = address >= 1 && address <= kLastAddress;
    return rows.AddPick("Ipaddr", "Адрес в сети", AddressItems(),
                        networked ? std::to_string(address) : kAutonomous, parent);
}

NamePatterns NetworkAddressPatterns() {
    NamePatterns p;
    p.push_back({std::regex("^Ipaddr$"), [](Edit& e) {
                     static const std::regex number("^[\\s]*[\\d]{1,2}[\\s]*$");
                     static const std::regex autonomous("^[\\s]*АВТОНОМНЫЙ[\\s]*$");
                     if (std::regex_search(e.text, number)) {
                         e.image.at(kNetworkAddress) =
                             static_cast<std::uint8_t>(TrimmedStrToInt(e.text));
                     } else if (std::regex_search(UpperCase(e.text), autonomous)) {
                         e.image.at(kNetworkAddress) = kAutonomousByte;
                     } else {
                         e.error = kCheckInputText;
                     }
                 }});
    return p;
}

void AddNetworkMode(RowModel& rows, Row& parent, const Image& image, const Steps& step) {
    AddBitChoice(rows, parent, "ModeJob", "Режим работы", BitChoice(kAutonomous, kNetworkMember),
                 image, kNetworkMode, kMemberBit);
    step();
    AddBitChoice(rows, parent, "TypeSegment", "Тип прибора в сегменте", BitChoice(kSlave, kMaster),
                 image, kNetworkMode, kMasterBit);
    step();
}

NamePatterns NetworkModePatterns() {
    NamePatterns p;
    // Leaving the network makes the panel the master of its own segment.
    p.push_back({std::regex("^ModeJob$"), [](Edit& e) {
                     if (e.text == kNetworkMember) {
                         StoreBit(e.image, kNetworkMode, kMemberBit, true);
                     } else {
                         StoreBit(e.image, kNetworkMode, kMemberBit, false);
                         StoreBit(e.image, kNetworkMode, kMasterBit, true);
                         e.image.at(kRoleCode) = kMasterOrAutonomousCode;
                     }
                     // The rules show an autonomous panel as the master whatever its bit says;
                     // in or out of the network, the row shows the bit again.
                     e.editor.ShowAgainAfterEdit("TypeSegment");
                     e.editor.RulesFollowEdit();
                 }});
    p.push_back({std::regex("^TypeSegment$"), [](Edit& e) {
                     const bool master = e.text == kMaster;
                     StoreBit(e.image, kNetworkMode, kMasterBit, master);
                     e.image.at(kRoleCode) = master ? kMasterOrAutonomousCode : kSlaveCode;
                     e.editor.RulesFollowEdit();
                 }});
    return p;
}

void AddDevices(RowModel& rows, Row& parent, const Image& image,
                std::span<const DeviceGroup> groups, const Steps& step, Pace pace) {
    Row& devices = rows.AddCategory("Additional_modulas",
                                    "Дополнительные приборы и модули (канал 2)", &parent);
    for (const DeviceGroup& group : groups) {
        for (int n = group.first; n <= group.last; ++n) {
            // Present is any byte but 0, not only the device's own number.
            const std::uint8_t present = image.at(kDevicesPresent + static_cast<unsigned>(n));
            rows.AddCheck(Numbered("Adr", n), Numbered(group.caption, n - group.number_offset),
                          present != 0, &devices);
            step(pace.row);
        }
        step(pace.end);
    }
}

NamePatterns DevicePatterns(int count) {
    NamePatterns p;
    p.push_back({std::regex("^(Adr){1}(\\d{1,2})$"), [count](Edit& e) {
                     const int n = e.Number(2);
                     if (n < 1 || n > count) return;
                     e.image.at(kDevicesPresent + static_cast<unsigned>(n)) =
                         static_cast<std::uint8_t>(std::int64_t{n} * TrimmedStrToInt(e.text));
                 }});
    return p;
}

}  // namespace vertanum::velkar
