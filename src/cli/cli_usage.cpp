// What `vertanum-cli COMMAND --help` prints for each command but program (commands_program.cpp).
#include "cli_commands.hpp"

namespace vertanum::cli {

#define VERTANUM_MODEL_WORDS                                                                                                               \
    "MODEL: имя класса (TKRV), имя модели (KRV, в любом регистре) или номер позиции (7);\n" \
    "неизвестная модель — неверный вызов (код 2).\n"

#define VERTANUM_SET_WORDS                                                                                                                         \
    "  --set NAME=VALUE  правка параметра, как в таблице параметров, без сохранения файла\n" \
    "                    (можно несколько; отклонённая правка завершает команду с кодом 1,\n" \
    "                    и ничего не делается)\n"

#define VERTANUM_OUTPUT_WORDS                                                                                                                                     \
    "Файл вывода записывается целиком за один шаг (при ошибке, например на полном диске,\n"   \
    "прежний файл остаётся как был) и сохраняет права доступа заменяемого файла. Папка,\n"    \
    "устройство и файл, защищённый от записи, не заменяются; не заменяется и сам читаемый\n" \
    "документ.\n"

const char* const kModelsUsage =
    "Использование: vertanum-cli models\n"
    "\n"
    "Перечисляет модели реестра по строке на модель: номер позиции, имя класса, имя модели и\n"
    "название, через табуляцию.\n";

const char* const kNewUsage =
    "Использование: vertanum-cli new MODEL -o FILE\n"
    "\n"
    "Создаёт файл конфигурации новой модели MODEL с заводскими значениями. Существующий файл\n"
    "не заменяется.\n"
    "\n" VERTANUM_MODEL_WORDS;

const char* const kDumpUsage =
    "Использование: vertanum-cli dump (FILE | --new MODEL) --memory flash|eeprom [--from A]\n"
    "                                 [--to B] [--set NAME=VALUE]…\n"
    "\n"
    "Показывает образ памяти программ (flash) или EEPROM после загрузки документа, по 16\n"
    "байтов в строке. Адреса A и B — десятичные или шестнадцатеричные (0x…).\n"
    "\n" VERTANUM_SET_WORDS "\n" VERTANUM_MODEL_WORDS;

const char* const kResaveUsage =
    "Использование: vertanum-cli resave FILE [-o OUT]\n"
    "\n"
    "Загружает FILE и сохраняет его заново, как команда «Сохранить»: сам FILE обновляется\n"
    "на месте (всё, чем модель не владеет, остаётся байт в байт), а в OUT пишется новый файл.\n"
    "Файл, который заменяется, сначала копируется рядом под тем же именем с расширением\n"
    ".BAK (прежняя копия .BAK заменяется, только когда новая готова; копия получает права\n"
    "доступа и владельца файла); если копия не удалась, об этом сообщается, и\n"
    "сохранение продолжается. Файл заменяется целиком за один шаг: при ошибке он остаётся\n"
    "прежним. Папка, устройство или файл, защищённый от записи, не заменяются, как и\n"
    "файл, который другая программа изменила после загрузки.\n";

const char* const kExportHexUsage =
    "Использование: vertanum-cli export-hex (FILE | --new MODEL) --flash OUT [--eeprom OUT]\n"
    "                                       [--set NAME=VALUE]…\n"
    "\n"
    "Записывает образы памяти программ и EEPROM, которые записало бы программирование, в\n"
    "формате Intel HEX. Два файла вывода должны быть разными.\n"
    "\n" VERTANUM_SET_WORDS "\n" VERTANUM_OUTPUT_WORDS "\n" VERTANUM_MODEL_WORDS;

const char* const kShowUsage =
    "Использование: vertanum-cli show (FILE | --new MODEL) [--json] [--set NAME=VALUE]…\n"
    "\n"
    "Показывает параметры документа в порядке таблицы параметров: название, значение и имя\n"
    "строки; с --json — то же в JSON, со всеми свойствами строк.\n"
    "\n" VERTANUM_SET_WORDS "\n" VERTANUM_MODEL_WORDS;

const char* const kSetUsage =
    "Использование: vertanum-cli set (FILE | --new MODEL) [-o OUT] NAME=VALUE…\n"
    "                                [--set NAME=VALUE]…\n"
    "\n"
    "Вносит правки по порядку, как таблица параметров, и сохраняет документ: в сам FILE или\n"
    "в OUT (для нового документа -o OUT обязателен). Отклонённая правка завершает команду с\n"
    "кодом 1, и ничего не сохраняется. Заменяемый файл остаётся рядом как .BAK (подробнее:\n"
    "resave --help). Пока одна команда правит FILE, другая, что правит его же, ждёт своей\n"
    "очереди, и обе правки сохраняются; файл, который другая программа изменила после\n"
    "загрузки, не заменяется.\n"
    "\n" VERTANUM_MODEL_WORDS;

const char* const kReportUsage =
    "Использование: vertanum-cli report (FILE | --new MODEL) --format text|rtf [-o OUT]\n"
    "                                   [--set NAME=VALUE]…\n"
    "\n"
    "Отчет о параметрах в виде текста или RTF: на стандартный вывод или в файл OUT.\n"
    "\n" VERTANUM_SET_WORDS "\n" VERTANUM_OUTPUT_WORDS "\n" VERTANUM_MODEL_WORDS;

#undef VERTANUM_MODEL_WORDS
#undef VERTANUM_SET_WORDS
#undef VERTANUM_OUTPUT_WORDS

const char* const kCableTestUsage =
    "Использование: vertanum-cli cable-test --port ПОРТ [--chip avr|at89s53]\n"
    "\n"
    "Проверяет кабель программирования, ничего не записывая в микросхему: какая библиотека\n"
    "и какая микросхема кабеля найдены, петлю DRIVE → SENSE на обоих уровнях, не залип ли\n"
    "MISO в высоком или низком уровне (ответ микросхемы на Programming Enable и чтение ее\n"
    "памяти) и настоящий полупериод SCK, измеренный по известному числу полупериодов.\n"
    "\n"
    "  --port ПОРТ   любой порт команды program: номер, ключ (lpt:…, gpio:…, ftdi:…) или\n"
    "                sim[:ОПЦИИ] (имитация; опции как у program, микросхема по умолчанию\n"
    "                ATmega8)\n"
    "  --chip        avr (по умолчанию: RESET низкий, эхо 0x53) или at89s53 (RESET высокий)\n"
    "\n"
    "Код завершения 0 — кабель исправен, 1 — неисправен или недоступен, 2 — неверный вызов.\n";

}  // namespace vertanum::cli
