#include "cli_journal.hpp"

#include <iostream>

#include "journal/programming_journal.hpp"
#include "text/shown_text.hpp"

namespace vertanum::cli {

bool KeepInJournal(const hardware::RunRecord& record, const std::string& document_path) {
    journal::ProgrammingJournal journal(journal::ProgrammingJournal::DefaultPath());
    std::string error;
    if (journal.Add(journal::EntryOfRun(record, document_path), &error)) return true;
    std::cerr << "внимание: программирование не записано в журнал "
              << text::ShownPath(journal.Path()) << ": " << error << "\n";
    return false;
}

}  // namespace vertanum::cli
