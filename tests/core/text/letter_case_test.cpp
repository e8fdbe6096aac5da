#include <gtest/gtest.h>

#include "text/letter_case.hpp"

using vertanum::text::UpperCase;

TEST(LetterCase, UpperCaseRaisesLatinAndCyrillicLettersAndKeepsTheRest) {
    struct Case {
        const char* text;
        const char* upper;
    };
    const Case cases[] = {
        {"автономный", "АВТОНОМНЫЙ"},
        {"  Автономный ", "  АВТОНОМНЫЙ "},
        {"ёлка Ёж ѐџ", "ЁЛКА ЁЖ ЀЏ"},
        {"abc XYZ 123 №!", "ABC XYZ 123 №!"},
        {"АБВ", "АБВ"},
        {"", ""},
        // A byte that starts no character stays where it was, and so does what follows it.
        {"a\xFF"
         "б",
         "A\xFF"
         "Б"},
    };
    for (const Case& c : cases) EXPECT_EQ(UpperCase(c.text), c.upper) << c.text;
}
