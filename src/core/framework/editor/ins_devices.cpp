#include "framework/editor/ins_devices.hpp"

#include <algorithm>
#include <exception>
#include <vector>

#include "framework/conversion_error.hpp"
#include "framework/editor/dependency_timer.hpp"
#include "framework/editor/row_map.hpp"
#include "framework/editor/standard_codecs.hpp"

namespace vertanum {
namespace {

// Brings the status label and progress display back to rest: the end of the build sequence.
void ResetProgress(ProgressDisplay& progress) {
    progress.SetPosition(100);
    progress.SetStatus(kStatusAfterLoading);
    progress.ShowPercentage(false);
    progress.SetPosition(0);
}

// Enables the host again when the build leaves, however it leaves.
class HostDisabled {
  public:
    explicit HostDisabled(EditorHost& host) : host_(host) { host_.SetEnabled(false); }
    ~HostDisabled() { host_.SetEnabled(true); }
    HostDisabled(const HostDisabled&) = delete;
    HostDisabled& operator=(const HostDisabled&) = delete;

  private:
    EditorHost& host_;
};

std::vector<std::string> ValuesInDisplayOrder(const RowModel& rows) {
    std::vector<std::string> values;
    values.reserve(rows.Count());
    rows.ForEach([&](const Row& row, int) { values.push_back(row.Value()); });
    return values;
}

}  // namespace

// The host and the timer may be gone by now (the window is being destroyed), so the rows simply
// go with the editor.
TInsDevices::~TInsDevices() = default;

std::int32_t TInsDevices::BuildEditor(EditorHost& host, TDevices& model) {
    build_failure_.clear();
    if (rows_) CloseEditor();

    std::int32_t result = model.LoadFactoryImage();
    if (result < 0) return result;
    if (model.HasFile()) {
        result = model.LoadConfig();
        if (result < 0) return result;
    }

    ProgressDisplay& progress = host.Progress();
    {
        HostDisabled disabled(host);
        progress.SetStatus(kLoadingParametersStatus);
        host.Repaint();
        progress.ShowPercentage(true);
        progress.SetPosition(0);

        auto rows = std::make_unique<RowModel>();
        try {
            RowUpdateBatch batch(*rows);
            BuildRows(*rows, model, progress);
        } catch (const std::exception& e) {
            build_failure_ = e.what();
        } catch (...) {
            build_failure_ = "unknown failure while building the parameter rows";
        }
        ResetProgress(progress);
        if (!build_failure_.empty()) return kEditorBuildFailed;

        stored_values_ = ValuesInDisplayOrder(*rows);
        rows_ = std::move(rows);
        host_ = &host;
        host.ShowRows(*rows_);
    }
    if (const int rules = RuleSetAfterBuild(); rules != 0) ArmDependencyTimer(rules);
    return 0;
}

void TInsDevices::ApplyEditor(const std::string& row_name, const std::string& text,
                              std::string& error_text, TDevices& model) {
    error_text.clear();
    // An edit lands whole or not at all: a map that wrote part of a value and then refused or
    // failed must not leave a half-encoded parameter in the images that are saved and programmed.
    std::vector<std::uint8_t> firmware = model.FirmwareImage;
    std::vector<std::uint8_t> eeprom = model.EepromImage;
    try {
        ApplyValue(row_name, text, error_text, model);
    } catch (const ConversionError& e) {
        error_text = e.what();
    } catch (...) {
        error_text = kEditFailedText;
    }
    if (!error_text.empty()) {
        shown_again_.clear();
        model.FirmwareImage = std::move(firmware);
        model.EepromImage = std::move(eeprom);
    }
}

template <typename Show>
bool TInsDevices::ShowStoredValuesWhere(TDevices& model, Show show) {
    if (!rows_) return false;
    RowModel fresh;
    SilentProgress progress;
    try {
        BuildRows(fresh, model, progress);
    } catch (...) {
        // The images were accepted by the map a moment ago; a map that cannot read them back is
        // broken, and the rows keep what they show rather than lose it.
        return false;
    }
    const std::vector<Row*> live = rows_->DisplayOrder();
    const std::vector<Row*> now = fresh.DisplayOrder();
    // The maps make the same rows from any images; a map that did not is left as it is.
    if (live.size() != now.size() || stored_values_.size() != now.size()) return false;
    for (std::size_t i = 0; i < live.size(); ++i) {
        Row& row = *live[i];
        const std::string& value = now[i]->Value();
        if (row.Name() != now[i]->Name()) continue;
        if (show(row, stored_values_[i], value) && row.Value() != value) row.SetValue(value);
        stored_values_[i] = value;
    }
    return true;
}

void TInsDevices::ShowStoredValues(TDevices& model, const Row& edited) {
    std::vector<std::string> shown_again = std::move(shown_again_);
    shown_again_.clear();
    auto asked = [&](const Row& row) {
        return std::find(shown_again.begin(), shown_again.end(), row.Name()) != shown_again.end();
    };
    ShowStoredValuesWhere(model,
                          [&](const Row& row, const std::string& was, const std::string& now) {
                              return now != was || &row == &edited || asked(row);
                          });
}

void TInsDevices::ShowRestoredImages(TDevices& model) {
    shown_again_.clear();
    // Every row, not only those whose bytes changed: a value a rule set is set again by the rules.
    ShowStoredValuesWhere(model,
                          [](const Row&, const std::string&, const std::string&) { return true; });
    if (const int rules = RuleSetAfterBuild(); rules != 0) ArmDependencyTimer(rules);
}

void TInsDevices::CloseEditor() {
    if (!rows_) return;
    if (timer_) timer_->Disarm();
    if (host_) host_->RemoveRows(*rows_);
    host_ = nullptr;
    rows_.reset();
}

void TInsDevices::ArmDependencyTimer(int rule_set) {
    if (timer_) timer_->Arm(rule_set);
}

int TInsDevices::RuleSetArmedBy(const rowmap::Node& row) const {
    return row.arms_rules ? RuleSetAfterBuild() : 0;
}

void TInsDevices::FollowEntry(const rowmap::Node& row, const std::string& text, TDevices& model) {
    const bool checked = text == rowmap::kChecked;
    for (const rowmap::FixedValue& fixed : row.fixes_while_checked) {
        const rowmap::Node* node = Table() ? Table()->ValueRow(fixed.name) : nullptr;
        if (!node) continue;
        if (checked) {
            std::string ignored;
            node->codec->apply(*node, fixed.text, ignored, model);
        }
        Row* shown = Rows() ? Rows()->Find(fixed.name) : nullptr;
        if (!shown) continue;
        if (checked) shown->SetValue(rowmap::Decode(*node, model));
        shown->SetReadOnly(checked);
    }
    for (const std::string& name : row.shows_again) ShowAgainAfterEdit(name);
    if (const int rule_set = RuleSetArmedBy(row); rule_set != 0) ArmDependencyTimer(rule_set);
}

}  // namespace vertanum
