#pragma once

#include <QString>

namespace vertanum::app {

inline constexpr const char* kHelpWindowTitle = "Описание программы Вертанум";
inline constexpr const char* kHelpFileName = "quillbyte.html";

// The program's manual, written out of the program at start so that the help window (and any
// browser) can open it, and removed again at exit. Only the copy this run wrote is removed.
class HelpFile {
  public:
    // `folder` empty: a folder Write makes for this run, with a name nobody can guess, in the
    // user's private runtime folder (else the temporary folder), so that copies started side by
    // side never remove each other's manual and no other user can plant anything in its place.
    explicit HelpFile(QString folder = {});

    // Writes the manual and its pictures, replacing what is there; false when it cannot.
    bool Write();
    // Closes the help windows that are still open, then deletes what Write wrote.
    void Remove();

    bool Written() const { return written_; }
    // The manual's path once Write has made its folder.
    QString Path() const { return folder_ + "/" + kHelpFileName; }
    const QString& Folder() const { return folder_; }

  private:
    QString folder_;
    bool written_ = false;
    bool folder_made_ = false;
};

}  // namespace vertanum::app
