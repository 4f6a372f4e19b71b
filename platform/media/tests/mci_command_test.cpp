/*
 * Checks the parsing helpers beneath the MCI command strings without opening a device: splitting a
 * command into words, reading numbers, time formats and colon times, and looking up error texts.
 * The splitter cases run from a table; the other tests call the helpers directly.
 */
#include <gtest/gtest.h>

#include "media/Mci.h"
#include "media/MciCommand.h"

using namespace plat;

TEST(MciCommand, SplitsAtRunsOfBlanksAndKeepsQuotedWordsWhole) {
    struct Case {
        const char* command;
        uint32_t error;
        std::vector<MciWord> words;
    };
    // The true in a word marks it as quoted, which keeps an empty quoted name apart from no word
    // at all. A quote must open at a word's start and be followed by a blank or the end.
    const Case cases[] = {
        {"play  wav#1   from 0", 0, {{"play"}, {"wav#1"}, {"from"}, {"0"}}},
        {"\tstatus x\tlength ", 0, {{"status"}, {"x"}, {"length"}}},
        {"open \"C:\\My Files\\notify me.wav\" alias a", 0,
         {{"open"}, {"C:\\My Files\\notify me.wav", true}, {"alias"}, {"a"}}},
        {"open \"\" alias a", 0, {{"open"}, {"", true}, {"alias"}, {"a"}}},
        {"open \"C:\\a.wav alias a", MCIERR_NO_CLOSING_QUOTE, {}},
        {"open \"C:\\a.wav\"x alias a", MCIERR_EXTRA_CHARACTERS, {}},
        {"open C:\\a\"b.wav", MCIERR_EXTRA_CHARACTERS, {}},
        {"   ", MCIERR_MISSING_COMMAND_STRING, {}},
        {"", MCIERR_MISSING_COMMAND_STRING, {}},
    };
    for (const auto& c : cases) {
        std::vector<MciWord> words;
        EXPECT_EQ(SplitMciCommand(c.command, &words), c.error) << c.command;
        // Words are compared on success only; what a failed split leaves in the vector is not laid
        // down.
        if (c.error == 0) { EXPECT_EQ(words, c.words) << c.command; }
    }
}

TEST(MciCommand, NumbersTimeFormatsAndColonTimes) {
    EXPECT_EQ(ParseMciNumber("0"), 0u);
    // 2^32, so the result must be wider than 32 bits.
    EXPECT_EQ(ParseMciNumber("4294967296"), 4294967296u);
    EXPECT_FALSE(ParseMciNumber("-1"));
    EXPECT_FALSE(ParseMciNumber("12a"));
    EXPECT_FALSE(ParseMciNumber(""));
    // Twenty nines exceed 2^64 - 1, about 1.8e19: overflow is refused, not wrapped.
    EXPECT_FALSE(ParseMciNumber("99999999999999999999"));

    EXPECT_EQ(ParseMciTimeFormat("MS"), MciTimeFormat::Milliseconds);
    EXPECT_EQ(ParseMciTimeFormat("Frames"), MciTimeFormat::Frames);
    EXPECT_EQ(ParseMciTimeFormat("tmsf"), MciTimeFormat::Tmsf);
    EXPECT_FALSE(ParseMciTimeFormat("song pointer"));

    auto t = ParseMciColonTime("02:03:04:05", 4);
    ASSERT_TRUE(t);
    EXPECT_EQ(t->fields, 4);
    EXPECT_EQ(t->f[0], 2u);
    EXPECT_EQ(t->f[3], 5u);
    EXPECT_EQ(ParseMciColonTime("7", 4)->fields, 1);
    EXPECT_FALSE(ParseMciColonTime("1:2:3:4:5", 4));
    EXPECT_FALSE(ParseMciColonTime("1::3", 4));
    // Each field must fit a byte, so 255 is the highest value.
    EXPECT_FALSE(ParseMciColonTime("256", 4));
}

TEST(MciCommand, ErrorTextsAreGermanAndCut) {
    char buf[8];
    EXPECT_TRUE(MciGetErrorString(MCIERR_FILE_NOT_FOUND, buf, sizeof buf));
    // Eight bytes hold seven characters and the terminator.
    EXPECT_STREQ(buf, "Die ang");
    EXPECT_FALSE(MciGetErrorString(12345, buf, sizeof buf));
    EXPECT_STREQ(buf, "");
    // 1252 bytes: "ü" is one byte.
    EXPECT_NE(MciErrorText(MCIERR_BAD_INTEGER).find("ung\xFCltig"), std::string::npos);
}
