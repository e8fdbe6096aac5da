// The FTDI chip behind the stand-in USB layer: its modes as the vendor requests set them (a
// serial port drives TXD, RTS# and DTR#; a bit mode drives the pins of its mask; closing the
// device changes nothing), the synchronous bit-bang engine (a sample of the pins for every state
// written, taken before the state goes out) and the serial engine's (MPSSE) commands the cable
// uses, with the target on the pins.

#include <cstdint>

#include "usb_stand_in.hpp"

namespace usb_stand_in {

namespace {

constexpr std::uint8_t kSioReset = 0x00;
constexpr std::uint8_t kSioSetBitmode = 0x0B;
constexpr std::uint8_t kModeReset = 0x00, kModeBitbang = 0x01, kModeMpsse = 0x02,
                       kModeSyncBitbang = 0x04;
constexpr std::uint16_t kPurgeToHost = 2;  // SIO_TCIFLUSH: what the chip holds for the host

bool Bit(unsigned value, unsigned bit) {
    return ((value >> bit) & 1u) != 0;
}

std::uint8_t WithBit(std::uint8_t value, unsigned bit, bool level) {
    const auto mask = static_cast<std::uint8_t>(1u << bit);
    return static_cast<std::uint8_t>(level ? (value | mask) : (value & ~mask));
}

// The target and the loop-backs follow the pins that changed.
void Settle(Device& d, std::uint8_t before) {
    Target& t = d.target;
    std::uint8_t pins = d.pins;
    for (const auto& [from, to] : t.loops) {
        if (!Bit(d.outputs, to)) pins = WithBit(pins, to, Bit(pins, from));
    }
    const bool rising = !Bit(before, t.sck) && Bit(pins, t.sck);
    const bool falling = Bit(before, t.sck) && !Bit(pins, t.sck);
    if (rising) {
        t.shift = (t.shift << 1) | (Bit(pins, t.mosi) ? 1u : 0u);
        if (++t.bits == 8) {
            t.received.push_back(static_cast<std::uint8_t>(t.shift & 0xFF));
            t.bits = 0;
            t.shift = 0;
        }
    }
    if (falling && !Bit(d.outputs, t.miso)) {
        const auto answer = t.answers.find(t.received.size());
        const bool miso =
            answer == t.answers.end() || Bit(answer->second, static_cast<unsigned>(7 - t.bits));
        pins = WithBit(pins, t.miso, miso);
    }
    d.pins = pins;
}

// The outputs take these levels; inputs keep theirs.
void Drive(Device& d, std::uint8_t levels) {
    const std::uint8_t before = d.pins;
    d.pins = static_cast<std::uint8_t>((levels & d.outputs) | (d.pins & ~d.outputs));
    Settle(d, before);
}

// The pins of `outputs` driven, to `levels`; inputs not held by the target float high (the
// chip's pull-ups).
void DriveOnly(Device& d, std::uint8_t outputs, std::uint8_t levels) {
    const std::uint8_t before = d.pins;
    d.outputs = outputs;
    std::uint8_t pins = 0xFF;
    pins = WithBit(pins, d.target.miso, Bit(before, d.target.miso));
    d.pins = static_cast<std::uint8_t>((levels & outputs) | (pins & ~outputs));
    Settle(d, before);
}

// MPSSE: one bit clocked with MOSI at `mosi`; MISO sampled on the rising edge.
bool ClockBit(Device& d, bool mosi) {
    const unsigned sck = 0, out = 1, in = 2;  // the engine's fixed pins
    Drive(d, WithBit(WithBit(d.pins, out, mosi), sck, false));
    Drive(d, WithBit(d.pins, sck, true));
    const bool sampled = Bit(d.pins, in);
    Drive(d, WithBit(d.pins, sck, false));
    return sampled;
}

bool HSeriesClockCommand(std::uint8_t command) {
    return (command >= 0x8A && command <= 0x8D) || command == 0x96 || command == 0x97;
}

void RunMpsse(Device& d) {
    const std::vector<std::uint8_t>& c = d.command;
    const unsigned length = c.size() >= 3 ? (c[1] | c[2] << 8) + 1u : 0;
    if (d.kind == ChipKind::Ft2232d && HSeriesClockCommand(c[0])) {
        d.answer.push_back(0xFA);
        d.answer.push_back(c[0]);
        return;
    }
    switch (c[0]) {
        case 0x80:  // low byte: levels, directions
            d.outputs = c[2];
            Drive(d, c[1]);
            break;
        case 0x81:  // low byte read
            d.answer.push_back(d.pins);
            break;
        case 0x82:
            break;
        case 0x83:
            d.answer.push_back(0xFF);
            break;
        case 0x86:
            d.divisor = static_cast<std::uint16_t>(c[1] | c[2] << 8);
            break;
        case 0x8A:
            d.divide_by_5 = false;
            break;
        case 0x8B:
            d.divide_by_5 = true;
            break;
        case 0x84:
        case 0x85:
        case 0x87:
        case 0x8C:
        case 0x8D:
        case 0x96:
        case 0x97:
            break;
        case 0x11:  // bytes out on the falling edge, MSB first
            for (unsigned i = 0; i < length; ++i) {
                for (int bit = 7; bit >= 0; --bit) ClockBit(d, Bit(c[3 + i], bit));
            }
            break;
        case 0x20:  // bytes in on the rising edge, MSB first
            for (unsigned i = 0; i < length; ++i) {
                unsigned value = 0;
                for (int bit = 0; bit < 8; ++bit) {
                    value = (value << 1) | (ClockBit(d, Bit(d.pins, 1)) ? 1u : 0u);
                }
                d.answer.push_back(static_cast<std::uint8_t>(value));
            }
            break;
        default:  // "bad command", and the command
            d.answer.push_back(d.faults.engine_out_of_step ? 0x00 : 0xFA);
            d.answer.push_back(d.faults.engine_out_of_step ? 0x00 : c[0]);
            break;
    }
}

std::size_t MpsseCommandLength(const std::vector<std::uint8_t>& c) {
    switch (c[0]) {
        case 0x80:
        case 0x82:
        case 0x86:
        case 0x20:
            return 3;
        case 0x11:
            return c.size() < 3 ? 3 : 3 + (c[1] | c[2] << 8) + 1u;
        default:
            return 1;
    }
}

}  // namespace

void ChipControl(Device& d, const ControlRequest& request) {
    if (request.request == kSioSetBitmode) {
        const auto mode = static_cast<std::uint8_t>(request.value >> 8);
        const auto mask = static_cast<std::uint8_t>(request.value & 0xFF);
        // The AM has no bit modes, the BM only the asynchronous bit-bang: others leave it as it is.
        if (d.kind == ChipKind::Ft232am && mode != kModeReset) return;
        if (d.kind == ChipKind::Ft232bm && mode != kModeReset && mode != kModeBitbang) return;
        d.mode = mode;
        d.command.clear();
        if (mode == kModeReset) {
            // TXD idles high; RTS# and DTR# are high, neither asserted since libftdi's reset.
            DriveOnly(d, kSerialOutputs, 0xFF);
        } else if (mode == kModeMpsse) {
            DriveOnly(d, mask, d.pins);
        } else {
            d.outputs = mask;
            Drive(d, d.pins);
        }
    } else if (request.request == kSioReset) {
        if (request.value == 0 || request.value == kPurgeToHost) d.answer.clear();
        if (request.value != kPurgeToHost) d.command.clear();
    }
}

void ChipReceive(Device& d, std::uint8_t byte) {
    if (d.mode == kModeSyncBitbang) {
        d.answer.push_back(d.pins);
        Drive(d, byte);
    } else if (d.mode == kModeMpsse) {
        d.command.push_back(byte);
        if (d.command.size() >= MpsseCommandLength(d.command)) {
            RunMpsse(d);
            d.command.clear();
        }
    }
    // In serial mode the byte leaves on TXD and nothing comes back.
}

}  // namespace usb_stand_in
