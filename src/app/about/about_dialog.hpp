#pragma once

#include <QDialog>
#include <functional>

class QLabel;
class QPushButton;
class QTextEdit;
class QTreeWidget;

namespace vertanum::app {

// The news text carried by the program ("ABOUT"), one line per line.
QString AboutNewsText();

// TfrmAbout: the version record, a link to the manual, the news text and a Закрыть button.
class TfrmAbout : public QDialog {
    Q_OBJECT

  public:
    // Following the link closes the dialog and then runs `open_manual`: a modal dialog left
    // open would keep the manual behind it and out of reach.
    explicit TfrmAbout(QWidget* parent = nullptr, std::function<void()> open_manual = {});

    QTreeWidget* lstVersion() const { return version_; }
    QLabel* lblLink() const { return link_; }
    QTextEdit* News() const { return news_; }
    QPushButton* btnClose() const { return close_; }

  protected:
    void done(int result) override;
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void FitEntries();

    std::function<void()> open_manual_;
    bool manual_requested_ = false;
    QTreeWidget* version_ = nullptr;
    QLabel* link_ = nullptr;
    QTextEdit* news_ = nullptr;
    QPushButton* close_ = nullptr;
};

// ShowAbout: the dialog, modally, centred on `parent`.
void ShowAboutDialog(QWidget* parent, std::function<void()> open_manual = {});
// The same dialog beside a running command (a programming run): shown without waiting for it,
// and gone when closed.
TfrmAbout* ShowAboutWindow(QWidget* parent, std::function<void()> open_manual = {});

}  // namespace vertanum::app
