/*
 * Runs a registered rule set by number; an empty function runs nothing.
 */
#include "framework/editor/rule_sets.hpp"

namespace vertanum {

void RuleSetRegistry::Run(int number, RowModel& rows) const {
    auto it = sets_.find(number);
    if (it != sets_.end() && it->second) it->second(rows);
}

}  // namespace vertanum
