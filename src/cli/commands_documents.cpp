#include <cstdio>
#include <iostream>

#include "cli_commands.hpp"
#include "cli_editing.hpp"
#include "cli_support.hpp"
#include "config/file_io.hpp"
#include "config/safe_write.hpp"
#include "resources/intel_hex.hpp"

namespace vertanum::cli {

const std::vector<Command>& Commands() {
    static const std::vector<Command> commands = {
        {"models", RunModels, kModelsUsage},
        {"new", RunNew, kNewUsage},
        {"dump", RunDump, kDumpUsage},
        {"resave", RunResave, kResaveUsage},
        {"export-hex", RunExportHex, kExportHexUsage},
        {"show", RunShow, kShowUsage},
        {"set", RunSet, kSetUsage},
        {"report", RunReport, kReportUsage},
        {"diff", RunDiff, kDiffUsage},
        {"program", RunProgram, ProgramUsage()},
        {"probe", RunProbe, kProbeUsage},
        {"cable-test", RunCableTest, kCableTestUsage},
        {"journal", RunJournal, kJournalUsage},
        {"map", RunMap, kMapUsage},
    };
    return commands;
}

int RunModels(const std::vector<std::string>& args) {
    if (!args.empty()) return UsageError("models: лишние параметры");
    Session session;
    session.registry.BuildDeviceRegistry();
    for (int i = 0; i < session.registry.Count(); ++i) {
        const TDevices& m = *session.registry.At(i);
        std::cout << i << '\t' << m.ClassName() << '\t' << m.Name << '\t' << m.Caption << '\n';
    }
    return kExitOk;
}

int RunNew(const std::vector<std::string>& raw) {
    Arguments args(raw, {"-o"}, {});
    if (!args.ok()) return UsageError("new: " + args.error());
    if (args.positional().size() != 1 || !args.value("-o")) {
        return UsageError("new: нужно vertanum-cli new MODEL -o FILE");
    }
    const std::string out = *args.value("-o");
    if (config::FileExists(out)) {
        std::cerr << "vertanum-cli: файл " << ShownPath(out) << " уже существует; он не изменён\n";
        return kExitFailed;
    }
    int exit_code = kExitOk;
    auto session = OpenDocument(std::nullopt, args.positional()[0], &exit_code);
    if (!session) return exit_code;
    return SaveDocument(*session, out) ? kExitOk : kExitFailed;
}

namespace {

const std::vector<std::uint8_t>* MemoryOf(const TDevices& model, const std::string& which) {
    if (which == "flash") return &model.FirmwareImage;
    if (which == "eeprom") return &model.EepromImage;
    return nullptr;
}

}  // namespace

int RunDump(const std::vector<std::string>& raw) {
    Arguments args(raw, {"--new", "--memory", "--from", "--to"}, {}, {"--set"});
    if (!args.ok()) return UsageError("dump: " + args.error());
    const auto memory = args.value("--memory");
    if (!memory || (*memory != "flash" && *memory != "eeprom")) {
        return UsageError("dump: нужно --memory flash или --memory eeprom");
    }
    std::optional<unsigned long> from = 0;
    std::optional<unsigned long> to;
    if (auto f = args.value("--from")) from = ParseAddress(*f);
    if (auto t = args.value("--to")) {
        to = ParseAddress(*t);
        if (!to) return UsageError("dump: неверный адрес --to");
    }
    if (!from) return UsageError("dump: неверный адрес --from");
    if (to && *from > *to) return UsageError("dump: адрес --from больше адреса --to");
    int exit_code = kExitOk;
    auto session = OpenEditedDocument(args, "dump", &exit_code);
    if (!session) return exit_code;
    const auto& image = *MemoryOf(session->Model(), *memory);
    if (image.empty()) {
        std::cerr << "vertanum-cli: у модели " << ShownValue(session->Model().Name)
                  << " нет памяти " << *memory << "\n";
        return kExitFailed;
    }
    const unsigned long last =
        std::min<unsigned long>(to.value_or(image.size() - 1), image.size() - 1);
    char buf[32];
    if (*from > last) {
        std::snprintf(buf, sizeof buf, "0x0000-0x%04lX", image.size() - 1);
        std::cerr << "vertanum-cli: диапазон вне памяти (" << buf << ")\n";
        return kExitFailed;
    }
    for (unsigned long line = *from - *from % 16; line <= last; line += 16) {
        std::snprintf(buf, sizeof buf, "%04lX:", line);
        std::string text = buf;
        for (unsigned long a = line; a < line + 16 && a <= last; ++a) {
            if (a < *from) {
                text += "   ";
                continue;
            }
            std::snprintf(buf, sizeof buf, " %02X", image[a]);
            text += buf;
        }
        std::cout << text << '\n';
    }
    return kExitOk;
}

int RunResave(const std::vector<std::string>& raw) {
    Arguments args(raw, {"-o"}, {});
    if (!args.ok()) return UsageError("resave: " + args.error());
    if (args.positional().size() != 1) return UsageError("resave: нужно vertanum-cli resave FILE");
    const std::string file = args.positional()[0];
    const std::string target = args.value("-o").value_or(file);
    // Read and replaced under its lock, so that a concurrent edit is neither lost nor losing.
    std::optional<config::FileLock> lock;
    if (config::NameSameFile(target, file)) {
        lock = LockForUpdate(file);
        if (!lock) return kExitFailed;
    }
    auto session = OpenDocument(file, std::nullopt);
    if (!session) return kExitFailed;
    return SaveDocument(*session, target) ? kExitOk : kExitFailed;
}

int RunExportHex(const std::vector<std::string>& raw) {
    Arguments args(raw, {"--new", "--flash", "--eeprom"}, {}, {"--set"});
    if (!args.ok()) return UsageError("export-hex: " + args.error());
    if (!args.value("--flash")) return UsageError("export-hex: нужно --flash OUT");
    std::vector<Output> outputs = {{"--flash", *args.value("--flash")}};
    if (auto eeprom = args.value("--eeprom")) outputs.push_back({"--eeprom", *eeprom});
    if (!OutputsAreSafe("export-hex", DocumentFileOf(args), outputs)) return kExitUsage;
    int exit_code = kExitOk;
    auto session = OpenEditedDocument(args, "export-hex", &exit_code);
    if (!session) return exit_code;
    const TDevices& model = session->Model();
    if (args.value("--eeprom") && model.EepromImage.empty()) {
        std::cerr << "vertanum-cli: у модели " << ShownValue(model.Name) << " нет EEPROM\n";
        return kExitFailed;
    }
    // Both files must be writable before either is written, and they land together: a failure
    // leaves both old files (or none) in place, never a new flash file beside an old EEPROM one.
    config::FileError error;
    std::vector<config::PendingFile> files;
    for (const Output& out : outputs) {
        auto pending =
            config::PendingFile::Begin(out.path, &error, DocumentFileOf(args).value_or(""));
        if (!pending) {
            ReportFileError(error);
            return kExitFailed;
        }
        files.push_back(std::move(*pending));
    }
    std::vector<std::string> contents = {resources::WriteIntelHex(model.FirmwareImage)};
    if (files.size() > 1) contents.push_back(resources::WriteIntelHex(model.EepromImage));
    if (!config::PendingFile::CommitAll(files, contents, &error)) {
        ReportFileError(error);
        return kExitFailed;
    }
    return kExitOk;
}

}  // namespace vertanum::cli
