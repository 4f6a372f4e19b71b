/*
 * Checks case mapping, comparison, search and map ordering over 1252 bytes, with accented letters
 * written as hex escapes so that the source file's encoding plays no part.
 */
#include <gtest/gtest.h>

#include <map>

#include "text/CaseMap.h"

namespace {

TEST(CaseMap, SingleBytes) {
    struct Case { unsigned char lower, upper; };
    // The distance between the cases varies: 0x20 for 0xE4 and 0xC4, 0x10 for 0x9A and 0x8A, 0x60
    // for 0xFF and 0x9F, so one fixed offset cannot pass.
    const Case pairs[] = {
        {'a', 'A'}, {'z', 'Z'}, {0xE4, 0xC4}, {0xF6, 0xD6}, {0xFC, 0xDC}, {0xE0, 0xC0},
        {0xFE, 0xDE}, {0x9A, 0x8A}, {0x9C, 0x8C}, {0x9E, 0x8E}, {0xFF, 0x9F},
    };
    for (const auto& c : pairs) {
        EXPECT_EQ(plat::ToUpper1252(char(c.lower)), char(c.upper)) << int(c.lower);
        EXPECT_EQ(plat::ToLower1252(char(c.upper)), char(c.lower)) << int(c.upper);
    }
    // No partner: sharp s, micro, multiply, divide, digits, punctuation.
    for (int c : {0xDF, 0xB5, 0xD7, 0xF7, int('1'), int('-'), 0x80, 0xAA}) {
        EXPECT_EQ(plat::ToUpper1252(char(c)), char(c)) << int(c);
        EXPECT_EQ(plat::ToLower1252(char(c)), char(c)) << int(c);
    }
}

TEST(CaseMap, Strings) {
    // The literals are split where a hex digit follows an escape: "\xDFe" would read the e as part
    // of the number.
    EXPECT_EQ(plat::ToUpper1252("Stra\xDF" "e \xFC" "ber \xE4pfel"), "STRA\xDF" "E \xDC" "BER \xC4PFEL");
    EXPECT_EQ(plat::ToLower1252("\xC4RGER 1x"), "\xE4rger 1x");
}

TEST(CaseMap, CompareAndFind) {
    struct Case { std::string a, b; int sign; };
    const Case cases[] = {
        {"abc", "ABC", 0},
        {"\xC4pfel", "\xE4PFEL", 0},
        {"abc", "abd", -1},
        {"ab", "abc", -1},
        {"", "", 0},
        {"B", "a", 1},
        {"\xDF", "SS", 1},  // no expansion: byte order of the lowered forms
    };
    for (const auto& c : cases) {
        const int r = plat::CompareNoCase1252(c.a, c.b);
        // Only the sign of the result is part of the contract, so it is reduced to -1, 0 or 1.
        EXPECT_EQ((r > 0) - (r < 0), c.sign) << c.a << " / " << c.b;
        EXPECT_EQ(plat::EqualsNoCase1252(c.a, c.b), c.sign == 0);
    }
    // The start at 2 skips the match at 1; a start beyond the end, as in the last search, finds
    // nothing.
    EXPECT_EQ(plat::FindNoCase1252("abcb", "B", 2), 3u);
    EXPECT_EQ(plat::FindNoCase1252("Gr\xFC\xDF" "e", "\xDC\xDF"), 2u);
    EXPECT_EQ(plat::FindNoCase1252("abc", "x"), std::string_view::npos);
    EXPECT_EQ(plat::FindNoCase1252("abc", "c", 9), std::string_view::npos);

    std::map<std::string, int, plat::LessNoCase1252> m;
    m["Key"] = 1;
    EXPECT_EQ(m.count("KEY"), 1u);
}

}  // namespace
