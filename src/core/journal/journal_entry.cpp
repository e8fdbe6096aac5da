#include "journal/journal_entry.hpp"

#include <pwd.h>
#include <unistd.h>

#include <chrono>
#include <ctime>
#include <filesystem>
#include <vector>

#include "framework/devices.hpp"
#include "journal/sha256.hpp"

namespace vertanum::journal {
namespace {

std::string TimeText(std::int64_t unix_ms, bool utc, const char* format) {
    const std::time_t seconds = static_cast<std::time_t>(unix_ms / 1000);
    std::tm parts{};
    if (utc ? !gmtime_r(&seconds, &parts) : !localtime_r(&seconds, &parts)) return {};
    char text[64];
    const std::size_t length = std::strftime(text, sizeof text, format, &parts);
    return std::string(text, length);
}

std::string UserName() {
    // The account the run ran as, not what the environment claims.
    const uid_t uid = ::geteuid();
    std::vector<char> buffer(16384);
    passwd entry{};
    passwd* found = nullptr;
    if (::getpwuid_r(uid, &entry, buffer.data(), buffer.size(), &found) == 0 && found &&
        found->pw_name) {
        return found->pw_name;
    }
    return "uid " + std::to_string(uid);
}

std::string HostName() {
    char name[256] = {};
    if (::gethostname(name, sizeof name - 1) != 0) return {};
    return name;
}

std::string LinesOf(std::string message) {
    for (char& c : message) {
        if (c == '\r') c = '\n';
    }
    return message;
}

std::string AbsolutePath(const std::string& path) {
    if (path.empty()) return path;
    std::error_code error;
    const std::filesystem::path absolute = std::filesystem::absolute(path, error);
    return error ? path : absolute.lexically_normal().string();
}

}  // namespace

std::string ResultKey(hardware::RunOutcome outcome) {
    switch (outcome) {
        case hardware::RunOutcome::Success:
            return "success";
        case hardware::RunOutcome::Declined:
            return "declined";
        case hardware::RunOutcome::Stopped:
            return "stopped";
        case hardware::RunOutcome::Failure:
            break;
    }
    return "failure";
}

std::string ResultWord(const std::string& key) {
    if (key == "success") return "успех";
    if (key == "declined") return "отменено";
    if (key == "stopped") return "остановлено";
    if (key == "failure") return "отказ";
    return key;
}

std::string UtcText(std::int64_t unix_ms) {
    return TimeText(unix_ms, true, "%Y-%m-%dT%H:%M:%SZ");
}

std::string LocalText(std::int64_t unix_ms) {
    return TimeText(unix_ms, false, "%Y-%m-%d %H:%M:%S %z");
}

JournalEntry EntryOfRun(const hardware::RunRecord& record, const std::string& document_path) {
    JournalEntry entry;
    entry.started_ms =
        std::chrono::duration_cast<std::chrono::milliseconds>(record.started.time_since_epoch())
            .count();
    entry.started_utc = UtcText(entry.started_ms);
    entry.started_local = LocalText(entry.started_ms);
    entry.duration_ms = record.duration_ms;
    entry.user = UserName();
    entry.host = HostName();
    entry.program_version = VERTANUM_VERSION;
    if (const TDevices* model = record.model) {
        entry.model_class = model->ClassName();
        entry.model_name = model->Name;
        entry.model_caption = model->Caption;
        entry.flash_sha256 = Sha256Hex(model->FirmwareImage);
        if (!model->EepromImage.empty()) entry.eeprom_sha256 = Sha256Hex(model->EepromImage);
    }
    entry.document_path = AbsolutePath(document_path);
    entry.port = record.port;
    entry.cable_key = record.cable_key;
    entry.simulated = record.simulated;
    entry.signature = record.signature;
    entry.sck_phase_us = record.sck_phase_us;
    entry.result = ResultKey(record.outcome);
    entry.message = LinesOf(record.message);
    return entry;
}

}  // namespace vertanum::journal
