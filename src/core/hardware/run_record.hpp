#pragma once

#include <chrono>
#include <cstdint>
#include <string>

namespace vertanum {
class TDevices;
}

namespace vertanum::hardware {

// How a programming run ended: the chip confirmed everything, something failed (the port, the
// cable, the chip or the run itself), the user declined before anything was sent, or the user
// stopped it on the way.
enum class RunOutcome { Success, Failure, Declined, Stopped };

// What one programming run was, handed to the front end once when it ends so that it can keep a
// record beyond the message box. It says nothing of the parameters' values: the images identify
// the configuration.
struct RunRecord {
    const TDevices* model = nullptr;  // the model whose images were written, never null
    std::uint16_t port = 0;           // 1-based, as the run was asked
    std::string cable_key;            // the port's key ("lpt:378", "ftdi:A1B2"); empty unbound
    bool simulated = false;
    std::chrono::system_clock::time_point started;
    std::uint64_t duration_ms = 0;
    RunOutcome outcome = RunOutcome::Failure;
    std::string message;        // what the user was shown, lines separated by '\r'
    double sck_phase_us = 0.0;  // the SCK half-period in force; 0 when the chip was not reached
    // The signature bytes as the chip gave them ("1E 93 07", "-- 93 --" where the sequence reads
    // only its device code); empty when none was read.
    std::string signature;
};

}  // namespace vertanum::hardware
