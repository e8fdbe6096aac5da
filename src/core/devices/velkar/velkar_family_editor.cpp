#include "devices/velkar/velkar_family_editor.hpp"

#include "devices/velkar/velkar_architecture.hpp"
#include "devices/velkar/velkar_outputs.hpp"

namespace vertanum::velkar {

void TInsVelkarFamilyDevices::BuildRows(RowModel& rows, TDevices& model,
                                        ProgressDisplay& progress) {
    map_.Build(rows, model, progress);
}

void TInsVelkarFamilyDevices::ApplyValue(const std::string& row_name, const std::string& text,
                                         std::string& error_text, TDevices& model) {
    const Node* stored = map_.Apply(row_name, text, error_text, model);
    if (!stored) return;
    const Codec* codec = stored->codec;
    if (codec == &kSpecialModeCheck) FixSpecialModeSettings(*stored, text, model);
    // The rules show an autonomous panel as the master whatever its bit says; in or out of the
    // network, the role row shows the bit again.
    if (codec == &kNetworkMembership) ShowAgainAfterEdit(kTypeSegment);
    if (const int rule_set = RuleSetArmedBy(*stored); rule_set != 0) ArmDependencyTimer(rule_set);
}

int TInsVelkarFamilyDevices::RuleSetArmedBy(const Node& row) const {
    const Codec* codec = row.codec;
    const bool rules_follow =
        codec == &kLoopPurpose || codec == &kNetworkMembership || codec == &kSegmentRole;
    return rules_follow ? rule_set_ : 0;
}

void TInsVelkarFamilyDevices::FixSpecialModeSettings(const Node& mode, const std::string& text,
                                                     TDevices& model) {
    const bool on = text == kChecked;
    for (const FixedSetting& setting : kFixedBySpecialMode) {
        const std::string name = Numbered(setting.stem, mode.number);
        const Node* fixed = map_.ValueRow(name);
        if (!fixed) continue;
        if (on) {
            std::string ignored;
            fixed->codec->apply(*fixed, setting.text, ignored, model);
        }
        Row* row = Rows() ? Rows()->Find(name) : nullptr;
        if (!row) continue;
        if (on) row->SetValue(rowmap::Decode(*fixed, model));
        row->SetReadOnly(on);
    }
}

}  // namespace vertanum::velkar
