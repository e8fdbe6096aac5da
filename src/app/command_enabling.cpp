#include "command_enabling.hpp"

namespace vertanum::app {

CommandEnabling EnablingFor(const EnablingState& state) {
    CommandEnabling enabling;
    if (state.document_open) {
        enabling.close = true;
        enabling.save_as = true;
        enabling.save = state.document_modified;
        // A report needs the parameters, not a cable.
        enabling.report = true;
        enabling.compare = true;
        enabling.compare_saved = state.document_has_file;
        enabling.undo = state.can_undo;
        enabling.redo = state.can_redo;
    }
    enabling.start = state.port_driver_opened && state.port_count != 0 && state.document_open;
    return enabling;
}

namespace {

constexpr const char* kNoDocument =
    "Недоступно: нет открытого документа (Файл → Новый или Открыть).";

}  // namespace

const char* StartUnavailableReason(const EnablingState& state) {
    if (!state.document_open) return kNoDocument;
    if (!state.port_driver_opened) {
        return "Недоступно: драйвер порта не открыт, возможен только режим редактирования.";
    }
    if (state.port_count == 0) {
        return "Недоступно: кабель программирования не найден. Подключите кабель (Настройка → "
               "Конфигурация) или запустите программу как vertanum --simulator.";
    }
    return "";
}

const char* StartUnavailableShort(const EnablingState& state) {
    if (!state.document_open) return "Недоступно: нет открытого документа.";
    if (!state.port_driver_opened) return "Недоступно: драйвер порта не открыт.";
    if (state.port_count == 0) return "Недоступно: нет кабеля (Настройка → Конфигурация).";
    return "";
}

const char* CompareSavedUnavailableReason(const EnablingState& state) {
    if (!state.document_open) return kNoDocument;
    return state.document_has_file ? "" : "Недоступно: документ ещё не сохранён в файл.";
}

const char* ReportUnavailableReason(const EnablingState& state) {
    return state.document_open ? "" : kNoDocument;
}

}  // namespace vertanum::app
