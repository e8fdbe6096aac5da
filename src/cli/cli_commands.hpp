#pragma once

#include <string>
#include <vector>

namespace vertanum::cli {

struct Command {
    const char* name;
    int (*run)(const std::vector<std::string>& args);
    // What `vertanum-cli NAME --help` prints.
    const char* usage;
};

// Every command of vertanum-cli.
const std::vector<Command>& Commands();

int RunModels(const std::vector<std::string>& args);
int RunNew(const std::vector<std::string>& args);
int RunDump(const std::vector<std::string>& args);
int RunResave(const std::vector<std::string>& args);
int RunExportHex(const std::vector<std::string>& args);
int RunShow(const std::vector<std::string>& args);
int RunSet(const std::vector<std::string>& args);
int RunReport(const std::vector<std::string>& args);
int RunDiff(const std::vector<std::string>& args);
int RunProgram(const std::vector<std::string>& args);
int RunProbe(const std::vector<std::string>& args);
int RunCableTest(const std::vector<std::string>& args);
int RunJournal(const std::vector<std::string>& args);
int RunMap(const std::vector<std::string>& args);

extern const char* const kModelsUsage;
extern const char* const kNewUsage;
extern const char* const kDumpUsage;
extern const char* const kResaveUsage;
extern const char* const kExportHexUsage;
extern const char* const kShowUsage;
extern const char* const kSetUsage;
extern const char* const kReportUsage;
extern const char* const kDiffUsage;
extern const char* const kProbeUsage;
extern const char* const kCableTestUsage;
extern const char* const kJournalUsage;
extern const char* const kMapUsage;
// Built from the table of the faults each model's sequence can meet.
const char* ProgramUsage();

}  // namespace vertanum::cli
