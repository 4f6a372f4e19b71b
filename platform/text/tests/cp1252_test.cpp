/*
 * Checks the 1252 table and the UTF-8 conversions in both directions, first over all 256 bytes,
 * then on known pairs, then on input that cannot be converted.
 */
#include <gtest/gtest.h>

#include "text/Cp1252.h"

namespace {

TEST(Cp1252, EveryByteRoundTrips) {
    for (int b = 0; b < 256; ++b) {
        const std::string one(1, char(b));
        const std::string utf8 = plat::Cp1252ToUtf8(one);
        EXPECT_EQ(plat::Utf8ToCp1252(utf8), one) << "byte " << b;
        EXPECT_TRUE(plat::IsCp1252Representable(utf8)) << "byte " << b;
        // Tests the table without UTF-8 between, so a failure here alone points away from the
        // encoder and decoder.
        EXPECT_EQ(plat::UnicodeToCp1252(plat::Cp1252ToUnicode(uint8_t(b))), b);
    }
}

TEST(Cp1252, KnownMappings) {
    struct Case { std::string cp; std::string utf8; };
    // The row with a zero byte gives its length, as a string built from the bare literal would end
    // at the zero.
    const Case cases[] = {
        {"abc", "abc"},
        {"\x80", "\xE2\x82\xAC"},              // euro sign
        {"\x84\x93", "\xE2\x80\x9E\xE2\x80\x9C"},  // German quotes
        {"\x8A\x9A\x9F", "\xC5\xA0\xC5\xA1\xC5\xB8"},
        {"\xE4\xF6\xFC\xDF", "\xC3\xA4\xC3\xB6\xC3\xBC\xC3\x9F"},
        {"\xA0", "\xC2\xA0"},
        {"\x81", "\xC2\x81"},                  // undefined byte keeps its C1 value
        {std::string("a\0b", 3), std::string("a\0b", 3)},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(plat::Cp1252ToUtf8(c.cp), c.utf8);
        EXPECT_EQ(plat::Utf8ToCp1252(c.utf8), c.cp);
    }
}

TEST(Cp1252, UnmappableAndMalformedBecomeQuestionMarks) {
    struct Case { std::string utf8; std::string cp; };
    // A well-formed character gives one '?' however many bytes it has, while malformed input gives
    // one for each byte consumed. In the last row only 0xC3 is dropped, and the 0x28 after it
    // survives as '('.
    const Case cases[] = {
        {"\xE6\x97\xA5", "?"},            // CJK
        {"x\xF0\x9F\x98\x80y", "x?y"},    // outside the BMP
        {"\xC3", "?"},                    // cut sequence
        {"\xC0\xAF", "??"},               // overlong
        {"\xED\xA0\x80", "???"},          // surrogate
        {"\xFF", "?"},
        {"\xC3\x28", "?("},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(plat::Utf8ToCp1252(c.utf8), c.cp) << c.utf8;
        EXPECT_FALSE(plat::IsCp1252Representable(c.utf8));
    }
}

}  // namespace
