#include "command_enabling.hpp"

namespace vertanum::app {

CommandEnabling EnablingFor(const EnablingState& state) {
    CommandEnabling enabling;
    if (state.document_open) {
        enabling.close = true;
        enabling.save_as = true;
        enabling.save = state.document_modified;
    }
    enabling.start_and_report =
        state.port_driver_opened && state.port_count != 0 && state.document_open;
    return enabling;
}

const char* StartAndReportUnavailableReason(const EnablingState& state) {
    if (!state.document_open)
        return "Недоступно: нет открытого документа (Файл → Новый или Открыть).";
    if (!state.port_driver_opened) {
        return "Недоступно: драйвер порта не открыт, возможен только режим редактирования.";
    }
    if (state.port_count == 0) {
        return "Недоступно: кабель программирования не найден. Подключите кабель (Настройка → "
               "Конфигурация) или запустите программу как vertanum --simulator.";
    }
    return "";
}

}  // namespace vertanum::app
