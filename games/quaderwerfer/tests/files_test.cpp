// Save slots, the high-score file and table, settings, language files, skin
// texts and the drawing geometry.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "Files.h"
#include "fs/FileOps.h"
#include "fs/Folders.h"
#include "store/Profile.h"

namespace qw {
namespace {

// Lowest byte first. The unsigned cast makes the shifts work on the bit pattern, so -1 gives four
// FF bytes.
std::string Le32(int32_t v) {
    std::string s(4, '\0');
    for (int i = 0; i < 4; ++i) s[size_t(i)] = char((uint32_t(v) >> (8 * i)) & 0xFF);
    return s;
}

// A 108-byte record assembled from the file's table.
std::string HighRec(const std::string& name, int32_t score, char fill = 'x') {
    // Byte 0 is the name length, the name starts at byte 1 and the score takes bytes 104 to 107.
    // The visible default fill exposes a reader that runs past the length. Names must not exceed
    // 103 characters, or the score would cut them off.
    std::string r(108, fill);
    r[0] = char(name.size());
    std::memcpy(r.data() + 1, name.data(), name.size());
    return r.substr(0, 104) + Le32(score);
}

TEST(SaveRec, LayoutAndValidation) {
    TSaveRec rec;
    // A marked brick with direction and rest set, so all three bytes of the cell are nonzero and a
    // swapped field shows.
    rec.Board[3][4] = TCell{-2, 4, 1};
    rec.Nexts[1][2][3] = 6;
    // Decoding refuses a lane brick of 0, so every lane element except the 6 set above becomes 1.
    for (auto& e : rec.Nexts)
        for (auto& l : e)
            for (int8_t& b : l) b = b ? b : 1;
    rec.Score = 1234;
    rec.RefillCount = 7;
    const std::string bytes = EncodeSaveRec(rec);
    ASSERT_EQ(bytes.size(), 600u);
    // Byte 120. The cast is needed because plain char may be unsigned, and the byte would then
    // read 254.
    EXPECT_EQ(int8_t(bytes[36 * 3 + 3 * 4]), -2);  // cell (3, 4) at 36x + 3y
    EXPECT_EQ(bytes[36 * 3 + 3 * 4 + 1], 4);
    // Byte 483: 432 for the board, 40 per edge, 4 per lane, then the element.
    EXPECT_EQ(bytes[432 + 40 * 1 + 4 * 2 + 3], 6);  // edge 2, lane 3, element 3
    // The board's 432 bytes and the lanes' 160 put the score at 592 and the refill count at 596,
    // which ends the record at 600.
    EXPECT_EQ(bytes.substr(592, 4), Le32(1234));
    EXPECT_EQ(bytes.substr(596, 4), Le32(7));
    const auto back = DecodeSaveRec(bytes, 7);
    ASSERT_TRUE(back);
    // Comparing the bytes encoded again covers every field at once.
    EXPECT_EQ(EncodeSaveRec(*back), bytes);

    struct Case { const char* what; size_t at; std::string patch; int numCol; bool ok; };
    // Each patch alters one byte of a valid record, so only that field can decide the result. F8
    // is -8, a marked brick of colour 8; 80 at byte 599 sets the sign bit of the refill count;
    // byte 432 + 12 is the front brick of edge 1, lane 4. The zero brick is built with a count,
    // because a plain literal would arrive as an empty patch.
    const Case cases[] = {
        {"as written", 0, "", 7, true},
        {"short", 599, "", 7, false},
        {"colour beyond the count", 36 * 5 + 3 * 5, "\x08", 7, false},
        {"marked colour beyond the count", 36 * 5 + 3 * 5, "\xF8", 7, false},
        {"colour within the count", 36 * 5 + 3 * 5, "\x07", 7, true},
        {"direction 5", 36 * 5 + 3 * 5 + 1, "\x05", 7, false},
        {"lane brick 0", 432, std::string(1, '\0'), 7, false},
        {"lane brick beyond", 432 + 159, "\x08", 7, false},
        {"negative refill", 599, "\x80", 7, false},
        {"six colours kept for five", 432 + 12, "\x06", 5, false},
    };
    for (const Case& c : cases) {
        std::string b = bytes;
        // The short record is picked by its label, so renaming that case would leave the record
        // whole and make the case fail.
        if (std::string(c.what) == "short") b.resize(599);
        else if (!c.patch.empty()) b.replace(c.at, c.patch.size(), c.patch);
        EXPECT_EQ(DecodeSaveRec(b, c.numCol).has_value(), c.ok) << c.what;
    }
    // In both names the first digit is the colour count less 4 and the second is the slot.
    EXPECT_EQ(SaveFileName(7, 1), "qw.g31");
    EXPECT_EQ(SaveFileName(10, 3), "qw.g63");
}

TEST(HighScores, BuiltInTableAndFirstFile) {
    THighTable t;
    EXPECT_EQ(t.Lines[1], "Empty");
    EXPECT_EQ(t.Lines[2], "5");
    EXPECT_EQ(t.Lines[10], "1");
    EXPECT_EQ(t.Lines[60], "1");
    EXPECT_EQ(t.Lines[61], "");
    bool ok = false;
    const std::string file = WriteHighFile(t, ok);
    EXPECT_TRUE(ok);
    // One header and six tables of five places, 108 bytes each.
    ASSERT_EQ(file.size(), 3348u);  // 31 records
    // The header is a record like the others with score -1, and unused name bytes are written as
    // zeros.
    EXPECT_EQ(file.substr(0, 108), HighRec(kHighHeader, -1, '\0'));
    EXPECT_EQ(file.substr(108, 108), HighRec("Empty", 5, '\0'));
    EXPECT_EQ(file.substr(30 * 108, 108), HighRec("Empty", 1, '\0'));
}

TEST(HighScores, EntrySortAndTies) {
    THighTable t;
    // The built-in fifth score is 1, and a score must beat it, not just equal it.
    EXPECT_FALSE(t.Qualifies(7, 1));  // equal to the fifth place
    EXPECT_TRUE(t.Qualifies(7, 2));
    t.Insert(7, 4, "ANNA");  // over the fifth place, then above every lower place
    t.SortHigh(7);
    // 5, 4, 3, 2 and the new 4 sort to 5, 4, 4, 3, 2. ANNA comes third, behind the equal score
    // that was there before, and the old fifth place is gone.
    EXPECT_EQ(t.Lines[size_t(THighTable::NameLine(7, 3))], "ANNA");
    EXPECT_EQ(t.Lines[size_t(THighTable::ScoreLine(7, 4))], "3");
    EXPECT_EQ(t.Lines[size_t(THighTable::ScoreLine(7, 5))], "2");
    EXPECT_EQ(t.Lines[size_t(THighTable::ScoreLine(7, 1))], "5");  // other tables untouched

    // 5, 5, 7 → 7, 5, 5 with the fives swapped.
    THighTable u;
    const int n = 5;
    const std::pair<const char*, const char*> places[5] = {{"A", "5"}, {"B", "5"}, {"C", "7"}, {"D", "2"}, {"E", "1"}};
    for (int i = 1; i <= 5; ++i) {
        u.Lines[size_t(THighTable::NameLine(n, i))] = places[i - 1].first;
        u.Lines[size_t(THighTable::ScoreLine(n, i))] = places[i - 1].second;
    }
    u.SortHigh(n);
    // C changes places with A, which lands behind B. Equal scores therefore need not keep their
    // order, and a stable sort would fail here.
    const char* expected[5] = {"C", "B", "A", "D", "E"};
    for (int i = 1; i <= 5; ++i) EXPECT_EQ(u.Lines[size_t(THighTable::NameLine(n, i))], expected[i - 1]);
    // Table gives name and score in turn from index 0, so index 1 is the best score.
    EXPECT_EQ(u.Table(n)[1], "7");
}

TEST(HighScores, EntriesOfThisRunJoinTheTableAnotherCopyWrote) {
    // The file as another copy left it: OTTO 9 leads the six-colour table.
    THighTable file;
    // Replaces the fifth place, so the table reads 9, 5, 4, 3, 2 once sorted.
    file.Insert(6, 9, "OTTO");
    file.SortHigh(6);
    // This run's six-colour entries as at game over: ANNA 4 goes below the
    // equal place already there; BERT 3 then only equals the fifth place and
    // KURT 1 is below it. An entry of a table outside 5..10 is left out.
    AddHighEntries(file, {{6, 4, "ANNA"}, {6, 3, "BERT"}, {6, 1, "KURT"}, {11, 50, "WEIT"}});
    // ANNA's 4 pushes out the 2, which makes 3 the fifth score that BERT only equals.
    const std::array<std::string, 10> want = {"OTTO", "9", "Empty", "5", "Empty", "4", "ANNA", "4", "Empty", "3"};
    EXPECT_EQ(file.Table(6), want);
    EXPECT_EQ(file.Table(7), THighTable().Table(7));
    EXPECT_EQ(file.Lines[61], "");
}

TEST(HighScores, ReadingTheFile) {
    struct Case { const char* what; std::string bytes; int line; std::string expected; size_t records; int damaged; };
    const std::string header = HighRec("Kopf", -1);
    // Built by hand because the length byte, 120, has to claim more than the 103 bytes the name
    // field holds.
    const std::string longName = std::string(1, char(120)) + std::string(103, 'N') + Le32(77);
    std::string overlong = HighRec("ZOE", 99, '\0');
    // 255 is the largest length a byte can claim; the zeros after ZOE are what ends the name.
    overlong[0] = char(255);
    // The records figure counts whole records with the header among them, so a file cut in the
    // second record gives 1 and reports one damage. A record with a bad score or an undefined byte
    // still counts as read, but both its built-in lines stay. Some literals are split in two
    // because a hex escape would otherwise swallow the letters after it.
    const Case cases[] = {
        {"header only keeps the built-ins", header, 1, "Empty", 1, 0},
        {"header text", header, 0, "Kopf", 1, 0},
        {"first place", header + HighRec("ZOE", 99), 1, "ZOE", 2, 0},
        {"its score", header + HighRec("ZOE", 99), 2, "99", 2, 0},
        {"partial last record ignored", header + HighRec("ZOE", 99).substr(0, 50), 1, "Empty", 1, 1},
        {"length above 100 reads 100", header + longName, 1, std::string(100, 'N'), 2, 1},
        {"unused name bytes not read", header + HighRec("AB", 30, 'Q'), 1, "AB", 2, 0},
        {"length 255 ends at the unused zeros", header + overlong, 1, "ZOE", 2, 1},
        {"a control character ends the name", header + HighRec(std::string("AB\x01" "CD"), 30), 1, "AB", 2, 1},
        {"a negative score keeps the built-in name", header + HighRec("MINUS", INT32_MIN), 1, "Empty", 2, 1},
        {"a negative score keeps the built-in score", header + HighRec("MINUS", -2), 2, "5", 2, 1},
        {"the header's own -1 is no damage", header + HighRec("ZOE", 7), 2, "7", 2, 0},
        {"umlauts and accents are 1252 letters", header + HighRec("\xE4\xF6\xFC\xDF Jos\xE9", 9), 1,
         "\xE4\xF6\xFC\xDF Jos\xE9", 2, 0},
        {"a byte 1252 does not define keeps the built-in name", header + HighRec("A\x81" "B", 9), 1, "Empty", 2, 1},
        {"... and the built-in score", header + HighRec("\x9D", 9), 2, "5", 2, 1},
        {"an undefined byte in the header keeps its text", HighRec("K\x8F", -1), 0, "Quaderwerfer hall of fame", 1, 1},
    };
    for (const Case& c : cases) {
        THighTable t;
        // Starts at -1, a count no case expects, so a reader that never sets it fails.
        int damaged = -1;
        EXPECT_EQ(ReadHighFile(c.bytes, t, &damaged), c.records) << c.what;
        EXPECT_EQ(t.Lines[size_t(c.line)], c.expected) << c.what;
        EXPECT_EQ(damaged, c.damaged) << c.what;
    }
    // Records 31 to 35 land in the spare lines; from 36 on nothing changes.
    std::string many = header;
    // The header is record 0, so P1 is record 1 and the scores rise with the record number.
    for (int k = 1; k <= 37; ++k) many += HighRec("P" + std::to_string(k), k);
    THighTable t;
    ReadHighFile(many, t);
    EXPECT_EQ(t.Lines[69], "P35");
    EXPECT_EQ(t.Lines[70], "35");
}

// Every table read is sorted best-first; places left out go to the bottom
// with the built-in entries of the places they end on.
TEST(HighScores, TablesReadAreSortedWithLeftOutPlacesAtTheBottom) {
    struct Place { std::string name; int32_t score; };
    struct Case { const char* what; std::vector<Place> places; std::vector<std::string> shown; int damaged; };
    // In the first case the damaged 900 is dropped, B to E move up and the fifth place shows the
    // built-in 1. With two places left out, the fourth and fifth show 2 and 1: the built-in entry
    // follows the place it ends on, not the one that was damaged. The 99 with an undefined byte in
    // its name is lost despite being the best score. In the second case D ends above B although
    // both have 20 and B came first in the file.
    const Case cases[] = {
        {"a damaged best place", {{"A\x81", 900}, {"B", 800}, {"C", 700}, {"D", 600}, {"E", 500}},
         {"B", "800", "C", "700", "D", "600", "E", "500", "Empty", "1"}, 1},
        {"out of order", {{"B", 20}, {"A", 90}, {"C", 50}, {"D", 20}, {"E", 70}},
         {"A", "90", "E", "70", "C", "50", "D", "20", "B", "20"}, 0},
        {"two left out", {{"A", 10}, {"NEG", -3}, {"B", 30}, {"\x8D", 99}, {"C", 20}},
         {"B", "30", "C", "20", "A", "10", "Empty", "2", "Empty", "1"}, 2},
        {"all left out", {{"\x81", 9}, {"\x81", 9}, {"\x81", 9}, {"\x81", 9}, {"N", -1}},
         {"Empty", "5", "Empty", "4", "Empty", "3", "Empty", "2", "Empty", "1"}, 5},
        {"a short file: the built-in places below", {{"A", 3}, {"B", 40}},
         {"B", "40", "A", "3", "Empty", "3", "Empty", "2", "Empty", "1"}, 0},
    };
    for (const Case& c : cases) {
        // table 6: records 6 to 10
        std::string bytes = HighRec("Kopf", -1);
        // Fills table 5 with 99 down to 95, so that the places of the case begin at record 6.
        for (int k = 1; k <= 5; ++k) bytes += HighRec("T5", 100 - k);
        for (const Place& p : c.places) bytes += HighRec(p.name, p.score);
        THighTable t;
        int damaged = -1;
        ReadHighFile(bytes, t, &damaged);
        EXPECT_EQ(damaged, c.damaged) << c.what;
        const auto shown = t.Table(6);
        for (size_t i = 0; i < 10; ++i) EXPECT_EQ(shown[i], c.shown[i]) << c.what << " " << i;
        EXPECT_EQ(t.Table(5)[1], "99") << c.what;  // the other tables sorted too, untouched here
        // The file ends before table 7, which must keep its built-in entries.
        EXPECT_EQ(t.Table(7)[0], "Empty") << c.what;
        // what is written back reads as the same, sorted table
        bool ok = false;
        THighTable back;
        ReadHighFile(WriteHighFile(t, ok), back);
        EXPECT_TRUE(ok);
        // Compares all lines, header and spare ones included, so sorting again after a round trip
        // must change nothing.
        EXPECT_EQ(back.Lines, t.Lines) << c.what;
    }
}

// A BMP file is whole when its rows reach as far as its header says.
TEST(SkinPictures, BmpFilesCutShort) {
    // Builds a BMP with a chosen number of pixel bytes, independent of what its header promises.
    auto bmp = [](uint32_t headerSize, int32_t width, int32_t height, uint16_t bits, uint32_t compression,
                  uint32_t imageSize, size_t pixelBytes) {
        // The file size field stays 0, so the check has to work from the dimensions; the last
        // value is the offset of the pixels, right behind the headers.
        std::string b = "BM" + Le32(0) + Le32(0) + Le32(14 + headerSize);
        if (headerSize == 12) {
            // The 12-byte header stores width and height in 16 bits each, the later ones in 32.
            b += Le32(12) + std::string{char(width & 0xFF), char(width >> 8), char(height & 0xFF), char(height >> 8)};
            b += std::string{1, 0, char(bits), 0};
        } else {
            b += Le32(headerSize) + Le32(uint32_t(width)) + Le32(uint32_t(height));
            b += std::string{1, 0, char(bits), 0} + Le32(compression) + Le32(imageSize);
            // The fields written so far take 24 bytes, header size included; zeros fill the rest
            // up to the claimed size.
            b += std::string(headerSize - 24, '\0');
        }
        return b + std::string(pixelBytes, '\x7F');
    };
    struct Case { const char* what; std::string bytes; bool whole; };
    // Rows are padded to 4 bytes: three 24-bit pixels take 9 bytes, stored as 12, so two rows need
    // 24. 33 pixels of 1 bit need 8 bytes a row, hence 16. A negative height means top-down rows
    // and counts by its absolute value. Packed rows go by the image size field, 30 here and not 8
    // x 8 = 64. Data without the BM mark passes, as the check judges BMP files only.
    const Case cases[] = {
        {"24 bits, rows padded to 4", bmp(40, 3, 2, 24, 0, 0, 24), true},
        {"one byte short", bmp(40, 3, 2, 24, 0, 0, 23), false},
        {"top-down rows", bmp(40, 3, -2, 24, 0, 0, 24), true},
        {"top-down, short", bmp(40, 3, -2, 24, 0, 0, 12), false},
        {"1 bit", bmp(40, 33, 2, 1, 0, 0, 16), true},
        {"bit fields", bmp(40, 2, 2, 32, 3, 0, 16), true},
        {"a newer header", bmp(124, 2, 2, 32, 0, 0, 15), false},
        {"the old 12-byte header", bmp(12, 4, 3, 8, 0, 0, 12), true},
        {"the old header, short", bmp(12, 4, 3, 8, 0, 0, 11), false},
        {"packed rows as the header counts them", bmp(40, 8, 8, 8, 1, 30, 30), true},
        {"packed rows short", bmp(40, 8, 8, 8, 1, 30, 29), false},
        {"no header", "BM" + std::string(12, '\0'), false},
        {"no BMP file", std::string("\x89PNG\r\n", 6), true},
    };
    for (const Case& c : cases) EXPECT_EQ(PictureBytesWhole(c.bytes), c.whole) << c.what;
    EXPECT_EQ(kSkinPictureMinimum[1].Width, 180);
    EXPECT_EQ(kSkinPictureMinimum[5].Width, 20 * 84);
}

TEST(HighScores, WritingCutsNamesAndStopsAtABadScore) {
    THighTable t;
    t.Lines[1] = std::string(120, 'L');
    bool ok = false;
    std::string file = WriteHighFile(t, ok);
    EXPECT_TRUE(ok);
    // Byte 108 starts the first place and holds its length, 100 after the cut from 120.
    EXPECT_EQ(uint8_t(file[108]), 100);
    EXPECT_EQ(file.substr(109, 100), std::string(100, 'L'));
    t.Lines[6] = "drei";
    file = WriteHighFile(t, ok);
    EXPECT_FALSE(ok);
    EXPECT_EQ(file.size(), 3u * 108);  // header and places 1, 2
    // Text that is not wholly a number gives 0, a trailing blank included; a leading sign is
    // accepted.
    EXPECT_EQ(ScoreValue("drei"), 0);
    EXPECT_EQ(ScoreValue("-12"), -12);
    EXPECT_EQ(ScoreValue("+7"), 7);
    EXPECT_EQ(ScoreValue("7 "), 0);
}

TEST(Settings, DefaultsClampsAndRoundTrip) {
    const std::string ini = "qwtest.ini";
    // These checks expect the defaults, so no qwtest.ini with other values may exist at this
    // point.
    TSettings s = ReadSettings(ini, "D:\\GAME\\");
    EXPECT_TRUE(s.Sounds);
    EXPECT_EQ(s.GameCaptions[1], "Game #2");
    EXPECT_EQ(s.GameSpeed, 50);
    EXPECT_EQ(s.NumberOfColors, 7);
    EXPECT_EQ(s.SkinFile, "D:\\GAME\\Scoarching red.skn");
    EXPECT_TRUE(s.Fullscreen);
    EXPECT_EQ(s.CurrentGame, 1);
    EXPECT_EQ(s.LangFile, 0);
    s.Sounds = false;
    // An empty caption must come back empty and not turn into the default.
    s.GameCaptions[2] = "";
    s.NumberOfColors = 9;
    s.Fullscreen = false;
    s.LangFile = 2;
    ASSERT_TRUE(WriteSettings(s, ini));
    const TSettings back = ReadSettings(ini, "D:\\GAME\\");
    EXPECT_FALSE(back.Sounds);
    EXPECT_EQ(back.GameCaptions[2], "");
    EXPECT_EQ(back.NumberOfColors, 9);
    EXPECT_FALSE(back.Fullscreen);
    EXPECT_EQ(back.LangFile, 2);
    const auto text = plat::ReadWholeFile(plat::ProfilePath(ini));
    ASSERT_TRUE(text);
    // Both keys must be in the file, with Sounds ahead of LangFile.
    EXPECT_LT(text->find("Sounds=0"), text->find("LangFile=2"));

    struct Case { const char* section; const char* key; const char* value; int colours, lang, slot, step, vanish; };
    // Colours, language and slot are clamped to the nearest bound: 3 colours become 5, 12 become
    // 10, slot 9 becomes 3. The two speeds are not: 1 and 1001 fall back to the default 50, while
    // 10 and 1000 are kept as they are. The columns a case does not aim at hold the defaults and
    // show that one bad key leaves the others alone.
    const Case cases[] = {
        {"GameSettings", "NumberOfColors", "3", 5, 0, 1, 50, 50},
        {"GameSettings", "NumberOfColors", "12", 10, 0, 1, 50, 50},
        {"Language", "LangFile", "7", 7, 2, 1, 50, 50},
        {"GameSettings", "CurrentGame", "0", 7, 0, 1, 50, 50},
        {"GameSettings", "CurrentGame", "9", 7, 0, 3, 50, 50},
        {"Graphics", "GameSpeed", "-100", 7, 0, 1, 50, 50},
        {"Graphics", "GameSpeed", "1", 7, 0, 1, 50, 50},
        {"Graphics", "GameSpeed", "10", 7, 0, 1, 10, 50},
        {"Graphics", "GameSpeed", "1000", 7, 0, 1, 1000, 50},
        {"Graphics", "GameSpeed", "1001", 7, 0, 1, 50, 50},
        {"Graphics", "DisappearSpeed", "999999999", 7, 0, 1, 50, 50},
        {"Graphics", "DisappearSpeed", "0", 7, 0, 1, 50, 50},
        {"Graphics", "DisappearSpeed", "200", 7, 0, 1, 50, 200},
    };
    for (const Case& c : cases) {
        // A file of its own for each case keeps one case's value from showing up in the next.
        const std::string f = std::string("clamp") + c.key + c.value + ".ini";
        plat::WritePrivateProfileString(c.section, c.key, c.value, f);
        const TSettings r = ReadSettings(f, "");
        EXPECT_EQ(r.NumberOfColors, c.colours) << c.key << c.value;
        EXPECT_EQ(r.LangFile, c.lang) << c.key << c.value;
        EXPECT_EQ(r.CurrentGame, c.slot) << c.key << c.value;
        EXPECT_EQ(r.GameSpeed, c.step) << c.key << c.value;
        EXPECT_EQ(r.DisappearSpeed, c.vanish) << c.key << c.value;
    }
}

TEST(LangFile, SixteenLinesWhateverTheEnds) {
    std::string sixteen, more;
    for (int i = 1; i <= 16; ++i) sixteen += "T" + std::to_string(i) + "\r\n";
    more = sixteen + "extra\r\nmore\r\n";
    // Lines past the sixteenth are ignored, so both texts must parse the same.
    const TLangTexts a = ParseLangFile(sixteen), b = ParseLangFile(more);
    EXPECT_EQ(a, b);
    EXPECT_EQ(a[1], "T1");
    EXPECT_EQ(a[16], "T16");
    // A lone CR, a lone LF and the pair each end one line.
    const TLangTexts c = ParseLangFile("eins\rzwei\ndrei\r\n");
    EXPECT_EQ(c[1], "eins");
    EXPECT_EQ(c[2], "zwei");
    EXPECT_EQ(c[3], "drei");
    // lines the file does not hold take the built-in texts; an empty line it holds stays
    EXPECT_EQ(c[4], "Sound:");
    EXPECT_EQ(c[16], "There is nothing to undo.");
    EXPECT_EQ(ParseLangFile("A\r\n\r\nC")[2], "");
    EXPECT_EQ(ParseLangFile("A\r\n\r\nC")[4], "Sound:");
    EXPECT_EQ(LangFileName(1), "lang1.lng");
    // Index 0 is skipped, as the texts are numbered from 1.
    for (int i = 1; i <= 16; ++i) EXPECT_FALSE(BuiltInLangTexts()[size_t(i)].empty()) << i;
}

TEST(LangFile, WhatCannotBeALanguageFile) {
    std::string random;
    // A fixed sequence, the same on every run. 97 is odd, so the first 256 steps hit every byte
    // value once, zero and the control characters among them.
    for (int i = 0; i < 300; ++i) random += char((i * 97 + 5) & 0xFF);
    struct Case { const char* what; std::string bytes; bool text; };
    // The text with the zero byte needs its length of 11 spelled out, or the string would end at
    // GAME. Blanks and line ends alone do not make a language file.
    const Case cases[] = {
        {"sixteen lines", "GAME OVER\r\nPlease\r\n", true},
        {"1252 letters and a tab", "PARTIE TERMIN\xC9" "E\tx\r\n", true},
        {"empty", "", false},
        {"blank lines only", "\r\n \r\n", false},
        {"a zero byte", std::string("GAME\0OVER\r\n", 11), false},
        {"random bytes", random, false},
    };
    for (const Case& c : cases) EXPECT_EQ(IsLangText(c.bytes), c.text) << c.what;
}

TEST(SkinText, LinesAndTheEmptySkin) {
    EXPECT_TRUE(TSkinText{}.Empty());
    const TSkinText s = ParseSkinText("My skin\r\n\r\n\r\n\r\nbg.bmp\r\n\r\nbricks.bmp\r\n");
    EXPECT_FALSE(s.Empty());
    EXPECT_EQ(s.Line(4), "bg.bmp");
    EXPECT_EQ(s.Line(6), "bricks.bmp");
    // A line past the end of the text reads as empty.
    EXPECT_EQ(s.Line(15), "");
    EXPECT_TRUE(ParseSkinText("skn\r\nx").Empty());
    EXPECT_STREQ(SkinForLanguage(0), "Scoarching red.skn");
    EXPECT_STREQ(SkinForLanguage(2), "Francais.skn");
}

TEST(Geometry, LetterCells) {
    struct Case { unsigned char c; int font, cell; };
    // Capitals take cells 1 to 26, small letters 27 to 52 and digits 53 to 62. Font 2 has its own
    // digits from 73 on, so '0' is 53 in font 1 and 73 in font 2. A character without a cell shows
    // the question mark's cell 71 in font 1, while a blank in font 2 gives cell 1.
    const Case cases[] = {
        {'A', 1, 1}, {'Z', 1, 26}, {'a', 1, 27}, {'z', 1, 52}, {'0', 1, 53}, {'9', 1, 62},
        {'.', 1, 63}, {'!', 1, 72}, {'?', 1, 71}, {'`', 1, 83}, {'\'', 1, 84}, {0xE4, 1, 71},
        {'#', 1, 71}, {'0', 2, 73}, {'9', 2, 82}, {'A', 2, 1}, {' ', 2, 1},
    };
    for (const Case& c : cases) EXPECT_EQ(LetterCell(c.c, c.font), c.cell) << c.c << " font " << c.font;
}

TEST(Geometry, LanesCellsZonesAndBoxes) {
    // Left and top are nonzero and differ, so an offset that is forgotten or swapped shows up.
    const int L = 160, T = 60;
    struct LaneCase { int x, y; TLane lane; };
    // Lanes are 30 pixels wide and start at 90: y = T + 150 gives (150 - 90) / 30 + 1 = lane 3.
    // The pixel at exactly 90 belongs to no lane, so 91 is the first hit. A point in the centre
    // gives edge 0, lane 0.
    const LaneCase lanes[] = {
        {L + 45, T + 91, {3, 1}},  {L + 45, T + 389, {3, 10}}, {L + 45, T + 90, {0, 0}},
        {L + 400, T + 150, {1, 3}}, {L + 120, T + 45, {2, 2}},  {L + 389, T + 470, {4, 10}},
        {L + 90, T + 45, {0, 0}},  {L + 200, T + 200, {0, 0}},
    };
    for (const LaneCase& c : lanes) {
        const TLane got = LaneAt(c.x, c.y, L, T);
        EXPECT_EQ(got.edge, c.lane.edge) << c.x << "," << c.y;
        EXPECT_EQ(got.lane, c.lane.lane) << c.x << "," << c.y;
    }
    struct PosCase { int e, p, k, x, y; };
    // Element 0 lies next to the centre and higher elements go outwards: on the right edge x grows
    // from 390 to 450 for element 2, on the left it falls from 60 to 0. Lane 3 of the top edge
    // starts at 90 + 2 * 30 = 150.
    const PosCase pos[] = {
        {1, 1, 0, L + 390, T + 90}, {1, 1, 2, L + 450, T + 90}, {2, 3, 0, L + 150, T + 60},
        {3, 10, 0, L + 60, T + 360}, {3, 10, 2, L, T + 360},     {4, 1, 1, L + 90, T + 420},
    };
    for (const PosCase& c : pos) {
        const TPoint p = EdgeCellPos(c.e, c.p, c.k, L, T);
        EXPECT_EQ(p.x, c.x) << c.e << "/" << c.p << "/" << c.k;
        EXPECT_EQ(p.y, c.y) << c.e << "/" << c.p << "/" << c.k;
    }
    EXPECT_EQ(CentreCellPos(1, 1, L, T).x, L + 90);
    EXPECT_EQ(CentreCellPos(10, 10, L, T).y, T + 360);
    struct ZoneCase { int x, colours; };
    // Both ends of a zone belong to it, as 382 and 406 show for five colours, and the gaps between
    // zones give 0.
    const ZoneCase zones[] = {{381, 0}, {382, 5}, {406, 5}, {407, 0}, {447, 7}, {583, 10}, {584, 0}, {410, 0}};
    for (const ZoneCase& z : zones) EXPECT_EQ(ColourZone(z.x), z.colours) << z.x;
    EXPECT_EQ(ColourMarkerOffset(5), 10);
    EXPECT_EQ(ColourMarkerOffset(10), 172);
    // The far edge is inclusive: 89 is still inside a box that ends at 89, and 90 is outside even
    // when the other coordinate fits.
    EXPECT_TRUE(InBox(0, 0, 89, 89, 89, 89));
    EXPECT_FALSE(InBox(0, 0, 89, 89, 90, 0));
}

}  // namespace
}  // namespace qw
