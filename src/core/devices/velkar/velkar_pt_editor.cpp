#include "devices/velkar/velkar_pt_editor.hpp"

#include <array>

#include "devices/velkar/velkar_architecture.hpp"
#include "devices/velkar/velkar_layout.hpp"
#include "devices/velkar/velkar_loops.hpp"
#include "devices/velkar/velkar_outputs.hpp"

namespace vertanum {
namespace velkar {
namespace {

constexpr LoopsVariant kExtinguishingLoops{3, false};
constexpr int kPtOutputs = 2;

// The fire mask of output 1, and its copy that the firmware reads for output 2.
constexpr unsigned kFireMask = 0x2F34;
constexpr unsigned kFireMaskCopy = 0x2F3F;
constexpr unsigned kAutomation = 0x2F6E;  // bit 1 automation, bit 0 light displays
constexpr int kAutomationBit = 1;
constexpr int kLightBit = 0;

struct PtOutput {
    const char* events_caption;
    unsigned fire_mask;
    unsigned attention_group1;  // "Внимание" group 1; groups 2 to 4 follow
    const char* times_caption;
    const char* delay_caption;
    const char* duration_caption;
};
constexpr std::array<PtOutput, kPtOutputs> kPtOutputTable = {{
    {"Запуск пожаротушения по событию", kFireMask, 0x2F3A,
     "Временные параметры сигнала \"Запуск ПТ\"", "Задержка сигнала \"Запуск ПТ\" (сек.)",
     "Длительность сигнала \"Запуск ПТ\" (сек.)"},
    // Output 2's groups lie past the parameter block.
    {"Включение реле ПЦН \"Пожар\" и табло \"ХХХ! Уходи!\"", kFireMaskCopy, 0x2F74,
     "Временные параметры ПЦН \"Пожар\", \"ХХХ! Уходи\"", "Задержка включения (сек.)",
     "Длительность включения (сек.)"},
}};

const PtOutput& OutputNumber(int c) {
    return kPtOutputTable[static_cast<std::size_t>(c - 1)];
}

}  // namespace
}  // namespace velkar

void TInsVelkarPTDevices::BuildRows(RowModel& rows, TDevices& model, ProgressDisplay& progress) {
    using namespace velkar;
    Image& image = model.FirmwareImage;
    const Steps step(progress);

    AddNetworkAddress(rows, nullptr, image);
    AddLoopParameters(rows, image, kExtinguishingLoops, step, {.heading = 20, .row = 20});

    Row& outputs = AddOutputsHeading(rows);
    for (int c = 1; c <= kPtOutputs; ++c) {
        const PtOutput& output = OutputNumber(c);
        const std::string n = std::to_string(c);
        Row& events =
            rows.AddCategory("Adjusting" + n + "_on_event", output.events_caption, &outputs);
        Row& fire = rows.AddCategory("K" + n + "_Fire", "Пожар", &events);
        for (int loop = 1; loop <= kExtinguishingLoops.loops; ++loop) {
            // Output 2 shows the copy, made afresh from output 1's mask.
            if (c == 1) image.at(kFireMaskCopy) = image.at(kFireMask);
            AddFlag(rows, fire, "Rel" + n + "_p" + std::to_string(loop), Numbered("Шлейф №", loop),
                    image, output.fire_mask, loop - 1);
        }
        AddAttentionGroups(rows, events, c, output.attention_group1, kExtinguishingLoops.loops,
                           image);
    }
    step(20);
    for (int c = 1; c <= kPtOutputs; ++c) {
        const PtOutput& output = OutputNumber(c);
        Row& times = rows.AddCategory(Numbered("Temporary_parameters_for_executive_output", c),
                                      output.times_caption, &outputs);
        AddByteItem(rows, &times, Numbered("Zad_rel", c), output.delay_caption,
                    NoneThenNumbers(kNoDelay, 255), image.at(kDelays + static_cast<unsigned>(c)));
        AddByteItem(rows, &times, Numbered("Dl_rel", c), output.duration_caption,
                    NoneThenNumbers(kNoSwitchOff, 255),
                    image.at(kDurations + static_cast<unsigned>(c)));
    }
    step(1);

    Row& automation = rows.AddCategory("AutomationManagement",
                                       "Управление автоматикой и световыми табло в системе");
    AddFlag(rows, automation, "OnOffAutom", "Включение/выключение автоматики от данного прибора",
            image, kAutomation, kAutomationBit);
    AddFlag(rows, automation, "IncludeLight", "Включить световые табло от данного прибора", image,
            kAutomation, kLightBit);
    step(19);
}

const velkar::NamePatterns& TInsVelkarPTDevices::Patterns() const {
    using namespace velkar;
    static const NamePatterns patterns = [] {
        NamePatterns p = NetworkAddressPatterns();
        Append(p, LoopPatterns(kExtinguishingLoops));
        auto is_loop = [](int n) { return n >= 1 && n <= kExtinguishingLoops.loops; };
        auto is_output = [](int c) { return c >= 1 && c <= kPtOutputs; };
        // Either output's fire row edits the one mask both outputs follow.
        p.push_back({std::regex("^(Rel){1}(\\d{1})(_p){1}(\\d{1})$"), [=](Edit& e) {
                         const int n = e.Number(4);
                         if (!is_output(e.Number(2)) || !is_loop(n)) return;
                         StoreFlag(e.image, kFireMask, n - 1, e.text);
                         StoreFlag(e.image, kFireMaskCopy, n - 1, e.text);
                     }});
        p.push_back({std::regex("^(Rel){1}(\\d+)(_ili){1}(\\d+)(_sl){1}(\\d+)$"), [=](Edit& e) {
                         const int c = e.Number(2);
                         const int k = e.Number(4);
                         const int n = e.Number(6);
                         if (!is_output(c) || k < 1 || k > 4 || !is_loop(n)) return;
                         StoreFlag(e.image,
                                   OutputNumber(c).attention_group1 + static_cast<unsigned>(k - 1),
                                   n - 1, e.text);
                     }});
        Append(p, OutputTimePatterns(kPtOutputs, false));
        p.push_back({std::regex("^(OnOffAutom){1}$"),
                     [](Edit& e) { StoreFlag(e.image, kAutomation, kAutomationBit, e.text); }});
        p.push_back({std::regex("^(IncludeLight){1}$"),
                     [](Edit& e) { StoreFlag(e.image, kAutomation, kLightBit, e.text); }});
        return p;
    }();
    return patterns;
}

}  // namespace vertanum
