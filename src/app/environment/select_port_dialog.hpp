#pragma once

#include <QDialog>
#include <QStringList>

class QComboBox;
class QLabel;
class QPushButton;

namespace vertanum::app {

class PortSettings;

// Below an empty list: how to connect each kind of cable, and how to program without one.
inline constexpr const char* kNoCableHowTo =
    "Кабель программирования не найден. Подключите один из кабелей:\n"
    "• к параллельному порту: нужен порт /dev/parport* (модуль ppdev) и доступ к нему: правило "
    "udev пакета или членство в группе lp;\n"
    "• USB (FTDI FT232R или FT232H): нужна библиотека libftdi1 и доступ к устройству "
    "(правило udev);\n"
    "• к линиям GPIO платы: нужны библиотека libgpiod, доступ к /dev/gpiochip* и описание "
    "кабеля в cables.conf.\n"
    "Подробнее — раздел 8 описания программы (Ctrl+H). Без кабеля программирование возможно в "
    "режиме тренажёра: vertanum --simulator.";

// The text of the dialog in training mode: the simulated cable with the chip of `model` (empty
// chip: no document is open, the socket is empty).
QString SimulatedCableText(const QString& chip, const QString& model);

// The simulated cable's item in the port list: "Тренажёр: имитатор кабеля с ATmega8".
QString SimulatedCableItem(const QString& chip);

// Paths and commands in a wrapped text stay on one line: no break after a "/" or a "-" inside
// them ("/dev/parport*", "vertanum --simulator").
QString KeepPathsWhole(QString text);

// TfrmSelectPort: the port of the programming cable. Lists the parallel ports, GPIO cables and
// USB cables of the bound port layer, preselects the stored cable (LptPortNumber when no cable
// key was stored), and on OK stores the choice, number and key, at once. Ports that exist but may
// not be opened are named below the list with how to get access.
class TfrmSelectPort : public QDialog {
    Q_OBJECT

  public:
    TfrmSelectPort(int& lpt_port_number, PortSettings& settings, QWidget* parent = nullptr);

    // Training mode: the only port is the simulated cable. The dialog says so (which chip, which
    // model), offers it chosen, and OK uses it for this run without storing it as the real port.
    void ShowSimulatedCable(const QString& chip, const QString& model);
    bool Simulated() const { return simulated_; }

    QComboBox* edtSelectPort() const { return edt_select_port_; }
    QPushButton* btnSelectPortOk() const { return ok_; }
    QPushButton* btnSelectPortCancel() const { return cancel_; }
    QLabel* Problems() const { return problems_; }
    // The cable test of the chosen port (nothing written to the target) and what it found.
    QPushButton* btnCableTest() const { return cable_test_; }
    QLabel* CableTestResult() const { return cable_test_result_; }

  private:
    void Accept();
    // The list at the top, the notes under it, the buttons below the notes, a cable test's
    // result under the buttons.
    void LayOut(const QStringList& notes);
    void AddCableTest();
    void TestSelectedCable();

    int& lpt_port_number_;
    PortSettings& settings_;
    QComboBox* edt_select_port_ = nullptr;
    QPushButton* ok_ = nullptr;
    QPushButton* cancel_ = nullptr;
    QLabel* problems_ = nullptr;
    QStringList keys_;  // of the items, in their order
    QStringList problems_text_;
    QStringList notes_;  // as laid out last
    bool simulated_ = false;
    QPushButton* cable_test_ = nullptr;
    QLabel* cable_test_result_ = nullptr;
};

}  // namespace vertanum::app
