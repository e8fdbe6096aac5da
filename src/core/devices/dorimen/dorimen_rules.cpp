#include "devices/dorimen/dorimen_rules.hpp"

#include <array>
#include <iterator>
#include <string>
#include <vector>

#include "framework/editor/row_model.hpp"

namespace vertanum {
namespace {

// A row that applies is switched on; one that does not is switched off (shown as a heading,
// without a value). A row the open map lacks is left alone.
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
    const char* purpose;  // the text of "Naznout" + output that gives the output its purpose
    std::vector<std::string> purpose_rows;
};

// The rows that program output n on events.
std::vector<std::string> EventRows(int output) {
    const std::string n = std::to_string(output);
    return {"Nachsost" + n,         "Zadvkl" + n,           "Dlitvkl" + n,
            "Dlpause" + n,          "Actposh" + n + "_sl1", "Actposh" + n + "_sl2",
            "Actneis" + n + "_sl1", "Actneis" + n + "_sl2", "Acttrv" + n + "_sl1",
            "Acttrv" + n + "_sl2",  "Actohr" + n + "_sl1",  "Actohr" + n + "_sl2",
            "Acttamper" + n};
}

const OutputPurpose kOutputPurposes[] = {
    {1, "Внешняя сирена", {"Sirenasound", "Sirenacount"}},
    {2, "Электромагнитный замок или задвижка", {"Upravout2", "Dlitzam", "OpenLockFire"}},
};

enum Switch { On, Off, Keep };

// The rows of loop g that its type switches, in the columns of kLoopTypeRules; the fire detector
// reset time is one row for both loops.
const char* const kLoopRowStems[] = {"Zadvh_sl",         "Zadpos_sl",     "Replay_sl",
                                     "TimeReadyFire_sl", "TimeResetFire", "Tamper_sensor"};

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
    const std::string type = ValueOf(rows, "Type_sl" + std::to_string(loop));
    for (const LoopTypeRule& rule : kLoopTypeRules) {
        if (type != rule.type) continue;
        for (std::size_t i = 0; i < rule.rows.size(); ++i) {
            if (rule.rows[i] == Keep) continue;
            const std::string stem = kLoopRowStems[i];
            const std::string name = stem == "TimeResetFire" ? stem : stem + std::to_string(loop);
            SwitchRow(rows, name, rule.rows[i] == On);
        }
        return;
    }
    // A type the table lacks (shown empty) leaves the loop's rows as they are.
}

}  // namespace

void RunDorimenRules(RowModel& rows) {
    for (const OutputPurpose& output : kOutputPurposes) {
        const bool has_purpose =
            ValueOf(rows, "Naznout" + std::to_string(output.output)) == output.purpose;
        for (const auto& name : output.purpose_rows) SwitchRow(rows, name, has_purpose);
        for (const auto& name : EventRows(output.output)) SwitchRow(rows, name, !has_purpose);
        rows.CommitInPlaceEditor();
    }

    SwitchRow(rows, "TimeResetFire", false);
    for (const int loop : {1, 2}) {
        ApplyLoopType(rows, loop);
        rows.CommitInPlaceEditor();
    }
}

}  // namespace vertanum
