#include "devices/velkar/velkar_editor.hpp"

#include "devices/velkar/velkar_architecture.hpp"
#include "devices/velkar/velkar_layout.hpp"
#include "devices/velkar/velkar_loops.hpp"
#include "framework/conversion_error.hpp"
#include "framework/editor/rule_sets.hpp"

namespace vertanum {
namespace velkar {
namespace {

constexpr LoopsVariant kPanelLoops{kOwnLoops, true};

// The devices a panel sees on channel 2.
constexpr DeviceGroup kPanelDevices[] = {
    {1, 3, "Велкар №", 0},
    {4, 7, "КРВ №", 3},
    {8, 11, "Прибор \"Доримен\" №", 7},
};
constexpr int kPanelDeviceCount = 11;

const char* const kContinuous = "Непрерывно";
const char* const kReintrusionCaption = "Время реакции на повторное вторжение (мин.)";
const char* const kRepeatedAlarm = "Включается с учетом времени реакции на повторное вторжение";
const char* const kShortBeep = "Короткий писк сирены";
const char* const kBuzzerOff = "Запретить";
constexpr int kPanelReintrusionMinutes = 30;
constexpr int kGuardingReintrusionMinutes = 10;
// What the panel's re-intrusion row shows when its stored sum makes no sense.
constexpr int kReintrusionFallback = 5;

// Partitions 1 to 32 of KRV modules 1 and 3, then 1 to 32 of modules 2 and 4.
std::string PartitionCaption(int e) {
    const bool second_half = e >= 32;
    const int k = second_half ? e - 31 : e + 1;
    const int m = second_half ? 2 : 1;
    return "Раздел №" + std::to_string(k) + " КРВ №" + std::to_string(m) + ", КРВ №" +
           std::to_string(m + 2);
}

void AddPartitions(RowModel& rows, const Image& image, const Steps& step) {
    Row& all = rows.AddCategory("Adjusting_the_safe_sections", "Настройки охранных разделов");
    for (int e = 0; e < kPartitionCount; ++e) {
        const std::string section = Numbered("Section", e);
        const std::string razd = Numbered("Razd", e);
        const unsigned own = kPartitions + 2 * static_cast<unsigned>(e);
        Row& partition = rows.AddCategory(section, PartitionCaption(e), &all);
        Row& own_loops = rows.AddCategory(section + "_0", "Шлейфы данного прибора", &partition);
        for (int g = 1; g <= kOwnLoops; ++g) {
            AddFlag(rows, own_loops, razd + "_0_" + std::to_string(g), Numbered("Шлейф №", g),
                    image, own, g - 1);
        }
        Row& added = rows.AddCategory(section + "_1", "Шлейфы дополнительных приборов", &partition);
        for (int g = 1; g <= kOwnLoops; ++g) {
            AddFlag(rows, added, razd + "_1_" + std::to_string(g),
                    "Шлейф №" + std::to_string(g + kOwnLoops) + " Прибор \"Доримен\" №" +
                        std::to_string((g + 1) / 2),
                    image, own + 1, g - 1);
        }
        step();
    }
}

std::string SirenText(std::uint8_t minutes, int last) {
    return minutes >= 1 && minutes <= last ? std::to_string(minutes) : kContinuous;
}

// The panel keeps the siren duration plus the reaction time; the pair below is the one place
// that reads and writes that sum.
int PanelReintrusionMinutes(const Image& image) {
    const int minutes =
        static_cast<int>(image.at(kReintrusion)) - static_cast<int>(image.at(kSirenDuration));
    return minutes >= 1 && minutes <= kPanelReintrusionMinutes ? minutes : kReintrusionFallback;
}

void StorePanelReintrusion(Image& image, std::int32_t minutes) {
    image.at(kReintrusion) =
        static_cast<std::uint8_t>(static_cast<std::uint32_t>(minutes) + image.at(kSirenDuration));
}

std::string GuardingReintrusionText(const Image& image) {
    const std::uint8_t minutes = image.at(kReintrusion);
    return minutes >= 1 && minutes <= kGuardingReintrusionMinutes ? std::to_string(minutes)
                                                                  : std::string();
}

ItemList SirenItems(int last) {
    return NoneThenNumbers(kContinuous, last);
}

void AddSound(RowModel& rows, const Image& image, const PanelVariant& variant, const Steps& step) {
    Row& sound = rows.AddCategory("Sound", variant.sound_caption);
    rows.AddPick("Dlitsiren", "Длительность звучания сирены (мин.)",
                 SirenItems(variant.siren_minutes),
                 SirenText(image.at(kSirenDuration), variant.siren_minutes), &sound);
    step();
    AddBitChoice(rows, sound, "Zumer", "Зуммер", BitChoice(kBuzzerOff, "Разрешить"), image, kBuzzer,
                 0)
        .SetVisible(false);
    AddBitChoice(rows, sound, "Regum", "Режим работы сирены",
                 BitChoice("Звучит заданное время один раз до сброса", kRepeatedAlarm), image,
                 kSirenMode, 0);
    AddBitChoice(rows, sound, "Kpisk", "Режим работы сирены при постановке на охрану",
                 BitChoice("Нет звучания сирены", kShortBeep), image, kSirenOnArming, 0);
    if (!variant.reintrusion_guarding) {
        rows.AddPick("Povtor", kReintrusionCaption, NumberItems(1, kPanelReintrusionMinutes),
                     std::to_string(PanelReintrusionMinutes(image)), &sound);
        return;
    }
    Row& guarding = rows.AddCategory("Guarding", "Охрана");
    rows.AddPick("Povtor", kReintrusionCaption, NumberItems(1, kGuardingReintrusionMinutes),
                 GuardingReintrusionText(image), &guarding);
}

NamePatterns PartitionPatterns() {
    NamePatterns p;
    p.push_back({std::regex("^(Razd){1}(\\d{1,2})(_){1}(\\d{1})(_){1}(\\d{1})$"), [](Edit& e) {
                     const int partition = e.Number(2);
                     const int half = e.Number(4);
                     const int g = e.Number(6);
                     if (partition >= kPartitionCount || half > 1 || g < 1 || g > kOwnLoops) return;
                     StoreFlag(e.image,
                               kPartitions + 2 * static_cast<unsigned>(partition) +
                                   static_cast<unsigned>(half),
                               g - 1, e.text);
                 }});
    return p;
}

NamePatterns SoundPatterns(const PanelVariant& variant) {
    NamePatterns p;
    const bool direct = variant.reintrusion_guarding;
    // The panel's stored re-intrusion sum follows the siren, so the chosen reaction time stays.
    p.push_back({std::regex("^Dlitsiren$"), [direct](Edit& e) {
                     const int reaction = direct ? 0 : PanelReintrusionMinutes(e.image);
                     e.image.at(kSirenDuration) = ByteOfNoneOrNumber(e.text, kContinuous);
                     if (!direct) StorePanelReintrusion(e.image, reaction);
                 }});
    p.push_back({std::regex("^Zumer$"),
                 [](Edit& e) { e.image.at(kBuzzer) = e.text == kBuzzerOff ? 0 : 1; }});
    p.push_back({std::regex("^(Regum){1}$"),
                 [](Edit& e) { e.image.at(kSirenMode) = e.text == kRepeatedAlarm ? 1 : 0; }});
    p.push_back({std::regex("^(Kpisk){1}$"),
                 [](Edit& e) { e.image.at(kSirenOnArming) = e.text == kShortBeep ? 1 : 0; }});
    p.push_back({std::regex("^Povtor$"), [direct](Edit& e) {
                     const std::int32_t minutes = TrimmedStrToInt(e.text);
                     if (direct) {
                         e.image.at(kReintrusion) = static_cast<std::uint8_t>(minutes);
                     } else {
                         StorePanelReintrusion(e.image, minutes);
                     }
                 }});
    return p;
}

}  // namespace

TInsVelkarPanelDevices::TInsVelkarPanelDevices(const PanelVariant& variant)
    : TInsVelkarFamilyDevices(variant.name, variant.network_mode ? kVelkarRuleSet : 0),
      variant_(variant) {}

void TInsVelkarPanelDevices::BuildRows(RowModel& rows, TDevices& model, ProgressDisplay& progress) {
    const Image& image = model.FirmwareImage;
    const Steps step(progress);

    AddLoopParameters(rows, image, kPanelLoops, step, {.row = 1});
    AddExecutiveOutputs(rows, AddOutputsHeading(rows), image, variant_.outputs, step);
    AddPartitions(rows, image, step);

    Row& architecture = AddArchitectureHeading(rows);
    AddNetworkAddress(rows, &architecture, image);
    step();
    if (variant_.network_mode) AddNetworkMode(rows, architecture, image, step);
    AddDevices(rows, architecture, image, kPanelDevices, step, {.end = 1});

    AddSound(rows, image, variant_, step);
}

NamePatterns TInsVelkarPanelDevices::PanelPatterns(const PanelVariant& variant) {
    NamePatterns p = NetworkAddressPatterns();
    Append(p, LoopPatterns(kPanelLoops));
    Append(p, PartitionPatterns());
    Append(p, DevicePatterns(kPanelDeviceCount));
    if (variant.network_mode) Append(p, NetworkModePatterns());
    Append(p, SoundPatterns(variant));
    Append(p, InitialStatePatterns());
    Append(p, OutputEventPatterns());
    Append(p, OutputTimePatterns(kOutputs, true));
    return p;
}

}  // namespace velkar

const velkar::NamePatterns& TInsVelkarDevices::Patterns() const {
    static const auto patterns = PanelPatterns(velkar::kBasePanel);
    return patterns;
}

const velkar::NamePatterns& TInsVelkarIMPDevices::Patterns() const {
    static const auto patterns = PanelPatterns(velkar::kOutsideSystemPanel);
    return patterns;
}

}  // namespace vertanum
