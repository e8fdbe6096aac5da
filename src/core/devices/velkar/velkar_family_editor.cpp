#include "devices/velkar/velkar_family_editor.hpp"

namespace vertanum::velkar {

void TInsVelkarFamilyDevices::BuildRows(RowModel& rows, TDevices& model,
                                        ProgressDisplay& progress) {
    map_.Build(rows, model, progress);
}

void TInsVelkarFamilyDevices::ApplyValue(const std::string& row_name, const std::string& text,
                                         std::string& error_text, TDevices& model) {
    if (const Node* stored = map_.Apply(row_name, text, error_text, model)) {
        FollowEntry(*stored, text, model);
    }
}

}  // namespace vertanum::velkar
