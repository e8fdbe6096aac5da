#include "devices/frastoven/frastoven_pt_editor.hpp"

#include <span>

#include "devices/frastoven/frastoven_editor_rows.hpp"

namespace vertanum {
namespace {

using namespace frastoven;

// One direction per "Велкар" panel.
std::string DirectionCaption(int z) {
    if (z <= kPanelsPerLine) return "RS485/1  Велкар №" + std::to_string(z);
    return "RS485/2  Велкар №" + std::to_string(z) + "  (" + std::to_string(z - kPanelsPerLine) +
           ")";
}

constexpr UpperLevelKind kUpperLevel[] = {
    {"Интегратор", 4},
    {"Система отчетов", 6},
};

// The one message line; every message number names it.
constexpr ConsoleMessage kMessages[] = {
    {1, "Сообщение главного экрана", 0x0390},
};

// The extinguishing consoles know no "Тревога".
const std::vector<ConsoleEvent>& Events() {
    static const std::vector<ConsoleEvent> events = ConsoleEventsWithout(6);
    return events;
}

const ConsoleMap& Map() {
    static const ConsoleMap map{
        .subscribers = 0x0350,
        .panel_item = "Велкар с МЗАСП",
        .panel_code = 9,
        .panel_bits = 0x09,
        .upper_level = kUpperLevel,
        .upper_level_otherwise = 6,
        .line_in_subscriber_captions = true,
        .events = Events(),
        .buzzer_caption = "Включение всех зуммеров ППКОП \"Велкар\" по событиям",
        .alarm_words = 0x005C,
        .alarm_word_rows = std::span(kAlarmWords).first(2),
        .zone_heading = "Названия направлений пожаротушения",
        .zone_names = 0x0068,
        .zones = kPanels,
        .zone_caption = DirectionCaption,
        .messages = kMessages,
        .every_message_number_names_the_first = true,
    };
    return map;
}

}  // namespace

void TInsFrastovenPTDevices::BuildRows(RowModel& rows, TDevices& model, ProgressDisplay& progress) {
    const auto& image = model.FirmwareImage;
    AddAddressRow(rows, image);
    AddSubscriberRows(rows, Map(), image);
    progress.Advance();
    AddOutputRows(rows, Map(), image, progress);
    AddBuzzerRows(rows, Map(), image);
    progress.Advance();
    AddConsoleTextRows(rows, Map(), image);
}

void TInsFrastovenPTDevices::ApplyValue(const std::string& row_name, const std::string& text,
                                        std::string& error_text, TDevices& model) {
    ApplyConsoleValue(Map(), row_name, text, error_text, model.FirmwareImage);
}

}  // namespace vertanum
