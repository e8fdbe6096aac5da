/*
 * Builds the parameter maps of the mod. 3/4 and mod. 5 editors from the shared pieces in
 * dorimen_parameters and dorimen_rows. Each Make…Map function pushes the address row, a loops
 * heading and an outputs heading into a vector and passes it with kMemory to Map, with no rule
 * rows. Each ParameterMap keeps its map in a function-local static, so the map is built on the
 * first call and then shared.
 */
#include "devices/dorimen/dorimen34_editors.hpp"

#include "devices/dorimen/dorimen_parameters.hpp"

namespace vertanum {
namespace {

using namespace dorimen;

// Offers codes 0 and 1 only; the second argument names the code that unknown texts take.
const LoopTypeTable& Dorimen34LoopTypes() {
    // Any text but the passive one is stored as an active loop.
    static const LoopTypeTable types({{0, "Пожарный пассивный"}, {1, "Пожарный активный"}}, 1);
    return types;
}

// Used for loop 1 alone, since loop 2 of mod. 5 gets a fixed row instead of a pick row.
const LoopTypeTable& DorimenTechLoopTypes() {
    static const LoopTypeTable types(
        {{1, "Пожарный активный"}, {4, "Пожарный пассивный"}, {17, "Комбинированный пожарный"}}, 1);
    return types;
}

// Outputs with a fixed task: the row names the task, and nothing is stored.
Node FixedPurposes(std::initializer_list<const char*> purposes) {
    // The position in the list is the output number: four purposes give rows Naznout1 to Naznout4,
    // captioned "Выход №1" to "Выход №4".
    Node heading = Heading("Naznout", kPurposesCaption);
    int n = 0;
    for (const char* purpose : purposes) {
        // Incremented before use, so numbering starts at 1.
        ++n;
        heading.children.push_back(
            Fixed("Naznout" + std::to_string(n), "Выход №" + std::to_string(n), purpose));
    }
    return heading;
}

Map MakeDorimen34Map() {
    std::vector<Node> rows;
    rows.push_back(rowmap::AddressRow(kAddressByte));
    // The replay group gets kReplayCaption in place of its own caption, which mentions Apollo;
    // this map has no Apollo row.
    rows.push_back(ProgressHeading("Parsl", kLoopsCaption,
                                   {
                                       LoopTypes(Dorimen34LoopTypes(), {1, 2}),
                                       Group(WithCaption(kReplay, kReplayCaption), {1, 2}),
                                       Advancing(Group(kFireReadyTimes, {1, 2})),
                                       FireResetTimeRow(),
                                   }));
    // Both option checks share kOptionByte, on bits 2 and 0. Fault and fire events share each
    // output's byte, on bits 0–1 and 2–3, so the two groups never touch the same bit.
    rows.push_back(
        Heading("Parsl", kOutputsCaption,
                {
                    Advancing(FixedPurposes({kOutputTaskedByEvents, kOutputTaskedByEvents,
                                             kOutputTaskedByEvents, kOutputTaskedByEvents})),
                    Check("Out2Notif", "Включить выходы 1 и 2 по сигналу общее оповещение",
                          {kOptionByte, 2}),
                    Check("Out1Notif", "Включить выходы 3 и 4 по сигналу общее оповещение",
                          {kOptionByte, 0}),
                    Advancing(Group(kInitialStates, {1, 2, 3, 4})),
                    Group(kSwitchOnDelays, {1, 2, 3, 4}),
                    Advancing(Group(WithItems(kSwitchOnDurations, UntilReset), {1, 2, 3, 4})),
                    Advancing(Group(kPulsePauses, {1, 2, 3, 4})),
                    Advancing(Events(kFaultEvents, {1, 2, 3, 4}, {1, 2})),
                    Events(kFireEvents, {1, 2, 3, 4}, {1, 2}),
                }));
    // No rule rows are passed, so no row of this map arms rules.
    return Map(std::move(rows), kMemory);
}

Map MakeDorimenTechMap() {
    // Loop 2 is the technological loop: its type is fixed.
    Node types = LoopTypes(DorimenTechLoopTypes(), {1});
    // Named Type_sl2 like a LoopTypes row. It has the same eight drop-down lines and sits under
    // the same heading as loop 1's pick row.
    Node technological = Fixed("Type_sl2", "Шлейф №2", "Технологический");
    technological.drop_down_lines = 8;
    technological.read_only = true;
    // Appended after LoopTypes has built loop 1's row, so loop 2 is shown second.
    types.children.push_back(std::move(technological));

    std::vector<Node> rows;
    rows.push_back(rowmap::AddressRow(kAddressByte));
    // Here kReplay keeps its own caption, and only loop 1 gets replay and ready-time rows.
    rows.push_back(ProgressHeading("Parsl", kLoopsCaption,
                                   {
                                       std::move(types),
                                       Group(kReplay, {1}),
                                       Advancing(Group(kFireReadyTimes, {1})),
                                       FireResetTimeRow(),
                                   }));
    // Output 3 drives the board and has no rows beyond its purpose; output 1's initial state is
    // that of the control signal and cannot be chosen.
    rows.push_back(Heading(
        "Parsl", kOutputsCaption,
        {
            FixedPurposes({"Сигнал управления", kOutputTaskedByEvents,
                           "Световое табло \"Автоматика отключена\"", kOutputTaskedByEvents}),
            WithReadOnly(Group(kInitialStates, {1, 2, 4}), "Nachsost1"),
            Group(kSwitchOnDelays, {1, 2, 4}),
            Group(WithItems(kSwitchOnDurations, UntilReset), {1, 2, 4}),
            Group(kPulsePauses, {1, 2, 4}),
            Group(kTamperEvents, {2, 4}),
            Events(kFaultEvents, {2, 4}, {1, 2}),
            Events(kFireEvents, {1, 2, 4}, {1}),
        }));
    // As with mod. 3/4, no rule rows are passed.
    return Map(std::move(rows), kMemory);
}

}  // namespace

// The map is built once on the first call; the C++ language makes that initialisation run only
// once even when several threads call.
const Map& TInsDorimen34Devices::ParameterMap() {
    static const Map map = MakeDorimen34Map();
    return map;
}

const Map& TInsDorimenTechDevices::ParameterMap() {
    static const Map map = MakeDorimenTechMap();
    return map;
}

}  // namespace vertanum
