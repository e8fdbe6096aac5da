#include "devices/velkar/velkar_pt_editor.hpp"

#include <array>

#include "devices/velkar/velkar_architecture.hpp"
#include "devices/velkar/velkar_layout.hpp"
#include "devices/velkar/velkar_loops.hpp"
#include "devices/velkar/velkar_outputs.hpp"

namespace vertanum {
namespace velkar {
namespace {

// Fire loops only.
constexpr int kPtLoops = 3;
constexpr int kPtOutputs = 2;

// The fire mask of output 1, and its copy that the firmware reads for output 2.
constexpr unsigned kFireMask = 0x2F34;
constexpr unsigned kFireMaskCopy = 0x2F3F;
constexpr unsigned kAutomation = 0x2F6E;  // bit 1 automation, bit 0 light displays
constexpr int kAutomationBit = 1;
constexpr int kLightBit = 0;

// Either output's fire row shows and edits the one mask both outputs follow, and the same bit of
// the copy with it.
std::string DecodeSharedFireMask(const Node& node, const TDevices& model) {
    return (ByteAt(node, model) >> node.place.bit & 1) != 0 ? kChecked : rowmap::kUnchecked;
}

bool ApplySharedFireMask(const Node& node, const std::string& text, std::string& error_text,
                         TDevices& model) {
    if (!rowmap::kCheckBit.apply(node, text, error_text, model)) return false;
    std::uint8_t& copy = model.FirmwareImage.at(kFireMaskCopy);
    copy = rowmap::WithBit(copy, node.place.bit, text == kChecked);
    return true;
}

const Codec kSharedFireMask{.name = "SharedFireMask",
                            .kind = RowKind::Check,
                            .decode = DecodeSharedFireMask,
                            .apply = ApplySharedFireMask,
                            .on_bit = true};

struct PtOutput {
    const char* events_caption;
    unsigned attention_group1;  // "Внимание" group 1; groups 2 to 4 follow
    const char* times_caption;
    const char* delay_caption;
    const char* duration_caption;
};
constexpr std::array<PtOutput, kPtOutputs> kPtOutputTable = {{
    {"Запуск пожаротушения по событию", 0x2F3A, "Временные параметры сигнала \"Запуск ПТ\"",
     "Задержка сигнала \"Запуск ПТ\" (сек.)", "Длительность сигнала \"Запуск ПТ\" (сек.)"},
    // Output 2's groups lie past the parameter block.
    {"Включение реле ПЦН \"Пожар\" и табло \"ХХХ! Уходи!\"", 0x2F74,
     "Временные параметры ПЦН \"Пожар\", \"ХХХ! Уходи\"", "Задержка включения (сек.)",
     "Длительность включения (сек.)"},
}};

Map MakeExtinguishingMap() {
    Node outputs = OutputsHeading();
    for (int c = 1; c <= kPtOutputs; ++c) {
        const PtOutput& output = kPtOutputTable[static_cast<std::size_t>(c - 1)];
        const std::string n = std::to_string(c);
        Node fire = Heading("K" + n + "_Fire", "Пожар");
        for (int loop = 1; loop <= kPtLoops; ++loop) {
            Node row = Value(kSharedFireMask, "Rel" + n + "_p" + std::to_string(loop),
                             Numbered("Шлейф №", loop), {kFireMask, loop - 1});
            // Both outputs follow the one fire mask: output 1's row is the one it is stored by.
            if (c != 1) row.same_bit_as = Numbered("Rel1_p", loop);
            fire.children.push_back(std::move(row));
        }
        outputs.children.push_back(
            Heading("Adjusting" + n + "_on_event", output.events_caption,
                    {std::move(fire), AttentionGroups(c, output.attention_group1, kPtLoops)}));
    }
    outputs.children.back().steps_after_children = 20;
    for (int c = 1; c <= kPtOutputs; ++c) {
        const PtOutput& output = kPtOutputTable[static_cast<std::size_t>(c - 1)];
        outputs.children.push_back(
            Heading(Numbered("Temporary_parameters_for_executive_output", c), output.times_caption,
                    {OutputTimeRow(OutputTime::Delay, c, output.delay_caption),
                     OutputTimeRow(OutputTime::Duration, c, output.duration_caption)}));
    }
    outputs.children.back().steps_after_children = 1;

    Node automation =
        Heading("AutomationManagement", "Управление автоматикой и световыми табло в системе",
                {Check("OnOffAutom", "Включение/выключение автоматики от данного прибора",
                       {kAutomation, kAutomationBit}),
                 Check("IncludeLight", "Включить световые табло от данного прибора",
                       {kAutomation, kLightBit})});
    automation.steps_after_children = 19;

    std::vector<Node> rows;
    rows.push_back(NetworkAddress(0));
    rows.push_back(LoopsHeading(
        20, {DetectorTypes(kPtLoops, 20), PowerOffTime(), ReadinessTimes(kPtLoops, 20)}));
    rows.push_back(std::move(outputs));
    rows.push_back(std::move(automation));
    return Map(std::move(rows), kMemory);
}

}  // namespace
}  // namespace velkar

const velkar::Map& TInsVelkarPTDevices::ExtinguishingMap() {
    static const velkar::Map map = velkar::MakeExtinguishingMap();
    return map;
}

void TInsVelkarPTDevices::BuildRows(RowModel& rows, TDevices& model, ProgressDisplay& progress) {
    // The copy the firmware reads for output 2 is made afresh from output 1's mask.
    model.FirmwareImage.at(velkar::kFireMaskCopy) = model.FirmwareImage.at(velkar::kFireMask);
    TInsVelkarFamilyDevices::BuildRows(rows, model, progress);
}

}  // namespace vertanum
