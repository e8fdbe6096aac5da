#pragma once

#include <cstdint>

namespace vertanum::text {

// The one-byte character set of the consoles' character displays. ASCII stays where it is
// (apart from a few signs the display lacks); Cyrillic letters that look like Latin ones are
// shown as those Latin letters, the others have codes of their own at 0xA0 to 0xC7 and 0xE0 to
// 0xE6.

// The display byte of a Windows-1251 character; 0x00 when the display cannot show it.
std::uint8_t ToDisplayChar(unsigned char cp1251);

// The Windows-1251 character of a display byte. Never fails: a byte with no character of its own
// reads as a space, 0xC8 and 0xC9 as a double quote.
unsigned char FromDisplayChar(std::uint8_t display);

}  // namespace vertanum::text
