#include "framework/editor/editor_list.hpp"

#include "framework/device_registry.hpp"

namespace vertanum {

EditorList::EditorList(DependencyTimer* timer) {
    for (const RegisteredModel& entry : RegisteredModels()) {
        editors_.push_back(entry.editor());
        editors_.back()->AttachTimer(timer);
    }
}

TInsDevices* EditorList::At(int position) const {
    if (position < 0 || position >= Count()) return nullptr;
    return editors_[static_cast<std::size_t>(position)].get();
}

}  // namespace vertanum
