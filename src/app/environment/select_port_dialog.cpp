#include "environment/select_port_dialog.hpp"

#include <QComboBox>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QLabel>
#include <QPushButton>
#include <algorithm>

#include "environment/port_choice.hpp"
#include "environment/port_settings.hpp"
#include "hardware/cable_ports.hpp"
#include "hardware/cable_self_test.hpp"
#include "hardware/port_access.hpp"

namespace vertanum::app {

TfrmSelectPort::TfrmSelectPort(int& lpt_port_number, PortSettings& settings, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint),
      lpt_port_number_(lpt_port_number),
      settings_(settings) {
    setObjectName("frmSelectPort");
    setWindowTitle("Выберите порт подключения");

    // Wide enough for the whole caption in a window manager's bold title font, with room for
    // its icon and margins.
    QFont title_font = font();
    title_font.setBold(true);
    const int width =
        std::max(280, QFontMetrics(title_font).horizontalAdvance(windowTitle()) * 5 / 4 + 64);
    const int inner = width - 32;

    edt_select_port_ = new QComboBox(this);
    edt_select_port_->setObjectName("edtSelectPort");
    edt_select_port_->setGeometry(16, 16, inner, 24);
    // One search gives the items and their keys, so that they cannot disagree.
    for (const auto& port : hardware::ListPorts()) {
        edt_select_port_->addItem(QString::fromStdString(port.name));
        keys_ << QString::fromStdString(port.key);
    }
    // The stored cable where it stands now; Cancel leaves LptPortNumber as it was.
    const int chosen = CurrentPortNumber(settings_.LoadPortKey(), lpt_port_number_);
    edt_select_port_->setCurrentIndex(
        chosen - 1 < edt_select_port_->count() ? std::max(chosen - 1, -1) : -1);

    ok_ = new QPushButton("OK", this);
    ok_->setObjectName("btnSelectPortOk");
    ok_->setGeometry(width - 176, 56, 75, 25);
    ok_->setDefault(true);
    cancel_ = new QPushButton("Отмена", this);
    cancel_->setObjectName("btnSelectPortCancel");
    cancel_->setGeometry(width - 91, 56, 75, 25);
    connect(ok_, &QPushButton::clicked, this, &TfrmSelectPort::Accept);
    connect(cancel_, &QPushButton::clicked, this, &QDialog::reject);

    int height = 92;
    QStringList problems;
    for (const std::string& problem : hardware::PortProblems()) {
        problems << QString::fromStdString(problem);
    }
    // With nothing to choose, the way to program without a port is named, whatever the port
    // layer had to say about its search.
    if (edt_select_port_->count() == 0) {
        problems << (problems.isEmpty() ? kNoPortSimulatorHint : kWithoutPortSimulatorHint);
    }
    problems_ = new QLabel(problems.join("\n"), this);
    problems_->setObjectName("lblPortProblems");
    problems_->setWordWrap(true);
    problems_->setVisible(!problems.isEmpty());
    if (!problems.isEmpty()) {
        problems_->setGeometry(16, 88, inner, problems_->heightForWidth(inner));
        height = problems_->geometry().bottom() + 12;
    }
    setFixedSize(width, height);
    AddCableTest();
}

void TfrmSelectPort::AddCableTest() {
    cable_test_ = new QPushButton("Проверить кабель", this);
    cable_test_->setObjectName("btnCableTest");
    cable_test_->setGeometry(16, 56, std::max(75, width() - 176 - 16 - 8), 25);
    cable_test_->setEnabled(edt_select_port_->count() > 0);
    cable_test_result_ = new QLabel(this);
    cable_test_result_->setObjectName("lblCableTest");
    cable_test_result_->setWordWrap(true);
    cable_test_result_->setVisible(false);
    connect(cable_test_, &QPushButton::clicked, this, &TfrmSelectPort::TestSelectedCable);
}

void TfrmSelectPort::TestSelectedCable() {
    const int port = edt_select_port_->currentIndex() + 1;
    if (port < 1) return;
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    const hardware::CableTestReport report =
        hardware::TestCable(static_cast<std::uint16_t>(port), hardware::CableTestTarget::Avr);
    QGuiApplication::restoreOverrideCursor();
    QStringList lines;
    for (const std::string& line : report.lines) lines << QString::fromStdString(line);
    const int inner = width() - 32;
    const int top = problems_->isVisible() ? problems_->geometry().bottom() + 8 : 88;
    cable_test_result_->setText(lines.join("\n"));
    cable_test_result_->setGeometry(16, top, inner, cable_test_result_->heightForWidth(inner));
    cable_test_result_->setVisible(true);
    setFixedSize(width(), cable_test_result_->geometry().bottom() + 12);
}

void TfrmSelectPort::Accept() {
    lpt_port_number_ = edt_select_port_->currentIndex() + 1;
    settings_.StoreLptPort(lpt_port_number_);
    const int index = edt_select_port_->currentIndex();
    settings_.StorePortKey(index >= 0 && index < keys_.size() ? keys_[index] : QString());
    accept();
}

}  // namespace vertanum::app
