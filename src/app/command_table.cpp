#include "command_table.hpp"

namespace vertanum::app {

namespace {

// What each command does, said once for its menu item and its button.
constexpr std::string_view kNewHint = "Создать документ для выбранного прибора";
constexpr std::string_view kOpenHint = "Открыть файл конфигурации прибора (.qcf)";
constexpr std::string_view kSaveHint = "Сохранить документ в его файл";
constexpr std::string_view kSaveAsHint = "Сохранить документ в другой файл";
constexpr std::string_view kCloseHint = "Закрыть документ";
constexpr std::string_view kCompareWithFileHint =
    "Сравнить документ с файлом конфигурации того же прибора";
constexpr std::string_view kCompareWithSavedHint =
    "Показать, чем документ отличается от своего сохранённого файла";
constexpr std::string_view kReportHint = "Просмотреть, напечатать или сохранить отчет о параметрах";
constexpr std::string_view kExitHint = "Завершить работу программы";
constexpr std::string_view kUndoHint = "Отменить последнее изменение параметров";
constexpr std::string_view kRedoHint = "Вернуть отмененное изменение параметров";
constexpr std::string_view kStartHint = "Записать прошивку и параметры документа в прибор";
constexpr std::string_view kProbeHint =
    "Прочитать сигнатуру и fuse-биты микросхемы, ничего не записывая";
constexpr std::string_view kSeriesHint =
    "Программировать устройства одно за другим, каждое со следующим адресом";
constexpr std::string_view kJournalHint =
    "Все программирования: когда, какой прибор, каким документом и с каким результатом";
constexpr std::string_view kLptHint = "Выбрать порт кабеля программирования";
constexpr std::string_view kSckHint = "Задать скорость связи с микросхемой (полупериод SCK)";
constexpr std::string_view kAboutHint = "Версия программы и новости";
constexpr std::string_view kManualHint = "Открыть описание программы";

}  // namespace

const std::vector<MenuSpec>& MainMenu() {
    static const std::vector<MenuSpec> menu = {
        {"mnuFile",
         "&Файл",
         {
             {Command::New, "mnuNew", "&Новый", kNewHint, "Ctrl+N", "new", true},
             {Command::Open, "mnuOpen", "&Открыть", kOpenHint, "Ctrl+O", "open"},
             {Command::Save, "mnuSave", "&Сохранить", kSaveHint, "Ctrl+S", "save"},
             {Command::SaveAs, "mnuSaveAs", "Сохранить &как", kSaveAsHint, "", "save_as"},
             // Ctrl+Z is undo in every other program: the reflex must not throw work away.
             {Command::Close, "mnuClose", "&Закрыть", kCloseHint, "Ctrl+W; Ctrl+F4", "close", true},
             {Command::CompareWithFile, "mnuCompareFile", "Сравнить с &файлом…",
              kCompareWithFileHint, "", "open"},
             {Command::CompareWithSaved, "mnuCompareSaved", "Сравнить с со&хранённым",
              kCompareWithSavedHint, "", "save", true},
             {Command::Report, "mnuReport", "&Печать параметров", kReportHint, "", "report", true},
             {Command::Exit, "mnuExit", "&Выход", kExitHint, "Alt+X", "exit"},
         }},
        {"mnuEdit",
         "&Правка",
         {
             {Command::Undo, "mnuUndo", "&Отменить", kUndoHint, "Ctrl+Z", "undo"},
             {Command::Redo, "mnuRedo", "&Повторить", kRedoHint, "Ctrl+Shift+Z; Ctrl+Y", "redo"},
         }},
        {"mnuProgramming",
         "П&рограммирование",
         {
             {Command::Start, "mnuStart", "&Старт", kStartHint, "Ctrl+P", "start"},
             {Command::Probe, "mnuProbe", "&Проверить микросхему", kProbeHint, "", "start"},
             {Command::Series, "mnuSeries", "С&ерия…", kSeriesHint, "", "start"},
             {Command::Journal, "mnuJournal", "&Журнал…", kJournalHint, "", "report"},
         }},
        {"mnuSetting",
         "&Настройка",
         {
             {Command::Lpt, "mnuLPT", "&Конфигурация", kLptHint, "Ctrl+L", "lpt"},
             {Command::Sck, "mnuSck", "Скорость &SCK", kSckHint, "", "lpt"},
         }},
        {"mnuInformation",
         "&Справка",
         {
             {Command::About, "mnuAbout", "&О программе", kAboutHint, "Ctrl+A", "about", true},
             {Command::Manual, "mnuManual", "Описание &программы", kManualHint, "Ctrl+H; F1",
              "manual"},
         }},
    };
    return menu;
}

std::string CaptionWithoutMnemonic(std::string_view caption) {
    std::string text;
    for (std::size_t i = 0; i < caption.size(); ++i) {
        // "&&" stands for an "&" shown as it is.
        if (caption[i] == '&' && i + 1 < caption.size() && caption[i + 1] != '&') continue;
        if (caption[i] == '&') ++i;
        text += caption[i];
    }
    return text;
}

const std::vector<ToolButtonSpec>& MainToolBar() {
    static const std::vector<ToolButtonSpec> bar = {
        {Command::New, "btnNew", "Новый", kNewHint, "new"},
        {Command::New, "", "", "", ""},
        {Command::Open, "btnOpen", "Открыть", kOpenHint, "open"},
        {Command::Save, "btnSave", "Сохранить", kSaveHint, "save"},
        {Command::Close, "btnClose", "Закрыть", kCloseHint, "close"},
        {Command::New, "", "", "", ""},
        {Command::Exit, "btnExit", "Выход", kExitHint, "exit"},
        {Command::New, "", "", "", ""},
        {Command::New, "", "", "", ""},
        {Command::Start, "btnStart", "Старт", kStartHint, "start"},
        {Command::New, "", "", "", ""},
        {Command::New, "", "", "", ""},
        {Command::Lpt, "btnLPT", "LPT порт", kLptHint, "lpt"},
        {Command::New, "", "", "", ""},
        {Command::New, "", "", "", ""},
        {Command::About, "btnAbout", "О программе", kAboutHint, "about"},
        {Command::Manual, "btnManual", "Описание программы", kManualHint, "manual"},
        {Command::New, "", "", "", ""},
        {Command::Report, "btnReport", "", kReportHint, "report"},
    };
    return bar;
}

bool CommandOfName(std::string_view name, Command& command) {
    for (const MenuSpec& menu : MainMenu()) {
        for (const MenuItemSpec& item : menu.items) {
            if (item.name == name) {
                command = item.command;
                return true;
            }
        }
    }
    for (const ToolButtonSpec& button : MainToolBar()) {
        if (!button.name.empty() && button.name == name) {
            command = button.command;
            return true;
        }
    }
    return false;
}

}  // namespace vertanum::app
