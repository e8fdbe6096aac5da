#pragma once

#include <optional>
#include <string>

namespace vertanum {
class DeviceRegistry;
}

class QFileDialog;
class QString;
class QWidget;

namespace vertanum::app {

// Where a file dialog starts: its folder (empty: the user's home folder, never the folder the
// program was started from) and the name it offers (empty: none).
struct FileSuggestion {
    std::string folder;
    std::string name;
};

// The modal dialogs the document commands ask: the device picker and the two file dialogs. The
// program shows the real ones; the window tests answer them from a script.
class Dialogs {
  public:
    virtual ~Dialogs() = default;
    // The registry position of the chosen model, the picker starting on `preselected` (none for
    // -1); nothing when cancelled.
    virtual std::optional<int> PickDevice(QWidget* parent, const DeviceRegistry& registry,
                                          int preselected) = 0;
    // The chosen path; nothing when cancelled.
    virtual std::optional<std::string> OpenFileName(QWidget* parent,
                                                    const FileSuggestion& start) = 0;
    virtual std::optional<std::string> SaveFileName(QWidget* parent,
                                                    const FileSuggestion& start) = 0;
};

// The device picker and Qt's file dialogs with the program's filter and extension. The dialogs
// do not ask about overwriting: the save command asks itself.
class QtDialogs : public Dialogs {
  public:
    std::optional<int> PickDevice(QWidget* parent, const DeviceRegistry& registry,
                                  int preselected) override;
    std::optional<std::string> OpenFileName(QWidget* parent, const FileSuggestion& start) override;
    std::optional<std::string> SaveFileName(QWidget* parent, const FileSuggestion& start) override;
};

// Sets a Qt file dialog to start in `start`'s folder (the home folder for none, or one that is
// not there) with its name
// filled in, and makes it large enough for its columns within the screen of `parent`.
void PrepareFileDialog(QFileDialog& dialog, const FileSuggestion& start, QWidget* parent);

// Qt writes file sizes and dates in the file dialog's details by the system's locale, "2.00 KiB"
// in English where none is set: this makes them Russian ("2,00 КБ"), as the rest of the dialog.
void ShowFileDetailsInRussian(QFileDialog& dialog);
QString RussianDataSize(long long bytes);

}  // namespace vertanum::app
