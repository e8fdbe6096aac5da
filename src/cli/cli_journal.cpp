#include "cli_journal.hpp"

#include <iostream>

#include "journal/programming_journal.hpp"
#include "text/shown_text.hpp"

namespace vertanum::cli {

bool KeepInJournal(const hardware::RunRecord& record, const std::string& document_path) {
    std::string error;
    if (journal::KeepRun(record, document_path, &error)) return true;
    std::cerr << "внимание: программирование не записано в журнал "
              << text::ShownPath(journal::ProgrammingJournal::DefaultPath()) << ": " << error
              << "\n";
    return false;
}

}  // namespace vertanum::cli
