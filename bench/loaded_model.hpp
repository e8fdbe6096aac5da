#pragma once

// A new document of the model at a registry position, from the built-in images only: what the
// programming benchmarks program.
#include "framework/device_registry.hpp"
#include "framework/messages.hpp"
#include "resources/resource_store.hpp"

namespace vertanum::bench {

struct LoadedModel {
    explicit LoadedModel(int position)
        : resources(""), registry(DeviceContext{&messages, &resources}) {
        registry.BuildDeviceRegistry();
        model = registry.At(position);
        model->LoadFactoryImage();
    }
    RecordingMessages messages;
    resources::ResourceStore resources;
    DeviceRegistry registry;
    TDevices* model = nullptr;
};

}  // namespace vertanum::bench
