#include "devices/dorimen/dorimen_rules.hpp"
#include "devices/velkar/velkar_rules.hpp"
#include "framework/editor/rule_sets.hpp"

namespace vertanum {

const RuleSetRegistry& StandardRuleSets() {
    static const RuleSetRegistry rules = [] {
        RuleSetRegistry r;
        r.Register(kDorimenRuleSet, RunDorimenRules);
        r.Register(kVelkarRuleSet, RunVelkarRules);
        return r;
    }();
    return rules;
}

}  // namespace vertanum
