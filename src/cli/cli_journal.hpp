#pragma once

#include <string>

#include "hardware/run_record.hpp"

namespace vertanum::cli {

// Keeps a programming run that ended in the user's journal (ProgrammingJournal::DefaultPath),
// `document_path` being the file the images came from (empty for a document never saved). A
// journal that cannot be written is said once on stderr; the run's outcome and exit code stay
// what they were. False when the run was not kept.
bool KeepInJournal(const hardware::RunRecord& record, const std::string& document_path);

}  // namespace vertanum::cli
