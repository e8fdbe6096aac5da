#include "cli_editing.hpp"

#include <iostream>

#include "framework/editor/edit_posting.hpp"

namespace vertanum::cli {

std::optional<Edit> ParseEdit(const std::string& word) {
    const auto eq = word.find('=');
    if (eq == std::string::npos || eq == 0) return std::nullopt;
    return Edit{word.substr(0, eq), word.substr(eq + 1)};
}

std::optional<std::vector<Edit>> EditsOf(const Arguments& args, const std::string& command,
                                         int* exit_code) {
    std::vector<Edit> edits;
    for (const std::string& word : args.values("--set")) {
        auto edit = ParseEdit(word);
        if (!edit) {
            *exit_code =
                UsageError(command + ": --set ждёт правку вида NAME=VALUE: " + ShownValue(word));
            return std::nullopt;
        }
        edits.push_back(std::move(*edit));
    }
    return edits;
}

std::unique_ptr<EditorSession> OpenEditor(const std::optional<std::string>& file,
                                          const std::optional<std::string>& new_model,
                                          int* exit_code) {
    if (exit_code) *exit_code = kExitFailed;
    auto s = std::make_unique<EditorSession>();
    s->document = OpenDocument(file, new_model, exit_code);
    if (!s->document) return nullptr;
    if (exit_code) *exit_code = kExitFailed;
    s->editor = s->editors.At(s->document->position);
    TDevices& model = s->Model();
    if (!s->editor || s->editor->BuildEditor(s->host, model) < 0) {
        s->document->messages.Error("Файл " + model.FileName + " поврежден.\rЗагрузка невозможна.");
        // What went wrong inside, for whoever looks into it; the message above stays the one the
        // user knows.
        if (s->editor && !s->editor->BuildFailure().empty()) {
            std::cerr << "vertanum-cli: " << s->editor->BuildFailure() << "\n";
        }
        return nullptr;
    }
    model.Opened = true;
    s->RunPendingRules();
    return s;
}

bool ApplyEdits(EditorSession& session, const std::vector<Edit>& edits,
                const std::string& nothing_done) {
    for (const auto& [name, value] : edits) {
        const EditOutcome outcome = PostRowValue(*session.editor, session.Model(), name, value);
        if (!outcome.accepted) {
            std::cerr << "ошибка: " << MessageLines(outcome.message) << "\n"
                      << "vertanum-cli: правка " << ShownValue(name) << "=" << ShownValue(value)
                      << " отклонена; " << nothing_done << "\n";
            return false;
        }
        session.RunPendingRules();
    }
    return true;
}

std::optional<std::string> DocumentFileOf(const Arguments& args) {
    if (args.value("--new") || args.positional().empty()) return std::nullopt;
    return args.positional()[0];
}

std::unique_ptr<EditorSession> OpenEditedDocument(const Arguments& args, const std::string& command,
                                                  int* exit_code) {
    const auto edits = EditsOf(args, command, exit_code);
    if (!edits) return nullptr;
    const auto new_model = args.value("--new");
    if (new_model.has_value() == (args.positional().size() == 1) || args.positional().size() > 1) {
        *exit_code = UsageError(command + ": укажите либо FILE, либо --new MODEL");
        return nullptr;
    }
    std::optional<std::string> file;
    if (!new_model) file = args.positional()[0];
    auto session = OpenEditor(file, new_model, exit_code);
    if (!session) return nullptr;
    if (!ApplyEdits(*session, *edits, "ничего не сделано")) {
        *exit_code = kExitFailed;
        return nullptr;
    }
    return session;
}

}  // namespace vertanum::cli
