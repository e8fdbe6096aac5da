#pragma once

#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "cli_support.hpp"
#include "framework/editor/dependency_timer.hpp"
#include "framework/editor/editor_list.hpp"

namespace vertanum::cli {

// A document with its parameter editor built, as the program shows it after opening: the
// dependency rules armed by the build have run.
struct EditorSession {
    std::unique_ptr<Session> document;
    DependencyTimer timer;
    EditorList editors{&timer};
    HeadlessEditorHost host;
    TInsDevices* editor = nullptr;

    TDevices& Model() const { return *document->model; }
    RowModel& Rows() const { return *editor->Rows(); }
    // The rules an edit armed run before the next edit, as the timer would between two edits.
    void RunPendingRules() {
        if (timer.Armed()) timer.Fire(editor->Rows());
    }
};

// One edit NAME=VALUE.
using Edit = std::pair<std::string, std::string>;

// Splits NAME=VALUE at the first "="; nothing for a word without a name before it.
std::optional<Edit> ParseEdit(const std::string& word);

// The edits of the repeatable option --set, in the order given. Nothing, after a usage error
// (its exit code in `exit_code`), when one is not of the form NAME=VALUE.
std::optional<std::vector<Edit>> EditsOf(const Arguments& args, const std::string& command,
                                         int* exit_code);

// Opens FILE or a new document of MODEL and builds its editor. Nothing, after saying why, with
// the exit code in `exit_code`.
std::unique_ptr<EditorSession> OpenEditor(const std::optional<std::string>& file,
                                          const std::optional<std::string>& new_model,
                                          int* exit_code = nullptr);

// Posts the edits one by one, as the grid does, running the rules each one arms before the
// next. At the first refusal says the map's message and that `nothing_done` ("ничего не
// сохранено"), and gives false; the edits before it stay in the images of the session, which the
// caller then drops.
bool ApplyEdits(EditorSession& session, const std::vector<Edit>& edits,
                const std::string& nothing_done);

// The FILE a document command reads, when it reads one (and not --new MODEL).
std::optional<std::string> DocumentFileOf(const Arguments& args);

// What the document commands share: FILE or --new MODEL, opened with its editor and the --set
// edits applied. Nothing, with the exit code, after a usage error, a failed load or a refused
// edit.
std::unique_ptr<EditorSession> OpenEditedDocument(const Arguments& args, const std::string& command,
                                                  int* exit_code);

}  // namespace vertanum::cli
