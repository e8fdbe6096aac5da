#include "startup/information_options.hpp"

#include <string_view>

#include "about/version_record.hpp"

namespace vertanum::app {

namespace {

constexpr const char* kUsage =
    "Использование: vertanum [--simulator] [ФАЙЛ.qcf]\n"
    "\n"
    "Вертанум — редактор конфигурации и программатор приборов охранно-пожарной сигнализации:\n"
    "параметры прибора в таблице, которая проверяет каждое значение, файлы конфигурации .qcf,\n"
    "программирование микроконтроллера прибора через кабель на параллельном порту, USB (FTDI)\n"
    "или GPIO и отчет о параметрах.\n"
    "\n"
    "ФАЙЛ.qcf открывается при запуске. Программа работает в одном экземпляре: повторный запуск\n"
    "выводит на передний план уже открытое окно и передаёт ему файл.\n"
    "\n"
    "  --simulator  имитация кабеля с микросхемой модели документа вместо порта: для обучения\n"
    "               и демонстрации\n"
    "  --help       эта справка\n"
    "  --version    версия программы\n"
    "\n"
    "Файлы:\n"
    "  ~/.config/vertanum/vertanum.conf  настройки: порт программирования\n"
    "  ~/.config/vertanum/cables.conf    кабели USB (FTDI) и GPIO: линии кабеля\n"
    "  ~/.local/share/vertanum/firmware  программы производителя для приборов (или папка\n"
    "                                    из переменной VERTANUM_FIRMWARE_DIR)\n"
    "\n"
    "Описание программы: меню Справка → Описание программы (Ctrl+H). Та же работа без окон,\n"
    "для сценариев: vertanum-cli (vertanum-cli --help).\n";

std::string ProductVersion() {
    for (const auto& entry : VersionRecord()) {
        if (entry.key == "ProductVersion") return entry.value;
    }
    return {};
}

}  // namespace

std::optional<int> AnswerInformationOption(int argc, const char* const* argv, std::ostream& out) {
    for (int i = 1; i < argc; ++i) {
        const std::string_view word = argv[i];
        if (word == "--help" || word == "-h") {
            out << kUsage;
            return 0;
        }
        if (word == "--version") {
            out << "vertanum " << ProductVersion() << "\n";
            return 0;
        }
    }
    return std::nullopt;
}

}  // namespace vertanum::app
