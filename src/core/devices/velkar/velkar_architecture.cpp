#include "devices/velkar/velkar_architecture.hpp"

#include "devices/velkar/velkar_layout.hpp"
#include "framework/conversion_error.hpp"
#include "framework/editor/ins_devices.hpp"
#include "framework/editor/value_patterns.hpp"
#include "text/letter_case.hpp"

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

std::string DecodeNetworkAddress(const Node& node, const TDevices& model) {
    const std::uint8_t address = ByteAt(node, model);
    return address >= 1 && address <= kLastAddress ? std::to_string(address) : kAutonomous;
}

bool ApplyNetworkAddress(const Node& node, const std::string& text, std::string& error_text,
                         TDevices& model) {
    static const std::regex autonomous("^[\\s]*АВТОНОМНЫЙ[\\s]*$");
    if (std::regex_search(text, rowmap::AddressPattern())) {
        ByteIn(node, model) = TrimmedByteOf(text);
    } else if (std::regex_search(text::UpperCase(text), autonomous)) {
        ByteIn(node, model) = kAutonomousByte;
    } else {
        error_text = kCheckInputText;
        return false;
    }
    return true;
}

// The role code lies beside the mode byte.
std::uint8_t& RoleCode(TDevices& model) {
    return model.FirmwareImage.at(kRoleCode);
}

bool ApplyNetworkMode(const Node& node, const std::string& text, std::string&, TDevices& model) {
    std::uint8_t& mode = ByteIn(node, model);
    if (text == kNetworkMember) {
        mode = rowmap::WithBit(mode, kMemberBit, true);
    } else {
        mode = rowmap::WithBit(rowmap::WithBit(mode, kMemberBit, false), kMasterBit, true);
        RoleCode(model) = kMasterOrAutonomousCode;
    }
    return true;
}

bool ApplySegmentRole(const Node& node, const std::string& text, std::string&, TDevices& model) {
    const bool master = text == kMaster;
    std::uint8_t& mode = ByteIn(node, model);
    mode = rowmap::WithBit(mode, kMasterBit, master);
    RoleCode(model) = master ? kMasterOrAutonomousCode : kSlaveCode;
    return true;
}

std::string DecodeDevicePresent(const Node& node, const TDevices& model) {
    return ByteAt(node, model) != 0 ? kChecked : rowmap::kUnchecked;
}

bool ApplyDevicePresent(const Node& node, const std::string& text, std::string&, TDevices& model) {
    ByteIn(node, model) =
        static_cast<std::uint8_t>(std::int64_t{node.number} * TrimmedStrToInt(text));
    return true;
}

}  // namespace

const Codec kAddressOrAutonomous{.name = "AddressOrAutonomous",
                                 .kind = RowKind::Pick,
                                 .decode = DecodeNetworkAddress,
                                 .apply = ApplyNetworkAddress};
const Codec kNetworkMembership{.name = "NetworkMembership",
                               .kind = RowKind::Pick,
                               .decode = rowmap::DecodeBitItem,
                               .apply = ApplyNetworkMode,
                               .on_bit = true};
const Codec kSegmentRole{.name = "SegmentRole",
                         .kind = RowKind::Pick,
                         .decode = rowmap::DecodeBitItem,
                         .apply = ApplySegmentRole,
                         .on_bit = true};
const Codec kDevicePresent{.name = "DevicePresent",
                           .kind = RowKind::Check,
                           .decode = DecodeDevicePresent,
                           .apply = ApplyDevicePresent};

Node ArchitectureHeading(std::vector<Node> children) {
    return Heading("Architecture", "Настройка архитектуры системы", std::move(children));
}

Node NetworkAddress(int steps) {
    Node row = Value(kAddressOrAutonomous, "Ipaddr", "Адрес в сети", {kNetworkAddress},
                     NoneThenNumbers(kAutonomous, kLastAddress));
    row.steps = steps;
    return row;
}

Node NetworkMode() {
    Node row = Value(kNetworkMembership, kModeJob, "Режим работы", {kNetworkMode, kMemberBit},
                     TwoTexts(kAutonomous, kNetworkMember));
    row.steps = 1;
    row.arms_rules = true;
    // The rules show an autonomous panel as the master whatever its bit says; in or out of the
    // network, the role row shows the bit again.
    row.shows_again = {kTypeSegment};
    return row;
}

Node SegmentRole() {
    Node row = Value(kSegmentRole, kTypeSegment, "Тип прибора в сегменте",
                     {kNetworkMode, kMasterBit}, TwoTexts(kSlave, kMaster));
    row.steps = 1;
    row.arms_rules = true;
    return row;
}

Node Devices(std::span<const DeviceGroup> groups, Pace pace) {
    Node devices = Heading("Additional_modulas", "Дополнительные приборы и модули (канал 2)");
    for (const DeviceGroup& group : groups) {
        for (int n = group.first; n <= group.last; ++n) {
            Node row = Value(kDevicePresent, Numbered("Adr", n),
                             Numbered(group.caption, n - group.number_offset),
                             {kDevicesPresent + static_cast<unsigned>(n)});
            row.number = n;
            row.steps = pace.row + (n == group.last ? pace.end : 0);
            devices.children.push_back(std::move(row));
        }
    }
    return devices;
}

}  // namespace vertanum::velkar
