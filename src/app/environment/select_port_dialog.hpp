#pragma once

#include <QDialog>
#include <QStringList>

class QComboBox;
class QLabel;
class QPushButton;

namespace vertanum::app {

class PortSettings;

// Below an empty list: how to program without a port, alone or after what the port layer found.
inline constexpr const char* kNoPortSimulatorHint =
    "Параллельные порты не найдены. Программирование возможно в режиме тренажера: "
    "vertanum --simulator.";
inline constexpr const char* kWithoutPortSimulatorHint =
    "Без порта программирование возможно в режиме тренажера: vertanum --simulator.";

// TfrmSelectPort: the port of the programming cable. Lists the parallel ports, GPIO cables and
// USB cables of the bound port layer, preselects the stored cable (LptPortNumber when no cable
// key was stored), and on OK stores the choice, number and key, at once. Ports that exist but may
// not be opened are named below the list with how to get access.
class TfrmSelectPort : public QDialog {
    Q_OBJECT

  public:
    TfrmSelectPort(int& lpt_port_number, PortSettings& settings, QWidget* parent = nullptr);

    QComboBox* edtSelectPort() const { return edt_select_port_; }
    QPushButton* btnSelectPortOk() const { return ok_; }
    QPushButton* btnSelectPortCancel() const { return cancel_; }
    QLabel* Problems() const { return problems_; }
    // The cable test of the chosen port (nothing written to the target) and what it found.
    QPushButton* btnCableTest() const { return cable_test_; }
    QLabel* CableTestResult() const { return cable_test_result_; }

  private:
    void Accept();
    void AddCableTest();
    void TestSelectedCable();

    int& lpt_port_number_;
    PortSettings& settings_;
    QComboBox* edt_select_port_ = nullptr;
    QPushButton* ok_ = nullptr;
    QPushButton* cancel_ = nullptr;
    QLabel* problems_ = nullptr;
    QStringList keys_;  // of the items, in their order
    QPushButton* cable_test_ = nullptr;
    QLabel* cable_test_result_ = nullptr;
};

}  // namespace vertanum::app
