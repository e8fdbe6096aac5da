#include "framework/devices.hpp"

#include <algorithm>
#include <stdexcept>

#include "framework/document_files.hpp"

namespace vertanum {
namespace {

[[noreturn]] void NoBody(const TDevices& model, const char* operation) {
    throw std::logic_error(model.ClassName() + "::" + operation + " has no body");
}

class NullMessages : public Messages {
  public:
    MessageAnswer Show(const MessageBox& box) override { return box.default_answer; }
};

}  // namespace

std::int32_t TDevices::LoadFactoryImage() {
    NoBody(*this, "LoadFactoryImage");
}
std::int32_t TDevices::LoadConfig() {
    NoBody(*this, "LoadConfig");
}
std::int32_t TDevices::SaveConfig() {
    NoBody(*this, "SaveConfig");
}
std::int32_t TDevices::ProgramDevice(ProgressDisplay&, std::uint16_t) {
    NoBody(*this, "ProgramDevice");
}

Messages& TDevices::messages() const {
    static NullMessages none;
    return context_.messages ? *context_.messages : none;
}

bool TDevices::LoadResource(const std::string& resource_name, std::vector<std::uint8_t>& image,
                            const std::string& failure_message, resources::ResourceOrigin* origin) {
    resources::ResourceLookup found;
    if (context_.resources) {
        found = context_.resources->Find(resource_name);
    } else {
        found.resource = resources::ResourceStore::FindEmbedded(resource_name);
    }
    if (!found.resource) {
        std::string text = failure_message;
        if (!found.error.empty()) text += "\r" + found.error;
        messages().Error(text);
        return false;
    }
    const auto& bytes = found.resource->bytes;
    if (bytes.size() > image.size() &&
        found.resource->origin == resources::ResourceOrigin::UserFolder) {
        // Longer than the chip's memory: most likely the image of another model, and cutting it
        // short would write a program that is not whole.
        messages().Error(failure_message + "\r" + found.resource->path +
                         ": образ длиннее памяти модели (" + std::to_string(bytes.size()) +
                         " байт, а память — " + std::to_string(image.size()) + " байт)");
        return false;
    }
    std::copy_n(bytes.begin(), std::min(bytes.size(), image.size()), image.begin());
    if (origin) *origin = found.resource->origin;
    return true;
}

std::int32_t TDevices::LoadEepromAndProgram(const std::string& eeprom_resource,
                                            const std::string& program_resource) {
    if (!eeprom_resource.empty()) {
        LoadResource(eeprom_resource, EepromImage, "Невозможно загрузить заводскую прошивку, EEP");
    }
    if (!LoadResource(program_resource, FirmwareImage,
                      "Невозможно загрузить заводскую прошивку, ROM", &FirmwareOrigin)) {
        return kFactoryImageMissing;
    }
    return 0;
}

std::optional<config::ConfigurationFile> TDevices::OpenConfigForLoad() {
    config::FileError error;
    auto file = config::ConfigurationFile::Open(FileName, &error);
    if (!file) {
        messages().Error(error.message);
        return file;
    }
    FileAsLoaded.reset();
    if (file->AsRead() && file->AsRead()->content) {
        FileAsLoaded = FileAsSeen{FileName, *file->AsRead()->content};
    }
    return file;
}

void TDevices::ReadNameBack(const config::ConfigurationFile& file) {
    Name = file.ReadString(config::kDevicesSection, "Name", "-1");
}

std::vector<config::IniEntry> TDevices::OwnedKeys() {
    config::ConfigurationFile keys("");
    keys_only_ = &keys;
    try {
        SaveConfig();
    } catch (...) {
        keys_only_ = nullptr;
        throw;
    }
    keys_only_ = nullptr;
    return keys.Document().Entries();
}

std::int32_t TDevices::SaveWith(const std::function<void(config::ConfigurationFile&)>& write_keys) {
    if (keys_only_ != nullptr) {
        try {
            keys_only_->WriteString(config::kDevicesSection, "Name", Name);
            keys_only_->WriteString(config::kDevicesSection, "Type", ClassName());
            write_keys(*keys_only_);
        } catch (const std::invalid_argument&) {
            // A name the file cannot hold is the save's refusal to make, not this listing's.
        }
        return 0;
    }
    config::FileError error;
    auto file = SaveAsNewFile ? std::optional(config::ConfigurationFile::Replacing(FileName))
                              : config::ConfigurationFile::Open(FileName, &error);
    if (!file) {
        messages().Error("Невозможно сохранить файл " + FileName + ".\r" + error.message);
        return kConfigNotSaved;
    }
    // Updating the file in place over what another program wrote since it was loaded would throw
    // that program's work away. (A file that has gone is written afresh: nothing is lost.)
    const auto& on_disk = file->AsRead();
    if (!SaveAsNewFile && FileAsLoaded && FileAsLoaded->path == FileName && on_disk &&
        on_disk->content && *on_disk->content != FileAsLoaded->fingerprint) {
        messages().Error(ChangedOnDiskMessage(FileName));
        return kConfigChangedOnDisk;
    }
    try {
        file->WriteString(config::kDevicesSection, "Name", Name);
        file->WriteString(config::kDevicesSection, "Type", ClassName());
        write_keys(*file);
    } catch (const std::invalid_argument& e) {
        messages().Error("Невозможно сохранить файл " + FileName + ".\r" + e.what());
        return kConfigNotSaved;
    }
    // Saved under another name, the document's codes go along: the new file is no more readable
    // than the file they were read from.
    const std::string made_from =
        FileAsLoaded && FileAsLoaded->path != FileName ? FileAsLoaded->path : std::string();
    if (!file->Save(&error, KeepPreviousAs, made_from)) {
        if (error.changed_on_disk) {
            messages().Error(ChangedOnDiskMessage(FileName));
            return kConfigChangedOnDisk;
        }
        messages().Error(error.message + ".\rФайл на диске не изменён.");
        return kConfigNotSaved;
    }
    FileAsLoaded = FileAsSeen{FileName, file->Fingerprint()};
    return 0;
}

}  // namespace vertanum
