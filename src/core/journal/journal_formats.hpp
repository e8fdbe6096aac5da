#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "journal/journal_entry.hpp"

namespace vertanum::journal {

// The entries as CSV (RFC 4180, UTF-8, a header of Russian column names): for a spreadsheet.
std::string JournalCsv(const std::vector<JournalEntry>& entries);

// The entries as a JSON array of objects with every field.
std::string JournalJson(const std::vector<JournalEntry>& entries);

// One line an entry for a person on a terminal: local time, duration, model, result, cable,
// signature, document and the message's first line, separated by tabs; every value escaped as
// a message quotes it.
std::string JournalListing(const std::vector<JournalEntry>& entries);

// "mm:ss" of a duration, with hours in front where there are any ("1:02:05").
std::string DurationText(std::uint64_t milliseconds);

// The first line of a message.
std::string FirstLine(const std::string& message);

// A moment of the machine's local time: "2026-12-13" (its midnight), "2026-12-13 14:30",
// "2026-12-13T14:30:05". Nothing for anything else, a day or time that does not exist included.
std::optional<std::int64_t> ParseLocalMoment(const std::string& text);

}  // namespace vertanum::journal
