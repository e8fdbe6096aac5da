#include <iostream>
#include <optional>
#include <utility>

#include "cli_commands.hpp"
#include "cli_editing.hpp"
#include "cli_support.hpp"
#include "config/configuration_file.hpp"
#include "framework/document_diff.hpp"
#include "framework/document_diff_text.hpp"
#include "text/json_string.hpp"

namespace vertanum::cli {

const char* const kDiffUsage =
    "Использование: vertanum-cli diff A.qcf B.qcf [--json] [--set NAME=VALUE]…\n"
    "\n"
    "Сравнивает два документа одной модели: параметры, значения которых различаются, в\n"
    "порядке таблицы параметров (имя строки, путь «раздел › параметр» и оба значения, как\n"
    "их показывает show); затем байты образов flash и EEPROM, которые различаются, но не\n"
    "относятся ни к одному параметру (диапазонами адресов); затем ключи файлов, которыми\n"
    "модель не владеет и значения которых различаются (или которые есть только в одном\n"
    "файле). С --json — то же в JSON.\n"
    "\n"
    "  --set NAME=VALUE  правка параметра документа A перед сравнением, как в таблице\n"
    "                    параметров, без сохранения файла (можно несколько)\n"
    "\n"
    "Документы разных моделей не сравниваются.\n"
    "Код завершения, как у diff: 0 — документы совпадают, 1 — различаются, 2 — неверный\n"
    "вызов или ошибка (документы разных моделей, файл не прочитан, правка отклонена).\n";

namespace {

using text::AppendJsonString;

constexpr const char* kUsage =
    "diff: нужно vertanum-cli diff A.qcf B.qcf [--json] [--set NAME=VALUE]…";

// `"name": value`, the value a JSON string, or null for none.
void AppendField(std::string& out, const char* name, const std::optional<std::string>& value) {
    out += std::string("\"") + name + "\": ";
    if (value) {
        AppendJsonString(out, *value);
    } else {
        out += "null";
    }
}

// `,\n  "name": [...]`, an item a line, each an object of the fields `fields` gives.
template <typename Item, typename Fields>
void AppendList(std::string& out, const char* name, const std::vector<Item>& items, Fields fields) {
    out += std::string(",\n  \"") + name + "\": [";
    const char* separator = "\n    {";
    for (const Item& item : items) {
        out += std::exchange(separator, ",\n    {");
        const char* between = "";
        for (const auto& [field, value] : fields(item)) {
            out += std::exchange(between, ", ");
            AppendField(out, field, value);
        }
        out += "}";
    }
    out += items.empty() ? "]" : "\n  ]";
}

using JsonFields = std::vector<std::pair<const char*, std::optional<std::string>>>;

std::string DiffAsJson(const DocumentDiff& diff, const std::string& model) {
    std::string out = std::string("{\n  \"same\": ") + (diff.Same() ? "true" : "false") + ",\n  ";
    AppendField(out, "model", model);
    AppendList(out, "rows", diff.rows, [](const RowDifference& row) {
        return JsonFields{
            {"name", row.name}, {"path", row.caption_path}, {"a", row.value_a}, {"b", row.value_b}};
    });
    out += std::string(",\n  \"bytes\": [");
    const char* separator = "\n    ";
    for (const ByteRange& range : diff.bytes) {
        out += std::exchange(separator, ",\n    ");
        out += std::string("{\"memory\": \"") + ImageMemoryName(range.memory) +
               "\", \"first\": " + std::to_string(range.first) +
               ", \"last\": " + std::to_string(range.last) + "}";
    }
    out += diff.bytes.empty() ? "]" : "\n  ]";
    AppendList(out, "keys", diff.keys, [](const KeyDifference& key) {
        return JsonFields{
            {"section", key.section}, {"key", key.key}, {"a", key.value_a}, {"b", key.value_b}};
    });
    return out + "\n}\n";
}

// The file of a document, read again for the keys its model does not own.
std::optional<config::ConfigurationFile> FileOf(const std::string& path) {
    config::FileError error;
    auto file = config::ConfigurationFile::Open(path, &error);
    if (!file) ReportFileError(error);
    return file;
}

}  // namespace

int RunDiff(const std::vector<std::string>& raw) {
    // Like diff, 1 says only "they differ": every trouble is 2.
    Arguments args(raw, {}, {"--json"}, {"--set"});
    if (!args.ok()) return UsageError("diff: " + args.error());
    if (args.positional().size() != 2) return UsageError(kUsage);
    int exit_code = kExitOk;
    const auto edits = EditsOf(args, "diff", &exit_code);
    if (!edits) return kExitUsage;
    const std::string& path_a = args.positional()[0];
    const std::string& path_b = args.positional()[1];
    auto a = OpenEditor(path_a, std::nullopt, &exit_code);
    if (!a) return kExitUsage;
    auto b = OpenEditor(path_b, std::nullopt, &exit_code);
    if (!b) return kExitUsage;
    if (a->document->position != b->document->position) {
        return UsageError("diff: документы разных моделей не сравниваются: " + ShownPath(path_a) +
                          " — " + a->Model().Caption + " (" + a->Model().ClassName() + "), " +
                          ShownPath(path_b) + " — " + b->Model().Caption + " (" +
                          b->Model().ClassName() + ")");
    }
    if (!ApplyEdits(*a, *edits, "ничего не сравнивалось")) return kExitUsage;
    const auto file_a = FileOf(path_a);
    const auto file_b = FileOf(path_b);
    if (!file_a || !file_b) return kExitUsage;

    const DocumentDiff diff = CompareDocuments({a->Model(), a->Rows(), &file_a->Document()},
                                               *b->editor, b->Model(), &file_b->Document());
    std::cout << (args.has("--json") ? DiffAsJson(diff, a->Model().ClassName())
                                     : DocumentDiffText(diff, path_a, path_b));
    if (!FlushStandardOutput()) return kExitUsage;
    return diff.Same() ? kExitOk : kExitFailed;
}

}  // namespace vertanum::cli
