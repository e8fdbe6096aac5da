#include "environment/write_question.hpp"

#include "devices/chip_of_model.hpp"
#include "document_texts.hpp"
#include "hardware/port_access.hpp"
#include "hardware/programming_run.hpp"
#include "hardware/sim/simulated_chip.hpp"

namespace vertanum::app {

std::string CableForQuestion(const TDevices& model, std::uint16_t port, bool simulated) {
    if (simulated) {
        const auto chip = ChipOfModel(model);
        return "тренажёр (имитатор кабеля" +
               (chip ? " с микросхемой " + hardware::ChipName(*chip) : std::string()) + ")";
    }
    if (!hardware::IsDriverOpened()) return "порт " + std::to_string(port);
    hardware::SetLPTNumber(static_cast<std::uint8_t>(port));
    const std::string name = hardware::GetPortName();
    return name.empty() ? "порт " + std::to_string(port) : name;
}

bool WritesStandIn(const TDevices& model, bool simulated) {
    return model.FirmwareOrigin != resources::ResourceOrigin::UserFolder && !simulated;
}

MessageBox WriteQuestion(const TDevices& model, const std::string& cable, bool stand_in) {
    const std::string source =
        model.HasFile() ? "из " + FileNameOnly(model.FileName) : "из нового документа";
    std::string text =
        "Записать «" + model.Caption + "» " + source + " в устройство через " + cable + "?";
    if (stand_in) {
        // The stand-in warning without its own question: this one asks for both.
        std::string warning = hardware::StandInFirmwareQuestion(model).text;
        if (const auto last = warning.rfind('\r'); last != std::string::npos) {
            warning.erase(last);
        }
        text = warning + "\r\r" + text;
    }
    return {stand_in ? MessageIcon::Warning : MessageIcon::Question, std::move(text),
            MessageButtons::YesNo, MessageAnswer::No};
}

MessageAnswer RunMessages::Show(const MessageBox& box) {
    if (stand_in_agreed_ && box.text == hardware::StandInFirmwareQuestion(model_).text) {
        return MessageAnswer::Yes;
    }
    if (!simulated_) return shown_.Show(box);
    MessageBox said = box;
    said.text += std::string("\r") + kSimulatedRunNote;
    return shown_.Show(said);
}

}  // namespace vertanum::app
