#pragma once

#include <QString>
#include <cstdint>

namespace vertanum::app {

// "Порт " + the base address as four upper-case hexadecimal digits + "H".
QString PortItemText(std::uint16_t base_address);

// LptPortNumber for the chosen cable as the ports stand now: the number of the port with the
// stored key, -1 when that cable is not there (the dialog then asks); without a stored key the
// stored number as it is.
int CurrentPortNumber(const QString& stored_key, int stored_number);

// Whether the programming command must ask for the port first: every number that names no port
// of the list, the stored 0 (OK pressed with an empty list) included, brings the dialog up again.
bool PortDialogComesFirst(int lpt_port_number, int port_count);

}  // namespace vertanum::app
