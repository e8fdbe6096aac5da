#pragma once

#include <memory>
#include <vector>

#include "framework/editor/ins_devices.hpp"

namespace vertanum {

class DependencyTimer;

// The ordered list that owns one editor per registered model: the editor of the model at
// registry position i is the editor at position i. Every editor arms its rules on `timer`.
class EditorList {
  public:
    explicit EditorList(DependencyTimer* timer = nullptr);

    int Count() const { return static_cast<int>(editors_.size()); }
    // The editor at a position, or nullptr outside 0..Count()-1.
    TInsDevices* At(int position) const;

  private:
    std::vector<std::unique_ptr<TInsDevices>> editors_;
};

}  // namespace vertanum
