#include <iostream>
#include <string>
#include <vector>

#include "cli_commands.hpp"
#include "cli_support.hpp"

namespace {

using vertanum::cli::kExitFailed;
using vertanum::cli::kExitOk;
using vertanum::cli::kExitUsage;

// A command that ended well but whose output never arrived has failed.
int Delivered(int exit_code) {
    if (!vertanum::cli::FlushStandardOutput() && exit_code == kExitOk) return kExitFailed;
    return exit_code;
}

void Usage(std::ostream& out) {
    out << "Использование: vertanum-cli КОМАНДА [ПАРАМЕТРЫ]\n"
           "\n"
           "  models                                       модели устройств реестра\n"
           "  new MODEL -o FILE                            новый файл конфигурации модели\n"
           "  dump (FILE | --new MODEL) --memory flash|eeprom [--from A] [--to B]\n"
           "                                               образ памяти после загрузки\n"
           "  resave FILE [-o OUT]                         загрузить и сохранить заново\n"
           "                                               (заменяемый файл остаётся как .BAK;\n"
           "                                               resave --help)\n"
           "  export-hex (FILE | --new MODEL) --flash OUT [--eeprom OUT]\n"
           "                                               образы в формате Intel HEX\n"
           "  show (FILE | --new MODEL) [--json]           параметры в порядке показа\n"
           "  set (FILE | --new MODEL) [-o OUT] NAME=VALUE…\n"
           "                                               изменить параметры и сохранить\n"
           "  report (FILE | --new MODEL) --format text|rtf [-o OUT]\n"
           "                                               отчет о параметрах\n"
           "  diff A.qcf B.qcf [--json]                    различия двух документов одной модели\n"
           "                                               (код 0 совпадают, 1 различаются)\n"
           "  program (FILE | --new MODEL) --port sim[:ОПЦИИ] | N [--sck МКС] [--trace FILE]\n"
           "                                               программирование устройства\n"
           "                                               (опции: program --help)\n"
           "  program (FILE | --new MODEL) --port ПОРТ --series NAME=ОТ..ДО\n"
           "          [--on-failure stop|skip]             серия устройств из одного документа\n"
           "  probe (FILE | --new MODEL) --port ПОРТ [--sck МКС]\n"
           "                                               проверка микросхемы без записи:\n"
           "                                               сигнатура, fuse, lock, скорость\n"
           "  cable-test --port ПОРТ [--chip avr|at89s53]  проверка кабеля без записи в\n"
           "                                               микросхему\n"
           "  journal [--since ДАТА] [--model MODEL] [--json|--csv]\n"
           "                                               журнал программирования\n"
           "  map MODEL [--json]                           карта параметров модели: имя,\n"
           "                                               название, место в памяти, кодек\n"
           "\n"
           "show, dump, report, export-hex и program принимают [--set NAME=VALUE]…: правки\n"
           "по порядку, как в таблице параметров, без сохранения файла; отклонённая правка\n"
           "завершает команду с кодом 1, и ничего не делается.\n"
           "\n"
           "Файлы вывода записываются целиком за один шаг и никогда не заменяют читаемый\n"
           "документ. Подробности каждой команды: vertanum-cli КОМАНДА --help.\n"
           "\n"
           "MODEL: имя класса (TKRV), имя модели (KRV, в любом регистре) или номер позиции (7).\n"
           "Коды завершения: 0 успех, 1 отказ или ошибка (также когда результат не удалось\n"
           "вывести), 2 неверный вызов (также параметр, указанный дважды).\n"
           "\n"
           "  --help       эта справка\n"
           "  --version    версия программы\n";
}

}  // namespace

int main(int argc, char** argv) {
    vertanum::cli::SendStandardOutputDirectly();
    std::vector<std::string> args(argv + 1, argv + argc);
    if (args.empty()) {
        Usage(std::cerr);
        return kExitUsage;
    }
    if (args[0] == "--help" || args[0] == "-h" || args[0] == "help") {
        Usage(std::cout);
        return Delivered(kExitOk);
    }
    if (args[0] == "--version") {
        std::cout << "vertanum-cli " VERTANUM_VERSION "\n";
        return Delivered(kExitOk);
    }
    // Hidden: one command name a line, so that shell completion offers whatever commands exist.
    if (args[0] == "--commands") {
        for (const auto& entry : vertanum::cli::Commands()) std::cout << entry.name << "\n";
        return Delivered(kExitOk);
    }
    const std::string command = args[0];
    args.erase(args.begin());
    for (const auto& entry : vertanum::cli::Commands()) {
        if (command != entry.name) continue;
        for (const std::string& word : args) {
            if (word == "--help" || word == "-h") {
                std::cout << entry.usage;
                return Delivered(kExitOk);
            }
        }
        return Delivered(entry.run(args));
    }
    std::cerr << "vertanum-cli: неизвестная команда \"" << vertanum::cli::ShownValue(command)
              << "\"\n";
    Usage(std::cerr);
    return kExitUsage;
}
