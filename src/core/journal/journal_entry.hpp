#pragma once

#include <cstdint>
#include <string>

#include "hardware/run_record.hpp"

namespace vertanum::journal {

// One programming run as the journal keeps it. It holds what identifies the configuration (the
// SHA-256 of each image written), never a code or a parameter's value.
struct JournalEntry {
    std::int64_t id = 0;          // its place in the journal; 0 before it is kept
    std::int64_t started_ms = 0;  // milliseconds since 1970-01-01 UTC
    std::string started_utc;      // "2026-12-13T17:42:54Z"
    std::string started_local;    // "2026-12-13 20:42:54 +0300", as the machine's clock
    std::uint64_t duration_ms = 0;
    std::string user;
    std::string host;
    std::string program_version;
    std::string model_class;    // "TKRV"
    std::string model_name;     // "KRV"
    std::string model_caption;  // the model's Russian caption
    std::string document_path;  // empty for a document never saved
    std::string flash_sha256;   // of the program-memory image written
    std::string eeprom_sha256;  // of the EEPROM image; empty for a chip without one
    int port = 0;
    std::string cable_key;
    bool simulated = false;
    std::string signature;  // "1E 93 07"; empty when none was read
    double sck_phase_us = 0.0;
    std::string result;   // "success", "failure", "declined", "stopped"
    std::string message;  // lines separated by '\n'
};

// The word a result is stored under, and the one shown to a person ("успех", "отказ", …).
std::string ResultKey(hardware::RunOutcome outcome);
std::string ResultWord(const std::string& key);

// The entry of a run that ended: times, user and host, this program's version, the model and
// the hashes of its images (what the run wrote), and what the run said.
JournalEntry EntryOfRun(const hardware::RunRecord& record, const std::string& document_path);

// "2026-12-13T17:42:54Z" and "2026-12-13 20:42:54 +0300" for a moment.
std::string UtcText(std::int64_t unix_ms);
std::string LocalText(std::int64_t unix_ms);

}  // namespace vertanum::journal
