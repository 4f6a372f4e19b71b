/*
 * Checks the conversions between 1252 bytes and QString, on known characters and over every byte.
 */
#include <gtest/gtest.h>

#include "text/QtText.h"

namespace {

TEST(QtText, Boundary) {
    EXPECT_EQ(plat::FromCp1252("\x80 \xE4"), QString::fromUtf8("\xE2\x82\xAC \xC3\xA4"));
    EXPECT_EQ(plat::ToCp1252(QString::fromUtf8("\xE2\x82\xAC \xC3\xA4")), "\x80 \xE4");
    // One '?' per character, also for a surrogate pair.
    EXPECT_EQ(plat::ToCp1252(QString::fromUtf8("a\xE6\x97\xA5\xF0\x9F\x98\x80z")), "a??z");
    // Includes the zero byte and the five undefined ones, which must come back unchanged.
    for (int b = 0; b < 256; ++b) {
        const std::string one(1, char(b));
        EXPECT_EQ(plat::ToCp1252(plat::FromCp1252(one)), one);
    }
}

}  // namespace
