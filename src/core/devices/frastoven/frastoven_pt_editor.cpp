#include "devices/frastoven/frastoven_pt_editor.hpp"

#include "devices/frastoven/frastoven_editor_rows.hpp"

namespace vertanum {
namespace {

using namespace frastoven;

// One extinguishing direction per "Велкар" panel.
std::string DirectionCaption(int z) {
    if (z <= kPanelsPerLine) return Numbered("RS485/1  Велкар №", z);
    return Numbered("RS485/2  Велкар №", z) + "  (" + std::to_string(z - kPanelsPerLine) + ")";
}

const CodeTable& UpperLevelKinds() {
    // No ring warning here: any other text is stored as the report system.
    static const CodeTable kinds({{4, "Интегратор"}, {6, "Система отчетов"}}, 6);
    return kinds;
}

// Фрастовен-А without the loops, the partitions, two of the alarm words and the programmable
// messages; its subscribers and texts lie lower, its directions name the panels.
Map MakeMap() {
    std::vector<Node> rows;
    rows.push_back(rowmap::AddressRow(kAddressByte));
    rows.push_back(SubscriberRows({.base = 0x0350,
                                   .panel = "Велкар с МЗАСП",
                                   .panel_code = 9,
                                   .upper_level = &UpperLevelKinds(),
                                   .caption = PanelCaptionWithLine}));
    rows.push_back(OutputRows(kEventsWithoutAlarm));
    rows.push_back(
        BuzzerRows("Включение всех зуммеров ППКОП \"Велкар\" по событиям", kEventsWithoutAlarm));
    rows.push_back(ConsoleTexts({
        AlarmWords(0x005C, 2),
        ZoneNames("Названия направлений пожаротушения", 0x0068, kPanels, DirectionCaption),
        MessageRows({Message(1, "Сообщение главного экрана", 0x0390)}),
    }));
    return Map(std::move(rows), kMemory);
}

}  // namespace

const rowmap::Map& TInsFrastovenPTDevices::ParameterMap() {
    static const Map map = MakeMap();
    return map;
}

}  // namespace vertanum
