#include "hardware/sim/avr_chip.hpp"

namespace vertanum::hardware {

// ATmega161: 8K words of flash in 128 pages of 64 words, 512 bytes of EEPROM. Minimum waits of
// its serial programming: tWD_FLASH 14 ms (a page), tWD_EEPROM 3.4 ms, tWD_ERASE 28 ms. The
// datasheet gives no serial wait for fuses and lock bits; their write takes under 2 ms in
// parallel programming (tWLRH), and 2 ms is what is modelled. One fuse byte as the 2001
// revision of the datasheet lays it out: BOOTRST (bit 6), SPIEN (bit 5), BODLEVEL (bit 4), BODEN
// (bit 3), CKSEL2..0; the 2002 revision calls bit 4 SUT and reserves bit 3. Write Fuse Bits
// carries them as 1D1B A987 in its last byte, so bit 7 and SPIEN cannot be changed serially.
// Six lock bits.
const AvrModel& Atmega161Model() {
    static const AvrModel model{ChipType::ATmega161,
                                {0x1E, 0x94, 0x01},
                                16384,
                                512,
                                64,
                                28000.0,
                                14000.0,
                                3400.0,
                                2000.0,
                                false,
                                false,
                                0xDA,
                                0xFF,
                                0x5F,
                                0x00,
                                0x3F,
                                0x01,
                                0x02,
                                -1};
    return model;
}

}  // namespace vertanum::hardware
