#include "journal/journal_formats.hpp"

#include <cstdio>
#include <ctime>
#include <regex>

#include "text/json_string.hpp"
#include "text/shown_text.hpp"

namespace vertanum::journal {
namespace {

std::string PhaseText(double phase_us) {
    char text[32];
    std::snprintf(text, sizeof text, "%g", phase_us);
    return text;
}

// A field quoted where it has to be: a comma, a quote or a line break in it.
std::string CsvField(const std::string& value) {
    if (value.find_first_of(",\"\r\n") == std::string::npos) return value;
    std::string quoted = "\"";
    for (char c : value) {
        quoted += c;
        if (c == '"') quoted += '"';
    }
    return quoted + "\"";
}

std::string CsvLine(const std::vector<std::string>& fields) {
    std::string line;
    for (const std::string& field : fields) line += (line.empty() ? "" : ",") + CsvField(field);
    return line + "\n";
}

}  // namespace

std::string DurationText(std::uint64_t milliseconds) {
    const std::uint64_t seconds = milliseconds / 1000;
    char text[40];
    if (seconds >= 3600) {
        std::snprintf(text, sizeof text, "%llu:%02llu:%02llu",
                      static_cast<unsigned long long>(seconds / 3600),
                      static_cast<unsigned long long>(seconds / 60 % 60),
                      static_cast<unsigned long long>(seconds % 60));
    } else {
        std::snprintf(text, sizeof text, "%02llu:%02llu",
                      static_cast<unsigned long long>(seconds / 60),
                      static_cast<unsigned long long>(seconds % 60));
    }
    return text;
}

std::string FirstLine(const std::string& message) {
    return message.substr(0, message.find('\n'));
}

std::string JournalCsv(const std::vector<JournalEntry>& entries) {
    std::string csv =
        CsvLine({"№", "Время (UTC)", "Время (местное)", "Длительность, мс", "Пользователь",
                 "Компьютер", "Версия программы", "Модель", "Название модели", "Документ",
                 "SHA-256 flash", "SHA-256 EEPROM", "Порт", "Кабель", "Имитация", "Сигнатура",
                 "Полупериод SCK, мкс", "Результат", "Сообщение"});
    for (const JournalEntry& e : entries) {
        csv +=
            CsvLine({std::to_string(e.id), e.started_utc, e.started_local,
                     std::to_string(e.duration_ms), e.user, e.host, e.program_version, e.model_name,
                     e.model_caption, e.document_path, e.flash_sha256, e.eeprom_sha256,
                     std::to_string(e.port), e.cable_key, e.simulated ? "да" : "нет", e.signature,
                     PhaseText(e.sck_phase_us), ResultWord(e.result), e.message});
    }
    return csv;
}

std::string JournalJson(const std::vector<JournalEntry>& entries) {
    std::string out = "[";
    bool first = true;
    for (const JournalEntry& e : entries) {
        out += first ? "\n  {" : ",\n  {";
        first = false;
        auto text = [&out](const char* key, const std::string& value, bool comma = true) {
            out += std::string("\"") + key + "\": ";
            text::AppendJsonString(out, value);
            if (comma) out += ", ";
        };
        out += "\"id\": " + std::to_string(e.id) + ", ";
        text("startedUtc", e.started_utc);
        text("startedLocal", e.started_local);
        out += "\"durationMs\": " + std::to_string(e.duration_ms) + ", ";
        text("user", e.user);
        text("host", e.host);
        text("programVersion", e.program_version);
        text("modelClass", e.model_class);
        text("model", e.model_name);
        text("modelCaption", e.model_caption);
        text("document", e.document_path);
        text("flashSha256", e.flash_sha256);
        text("eepromSha256", e.eeprom_sha256);
        out += "\"port\": " + std::to_string(e.port) + ", ";
        text("cable", e.cable_key);
        out += std::string("\"simulated\": ") + (e.simulated ? "true" : "false") + ", ";
        text("signature", e.signature);
        out += "\"sckPhaseUs\": " + PhaseText(e.sck_phase_us) + ", ";
        text("result", e.result);
        text("message", e.message, false);
        out += "}";
    }
    out += first ? "]\n" : "\n]\n";
    return out;
}

std::string JournalListing(const std::vector<JournalEntry>& entries) {
    std::string out;
    for (const JournalEntry& e : entries) {
        const std::string cable = e.simulated ? "sim" : e.cable_key;
        const std::vector<std::string> fields = {
            e.started_local,
            DurationText(e.duration_ms),
            text::ShownValue(e.model_name),
            ResultWord(e.result),
            text::ShownValue(cable.empty() ? "-" : cable),
            e.signature.empty() ? "-" : text::ShownValue(e.signature),
            e.document_path.empty() ? "(не сохранён)" : text::ShownPath(e.document_path),
            text::ShownValue(FirstLine(e.message), 200)};
        std::string line;
        for (const std::string& field : fields) line += (line.empty() ? "" : "\t") + field;
        out += line + "\n";
    }
    return out;
}

std::optional<std::int64_t> ParseLocalMoment(const std::string& text) {
    static const std::regex kMoment(
        R"((\d{4})-(\d{2})-(\d{2})(?:[ T](\d{2}):(\d{2})(?::(\d{2}))?)?)");
    std::smatch m;
    if (!std::regex_match(text, m, kMoment)) return std::nullopt;
    auto number = [&m](int group) { return m[group].matched ? std::stoi(m[group].str()) : 0; };
    std::tm parts{};
    parts.tm_year = number(1) - 1900;
    parts.tm_mon = number(2) - 1;
    parts.tm_mday = number(3);
    parts.tm_hour = number(4);
    parts.tm_min = number(5);
    parts.tm_sec = number(6);
    parts.tm_isdst = -1;
    const std::tm asked = parts;
    const std::time_t seconds = std::mktime(&parts);
    // mktime carries a 31st of February into March: such a day was not meant.
    if (seconds == static_cast<std::time_t>(-1) || parts.tm_year != asked.tm_year ||
        parts.tm_mon != asked.tm_mon || parts.tm_mday != asked.tm_mday || asked.tm_hour > 23 ||
        asked.tm_min > 59 || asked.tm_sec > 59) {
        return std::nullopt;
    }
    return static_cast<std::int64_t>(seconds) * 1000;
}

}  // namespace vertanum::journal
