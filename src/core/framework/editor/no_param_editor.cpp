#include "framework/editor/no_param_editor.hpp"

#include "framework/editor/row_map.hpp"

namespace vertanum {

const rowmap::Map* TInsNoParamDevices::Table() const {
    static const rowmap::Map map({rowmap::Heading(kRowName, kCaption)}, {});
    return &map;
}

void TInsNoParamDevices::BuildRows(RowModel& rows, TDevices& model, ProgressDisplay& progress) {
    Table()->Build(rows, model, progress);
}

void TInsNoParamDevices::ApplyValue(const std::string&, const std::string&, std::string&,
                                    TDevices&) {}

}  // namespace vertanum
