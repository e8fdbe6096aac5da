#include <chrono>
#include <cstdio>
#include <iostream>

#include "cli_commands.hpp"
#include "cli_editing.hpp"
#include "cli_support.hpp"
#include "config/file_io.hpp"
#include "config/safe_write.hpp"
#include "framework/editor/edit_posting.hpp"
#include "report/report_rtf.hpp"
#include "report/report_text.hpp"

namespace vertanum::cli {
namespace {

// FILE or --new MODEL, the one way or the other.
bool DocumentOf(const Arguments& args, std::size_t file_words, std::optional<std::string>& file,
                std::optional<std::string>& new_model) {
    new_model = args.value("--new");
    if (new_model) return true;
    if (args.positional().size() < file_words || file_words == 0) return false;
    file = args.positional()[0];
    return true;
}

std::string RowsAsJson(const RowModel& rows) {
    std::string out = "[";
    bool first = true;
    rows.ForEach([&](const Row& row, int depth) {
        out += first ? "\n  {" : ",\n  {";
        first = false;
        out += "\"name\": ";
        AppendJsonString(out, row.Name());
        out += ", \"caption\": ";
        AppendJsonString(out, row.Caption());
        out += ", \"kind\": ";
        AppendJsonString(out, std::string(RowKindName(row.Kind())));
        out += ", \"value\": ";
        AppendJsonString(out, row.Value());
        out += ", \"depth\": " + std::to_string(depth);
        out += std::string(", \"category\": ") + (row.Category() ? "true" : "false");
        out += std::string(", \"readOnly\": ") + (row.ReadOnly() ? "true" : "false");
        out += std::string(", \"visible\": ") + (row.Visible() ? "true" : "false");
        if (row.Kind() == RowKind::Pick) {
            out += ", \"items\": [";
            bool first_item = true;
            for (const auto& item : row.Items()) {
                if (!first_item) out += ", ";
                first_item = false;
                AppendJsonString(out, item);
            }
            out += "]";
        }
        out += "}";
    });
    out += first ? "]\n" : "\n]\n";
    return out;
}

std::string RowsAsListing(const RowModel& rows) {
    std::string out;
    rows.ForEach([&](const Row& row, int depth) {
        out.append(4 * static_cast<std::size_t>(depth), ' ');
        out += row.Caption();
        if (!row.Category()) {
            out += ": ";
            if (row.Kind() == RowKind::Check) {
                out += row.Checked() ? "[X]" : "[ ]";
            } else {
                out += row.Value();
            }
        }
        out += "  [" + row.Name() + "]";
        // A heading is a read-only text row with the category mark; any other row with the mark
        // is a value row switched off.
        const bool heading = row.Kind() == RowKind::Text && row.ReadOnly();
        if (row.Category() && !heading) out += " (отключено)";
        if (row.ReadOnly() && !row.Category()) out += " (только чтение)";
        if (!row.Visible()) out += " (скрыто)";
        out += '\n';
    });
    return out;
}

// Writes a command's result to its output file (begun before the document was opened) or to
// stdout; false after saying why it could not.
bool WriteOutput(std::optional<config::PendingFile>& file, const std::string& bytes) {
    if (!file) {
        std::cout << bytes;
        return FlushStandardOutput();
    }
    config::FileError error;
    if (!file->Commit(bytes, &error)) {
        ReportFileError(error);
        return false;
    }
    return true;
}

}  // namespace

int RunShow(const std::vector<std::string>& raw) {
    Arguments args(raw, {"--new"}, {"--json"}, {"--set"});
    if (!args.ok()) return UsageError("show: " + args.error());
    int exit_code = kExitOk;
    auto s = OpenEditedDocument(args, "show", &exit_code);
    if (!s) return exit_code;
    const std::string text = args.has("--json") ? RowsAsJson(s->Rows()) : RowsAsListing(s->Rows());
    std::optional<config::PendingFile> to_stdout;
    return WriteOutput(to_stdout, text) ? kExitOk : kExitFailed;
}

int RunSet(const std::vector<std::string>& raw) {
    Arguments args(raw, {"--new", "-o"}, {}, {"--set"});
    if (!args.ok()) return UsageError("set: " + args.error());
    std::optional<std::string> file, new_model;
    const char* usage =
        "set: нужно vertanum-cli set (FILE | --new MODEL) [-o OUT] NAME=VALUE… [--set NAME=VALUE]…";
    if (!DocumentOf(args, 1, file, new_model)) return UsageError(usage);
    const auto out = args.value("-o");
    if (new_model && !out) return UsageError("set: для нового документа нужно -o OUT");

    std::vector<Edit> edits;
    const auto& words = args.positional();
    for (std::size_t i = new_model ? 0 : 1; i < words.size(); ++i) {
        auto edit = ParseEdit(words[i]);
        if (!edit) {
            return UsageError("set: правка должна иметь вид NAME=VALUE: " + ShownValue(words[i]));
        }
        edits.push_back(std::move(*edit));
    }
    int exit_code = kExitOk;
    const auto set_edits = EditsOf(args, "set", &exit_code);
    if (!set_edits) return exit_code;
    edits.insert(edits.end(), set_edits->begin(), set_edits->end());
    if (edits.empty()) return UsageError(usage);

    const std::string target = out.value_or(file.value_or(""));
    // Read and replaced under its lock: two commands editing one file take turns, and both keep
    // their edits.
    std::optional<config::FileLock> lock;
    if (file && config::NameSameFile(target, *file)) {
        lock = LockForUpdate(*file);
        if (!lock) return kExitFailed;
    }
    auto s = OpenEditor(file, new_model, &exit_code);
    if (!s) return exit_code;
    if (!ApplyEdits(*s, edits, "ничего не сохранено")) return kExitFailed;
    return SaveDocument(*s->document, target) ? kExitOk : kExitFailed;
}

int RunReport(const std::vector<std::string>& raw) {
    Arguments args(raw, {"--new", "--format", "-o"}, {}, {"--set"});
    if (!args.ok()) return UsageError("report: " + args.error());
    const auto format = args.value("--format");
    if (!format || (*format != "text" && *format != "rtf")) {
        return UsageError(
            "report: нужно vertanum-cli report (FILE | --new MODEL) --format text|rtf [-o OUT] "
            "[--set NAME=VALUE]…");
    }
    const auto out = args.value("-o");
    if (out && !OutputsAreSafe("report", DocumentFileOf(args), {{"-o", *out}})) return kExitUsage;
    std::optional<config::PendingFile> file;
    if (out) {
        config::FileError error;
        // A report holds the document's codes: it is as private as the document.
        file = config::PendingFile::Begin(*out, &error, DocumentFileOf(args).value_or(""));
        if (!file) {
            ReportFileError(error);
            return kExitFailed;
        }
    }
    int exit_code = kExitOk;
    auto s = OpenEditedDocument(args, "report", &exit_code);
    if (!s) return exit_code;
    ReportTable table;
    FillReportTable(s->Rows(), table);
    const ReportDocument document =
        MakeReportDocument(table, s->Model().Caption, std::chrono::system_clock::now());
    const std::string bytes =
        *format == "rtf" ? WriteReportRtf(document) : WriteReportText(document);
    return WriteOutput(file, bytes) ? kExitOk : kExitFailed;
}

}  // namespace vertanum::cli
