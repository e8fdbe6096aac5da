#pragma once

#include <memory>
#include <optional>
#include <string>

#include "config/configuration_file.hpp"
#include "framework/device_registry.hpp"
#include "framework/editor/dependency_timer.hpp"
#include "framework/editor/editor_host.hpp"
#include "framework/editor/editor_list.hpp"
#include "framework/messages.hpp"
#include "resources/resource_store.hpp"

namespace vertanum {

// A document read from its file with its rows built apart from any window, the rules its build
// armed run: what an open document is compared with. It has a registry of its own, so the open
// document is never touched.
class DocumentToCompare {
  public:
    // The document of the file at `path`. Nothing, with what to tell the user in `why`, when the
    // file holds no configuration of a known model or cannot be loaded.
    static std::unique_ptr<DocumentToCompare> Open(const std::string& path,
                                                   const resources::ResourceStore& resources,
                                                   std::string& why);

    int Position() const { return position_; }
    TDevices& Model() const { return *registry_.At(position_); }
    TInsDevices& Editor() const { return *editors_.At(position_); }
    const RowModel& Rows() const { return *Editor().Rows(); }
    const config::IniDocument& File() const { return file_->Document(); }

    DocumentToCompare(const DocumentToCompare&) = delete;
    DocumentToCompare& operator=(const DocumentToCompare&) = delete;

  private:
    explicit DocumentToCompare(const resources::ResourceStore& resources)
        : registry_(DeviceContext{&messages_, &resources}) {}

    RecordingMessages messages_;
    DeviceRegistry registry_;
    DependencyTimer timer_;
    EditorList editors_{&timer_};
    HeadlessEditorHost host_;
    std::optional<config::ConfigurationFile> file_;
    int position_ = -1;
};

}  // namespace vertanum
