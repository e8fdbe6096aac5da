#include "environment/port_choice.hpp"

#include "hardware/cable_ports.hpp"
#include "hardware/port_access.hpp"

namespace vertanum::app {

QString PortItemText(std::uint16_t base_address) {
    return "Порт " + QString("%1").arg(base_address, 4, 16, QChar('0')).toUpper() + "H";
}

int CurrentPortNumber(const QString& stored_key, int stored_number) {
    if (stored_key.isEmpty()) return stored_number;
    const int number = hardware::FindPort(stored_key.toStdString());
    return number > 0 ? number : -1;
}

bool PortDialogComesFirst(int lpt_port_number, int port_count) {
    return lpt_port_number < 1 || lpt_port_number > port_count;
}

}  // namespace vertanum::app
