/*
 * Checks the reading and writing of MIDI files and of the RIFF wrapping around them, all in
 * memory. Bytes and OneTrack spell the input out byte by byte, so the expected ticks and
 * milliseconds can be worked out by hand from the deltas and the division. The round trip instead
 * takes the output of BuildSmf through BuildRmid, UnwrapRmid and ParseSmf. The cases share no
 * state.
 */
#include <gtest/gtest.h>

#include "media/Smf.h"

using namespace plat;

namespace {
std::vector<uint8_t> Bytes(std::initializer_list<int> v) {
    std::vector<uint8_t> out;
    for (int x : v) out.push_back(uint8_t(x));
    return out;
}
// MThd with the given division, one MTrk of the given body.
std::vector<uint8_t> OneTrack(uint16_t division, std::vector<uint8_t> body, uint16_t format = 0) {
    // The track length is taken from the body, so a case that damages the body still has a
    // matching length. The division goes high byte first: 0xE728 becomes E7 28.
    auto out = Bytes({'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, format, 0, 1, division >> 8, division & 0xFF, 'M', 'T', 'r', 'k'});
    const uint32_t n = uint32_t(body.size());
    out.insert(out.end(), {uint8_t(n >> 24), uint8_t(n >> 16), uint8_t(n >> 8), uint8_t(n)});
    out.insert(out.end(), body.begin(), body.end());
    return out;
}
}  // namespace

TEST(Smf, LengthFollowsTheTempoMap) {
    // 96 ticks per quarter; 120 bpm for one quarter, then 60 bpm; last event at tick 192.
    const auto file = OneTrack(96, Bytes({0x00, 0xFF, 0x51, 0x03, 0x07, 0xA1, 0x20,  // 500000 us
                                          0x00, 0x90, 60, 100,                        // note on
                                          0x60, 0xFF, 0x51, 0x03, 0x0F, 0x42, 0x40,  // tick 96: 1000000 us
                                          0x60, 0x80, 60, 0,                         // note off at 192
                                          0x00, 0xFF, 0x2F, 0x00}));
    std::string why;
    const auto info = ParseSmf(file, &why);
    ASSERT_TRUE(info) << why;
    EXPECT_EQ(info->lastTick, 192u);
    EXPECT_DOUBLE_EQ(info->LengthMs(), 500.0 + 1000.0);
    EXPECT_EQ(info->DivisionType(), "PPQN");
    EXPECT_EQ(info->Tempo(), 120u);
    // 250 ms is half of the first quarter's 500 ms: tick 48. 1000 ms lies 500 ms past the tempo
    // change at tick 96, half of a 1000 ms quarter: 96 + 48 = 144.
    EXPECT_EQ(info->TickAtMs(250), 48u);
    EXPECT_EQ(info->TickAtMs(1000), 144u);
}

TEST(Smf, SmpteDivisionAndDefaults) {
    // -25 fps, 40 ticks per frame: 1000 ticks per second.
    const auto file = OneTrack(0xE728, Bytes({0x83, 0x60, 0x90, 60, 100, 0x00, 0xFF, 0x2F, 0x00}));
    // The high byte 0xE7 is -25 as a signed number, the low byte 0x28 is 40. The delta 83 60 is 3
    // * 128 + 96 = 480 ticks, which at 1000 a second gives 480 ms.
    const auto info = ParseSmf(file);
    ASSERT_TRUE(info);
    EXPECT_EQ(info->DivisionType(), "SMPTE 25 Frame");
    // With an SMPTE division the tempo reported is the frame rate, not beats a minute.
    EXPECT_EQ(info->Tempo(), 25u);
    EXPECT_DOUBLE_EQ(info->LengthMs(), 480.0);
}

TEST(Smf, DamagedFilesAreRefused) {
    struct Case {
        const char* name;
        std::vector<uint8_t> bytes;
    };
    // A delta may take four bytes at most, so the fifth is refused whatever its value. 0xE5 is
    // -27, which is no SMPTE frame rate.
    const Case cases[] = {
        {"not MIDI", Bytes({'R', 'I', 'F', 'X', 0, 0, 0, 0})},
        {"zero division", OneTrack(0, Bytes({0x00, 0xFF, 0x2F, 0x00}))},
        {"bad smpte", OneTrack(0xE500, Bytes({0x00, 0xFF, 0x2F, 0x00}))},
        {"data without status", OneTrack(96, Bytes({0x00, 60, 100}))},
        {"meta longer than track", OneTrack(96, Bytes({0x00, 0xFF, 0x01, 0x7F, 'a'}))},
        {"five-byte delta", OneTrack(96, Bytes({0x81, 0x81, 0x81, 0x81, 0x01, 0x90, 60, 1}))},
        {"note cut", OneTrack(96, Bytes({0x00, 0x90, 60}))},
        {"format 3", OneTrack(96, Bytes({0x00, 0xFF, 0x2F, 0x00}), 3)},
    };
    for (const auto& c : cases) EXPECT_FALSE(ParseSmf(c.bytes)) << c.name;
    auto cut = OneTrack(96, Bytes({0x00, 0xFF, 0x2F, 0x00}));
    cut.resize(cut.size() - 2);  // track length promises more
    EXPECT_FALSE(ParseSmf(cut));
}

TEST(Smf, RmidIsUnwrappedAndOurWriterRoundTrips) {
    const SmfNote notes[] = {{0, 60, 100, 96}, {0, 64, 100, 96}, {48, 67, 90, 48}};
    const auto smf = BuildSmf(96, 600000, notes, 19);
    const auto rmid = BuildRmid(smf);
    const auto inner = UnwrapRmid(rmid);
    ASSERT_TRUE(inner);
    EXPECT_TRUE(std::equal(inner->begin(), inner->end(), smf.begin(), smf.end()));
    const auto info = ParseSmf(*inner);
    ASSERT_TRUE(info);
    // The notes follow one another, each after the rest in its first field: the third starts at 96
    // + 96 + 48 = 240 and ends at 288.
    EXPECT_EQ(info->lastTick, 96u + 96u + 48u + 48u);
    EXPECT_EQ(info->Tempo(), 100u);
    // Plain SMF passes through; a RIFF of another form does not.
    EXPECT_EQ(UnwrapRmid(smf)->size(), smf.size());
    auto wave = rmid;
    // Bytes 8 to 11 of a RIFF file name its form; the sizes stay right, so only the form can cause
    // the refusal.
    std::copy_n("WAVE", 4, wave.begin() + 8);
    EXPECT_FALSE(UnwrapRmid(wave));
    auto cut = rmid;
    cut.resize(cut.size() - 4);
    EXPECT_FALSE(UnwrapRmid(cut));
}
