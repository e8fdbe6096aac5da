#include <iostream>

#include "cli_commands.hpp"
#include "cli_editing.hpp"
#include "cli_support.hpp"
#include "config/configuration_file.hpp"
#include "framework/document_diff.hpp"
#include "framework/document_diff_text.hpp"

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

constexpr const char* kUsage =
    "diff: нужно vertanum-cli diff A.qcf B.qcf [--json] [--set NAME=VALUE]…";

void AppendOptional(std::string& out, const std::optional<std::string>& value) {
    if (value) {
        AppendJsonString(out, *value);
    } else {
        out += "null";
    }
}

std::string DiffAsJson(const DocumentDiff& diff, const std::string& model) {
    std::string out = "{\n  \"same\": ";
    out += diff.Same() ? "true" : "false";
    out += ",\n  \"model\": ";
    AppendJsonString(out, model);
    out += ",\n  \"rows\": [";
    const char* separator = "\n    ";
    for (const RowDifference& row : diff.rows) {
        out += std::exchange(separator, ",\n    ");
        out += "{\"name\": ";
        AppendJsonString(out, row.name);
        out += ", \"path\": ";
        AppendJsonString(out, row.caption_path);
        out += ", \"a\": ";
        AppendJsonString(out, row.value_a);
        out += ", \"b\": ";
        AppendJsonString(out, row.value_b);
        out += "}";
    }
    out += diff.rows.empty() ? "],\n  \"bytes\": [" : "\n  ],\n  \"bytes\": [";
    separator = "\n    ";
    for (const ByteRange& range : diff.bytes) {
        out += std::exchange(separator, ",\n    ");
        out += std::string("{\"memory\": \"") + ImageMemoryName(range.memory) +
               "\", \"first\": " + std::to_string(range.first) +
               ", \"last\": " + std::to_string(range.last) + "}";
    }
    out += diff.bytes.empty() ? "],\n  \"keys\": [" : "\n  ],\n  \"keys\": [";
    separator = "\n    ";
    for (const KeyDifference& key : diff.keys) {
        out += std::exchange(separator, ",\n    ");
        out += "{\"section\": ";
        AppendJsonString(out, key.section);
        out += ", \"key\": ";
        AppendJsonString(out, key.key);
        out += ", \"a\": ";
        AppendOptional(out, key.value_a);
        out += ", \"b\": ";
        AppendOptional(out, key.value_b);
        out += "}";
    }
    out += diff.keys.empty() ? "]\n}\n" : "\n  ]\n}\n";
    return out;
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
