#include "devices/velkar/velkar_editor.hpp"

#include "devices/velkar/velkar_architecture.hpp"
#include "devices/velkar/velkar_layout.hpp"
#include "devices/velkar/velkar_loops.hpp"
#include "devices/velkar/velkar_outputs.hpp"
#include "framework/conversion_error.hpp"
#include "framework/editor/rule_sets.hpp"

namespace vertanum {
namespace velkar {
namespace {

// The devices a panel sees on channel 2.
constexpr DeviceGroup kPanelDevices[] = {
    {1, 3, "Велкар №", 0},
    {4, 7, "КРВ №", 3},
    {8, 11, "Прибор \"Доримен\" №", 7},
};

const char* const kContinuous = "Непрерывно";
const char* const kReintrusionCaption = "Время реакции на повторное вторжение (мин.)";
constexpr int kPanelReintrusionMinutes = 30;
constexpr int kGuardingReintrusionMinutes = 10;
// What the panel's re-intrusion row shows when its stored sum makes no sense.
constexpr int kReintrusionFallback = 5;

// ---- The siren and the re-intrusion time ----

std::string DecodeSirenMinutes(const Node& node, const TDevices& model) {
    const std::uint8_t minutes = ByteAt(node, model);
    return minutes >= 1 && minutes < node.items->size() ? std::to_string(minutes) : kContinuous;
}

bool ApplySirenMinutes(const Node& node, const std::string& text, std::string&, TDevices& model) {
    ByteIn(node, model) = text == kContinuous ? std::uint8_t{0} : TrimmedByteOf(text);
    return true;
}

// The panel keeps the siren duration plus the reaction time; the pair below is the one place
// that reads and writes that sum.
int PanelReintrusionMinutes(const TDevices& model) {
    const auto& image = model.FirmwareImage;
    const int minutes =
        static_cast<int>(image.at(kReintrusion)) - static_cast<int>(image.at(kSirenDuration));
    return minutes >= 1 && minutes <= kPanelReintrusionMinutes ? minutes : kReintrusionFallback;
}

void StorePanelReintrusion(TDevices& model, std::int32_t minutes) {
    auto& image = model.FirmwareImage;
    image.at(kReintrusion) =
        static_cast<std::uint8_t>(static_cast<std::uint32_t>(minutes) + image.at(kSirenDuration));
}

// The stored sum follows the siren, so the chosen reaction time stays.
bool ApplySirenKeepingReaction(const Node& node, const std::string& text, std::string& error_text,
                               TDevices& model) {
    const int reaction = PanelReintrusionMinutes(model);
    ApplySirenMinutes(node, text, error_text, model);
    StorePanelReintrusion(model, reaction);
    return true;
}

std::string DecodeReactionAfterSiren(const Node&, const TDevices& model) {
    return std::to_string(PanelReintrusionMinutes(model));
}

bool ApplyReactionAfterSiren(const Node&, const std::string& text, std::string&, TDevices& model) {
    StorePanelReintrusion(model, TrimmedStrToInt(text));
    return true;
}

std::string DecodeReactionMinutes(const Node& node, const TDevices& model) {
    const std::uint8_t minutes = ByteAt(node, model);
    return minutes >= 1 && minutes <= node.items->size() ? std::to_string(minutes) : std::string();
}

bool ApplyReactionMinutes(const Node& node, const std::string& text, std::string&,
                          TDevices& model) {
    ByteIn(node, model) = TrimmedByteOf(text);
    return true;
}

// The siren duration stored as it is.
const Codec kSirenMinutes{.name = "SirenMinutes",
                          .kind = RowKind::Pick,
                          .decode = DecodeSirenMinutes,
                          .apply = ApplySirenMinutes};
// The same on a panel that keeps the re-intrusion time added to it.
const Codec kSirenKeepingReaction{.name = "SirenKeepingReaction",
                                  .kind = RowKind::Pick,
                                  .decode = DecodeSirenMinutes,
                                  .apply = ApplySirenKeepingReaction};
// The re-intrusion time stored as it is, shown only while it is in the row's list.
const Codec kReactionMinutes{.name = "ReactionMinutes",
                             .kind = RowKind::Pick,
                             .decode = DecodeReactionMinutes,
                             .apply = ApplyReactionMinutes};
// The re-intrusion time kept as the sum with the siren duration, shown as the difference while
// that is 1 to 30.
const Codec kReactionAfterSiren{.name = "ReactionAfterSiren",
                                .kind = RowKind::Pick,
                                .decode = DecodeReactionAfterSiren,
                                .apply = ApplyReactionAfterSiren};

Node ReactionRow(const Codec& codec, int last) {
    return Value(codec, "Povtor", kReintrusionCaption, {kReintrusion}, NumberItems(1, last));
}

// The siren rows under the heading `caption`; one step after the duration.
Node Sound(const char* caption, const Codec& siren, int siren_minutes) {
    Node duration = Value(siren, "Dlitsiren", "Длительность звучания сирены (мин.)",
                          {kSirenDuration}, NoneThenNumbers(kContinuous, siren_minutes));
    duration.steps = 1;
    Node buzzer = Value(kByteUnlessFirst, "Zumer", "Зуммер", {kBuzzer, 0},
                        TwoTexts("Запретить", "Разрешить"));
    buzzer.hidden = true;
    return Heading(
        "Sound", caption,
        {std::move(duration), std::move(buzzer),
         Value(rowmap::kByteItem, "Regum", "Режим работы сирены", {kSirenMode, 0},
               TwoTexts("Звучит заданное время один раз до сброса",
                        "Включается с учетом времени реакции на повторное вторжение")),
         Value(rowmap::kByteItem, "Kpisk", "Режим работы сирены при постановке на охрану",
               {kSirenOnArming, 0}, TwoTexts("Нет звучания сирены", "Короткий писк сирены"))});
}

// ---- Partitions ----

// Partitions 1 to 32 of KRV modules 1 and 3, then 1 to 32 of modules 2 and 4.
std::string PartitionCaption(int e) {
    const bool second_half = e >= 32;
    const int k = second_half ? e - 31 : e + 1;
    const int m = second_half ? 2 : 1;
    return "Раздел №" + std::to_string(k) + " КРВ №" + std::to_string(m) + ", КРВ №" +
           std::to_string(m + 2);
}

// Each partition: a byte of the panel's own loops, then one of the loops of added devices.
Node Partitions() {
    Node all = Heading("Adjusting_the_safe_sections", "Настройки охранных разделов");
    for (int e = 0; e < kPartitionCount; ++e) {
        const std::string section = Numbered("Section", e);
        const std::string razd = Numbered("Razd", e);
        const unsigned own = kPartitions + 2 * static_cast<unsigned>(e);
        Node own_loops = Heading(section + "_0", "Шлейфы данного прибора");
        Node added = Heading(section + "_1", "Шлейфы дополнительных приборов");
        for (int g = 1; g <= kOwnLoops; ++g) {
            own_loops.children.push_back(
                Check(razd + "_0_" + std::to_string(g), Numbered("Шлейф №", g), {own, g - 1}));
        }
        for (int g = 1; g <= kOwnLoops; ++g) {
            added.children.push_back(Check(razd + "_1_" + std::to_string(g),
                                           "Шлейф №" + std::to_string(g + kOwnLoops) +
                                               " Прибор \"Доримен\" №" +
                                               std::to_string((g + 1) / 2),
                                           {own + 1, g - 1}));
        }
        Node partition =
            Heading(section, PartitionCaption(e), {std::move(own_loops), std::move(added)});
        partition.steps_after_children = 1;
        all.children.push_back(std::move(partition));
    }
    return all;
}

// ---- The panels ----

// The outputs of a panel around the two pieces the panels offer differently.
Node PanelOutputs(Node repeat_on_event, Node special_mode) {
    Node outputs = OutputsHeading({InitialStates({}), std::move(repeat_on_event),
                                   DisarmingReactions(), std::move(special_mode)});
    for (int c = 1; c <= kOutputs; ++c) outputs.children.push_back(OutputEvents(c));
    for (int e = 1; e <= kOutputs; ++e) outputs.children.push_back(OutputTimes(e, {.end = 1}));
    return outputs;
}

std::vector<Node> PanelRows(Node outputs, std::vector<Node> architecture, Node sound) {
    architecture.push_back(Devices(kPanelDevices, {.end = 1}));
    std::vector<Node> rows;
    rows.push_back(LoopsHeading(
        0, {LoopPurposes(kOwnLoops, 1), DetectorTypes(kOwnLoops, 1), PowerOffTime(),
            ReadinessTimes(kOwnLoops, 1), ArmingDelays(kOwnLoops, 1), EntryDelays(kOwnLoops, 1)}));
    rows.push_back(std::move(outputs));
    rows.push_back(Partitions());
    rows.push_back(ArchitectureHeading(std::move(architecture)));
    rows.push_back(std::move(sound));
    return rows;
}

Map MakeBasePanelMap() {
    // К1 and К2 cannot be set to switch on again.
    Node repeat = RepeatOnEvent();
    repeat.children[0].switched_off = true;
    repeat.children[1].switched_off = true;
    Node sound = Sound("Выход оповещения", kSirenKeepingReaction, 225);
    sound.children.push_back(ReactionRow(kReactionAfterSiren, kPanelReintrusionMinutes));
    return Map(PanelRows(PanelOutputs(std::move(repeat),
                                      SpecialMode("Специальный режим К4", "Русский ПЦН")),
                         {NetworkAddress(1), NetworkMode(), SegmentRole()}, std::move(sound)),
               kMemory);
}

// The panel for an outside system: no network mode, a longer siren list, and the re-intrusion
// time in a category of its own, stored as it is.
Map MakeOutsideSystemPanelMap() {
    std::vector<Node> rows =
        PanelRows(PanelOutputs(RepeatOnEvent(), SpecialMode("Специальный режим", "К4")),
                  {NetworkAddress(1)}, Sound("Звук", kSirenMinutes, 255));
    rows.push_back(Heading("Guarding", "Охрана",
                           {ReactionRow(kReactionMinutes, kGuardingReintrusionMinutes)}));
    return Map(std::move(rows), kMemory);
}

}  // namespace
}  // namespace velkar

TInsVelkarDevices::TInsVelkarDevices()
    : TInsVelkarFamilyDevices("Velkar", PanelMap(), kVelkarRuleSet) {}

const velkar::Map& TInsVelkarDevices::PanelMap() {
    static const velkar::Map map = velkar::MakeBasePanelMap();
    return map;
}

TInsVelkarIMPDevices::TInsVelkarIMPDevices()
    : TInsVelkarFamilyDevices("VelkarIMP", PanelMap(), 0) {}

const velkar::Map& TInsVelkarIMPDevices::PanelMap() {
    static const velkar::Map map = velkar::MakeOutsideSystemPanelMap();
    return map;
}

}  // namespace vertanum
