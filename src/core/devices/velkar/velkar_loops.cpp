#include "devices/velkar/velkar_loops.hpp"

#include "devices/velkar/velkar_layout.hpp"
#include "framework/editor/ins_devices.hpp"

namespace vertanum::velkar {
namespace {

const char* const kFire = "Пожарный";
const char* const kPassive = "Пассивный";
const char* const kActive = "Активный";
const char* const kNoDelay = "Нет задержки";
constexpr int kMaxPowerOff = 30;
constexpr int kMaxReadiness = 60;

unsigned ArmingDelay(int loop) {
    return kLoopDelays + 2 * static_cast<unsigned>(loop - 1);
}
unsigned EntryDelay(int loop) {
    return ArmingDelay(loop) + 1;
}

std::string DecodeSeconds(const Node& node, const TDevices& model) {
    return std::to_string(ByteAt(node, model));
}

bool ApplySeconds(const Node& node, const std::string& text, std::string& error_text,
                  TDevices& model) {
    const std::uint8_t seconds = TrimmedByteOf(text);
    const std::size_t last = node.items->size();
    if (seconds < 1 || seconds > last) {
        error_text = std::string(kCheckInputText) + "\rЗначение должно быть в пределах 1-" +
                     std::to_string(last) + ".";
        return false;
    }
    ByteIn(node, model) = seconds;
    return true;
}

// A heading with a row per loop, made by `row(n, caption)`.
template <typename MakeRow>
Node EachLoop(const char* name, const char* caption, int loops, int steps, MakeRow row) {
    Node group = Heading(name, caption);
    for (int n = 1; n <= loops; ++n) group.children.push_back(row(n, Numbered("Шлейф №", n)));
    group.steps_after_children = steps;
    return group;
}

ItemList DelayItems() {
    return NoneThenNumbers(kNoDelay, 255);
}

}  // namespace

const Codec kSeconds{
    .name = "Seconds", .kind = RowKind::Pick, .decode = DecodeSeconds, .apply = ApplySeconds};

Node LoopsHeading(int steps, std::vector<Node> groups) {
    Node loops = Heading("Parameters_an_train", "Параметры шлейфов", std::move(groups));
    loops.steps = steps;
    return loops;
}

Node LoopPurposes(int loops, int steps) {
    return EachLoop(
        "Purposes_an_train", "Назначение шлейфов", loops, steps, [](int n, std::string caption) {
            Node row = Value(kBitUnlessFirst, Numbered(kPurposeStem, n), std::move(caption),
                             {kLoopPurposes, n - 1}, TwoTexts(kSecurityLoop, kFire));
            row.arms_rules = true;
            return row;
        });
}

Node DetectorTypes(int loops, int steps) {
    return EachLoop("Type_fire_informer", "Тип пожарного извещателя", loops, steps,
                    [](int n, std::string caption) {
                        return Value(kBitUnlessFirst, Numbered(kDetectorTypeStem, n),
                                     std::move(caption), {kDetectorTypes, n - 1},
                                     TwoTexts(kPassive, kActive));
                    });
}

Node PowerOffTime() {
    return Value(kSeconds, "T_viklsl", "Длительность выключения питания пожарных шлейфов (сек.)",
                 {kFireLoopPowerOff}, NumberItems(1, kMaxPowerOff));
}

Node ReadinessTimes(int loops, int steps) {
    return EachLoop("Time_of_readiness_informer_to_work",
                    "Время готовности извещателя к работе (сек.)", loops, steps,
                    [](int n, std::string caption) {
                        return Value(kSeconds, Numbered(kReadinessStem, n), std::move(caption),
                                     {kFireLoopPowerOff + static_cast<unsigned>(n)},
                                     NumberItems(1, kMaxReadiness));
                    });
}

Node ArmingDelays(int loops, int steps) {
    return EachLoop("Delay_of_production_on_protection", "Задержка постановки на охрану (сек.)",
                    loops, steps, [](int n, std::string caption) {
                        return Value(kItemOrNumberAtByte, Numbered(kArmingDelayStem, n),
                                     std::move(caption), {ArmingDelay(n)}, DelayItems());
                    });
}

Node EntryDelays(int loops, int steps) {
    return EachLoop("Delay_on_entry_in_protected_area", "Задержка на вход в охраняемую зону (сек.)",
                    loops, steps, [](int n, std::string caption) {
                        return Value(kItemOrNumberAtByte, Numbered(kEntryDelayStem, n),
                                     std::move(caption), {EntryDelay(n)}, DelayItems());
                    });
}

}  // namespace vertanum::velkar
