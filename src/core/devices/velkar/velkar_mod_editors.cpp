#include "devices/velkar/velkar_mod_editors.hpp"

#include "devices/velkar/velkar_architecture.hpp"
#include "devices/velkar/velkar_layout.hpp"
#include "devices/velkar/velkar_outputs.hpp"
#include "framework/conversion_error.hpp"

namespace vertanum {
namespace velkar {
namespace {

constexpr int kModDevices = 31;
constexpr int kValves = 4;
constexpr unsigned kValveTimes = 0x2E80;  // + valve - 1

}  // namespace

void TInsVelkarModDevices::BuildRows(RowModel& rows, TDevices& model, ProgressDisplay& progress) {
    const Image& image = model.FirmwareImage;
    const Steps step(progress);

    Row& outputs = AddOutputsHeading(rows);
    step();
    AddInitialStates(rows, outputs, image, step, {.end = 1});
    AddOutputTimes(rows, outputs, image, step, {.end = 1});

    Row& architecture = AddArchitectureHeading(rows);
    AddNetworkAddress(rows, &architecture, image);
    step();
    const DeviceGroup devices[] = {{1, kModDevices, device_caption_, 0}};
    AddDevices(rows, architecture, image, devices, step, {.row = 1});
}

const NamePatterns& TInsVelkarModDevices::Patterns() const {
    static const NamePatterns patterns = [] {
        NamePatterns p = NetworkAddressPatterns();
        Append(p, InitialStatePatterns());
        Append(p, OutputTimePatterns(kOutputs, true));
        Append(p, DevicePatterns(kModDevices));
        return p;
    }();
    return patterns;
}

}  // namespace velkar

void TInsZOZVelkarDevices::BuildRows(RowModel& rows, TDevices& model, ProgressDisplay& progress) {
    using namespace velkar;
    const Image& image = model.FirmwareImage;
    const Steps step(progress);

    Row& architecture = AddArchitectureHeading(rows);
    AddNetworkAddress(rows, &architecture, image);
    step();

    Row& valves = rows.AddCategory("Klapan", "Клапаны");
    step();
    for (int n = 1; n <= kValves; ++n) {
        // The Latin "c" of "(c.)" is the unit's own caption.
        AddByteItem(rows, &valves, Numbered("Klapan", n),
                    "Время переключения клапана " + std::to_string(n) + " (c.)",
                    NumberItems(0, 255), image.at(kValveTimes + static_cast<unsigned>(n - 1)));
        step();
    }

    Row& outputs = AddOutputsHeading(rows);
    AddInitialStates(rows, outputs, image, step, {.row = 1});
    AddOutputTimes(rows, outputs, image, step, {.heading = 1, .row = 1, .end = 1});
}

const velkar::NamePatterns& TInsZOZVelkarDevices::Patterns() const {
    using namespace velkar;
    static const NamePatterns patterns = [] {
        NamePatterns p = NetworkAddressPatterns();
        Append(p, InitialStatePatterns());
        Append(p, OutputTimePatterns(kOutputs, true));
        p.push_back({std::regex("^(Klapan){1}(\\d{1})$"), [](Edit& e) {
                         const int n = e.Number(2);
                         if (n < 1 || n > kValves) return;
                         e.image.at(kValveTimes + static_cast<unsigned>(n - 1)) =
                             static_cast<std::uint8_t>(TrimmedStrToInt(e.text));
                     }});
        return p;
    }();
    return patterns;
}

}  // namespace vertanum
