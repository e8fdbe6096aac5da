#pragma once

#include <functional>
#include <string>
#include <vector>

#include "devices/velkar/velkar_rows.hpp"
#include "framework/editor/ins_devices.hpp"
#include "framework/editor/name_patterns.hpp"

namespace vertanum::velkar {

class TInsVelkarFamilyDevices;

// One edit as an encoder sees it: the row Name's match, the value text, the image it goes into
// and the refusal to give back.
struct Edit {
    TInsVelkarFamilyDevices& editor;
    TDevices& model;
    Image& image;
    const std::smatch& name;
    const std::string& text;
    std::string& error;

    // The number in group `group` of the Name; -1 when it is too long to be a row's number.
    int Number(std::size_t group) const;
};

// A row Name pattern and what an edit of a row of that Name stores.
struct NamePattern {
    std::regex name;
    std::function<void(Edit&)> encode;
};
using NamePatterns = std::vector<NamePattern>;

// Appends `more` to `patterns`, in order.
void Append(NamePatterns& patterns, NamePatterns more);

// The editors of the Velkar family: every row is recognised by the first of the map's Name
// patterns that matches it, in the map's order; a Name that none matches changes nothing.
class TInsVelkarFamilyDevices : public TInsDevices {
  public:
    // Arms the map's rule set after an edit that other rows depend on; nothing for a map without
    // rules.
    void RulesFollowEdit();

  protected:
    TInsVelkarFamilyDevices(std::string name, int rule_set)
        : TInsDevices(std::move(name)), rule_set_(rule_set) {}

    void ApplyValue(const std::string& row_name, const std::string& text, std::string& error_text,
                    TDevices& model) override;
    int RuleSetAfterBuild() const override { return rule_set_; }

    // The map's Name patterns in matching order; made once per map.
    virtual const NamePatterns& Patterns() const = 0;

  private:
    int rule_set_;
};

}  // namespace vertanum::velkar
