#include "devices/dorimen/dorimen34_editors.hpp"
#include "devices/dorimen/dorimen_editor.hpp"
#include "devices/dorimen/dorimen_rules.hpp"
#include "devices/frastoven/frastoven_a_editor.hpp"
#include "devices/frastoven/frastoven_n_editor.hpp"
#include "devices/frastoven/frastoven_pt_editor.hpp"
#include "devices/krv/krv_editor.hpp"
#include "devices/qirel/qirel_editor.hpp"
#include "devices/qv710/qv710_editors.hpp"
#include "devices/velkar/velkar_editor.hpp"
#include "devices/velkar/velkar_mod_editors.hpp"
#include "devices/velkar/velkar_pt_editor.hpp"
#include "devices/velkar/velkar_rules.hpp"
#include "framework/editor/editor_list.hpp"
#include "framework/editor/rule_sets.hpp"

namespace vertanum {
namespace {

template <typename Editor>
std::unique_ptr<TInsDevices> Make() {
    return std::make_unique<Editor>();
}

}  // namespace

const std::vector<EditorFactory>& RegisteredEditors() {
    // The same order as the device registry: the position of a model is that of its editor.
    static const std::vector<EditorFactory> editors = {
        Make<TInsQV710P001Devices>,    // 0
        Make<TInsQV710P002Devices>,    // 1
        Make<TInsQV710P003Devices>,    // 2
        Make<TInsQV710U001Devices>,    // 3
        Make<TInsQV710U002Devices>,    // 4
        Make<TInsQV710U003Devices>,    // 5
        Make<TInsQV710U004Devices>,    // 6
        Make<TInsKRVDevices>,          // 7
        Make<TInsVelkarDevices>,       // 8
        Make<TInsVelkarPTDevices>,     // 9
        Make<TInsVelkar8ADevices>,     // 10
        Make<TInsVelkar8BDevices>,     // 11
        Make<TInsVelkar8CDevices>,     // 12
        Make<TInsVelkar9Devices>,      // 13
        Make<TInsVelkarIMPDevices>,    // 14
        Make<TInsDorimenDevices>,      // 15
        Make<TInsDorimen34Devices>,    // 16
        Make<TInsDorimenTechDevices>,  // 17
        Make<TInsFrastovenADevices>,   // 18
        Make<TInsFrastovenNDevices>,   // 19
        Make<TInsFrastovenPTDevices>,  // 20
        Make<TInsQirelDevices>,        // 21
        Make<TInsZOZVelkarDevices>,    // 22
    };
    return editors;
}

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
