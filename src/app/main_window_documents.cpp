#include "config/file_io.hpp"
#include "document_texts.hpp"
#include "framework/document_files.hpp"
#include "main_window.hpp"

namespace vertanum::app {

void TfrmMain::UpdateTitle() {
    const TDevices* model = OpenModel();
    const std::string title =
        model ? WindowTitle(true, model->Caption, model->HasFile(), model->FileName)
              : WindowTitle(false, {}, false, {});
    // The application's part may say more than its name (the training mode).
    setWindowTitle(QString::fromStdString(application_title_ +
                                          title.substr(std::string(kApplicationTitle).size())));
}

void TfrmMain::SetApplicationTitle(std::string title) {
    application_title_ = std::move(title);
    UpdateTitle();
}

void TfrmMain::RememberFolderOf(const std::string& path) {
    const auto slash = path.rfind('/');
    if (slash != std::string::npos) memory_.folder = path.substr(0, slash == 0 ? 1 : slash);
}

FileSuggestion TfrmMain::SaveSuggestion() const {
    const TDevices* model = OpenModel();
    if (!model || !model->HasFile()) return {memory_.folder, {}};
    const auto slash = model->FileName.rfind('/');
    if (slash == std::string::npos) return {memory_.folder, model->FileName};
    return {model->FileName.substr(0, slash == 0 ? 1 : slash), FileNameOnly(model->FileName)};
}

void TfrmMain::RebuildRegistry() {
    registry_.FreeDeviceRegistry();
    registry_.BuildDeviceRegistry();
}

int TfrmMain::CreateNewF() {
    const std::optional<int> picked = dialogs_.PickDevice(this, registry_, memory_.model);
    if (!picked) return 0;
    memory_.model = *picked;
    if (IsOpened() >= 0 && devClose() == -1) return -1;
    return devOpen(16, *picked) == -1 ? -1 : 0;
}

int TfrmMain::devOpen(int mode, int position) {
    if (position == -1) return -1;
    if (mode == 8) {
        const std::optional<std::string> chosen =
            dialogs_.OpenFileName(this, FileSuggestion{memory_.folder, {}});
        if (!chosen) return -1;
        return OpenDocument(8, 0, *chosen);
    }
    return OpenDocument(mode, position, {});
}

int TfrmMain::OpenDocument(int mode, int position, std::string path) {
    if (mode == 8) {
        // A file that cannot be read at all (too large, a folder, no permission) says why, and
        // the open document is not closed for it.
        config::FileError error;
        if (!config::CheckReadableFile(path, config::kMaxConfigFileSize, &error)) {
            messages_.Error(error.message);
            return -5;
        }
        if (devClose() < 0) return -1;
    }
    if (IsOpened() >= 0 && devClose() < 0) return -1;

    // Every document starts from fresh model objects.
    RebuildRegistry();
    if (mode == 8) {
        position = registry_.GetTypeDevicesOfFile(path);
        if (position == -1) return -2;
    }
    TDevices* model = registry_.At(position);
    TInsDevices* editor = editors_->At(position);
    if (!model || !editor) return -1;
    if (mode == 8) model->FileName = path;

    history_.Clear();
    if (const std::int32_t built = editor->BuildEditor(*this, *model); built < 0) {
        // A factory image that cannot be loaded has been reported with its own file; no second
        // box blames a file the user has never seen.
        if (built != kFactoryImageMissing) {
            messages_.Error(model->HasFile() ? DamagedFileMessage(model->FileName)
                                             : NewDocumentFailedMessage(model->Caption));
        }
        return -5;
    }
    model->Opened = true;
    // A document read from its file has nothing unsaved yet; a new one has everything unsaved.
    if (mode == 8) {
        model->Modified = false;
        history_.MarkSaved();
        RememberFolderOf(path);
    }
    UpdateTitle();
    MenuButtonEn();
    return 0;
}

int TfrmMain::OnlyFileName(const std::string& path, bool* backup_refused) {
    if (backup_refused) *backup_refused = false;
    if (!config::FileExists(path)) return 2;
    const MessageAnswer answer = messages_.Show({MessageIcon::Question, OverwritePrompt(path),
                                                 MessageButtons::OkCancel, MessageAnswer::Ok});
    if (answer != MessageAnswer::Ok) return -1;
    // The backup is made by the save itself, so a failed save keeps the file and the older
    // backup; one that cannot be made replaces nothing.
    TDevices* model = OpenModel();
    const BackupPlan plan = PlanBackup(path, model && model->HasFile() ? model->FileName : "");
    if (plan.refusal) {
        messages_.Error(kBackupFailed);
        if (backup_refused) *backup_refused = true;
        return -1;
    }
    if (plan.note) messages_.Error(kBackupFailed);
    if (model) model->KeepPreviousAs = plan.backup;
    return 1;
}

int TfrmMain::devSave(int mode, int position) {
    TDevices* model = registry_.At(position);
    if (!model) return 1;
    if (!model->HasFile()) mode |= 2;
    if ((mode & 3) == 0) return 1;

    const std::string previous_file = model->FileName;
    if (mode & 2) {
        const std::optional<std::string> chosen = dialogs_.SaveFileName(this, SaveSuggestion());
        if (!chosen) return -1;
        // A folder, a device or a write-protected file is never replaced: say so before asking.
        config::FileError error;
        if (!config::CheckSaveTarget(*chosen, &error)) {
            messages_.Error(error.message + ".\rФайл на диске не изменён.");
            return -1;
        }
        bool backup_refused = false;
        const int check = OnlyFileName(*chosen, &backup_refused);
        if (check < 0) {
            if (backup_refused && AskToSaveElsewhere()) return devSave(2, position);
            return check;
        }
        // Onto the open document's own file, the file is updated in place as a plain Save does,
        // so that what no model owns stays in it; over any other file the user agreed to
        // replace (now kept as its backup), a whole new file.
        const bool own_file = model->HasFile() && config::NameSameFile(*chosen, model->FileName);
        if (!own_file) model->FileName = *chosen;
        model->SaveAsNewFile = !own_file;
    }
    const std::int32_t saved = model->SaveConfig();
    model->SaveAsNewFile = false;
    model->KeepPreviousAs.clear();
    if (saved < 0) {
        // The save has already told the user why; the file on disk is as it was, the document
        // keeps its name and its unsaved changes.
        model->FileName = previous_file;
        if (saved == kConfigChangedOnDisk && AskToSaveElsewhere()) return devSave(2, position);
        return -1;
    }
    model->Modified = false;
    history_.MarkSaved();
    RememberFolderOf(model->FileName);
    UpdateTitle();
    return 1;
}

bool TfrmMain::AskToSaveElsewhere() {
    const MessageAnswer answer =
        messages_.Show({MessageIcon::Question, "Сохранить документ под другим именем?",
                        MessageButtons::YesNo, MessageAnswer::Yes});
    return answer == MessageAnswer::Yes;
}

int TfrmMain::devClose() {
    const int position = IsOpened();
    if (position < 0) return 3;
    TDevices* model = registry_.At(position);
    int result = 1;
    if (model->Modified) {
        const MessageAnswer answer =
            messages_.Show({MessageIcon::Information, SavePrompt(model->Caption),
                            MessageButtons::YesNoCancel, MessageAnswer::Yes});
        if (answer == MessageAnswer::Cancel) return -1;
        if (answer == MessageAnswer::Yes) {
            if (devSave(3, position) == -1) return -1;
            result = 2;
        }
    }
    editors_->At(position)->CloseEditor();
    history_.Clear();
    model->Opened = false;
    UpdateTitle();
    MenuButtonEn();
    return result;
}

}  // namespace vertanum::app
