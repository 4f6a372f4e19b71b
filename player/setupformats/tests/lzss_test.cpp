// LZSS members assembled from the member layout; the encoder against the decoder.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <random>

#include "TestEnv.h"
#include "setupformats/Lzss.h"

namespace fsys = std::filesystem;

namespace {

// A member is a 36-byte header of nine 32-bit words, low byte first, and then the packed data. The
// words are the magic, six time fields, the unpacked size and the packed size. The sizes are taken
// as given, so a test can make them disagree with the data.
std::string Member(uint32_t usize, uint32_t csize, const std::string& data, uint32_t magic = kLzssMagic) {
    std::string m;
    auto u32 = [&](uint32_t v) { for (int i = 0; i < 4; ++i) m += char(v >> (8 * i)); };
    u32(magic);
    for (uint32_t f : {5u, 30u, 12u, 24u, 12u, 39u}) u32(f);
    u32(usize);
    u32(csize);
    return m + data;
}

struct Decoded {
    bool ok;
    std::string out;
    long inputUsed;
};

// Taking the codec from the caller lets several members run through one object, which the progress
// tests need because the byte count goes on from member to member.
Decoded Decode(const std::string& member, TLZSS& codec) {
    std::FILE* in = fmemopen(const_cast<char*>(member.data()), member.size(), "rb");
    std::FILE* out = std::tmpfile();
    Decoded d;
    d.ok = codec.LzssDecode(in, out);
    d.inputUsed = std::ftell(in);
    std::rewind(out);
    int c;
    while ((c = std::fgetc(out)) != EOF) d.out += char(c);
    std::fclose(in);
    std::fclose(out);
    return d;
}

Decoded Decode(const std::string& member) {
    TLZSS codec(false);
    return Decode(member, codec);
}

TEST(Lzss, DecodesHandMadeStreams) {
    // A control byte is used from its lowest bit up, 1 for a literal and 0 for a match of two
    // bytes. In DC FF the position is 0xFDC = 4060 and the length 15 + 3 = 18: blanks from the
    // ring's initial fill, just before the first write position 4078. Data that ends early, or
    // gives more than the unpacked size, fails but keeps the output up to that point.
    struct Case {
        const char* what;
        std::string member;
        bool ok;
        std::string out;
    } cases[] = {
        {"empty", Member(0, 0, ""), true, ""},
        {"eight literals", Member(8, 9, "\xFF" "abcdefgh"), true, "abcdefgh"},
        {"match of blanks", Member(18, 3, std::string("\x00\xDC\xFF", 3)), true, std::string(18, ' ')},
        // literal 'A' at 4078, then 4095 len 3: ring[4095] = 0, ring[0] = ring[1] = ' '
        {"match wrapping the ring", Member(4, 4, std::string("\x01" "A\xFF\xF0", 4)), true, std::string("A\0  ", 4)},
        // 'x', 'y' then a match of 3 at 4078: x y x overlapping what it writes
        {"overlapping match", Member(5, 5, std::string("\x03xy\xEE\xF0", 5)), true, "xyxyx"},
        {"truncated match", Member(18, 2, std::string("\x00\xDC", 2)), false, ""},
        {"file ends early", Member(8, 9, "\xFF" "abc"), false, "abc"},
        {"more than the size", Member(4, 9, "\xFF" "abcdefgh"), false, "abcd"},
    };
    for (const auto& c : cases) {
        const Decoded d = Decode(c.member);
        EXPECT_EQ(d.ok, c.ok) << c.what;
        EXPECT_EQ(d.out, c.out) << c.what;
    }
}

TEST(Lzss, WrongMagicFailsAfterFourBytes) {
    const Decoded d = Decode(Member(8, 9, "\xFF" "abcdefgh", 0x00137456));
    EXPECT_FALSE(d.ok);
    EXPECT_EQ(d.inputUsed, 4);
    EXPECT_TRUE(d.out.empty());
}

TEST(Lzss, NullStreamsFail) {
    TLZSS codec(false);
    EXPECT_FALSE(codec.LzssDecode(nullptr, nullptr));
    EXPECT_FALSE(codec.LzssEncode(nullptr, nullptr));
    EXPECT_FALSE(codec.OpenInput(nullptr, -1));
}

// Record gets nothing but the percentage, so the list it fills is reached through this pointer. A
// test must point it at a live vector before its codec decodes.
std::vector<int32_t>* shown;
void Record(int32_t p) { shown->push_back(p); }

TEST(Lzss, ProgressCountsOverTheArchive) {
    std::vector<int32_t> got;
    shown = &got;
    TProzLZSS codec(true, 200, Record);
    std::string data(1, '\xFF');
    data += "abcdefgh";
    const std::string m = Member(8, 9, data);
    // 25 members of 8 bytes: 200 bytes in all.
    for (int i = 0; i < 25; ++i) ASSERT_TRUE(Decode(m, codec).ok);
    // The percentage is worked out before the current byte is counted: the last of 200 bytes gives
    // 199 * 100 / 200 = 99.5, cut to 99, so 100 is not shown. 0 is not shown either, as it is the
    // starting value.
    ASSERT_EQ(got.size(), 99u);
    for (int i = 0; i < 99; ++i) EXPECT_EQ(got[size_t(i)], i + 1);

    got.clear();
    TProzLZSS first(true, 200, Record);
    Decoded d = Decode(Member(2, 3, "\x03" "ab"), first);
    // Two bytes give 0 and 0.5 percent, so nothing is shown. The third, in the next member,
    // reaches 2 * 100 / 200 = 1.
    EXPECT_TRUE(got.empty());
    d = Decode(Member(1, 2, "\x01" "c"), first);
    EXPECT_EQ(got, std::vector<int32_t>{1});

    got.clear();
    TProzLZSS none(true, 0, Record);
    Decode(m, none);
    EXPECT_TRUE(got.empty());
}

// The percentages shown equal those of a call per byte in extended precision,
// for totals that do not divide by 100 and for more bytes than the total.
TEST(Lzss, ProgressShowsEveryPercentageOfTheByteWiseRule) {
    std::string data(1, '\xFF');
    data += "abcdefgh";
    const std::string m = Member(8, 9, data);
    for (const uint32_t total : {7u, 200u, 333u, 1000u, 4097u}) {
        SCOPED_TRACE(total);
        std::vector<int32_t> got;
        shown = &got;
        TProzLZSS codec(true, total, Record);
        // Enough members to pass the total: for 7 bytes there are 3 members with 24 bytes, and the
        // percentages run on beyond 100.
        const int members = int(total / 8) + 3;
        for (int i = 0; i < members; ++i) ASSERT_TRUE(Decode(m, codec).ok);
        std::vector<int32_t> want;
        long double reported = 0, last = 0;
        for (int b = 0; b < members * 8; ++b) {
            const long double percent = reported * 100 / total;
            reported += 1;
            if (int64_t(percent) == int64_t(last)) continue;
            want.push_back(int32_t(percent));
            last = percent;
        }
        EXPECT_EQ(got, want);
    }
}

// A stop asked for at a shown percentage ends the member there; it fails.
TEST(Lzss, ProgressStopEndsTheMember) {
    std::vector<int32_t> got;
    shown = &got;
    // Static, so that the lambda can read it without a capture. It is set again below because it
    // keeps its value if the test runs twice.
    static bool stop;
    stop = false;
    TProzLZSS codec(true, 16, Record, [] { return stop; });
    std::string data(1, '\xFF');
    data += "abcdefgh";
    const std::string m = Member(8, 9, data);
    ASSERT_TRUE(Decode(m, codec).ok);
    // Half of the 16 bytes are out, so the first byte of the next member reaches 50 percent and
    // the stop takes effect there.
    stop = true;
    const Decoded d = Decode(m, codec);
    EXPECT_FALSE(d.ok);
    EXPECT_LT(d.out.size(), 8u);
}

// Packs from a file, then unpacks with a fresh codec, so nothing the encoder left in its object
// can help the decoder.
std::string RoundTrip(const std::string& data, uint32_t* csize = nullptr) {
    const fsys::path src = testenv::WriteFile("lz/src.bin", data);
    TLZSS codec(false);
    EXPECT_TRUE(codec.OpenInputNative(src, -1));
    std::FILE* packed = std::tmpfile();
    EXPECT_TRUE(codec.LzssEncode(codec.Input(), packed));
    EXPECT_EQ(codec.UncompressedSize(), data.size());
    if (csize) *csize = codec.CompressedSize();
    std::rewind(packed);
    std::string member;
    int c;
    while ((c = std::fgetc(packed)) != EOF) member += char(c);
    std::fclose(packed);
    EXPECT_EQ(member.size(), kLzssHeaderSize + codec.CompressedSize());
    const Decoded d = Decode(member);
    EXPECT_TRUE(d.ok);
    return d.out;
}

TEST(Lzss, EncoderOutputDecodesBack) {
    std::mt19937 rng(7);
    std::string random(100000, '\0');
    for (char& ch : random) ch = char(rng());
    std::string text;
    while (text.size() < 200000) text += "Die Installation wurde abgeschlossen. Fortschritt der Installation ";
    std::string runs = std::string(5000, 'a') + std::string(40, ' ') + std::string(9000, '\0');
    for (const std::string& data : {std::string(), std::string("x"), std::string(18, ' '), text, runs, random})
        EXPECT_EQ(RoundTrip(data), data) << data.size();
    uint32_t csize = 0;
    RoundTrip(runs, &csize);
    // 14040 bytes are 780 matches of the greatest length 18, each taking 2 bytes and a control
    // bit, which is about 1658 bytes. The limit of 1755 therefore holds only if nearly all matches
    // have full length.
    EXPECT_LT(csize, runs.size() / 8);
}

TEST(Lzss, TimeFieldsUseTheirLowBitsOnly) {
    // The order is seconds / 2, minute, hour, day, month, years since 1980. The date goes into the
    // high word, 39 << 9 | 12 << 5 | 24 = 0x4F98, and the time into the low one, 12 << 11 | 30 <<
    // 5 | 5 = 0x63C5.
    const uint32_t plain[6] = {5, 30, 12, 24, 12, 39};
    const uint32_t high[6] = {5 | ~0x1Fu, 30 | ~0x3Fu, 12 | ~0x1Fu, 24 | ~0x1Fu, 12 | ~0x0Fu, 39 | ~0x7Fu};
    EXPECT_EQ(PackDosFields(high), PackDosFields(plain));
    // 2019-12-24 12:30:10: date 0x4F98, time 0x63C5
    EXPECT_EQ(PackDosFields(plain), 0x4F9863C5u);
}

TEST(Lzss, OutputFileTakesTheMemberTime) {
    const std::string m = Member(3, 4, "\x07" "abc");
    const fsys::path in = testenv::WriteFile("lz/m.lz", m);
    const fsys::path out = testenv::Root() / "lz" / "m.out";
    TLZSS codec(false);
    ASSERT_TRUE(codec.OpenInputNative(in, -1));
    ASSERT_TRUE(codec.OpenOutputNative(out, -1));
    ASSERT_TRUE(codec.LzssDecode(codec.Input(), codec.Output()));
    codec.CloseOutput();
    // 2019-12-24 12:30:10 local time
    std::tm tm{};
    tm.tm_year = 119, tm.tm_mon = 11, tm.tm_mday = 24, tm.tm_hour = 12, tm.tm_min = 30, tm.tm_sec = 10, tm.tm_isdst = -1;
    const auto expected = std::chrono::file_clock::from_sys(std::chrono::system_clock::from_time_t(std::mktime(&tm)));
    EXPECT_EQ(std::chrono::floor<std::chrono::seconds>(fsys::last_write_time(out)),
              std::chrono::floor<std::chrono::seconds>(expected));

    // An empty member makes an empty file and leaves its time as it is.
    const fsys::path empty = testenv::WriteFile("lz/e.lz", Member(0, 0, ""));
    ASSERT_TRUE(codec.OpenInputNative(empty, -1));
    ASSERT_TRUE(codec.OpenOutputNative(out, -1));
    ASSERT_TRUE(codec.LzssDecode(codec.Input(), codec.Output()));
    codec.CloseOutput();
    EXPECT_EQ(fsys::file_size(out), 0u);
    // The file keeps the time of this run, far more than a day after the member time used above.
    EXPECT_GT(fsys::last_write_time(out), expected + std::chrono::hours(24));
}

}  // namespace
