#pragma once

#include <cstdint>
#include <string>

#include "framework/devices.hpp"
#include "framework/messages.hpp"

namespace vertanum::app {

// The cable as the question before writing names it: the port layer's own name of `port`
// ("USB FT232R A1B2"), or in training mode the simulated cable with the chip in its socket.
std::string CableForQuestion(const TDevices& model, std::uint16_t port, bool simulated);

// Asked once before every run, its default answer No: "Записать «КРВ» из site.qcf в устройство
// через USB FT232R A1B2?". Where the device would get the built-in stand-in instead of the
// maker's firmware, that warning stands before the question, so one answer covers both.
MessageBox WriteQuestion(const TDevices& model, const std::string& cable, bool stand_in);

// Whether the run would write the stand-in firmware into a real device (the run asks about it).
bool WritesStandIn(const TDevices& model, bool simulated);

// Added to every box of a run on the simulated cable.
inline constexpr const char* kSimulatedRunNote =
    "Это был прогон на тренажёре: настоящее устройство не записывалось.";

// The boxes of one run as the window shows them: the stand-in question, answered already in the
// question before writing, is not asked a second time; on the simulated cable each box says
// that the run was simulated.
class RunMessages : public Messages {
  public:
    RunMessages(Messages& shown, const TDevices& model, bool stand_in_agreed, bool simulated)
        : shown_(shown), model_(model), stand_in_agreed_(stand_in_agreed), simulated_(simulated) {}

    MessageAnswer Show(const MessageBox& box) override;

  private:
    Messages& shown_;
    const TDevices& model_;
    bool stand_in_agreed_;
    bool simulated_;
};

}  // namespace vertanum::app
