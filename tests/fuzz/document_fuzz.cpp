// A whole document of any model from any bytes: the first byte picks the model, the bytes up to
// the first zero byte are its configuration file, and each line after it is an edit (its first
// byte picks the row, the rest is the value). Loading, building the editor, every edit, a save in
// place, reopening, the report and the HEX images must neither crash nor hang, and a file that
// was saved must open again.
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "framework/device_registry.hpp"
#include "framework/editor/dependency_timer.hpp"
#include "framework/editor/edit_posting.hpp"
#include "framework/editor/editor_host.hpp"
#include "framework/editor/editor_list.hpp"
#include "framework/editor/row_model.hpp"
#include "framework/messages.hpp"
#include "report/report_document.hpp"
#include "report/report_rtf.hpp"
#include "report/report_table.hpp"
#include "report/report_text.hpp"
#include "resources/intel_hex.hpp"
#include "resources/resource_store.hpp"

using namespace vertanum;

namespace {

std::string g_folder;
std::string g_path;

void RemoveFolder() {
    ::unlink(g_path.c_str());
    ::rmdir(g_folder.c_str());
}

// A model's document with its editor built from the file at g_path, or nothing.
struct Opened {
    RecordingMessages messages;
    resources::ResourceStore resources{""};
    DeviceRegistry registry{DeviceContext{&messages, &resources}};
    DependencyTimer timer;
    EditorList editors{&timer};
    HeadlessEditorHost host;
    TDevices* model = nullptr;
    TInsDevices* editor = nullptr;

    bool Open(int pick) {
        registry.BuildDeviceRegistry();
        const int position = pick % registry.Count();
        model = registry.At(position);
        editor = editors.At(position);
        if (!model || !editor) return false;
        model->FileName = g_path;
        if (editor->BuildEditor(host, *model) < 0) return false;
        RunRules();
        return true;
    }
    void RunRules() {
        if (timer.Armed()) timer.Fire(editor->Rows());
    }
};

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    char folder[] = "/tmp/vertanum-fuzz-XXXXXX";
    if (!::mkdtemp(folder)) std::abort();
    g_folder = folder;
    g_path = g_folder + "/document.qcf";
    std::atexit(RemoveFolder);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0 || size > 64 * 1024) return 0;
    const std::string bytes(reinterpret_cast<const char*>(data) + 1, size - 1);
    const std::size_t end = bytes.find('\0');
    {
        std::ofstream file(g_path, std::ios::binary | std::ios::trunc);
        file << bytes.substr(0, end);
    }
    Opened document;
    if (!document.Open(data[0])) return 0;

    std::vector<std::string> names;
    document.editor->Rows()->ForEach([&](const Row& row, int) { names.push_back(row.Name()); });
    if (end != std::string::npos && !names.empty()) {
        std::size_t pos = end + 1;
        while (pos < bytes.size()) {
            std::size_t line_end = bytes.find('\n', pos);
            if (line_end == std::string::npos) line_end = bytes.size();
            const std::string line = bytes.substr(pos, line_end - pos);
            pos = line_end + 1;
            if (line.empty()) continue;
            const std::string& name = names[static_cast<unsigned char>(line[0]) % names.size()];
            (void)PostRowValue(*document.editor, *document.model, name, line.substr(1));
            document.RunRules();
        }
    }

    ReportTable table;
    FillReportTable(*document.editor->Rows(), table);
    const ReportDocument report =
        MakeReportDocument(table, document.model->Caption, std::chrono::system_clock::time_point{});
    (void)WriteReportText(report);
    (void)WriteReportRtf(report);
    (void)resources::WriteIntelHex(document.model->FirmwareImage);
    (void)resources::WriteIntelHex(document.model->EepromImage);

    if (document.model->SaveConfig() < 0) return 0;
    Opened again;
    if (!again.Open(data[0])) std::abort();  // a saved file must open again
    return 0;
}
