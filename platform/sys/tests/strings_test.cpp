/*
 * Exercises the process-wide string table through its register, load, query and clear calls. Each
 * test clears the table before and after its work, because registered entries outlive a test and
 * would show up in the next one.
 */
#include <gtest/gtest.h>

#include "sys/StringTable.h"

using namespace plat;

TEST(StringTable, LookupOverrideAndUnknown) {
    ClearStrings();
    const ResString first[] = {{10, "eins"}, {11, "zwei"}};
    const ResString second[] = {{11, "Zwei (neu)"}};
    RegisterStrings(first);
    // Only id 11 is in both arrays: the later registration wins there, while id 10 keeps its text
    // from the first.
    RegisterStrings(second);
    EXPECT_EQ(LoadResString(10), "eins");
    EXPECT_EQ(LoadResString(11), "Zwei (neu)");
    EXPECT_EQ(LoadResString(12), "");
    EXPECT_FALSE(HasResString(12));
    ClearStrings();
    EXPECT_EQ(LoadResString(10), "");
}

TEST(StringTable, LongTextsAreCutAt511Bytes) {
    ClearStrings();
    std::string longText(600, 'x');
    const ResString t[] = {{1, longText.c_str()}};
    RegisterStrings(t);
    EXPECT_EQ(LoadResString(1).size(), 511u);
    ClearStrings();
}

TEST(StringTable, FoundationTextsAre1252) {
    ClearStrings();
    RegisterFoundationStrings();
    struct Case { uint32_t id; const char* text; };
    // Expected texts are Windows-1252 bytes: \xE4 is ä, \xD6 is Ö, \xDF is ß. A hex escape
    // swallows following hex digits, so a letter a to f after one would need a split literal.
    const Case cases[] = {
        {1018, "UNBEN"},
        {2146, "Nach dem Entpacken Datei %s starten."},
        {5976, "Diese Datei enth\xE4lt keine Icons!"},
        {9205, "\xD6ko"},
        {9208, "3.5\" HD"},
        {9304, "Bitmap-Bild (eingepa\xDFt)"},
        {9306, "Muster"},
    };
    for (const auto& c : cases) EXPECT_EQ(LoadResString(c.id), c.text) << c.id;
    for (uint32_t id = 9200; id <= 9211; ++id) EXPECT_TRUE(HasResString(id)) << id;
    for (uint32_t id = 9300; id <= 9306; ++id) EXPECT_TRUE(HasResString(id)) << id;
    ClearStrings();
}
