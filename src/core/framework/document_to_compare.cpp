#include "framework/document_to_compare.hpp"

#include "config/file_io.hpp"

namespace vertanum {

std::unique_ptr<DocumentToCompare> DocumentToCompare::Open(
    const std::string& path, const resources::ResourceStore& resources, std::string& why) {
    std::unique_ptr<DocumentToCompare> document(new DocumentToCompare(resources));
    config::FileError error;
    // A missing file, a folder, a pipe or a file far too large is refused before it is read.
    if (!config::CheckReadableFile(path, config::kMaxConfigFileSize, &error)) {
        why = error.message;
        return nullptr;
    }
    document->file_ = config::ConfigurationFile::Open(path, &error);
    if (!document->file_) {
        why = "Невозможно прочитать файл " + path + ".\r" + error.message;
        return nullptr;
    }
    document->registry_.BuildDeviceRegistry();
    document->position_ = document->registry_.GetTypeDevicesOfFile(path);
    if (document->position_ < 0) {
        why = "Файл " + path +
              " не является файлом конфигурации ни одного из приборов Вертанума.\rСравнение "
              "невозможно.";
        return nullptr;
    }
    TDevices& model = document->Model();
    model.FileName = path;
    TInsDevices* editor = document->editors_.At(document->position_);
    if (!editor || editor->BuildEditor(document->host_, model) < 0) {
        // What the model said first is the reason; the usual words when it said nothing.
        const auto& shown = document->messages_.shown;
        why = shown.empty() ? "Файл " + path + " поврежден.\rЗагрузка невозможна."
                            : shown.front().text;
        return nullptr;
    }
    if (document->timer_.Armed()) document->timer_.Fire(editor->Rows());
    return document;
}

}  // namespace vertanum
