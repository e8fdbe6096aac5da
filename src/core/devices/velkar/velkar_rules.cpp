#include "devices/velkar/velkar_rules.hpp"

#include <string>

#include "devices/velkar/velkar_architecture.hpp"
#include "devices/velkar/velkar_layout.hpp"
#include "framework/editor/row_model.hpp"

namespace vertanum {
namespace {

void SwitchOff(RowModel& rows, const std::string& name, bool off) {
    if (Row* row = rows.Find(name)) row->SetCategory(off);
}

}  // namespace

void RunVelkarRules(RowModel& rows) {
    if (const Row* mode = rows.Find("ModeJob")) {
        if (Row* segment = rows.Find("TypeSegment")) {
            // Shown only: the panel's bytes already say master since it left the network.
            const bool autonomous = mode->Value() == velkar::kAutonomous;
            if (autonomous) segment->SetValue("Ведущий в сегменте");
            segment->SetReadOnly(autonomous);
        }
        rows.CommitInPlaceEditor();
    }
    for (int n = 1; n <= velkar::kOwnLoops; ++n) {
        const std::string loop = std::to_string(n);
        const Row* purpose = rows.Find("Naz_sl" + loop);
        if (!purpose) continue;
        const bool security = purpose->Value() == "Охранный";
        SwitchOff(rows, "Typ_iz" + loop, security);
        SwitchOff(rows, "Zadvklsl" + loop, security);
        SwitchOff(rows, "Zadpost" + loop, !security);
        SwitchOff(rows, "Zadvxod" + loop, !security);
    }
}

}  // namespace vertanum
