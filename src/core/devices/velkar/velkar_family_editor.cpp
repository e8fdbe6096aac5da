#include "devices/velkar/velkar_family_editor.hpp"

namespace vertanum::velkar {

int Edit::Number(std::size_t group) const {
    const std::string digits = name.str(group);
    if (digits.empty() || digits.size() > 3) return -1;
    return std::stoi(digits);
}

void Append(NamePatterns& patterns, NamePatterns more) {
    for (auto& p : more) patterns.push_back(std::move(p));
}

void TInsVelkarFamilyDevices::RulesFollowEdit() {
    if (rule_set_ != 0) ArmDependencyTimer(rule_set_);
}

void TInsVelkarFamilyDevices::ApplyValue(const std::string& row_name, const std::string& text,
                                         std::string& error_text, TDevices& model) {
    std::smatch match;
    for (const NamePattern& pattern : Patterns()) {
        if (!std::regex_search(row_name, match, pattern.name)) continue;
        Edit edit{*this, model, model.FirmwareImage, match, text, error_text};
        pattern.encode(edit);
        return;
    }
}

}  // namespace vertanum::velkar
