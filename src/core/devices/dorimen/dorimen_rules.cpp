#include "devices/dorimen/dorimen_rules.hpp"

#include <array>
#include <iterator>
#include <string>
#include <vector>

#include "devices/dorimen/dorimen_parameters.hpp"
#include "framework/editor/row_model.hpp"

namespace vertanum {
namespace {

using namespace dorimen;

// A row that applies is switched on; one that does not is switched off (shown as a heading,
// without a value). The map is checked to have every row the rules name when it is made.
void SwitchRow(RowModel& rows, const std::string& name, bool on) {
    if (Row* row = rows.Find(name)) row->SetCategory(!on);
}

std::string ValueOf(const RowModel& rows, const std::string& name) {
    const Row* row = rows.Find(name);
    return row ? row->Value() : std::string();
}

// An output that may take on a special purpose: the rows of that purpose apply while it has it,
// the output's own event rows otherwise.
struct OutputPurpose {
    int output;
    const char* purpose;  // the text of its purpose row that gives the output its purpose
    std::vector<std::string> purpose_rows;
};

std::string PurposeRow(int output) {
    return rowmap::Numbered("Naznout", output);
}

std::string LoopTypeRow(int loop) {
    return rowmap::Numbered("Type_sl", loop);
}

constexpr int kLoops[] = {1, 2};

// The rows that program output n on events.
std::vector<std::string> EventRows(int output) {
    std::vector<std::string> rows;
    for (const ValueGroup* group :
         {&kInitialStates, &kSwitchOnDelays, &kSwitchOnDurations, &kPulsePauses}) {
        rows.push_back(rowmap::Numbered(group->stem, output));
    }
    for (const EventGroup* group : {&kFireEvents, &kFaultEvents, &kAlarmEvents, &kArmedEvents}) {
        for (const int loop : kLoops) rows.push_back(EventRowName(*group, output, loop));
    }
    rows.push_back(rowmap::Numbered(kTamperEvents.stem, output));
    return rows;
}

const OutputPurpose kOutputPurposes[] = {
    {1, "Внешняя сирена", {"Sirenasound", "Sirenacount"}},
    {2, "Электромагнитный замок или задвижка", {"Upravout2", "Dlitzam", "OpenLockFire"}},
};

enum Switch { On, Off, Keep };

// The rows of loop g that its type switches, in the columns of kLoopTypeRules; the fire detector
// reset time is one row for both loops.
constexpr const char* kFireResetTime = "TimeResetFire";
const char* const kLoopRowStems[] = {kEntryDelays.stem,    kArmingDelays.stem, kReplay.stem,
                                     kFireReadyTimes.stem, kFireResetTime,     kTamperSensors.stem};

std::string LoopRow(const std::string& stem, int loop) {
    return stem == kFireResetTime ? stem : rowmap::Numbered(stem, loop);
}

struct LoopTypeRule {
    const char* type;
    std::array<Switch, std::size(kLoopRowStems)> rows;
};

// clang-format off
const LoopTypeRule kLoopTypeRules[] = {
    // type, then: entry delay, arming delay, re-query, ready time, reset time, tamper
    {"Охранный",                    {On,  On,  Off, Off, Keep, On}},
    {"Пожарный активный",           {Off, Off, On,  On,  On,   Off}},
    {"Охранно-пожарный активный",   {On,  On,  On,  On,  On,   Off}},
    {"Охранно-пожарный пассивный",  {On,  On,  Off, Off, Keep, Off}},
    {"Комбинированный пожарный",    {Off, Off, On,  On,  On,   Off}},
    {"Тревожный (аварийный)",       {On,  Off, Off, Off, Keep, Off}},
    {"Тревожно-пожарный пассивный", {On,  Off, Off, Off, Keep, Off}},
    {"Тревожно-пожарный активный",  {On,  Off, On,  On,  On,   Off}},
};
// clang-format on

void ApplyLoopType(RowModel& rows, int loop) {
    const std::string type = ValueOf(rows, LoopTypeRow(loop));
    for (const LoopTypeRule& rule : kLoopTypeRules) {
        if (type != rule.type) continue;
        for (std::size_t i = 0; i < rule.rows.size(); ++i) {
            if (rule.rows[i] == Keep) continue;
            SwitchRow(rows, LoopRow(kLoopRowStems[i], loop), rule.rows[i] == On);
        }
        return;
    }
    // A type the table lacks (shown empty) leaves the loop's rows as they are.
}

}  // namespace

void RunDorimenRules(RowModel& rows) {
    for (const OutputPurpose& output : kOutputPurposes) {
        const bool has_purpose = ValueOf(rows, PurposeRow(output.output)) == output.purpose;
        for (const auto& name : output.purpose_rows) SwitchRow(rows, name, has_purpose);
        for (const auto& name : EventRows(output.output)) SwitchRow(rows, name, !has_purpose);
        rows.CommitInPlaceEditor();
    }

    SwitchRow(rows, kFireResetTime, false);
    for (const int loop : kLoops) {
        ApplyLoopType(rows, loop);
        rows.CommitInPlaceEditor();
    }
}

std::vector<std::string> DorimenRuleRows() {
    std::vector<std::string> names;
    for (const OutputPurpose& output : kOutputPurposes) {
        names.push_back(PurposeRow(output.output));
        names.insert(names.end(), output.purpose_rows.begin(), output.purpose_rows.end());
        const std::vector<std::string> events = EventRows(output.output);
        names.insert(names.end(), events.begin(), events.end());
    }
    for (const int loop : kLoops) {
        names.push_back(LoopTypeRow(loop));
        for (const char* stem : kLoopRowStems) names.push_back(LoopRow(stem, loop));
    }
    return names;
}

}  // namespace vertanum
