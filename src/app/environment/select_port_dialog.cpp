#include "environment/select_port_dialog.hpp"

#include <QComboBox>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QLabel>
#include <QPushButton>
#include <QRegularExpression>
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

    edt_select_port_ = new QComboBox(this);
    edt_select_port_->setObjectName("edtSelectPort");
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
    ok_->setDefault(true);
    cancel_ = new QPushButton("Отмена", this);
    cancel_->setObjectName("btnSelectPortCancel");
    connect(ok_, &QPushButton::clicked, this, &TfrmSelectPort::Accept);
    connect(cancel_, &QPushButton::clicked, this, &QDialog::reject);

    for (const std::string& problem : hardware::PortProblems()) {
        problems_text_ << QString::fromStdString(problem);
    }
    problems_ = new QLabel(this);
    problems_->setObjectName("lblPortProblems");
    problems_->setWordWrap(true);
    problems_->setTextFormat(Qt::PlainText);
    // With nothing to choose, how to connect a cable and how to do without one, whatever the
    // port layer had to say about its search.
    QStringList notes = problems_text_;
    if (edt_select_port_->count() == 0) notes << kNoCableHowTo;
    AddCableTest();
    LayOut(notes);
}

QString KeepPathsWhole(QString text) {
    static const QRegularExpression kWhole(R"((/(dev|proc|sys)/\S*)|(vertanum --\w+))");
    constexpr QChar kJoiner(0x2060);  // WORD JOINER: no line break on either side
    QString out;
    qsizetype from = 0;
    for (auto match = kWhole.globalMatch(text); match.hasNext();) {
        const QRegularExpressionMatch found = match.next();
        out += text.mid(from, found.capturedStart() - from);
        QString whole = found.captured();
        whole.replace(' ', QChar::Nbsp);
        QString joined;
        for (const QChar c : whole) {
            joined += c;
            if (c == '/' || c == '-') joined += kJoiner;
        }
        out += joined;
        from = found.capturedEnd();
    }
    return out + text.mid(from);
}

QString SimulatedCableText(const QString& chip, const QString& model) {
    const QString cable =
        chip.isEmpty() ? QString(
                             "Режим тренажёра (vertanum --simulator): порт — имитатор кабеля; "
                             "микросхема прибора появится в нем, когда будет открыт документ.")
                       : QString(
                             "Режим тренажёра (vertanum --simulator): порт — имитатор кабеля с "
                             "микросхемой %1 прибора «%2».")
                             .arg(chip, model);
    return cable + " Выбор не сохраняется в настройках и не заменяет настоящий порт.";
}

QString SimulatedCableItem(const QString& chip) {
    return chip.isEmpty() ? QString("Тренажёр: имитатор кабеля (микросхемы нет)")
                          : "Тренажёр: имитатор кабеля с " + chip;
}

void TfrmSelectPort::ShowSimulatedCable(const QString& chip, const QString& model) {
    simulated_ = true;
    // The port list names what is really there, not the address the simulator answers with.
    if (edt_select_port_->count() > 0) {
        edt_select_port_->setItemText(0, SimulatedCableItem(chip));
        edt_select_port_->setCurrentIndex(0);
    }
    LayOut(QStringList{SimulatedCableText(chip, model)} + problems_text_);
}

void TfrmSelectPort::LayOut(const QStringList& notes) {
    notes_ = notes;
    // Wide enough for the whole caption in a window manager's bold title font, with room for
    // its icon and margins, and for the cable test beside OK and Cancel; wider when there is a
    // text to read.
    QFont title_font = font();
    title_font.setBold(true);
    int width =
        std::max(280, QFontMetrics(title_font).horizontalAdvance(windowTitle()) * 5 / 4 + 64);
    width = std::max(width, cable_test_->sizeHint().width() + 16 + 8 + 176);
    if (!notes.isEmpty()) width = std::max(width, fontMetrics().averageCharWidth() * 64);
    const int inner = width - 32;
    edt_select_port_->setGeometry(16, 16, inner, 24);
    int top = 56;
    problems_->setText(KeepPathsWhole(notes.join("\n")));
    problems_->setVisible(!notes.isEmpty());
    if (!notes.isEmpty()) {
        problems_->setGeometry(16, 52, inner, problems_->heightForWidth(inner));
        top = problems_->geometry().bottom() + 14;
    }
    cable_test_->setGeometry(16, top, width - 176 - 16 - 8, 25);
    ok_->setGeometry(width - 176, top, 75, 25);
    cancel_->setGeometry(width - 91, top, 75, 25);
    int bottom = top + 36;
    if (!cable_test_result_->isHidden()) {
        cable_test_result_->setGeometry(16, top + 33, inner,
                                        cable_test_result_->heightForWidth(inner));
        bottom = cable_test_result_->geometry().bottom() + 12;
    }
    setFixedSize(width, bottom);
}

void TfrmSelectPort::AddCableTest() {
    cable_test_ = new QPushButton("Проверить кабель", this);
    cable_test_->setObjectName("btnCableTest");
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
    cable_test_result_->setText(lines.join("\n"));
    cable_test_result_->setVisible(true);
    LayOut(notes_);
}

void TfrmSelectPort::Accept() {
    lpt_port_number_ = edt_select_port_->currentIndex() + 1;
    // The simulated cable serves this run only: the real port stays as it was stored.
    if (simulated_) {
        accept();
        return;
    }
    settings_.StoreLptPort(lpt_port_number_);
    const int index = edt_select_port_->currentIndex();
    settings_.StorePortKey(index >= 0 && index < keys_.size() ? keys_[index] : QString());
    accept();
}

}  // namespace vertanum::app
