#include "devices/dorimen/dorimen.hpp"
#include "devices/dorimen/dorimen34_editors.hpp"
#include "devices/dorimen/dorimen_editor.hpp"
#include "devices/frastoven/frastoven.hpp"
#include "devices/frastoven/frastoven_a_editor.hpp"
#include "devices/frastoven/frastoven_n_editor.hpp"
#include "devices/frastoven/frastoven_pt_editor.hpp"
#include "devices/krv/krv.hpp"
#include "devices/krv/krv_editor.hpp"
#include "devices/qirel/qirel.hpp"
#include "devices/qirel/qirel_editor.hpp"
#include "devices/qv710/qv710.hpp"
#include "devices/qv710/qv710_editors.hpp"
#include "devices/velkar/velkar.hpp"
#include "devices/velkar/velkar_editor.hpp"
#include "devices/velkar/velkar_mod_editors.hpp"
#include "devices/velkar/velkar_pt_editor.hpp"
#include "framework/device_registry.hpp"
#include "framework/editor/ins_devices.hpp"

namespace vertanum {
namespace {

template <typename Model>
std::unique_ptr<TDevices> Make(const DeviceContext& context) {
    return std::make_unique<Model>(context);
}

template <typename Editor>
std::unique_ptr<TInsDevices> Edit() {
    return std::make_unique<Editor>();
}

}  // namespace

const std::vector<RegisteredModel>& RegisteredModels() {
    // The order is significant: device picker, editor list and file-type detection follow it.
    static const std::vector<RegisteredModel> models = {
        {Make<TQV710P001>, Edit<TInsQV710P001Devices>, 0},      // 0
        {Make<TQV710P002>, Edit<TInsQV710P002Devices>, 0},      // 1
        {Make<TQV710P003>, Edit<TInsQV710P003Devices>, 0},      // 2
        {Make<TQV710U001>, Edit<TInsQV710U001Devices>, 0},      // 3
        {Make<TQV710U002>, Edit<TInsQV710U002Devices>, 0},      // 4
        {Make<TQV710U003>, Edit<TInsQV710U003Devices>, 0},      // 5
        {Make<TQV710U004>, Edit<TInsQV710U004Devices>, 0},      // 6
        {Make<TKRV>, Edit<TInsKRVDevices>, 6},                  // 7
        {Make<TVelkar>, Edit<TInsVelkarDevices>, 4},            // 8
        {Make<TVelkarPT>, Edit<TInsVelkarPTDevices>, 4},        // 9
        {Make<TVelkar8A>, Edit<TInsVelkar8ADevices>, 5},        // 10
        {Make<TVelkar8B>, Edit<TInsVelkar8BDevices>, 5},        // 11
        {Make<TVelkar8C>, Edit<TInsVelkar8CDevices>, 5},        // 12
        {Make<TVelkar9>, Edit<TInsVelkar9Devices>, 5},          // 13
        {Make<TVelkarIMP>, Edit<TInsVelkarIMPDevices>, 4},      // 14
        {Make<TDorimen>, Edit<TInsDorimenDevices>, 3},          // 15
        {Make<TDorimen34>, Edit<TInsDorimen34Devices>, 3},      // 16
        {Make<TDorimenTech>, Edit<TInsDorimenTechDevices>, 3},  // 17
        {Make<TFrastovenA>, Edit<TInsFrastovenADevices>, 1},    // 18
        {Make<TFrastovenN>, Edit<TInsFrastovenNDevices>, 1},    // 19
        {Make<TFrastovenPT>, Edit<TInsFrastovenPTDevices>, 1},  // 20
        {Make<TQirel>, Edit<TInsQirelDevices>, 2},              // 21
        {Make<TBUKVelkar>, Edit<TInsZOZVelkarDevices>, 4},      // 22
    };
    return models;
}

}  // namespace vertanum
