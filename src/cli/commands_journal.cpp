// vertanum-cli journal: the programming runs the user's journal keeps, as a listing, JSON or CSV.
#include <iostream>

#include "cli_commands.hpp"
#include "cli_support.hpp"
#include "journal/journal_formats.hpp"
#include "journal/programming_journal.hpp"

namespace vertanum::cli {

const char* const kJournalUsage =
    "Использование: vertanum-cli journal [--since ДАТА] [--model MODEL] [--json | --csv]\n"
    "\n"
    "Показывает журнал программирования: каждое программирование из окна и из vertanum-cli,\n"
    "удачное или нет, по времени начала, от старых к новым. Строка на запись: местное время,\n"
    "длительность, модель, результат, кабель, сигнатура, документ и первая строка сообщения,\n"
    "через табуляцию. Журнал хранит SHA-256 записанных образов памяти программ и EEPROM, но\n"
    "никогда не коды и не значения параметров.\n"
    "\n"
    "  --since ДАТА   записи начиная с ДАТА по местному времени: ГГГГ-ММ-ДД (с начала дня),\n"
    "                 ГГГГ-ММ-ДД ЧЧ:ММ или ГГГГ-ММ-ДДTЧЧ:ММ:СС\n"
    "  --model MODEL  записи одной модели\n"
    "  --json         все поля записей в JSON\n"
    "  --csv          все поля записей в CSV (UTF-8, заголовок по-русски) для таблиц\n"
    "\n"
    "Журнал: $XDG_DATA_HOME/vertanum/journal.sqlite3 (без XDG_DATA_HOME —\n"
    "~/.local/share/vertanum/journal.sqlite3), база SQLite, доступная только владельцу.\n"
    "Если журнал записать нельзя, программирование идет как обычно, а команда program\n"
    "один раз говорит об этом в stderr.\n"
    "\n"
    "MODEL: имя класса (TKRV), имя модели (KRV, в любом регистре) или номер позиции (7);\n"
    "неизвестная модель — неверный вызов (код 2).\n";

int RunJournal(const std::vector<std::string>& raw) {
    Arguments args(raw, {"--since", "--model"}, {"--json", "--csv"});
    if (!args.ok()) return UsageError("journal: " + args.error());
    if (!args.positional().empty()) {
        return UsageError("journal: лишний параметр " + ShownValue(args.positional()[0]));
    }
    if (args.has("--json") && args.has("--csv")) {
        return UsageError("journal: --json и --csv вместе не указываются");
    }
    journal::JournalFilter filter;
    if (const auto since = args.value("--since")) {
        filter.since_ms = journal::ParseLocalMoment(*since);
        if (!filter.since_ms) {
            return UsageError("journal: дата --since " + ShownValue(*since) +
                              " не распознана (ГГГГ-ММ-ДД или ГГГГ-ММ-ДД ЧЧ:ММ)");
        }
    }
    if (const auto model = args.value("--model")) {
        Session session;
        session.registry.BuildDeviceRegistry();
        const int position = session.registry.Find(*model);
        if (position < 0) {
            return UsageError("нет такой модели: " + ShownValue(*model) +
                              " (список: vertanum-cli models)");
        }
        filter.model_class = session.registry.At(position)->ClassName();
    }
    journal::ProgrammingJournal journal(journal::ProgrammingJournal::DefaultPath());
    std::string error;
    const auto entries = journal.Read(filter, &error);
    if (!entries) {
        std::cerr << "vertanum-cli: журнал " << ShownPath(journal.Path())
                  << " не прочитан: " << error << "\n";
        return kExitFailed;
    }
    if (args.has("--json")) {
        std::cout << journal::JournalJson(*entries);
    } else if (args.has("--csv")) {
        std::cout << journal::JournalCsv(*entries);
    } else {
        std::cout << journal::JournalListing(*entries);
    }
    return kExitOk;
}

}  // namespace vertanum::cli
