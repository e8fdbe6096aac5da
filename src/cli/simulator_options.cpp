#include "simulator_options.hpp"

#include <set>
#include <sstream>

#include "cli_support.hpp"
#include "devices/chip_of_model.hpp"
#include "hardware/device_series.hpp"
#include "hardware/sim/programmed_chip.hpp"

namespace vertanum::cli {

using namespace hardware;

namespace {
std::optional<unsigned long> Number(const std::string& text) {
    return ParseAddress(text);
}

// A plain decimal number of at most 12 digits (hertz, nanoseconds).
std::optional<double> Decimal(const std::string& text) {
    if (text.empty() || text.size() > 12 ||
        text.find_first_not_of("0123456789") != std::string::npos) {
        return std::nullopt;
    }
    return std::stod(text);
}
}  // namespace

std::optional<StuckBit> StuckAgainstImage(ChipMemory memory, const std::string& where,
                                          const std::vector<std::uint8_t>& image,
                                          std::string& error) {
    const auto at = where.find('@');
    const std::string address_text = where.substr(0, at);
    int bit = 0;
    if (at != std::string::npos) {
        const auto b = Number(where.substr(at + 1));
        if (!b || *b > 7) {
            error = "номер бита должен быть от 0 до 7: " + ShownValue(where);
            return std::nullopt;
        }
        bit = static_cast<int>(*b);
    }
    if (image.empty()) {
        error = "у модели нет такой памяти: " + ShownValue(where);
        return std::nullopt;
    }
    std::size_t address = image.size() - 1;
    if (address_text != "last") {
        const auto a = Number(address_text);
        if (!a || *a >= image.size()) {
            error = "адрес вне образа (0.." + std::to_string(image.size() - 1) +
                    "): " + ShownValue(where);
            return std::nullopt;
        }
        address = *a;
    }
    const bool image_bit = ((image[address] >> bit) & 1u) != 0;
    return StuckBit{memory, static_cast<std::uint32_t>(address), bit, !image_bit};
}

std::optional<SimulatorSetup> ParseSimulator(const std::string& port_option, const TDevices& model,
                                             std::string& error) {
    SimulatorSetup setup;
    setup.chip = ChipOfModel(model);
    if (port_option == "sim") return setup;
    std::stringstream options(port_option.substr(4));
    std::string option;
    std::set<std::string> given;
    while (std::getline(options, option, ',')) {
        const auto eq = option.find('=');
        const std::string key = option.substr(0, eq);
        const std::string value = eq == std::string::npos ? "" : option.substr(eq + 1);
        const bool has_value = eq != std::string::npos;
        // A fault named twice would cancel itself (a bit inverted twice) or leave the reader to
        // guess which value counts; only a stuck bit may be named again, at another place.
        if (!key.starts_with("stuck-") && !given.insert(key).second) {
            error = "опция имитации указана дважды: " + ShownValue(key);
            return std::nullopt;
        }
        if (key == "chip" && has_value) {
            if (value == "none") {
                setup.chip.reset();
                continue;
            }
            bool found = false;
            for (ChipType t : {ChipType::AT89S53, ChipType::AT90LS4433, ChipType::ATmega8,
                               ChipType::ATmega161, ChipType::ATtiny26}) {
                if (ChipName(t) == value) {
                    setup.chip = t;
                    found = true;
                }
            }
            if (!found) {
                error = "неизвестная микросхема: " + ShownValue(value);
                return std::nullopt;
            }
        } else if (key == "no-cable" && !has_value) {
            setup.cable.loop_back = false;
        } else if (key == "no-echo" && !has_value) {
            setup.faults.no_echo = true;
        } else if (key == "signature" && has_value) {
            if (value.size() != 6 ||
                value.find_first_not_of("0123456789abcdefABCDEF") != std::string::npos) {
                error = "сигнатура — шесть шестнадцатеричных цифр: " + ShownValue(value);
                return std::nullopt;
            }
            std::array<std::uint8_t, 3> bytes{};
            for (std::size_t i = 0; i < 3; ++i) {
                bytes[i] =
                    static_cast<std::uint8_t>(std::stoul(value.substr(2 * i, 2), nullptr, 16));
            }
            setup.faults.signature = bytes;
        } else if ((key == "stuck-flash" || key == "stuck-eeprom") && has_value) {
            const bool flash = key == "stuck-flash";
            auto stuck = StuckAgainstImage(flash ? ChipMemory::Flash : ChipMemory::Eeprom, value,
                                           flash ? model.FirmwareImage : model.EepromImage, error);
            if (!stuck) return std::nullopt;
            for (const StuckBit& other : setup.faults.stuck_bits) {
                if (other.memory == stuck->memory && other.address == stuck->address &&
                    other.bit == stuck->bit) {
                    error = "этот бит уже указан: " + ShownValue(option);
                    return std::nullopt;
                }
            }
            setup.faults.stuck_bits.push_back(*stuck);
        } else if (key == "wrong-fuse" && !has_value) {
            setup.faults.wrong_read_backs.push_back({ConfigByte::Fuse, 0x01});
        } else if (key == "wrong-fuse-high" && !has_value) {
            setup.faults.wrong_read_backs.push_back({ConfigByte::FuseHigh, 0x01});
        } else if (key == "wrong-lock" && !has_value) {
            setup.faults.wrong_read_backs.push_back({ConfigByte::Lock, 0x01});
        } else if (key == "pull" && has_value && Number(value)) {
            setup.cable.pulled_after_bytes = *Number(value);
        } else if (key == "ports" && has_value && Number(value) && *Number(value) >= 1 &&
                   *Number(value) <= 3) {
            setup.cable.port_count = static_cast<std::int16_t>(*Number(value));
        } else if (key == "cable-port" && has_value && Number(value) && *Number(value) >= 1 &&
                   *Number(value) <= 3) {
            setup.cable.cable_port = static_cast<std::uint8_t>(*Number(value));
        } else if (key == "clock" && has_value && (value == "none" || Decimal(value))) {
            // A clock given is a clock checked: SCK phases too short for it are lost.
            setup.faults.clock_hz = value == "none" ? 0.0 : *Decimal(value);
            setup.faults.enforce_timing = true;
        } else if (key == "no-crystal" && !has_value) {
            setup.faults.no_crystal = true;
        } else if (key == "pin" && has_value && Decimal(value)) {
            setup.cable.pin_access_ns = *Decimal(value);
        } else if (key == "glitch" && has_value && Number(value)) {
            setup.cable.glitch_after_bytes = *Number(value);
        } else if (key == "state" && value == "programmed") {
            setup.programmed = true;
        } else if (key == "show-state" && !has_value) {
            setup.show_state = true;
        } else if (key == "series" && has_value && Number(value) && *Number(value) >= 1 &&
                   *Number(value) <= kSeriesLargest) {
            setup.series = static_cast<std::uint32_t>(*Number(value));
        } else if (key == "series-faulty" && has_value && Number(value) && *Number(value) >= 1) {
            setup.series_faulty = static_cast<std::uint32_t>(*Number(value));
        } else {
            error = "неизвестная или неполная опция имитации: " + ShownValue(option) +
                    " (список: vertanum-cli program --help)";
            return std::nullopt;
        }
    }
    if (setup.series_faulty && (!setup.series || *setup.series_faulty > *setup.series)) {
        error = "series-faulty=K называет одно из устройств series=N (1..N)";
        return std::nullopt;
    }
    if (setup.series && (setup.programmed || !setup.chip)) {
        error = "series=N подаёт новые микросхемы модели: не вместе с state=programmed, chip=none";
        return std::nullopt;
    }
    return setup;
}

std::unique_ptr<SimulationSession> MakeBench(const SimulatorSetup& setup, TDevices& model) {
    if (setup.programmed && setup.chip) {
        return std::make_unique<SimulationSession>(ChipLeftByRun(model, *setup.chip), setup.faults,
                                                   setup.cable);
    }
    auto bench = std::make_unique<SimulationSession>(setup.chip, setup.faults, setup.cable);
    if (setup.series && setup.chip) {
        SeriesPresentation presentation;
        presentation.devices = *setup.series;
        presentation.faulty = setup.series_faulty;
        presentation.faulty_faults = setup.faults;
        std::string error;
        // The first program byte will not take the image's level: the run fails its verify.
        if (auto stuck = StuckAgainstImage(ChipMemory::Flash, "0", model.FirmwareImage, error)) {
            presentation.faulty_faults.stuck_bits.push_back(*stuck);
        }
        bench->Cable().PresentSeries(
            std::make_unique<SimulatedSeries>(*setup.chip, setup.faults, presentation));
    }
    return bench;
}

}  // namespace vertanum::cli
