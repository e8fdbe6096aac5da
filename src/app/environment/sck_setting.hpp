#pragma once

#include <QDialog>
#include <QString>
#include <functional>
#include <optional>

class QLineEdit;
class QPushButton;
class QWidget;

namespace vertanum {
class Messages;
}

namespace vertanum::app {

// The SCK phase chosen for programming, in microseconds, kept in the settings file beside the
// port; none: each chip's safe phase, slowed down on its own when a chip falls out of step.
std::optional<double> LoadSckPhase(const QString& settings_file);
bool StoreSckPhase(const QString& settings_file, std::optional<double> microseconds);

inline constexpr double kLongestSckPhaseUs = 10000.0;

// What the user typed for the phase: a decimal with a comma or a dot ("0,5", "0.5"); empty or 0
// for the automatic choice. Anything else is refused with `refusal` to show.
struct SckInput {
    bool valid = false;
    std::optional<double> phase;
    std::string refusal;
};
SckInput ParseSckInput(const QString& text);

// A phase as the window writes it: "0,5" (Russian decimal comma, no needless zeros).
QString SckPhaseText(double microseconds);

// "Скорость SCK": the phase as a number to type, "По умолчанию" for the automatic choice, OK and
// Cancel. OK refuses what is not a number, with a message, and keeps the dialog open.
class SckDialog : public QDialog {
    Q_OBJECT

  public:
    SckDialog(std::optional<double> phase, Messages& messages, QWidget* parent = nullptr);

    // What OK accepted: none for the automatic choice.
    std::optional<double> Phase() const { return phase_; }
    QLineEdit* edtSck() const { return edit_; }
    QPushButton* btnDefault() const { return default_; }
    QPushButton* btnOk() const { return ok_; }

  private:
    void Accept();

    Messages& messages_;
    std::optional<double> phase_;
    QLineEdit* edit_ = nullptr;
    QPushButton* default_ = nullptr;
    QPushButton* ok_ = nullptr;
};

// Shows the dialog (or, for tests, lets `answer` answer it: true when it did) and keeps what OK
// accepted. True when the user accepted and it was stored.
bool AskSckPhase(QWidget* parent, const QString& settings_file, Messages& messages,
                 const std::function<bool(SckDialog&)>& answer = {});

inline constexpr const char* kSckSettingValue = "SckPhaseUs";

}  // namespace vertanum::app
