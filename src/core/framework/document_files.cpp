#include "framework/document_files.hpp"

#include "config/file_io.hpp"
#include "config/safe_write.hpp"

namespace vertanum {

std::string BackupPathFor(const std::string& path) {
    const auto slash = path.rfind('/');
    const std::size_t name_start = slash == std::string::npos ? 0 : slash + 1;
    const auto dot = path.rfind('.');
    if (dot == std::string::npos || dot < name_start) return path + ".BAK";
    return path.substr(0, dot) + ".BAK";
}

BackupPlan PlanBackup(const std::string& path, const std::string& document) {
    BackupPlan plan;
    const std::string backup = BackupPathFor(path);
    if (backup == path) {
        plan.note = "Файл " + path + " сам носит имя своей копии .BAK; он заменяется без копии.";
        return plan;
    }
    // Replacing the backup must never cost the file it is the backup of, nor the document.
    if (config::NameSameFile(backup, path)) {
        plan.refusal = "Файл " + backup + " — другое имя самого файла " + path +
                       "; копия не сделана, файл не заменён.";
        return plan;
    }
    if (!document.empty() && config::NameSameFile(backup, document)) {
        plan.refusal =
            "Файл " + backup + " — документ, из которого сохраняются данные; он не заменён.";
        return plan;
    }
    config::FileError error;
    if (!config::CheckBackupTarget(path, backup, &error)) {
        plan.refusal = error.message;
        return plan;
    }
    plan.backup = backup;
    return plan;
}

std::string ChangedOnDiskMessage(const std::string& path) {
    return "Файл " + path + " изменён другой программой после того, как был открыт.\r" +
           "Данные не сохранены, файл на диске не изменён.";
}

}  // namespace vertanum
