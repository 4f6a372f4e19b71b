/*
 * Checks the WAV parser, reader and builder, and the duration arithmetic of WaveFormat. Small
 * helpers assemble RIFF files byte by byte: Fmt and Data make chunks, and Riff joins them behind a
 * header with the matching size. Because these helpers share no code with BuildWav, a mistake made
 * alike in builder and parser can't hide. Tables then feed ParseWav with plain PCM, with encodings
 * that come out as 16-bit samples, and with broken files whose exact error text is compared.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "TestEnv.h"
#include "audio/WavFile.h"

using namespace plat;

namespace {
// Little-endian byte assembly, independent of BuildWav.
struct Bytes {
    std::vector<uint8_t> v;
    Bytes& id(const char* s) {
        for (int i = 0; i < 4; ++i) v.push_back(uint8_t(s[i]));
        return *this;
    }
    Bytes& u16(uint16_t x) { v.push_back(uint8_t(x)); v.push_back(uint8_t(x >> 8)); return *this; }
    // The low half goes first, and u16 puts its low byte first, so 0x00010002 becomes 02 00 01 00.
    Bytes& u32(uint32_t x) { u16(uint16_t(x)); return u16(uint16_t(x >> 16)); }
    Bytes& raw(const std::vector<uint8_t>& b) {
        for (uint8_t x : b) v.push_back(x);
        return *this;
    }
};

// The byte rate and the frame size are derived from the other fields: 2 channels at 44100 Hz and
// 16 bits give 176400 and 4. The chunk body is the plain 16-byte form.
Bytes Fmt(uint16_t tag, uint16_t ch, uint32_t rate, uint16_t bits) {
    Bytes b;
    b.id("fmt ").u32(16).u16(tag).u16(ch).u32(rate).u32(rate * ch * bits / 8).u16(uint16_t(ch * bits / 8)).u16(bits);
    return b;
}

std::vector<uint8_t> Riff(std::vector<Bytes> chunks) {
    Bytes body;
    for (auto& c : chunks) body.raw(c.v);
    Bytes all;
    // The RIFF size counts the 4 bytes of "WAVE" and the chunks, but not the 8 bytes of "RIFF" and
    // the size itself.
    all.id("RIFF").u32(uint32_t(4 + body.v.size())).id("WAVE").raw(body.v);
    return all.v;
}

// UINT32_MAX stands for the true length. Another value goes into the header as it is, so a chunk
// can claim more bytes than follow. No pad byte is added after an odd length.
Bytes Data(std::vector<uint8_t> samples, uint32_t declared = UINT32_MAX) {
    Bytes b;
    b.id("data").u32(declared == UINT32_MAX ? uint32_t(samples.size()) : declared).raw(samples);
    return b;
}
}  // namespace

TEST(ParseWav, AcceptsPcmForms) {
    struct Case {
        const char* name;
        std::vector<uint8_t> file;
        WaveFormat format;
        std::vector<uint8_t> samples;
    };
    Bytes list;
    // The parser must step over the pad byte as well as the 3 declared ones, or it would look for
    // the next chunk one byte too early.
    list.id("LIST").u32(3).raw({'a', 'b', 'c', 0});  // odd size, padded
    // In the cut-short case the header claims 100 bytes and 5 follow. With 2 bytes per frame, 4
    // are kept and the odd one is dropped. An empty data chunk is a valid file with no samples.
    const Case cases[] = {
        {"8-bit mono", Riff({Fmt(1, 1, 11025, 8), Data({0x80, 0x81, 0x7F})}), {1, 11025, 8}, {0x80, 0x81, 0x7F}},
        {"16-bit stereo", Riff({Fmt(1, 2, 44100, 16), Data({1, 2, 3, 4, 5, 6, 7, 8})}), {2, 44100, 16},
         {1, 2, 3, 4, 5, 6, 7, 8}},
        {"chunk before data", Riff({Fmt(1, 1, 8000, 8), list, Data({9, 9})}), {1, 8000, 8}, {9, 9}},
        {"data cut short", Riff({Fmt(1, 1, 8000, 16), Data({1, 0, 2, 0, 3}, 100)}), {1, 8000, 16}, {1, 0, 2, 0}},
        {"empty data", Riff({Fmt(1, 2, 22050, 8), Data({})}), {2, 22050, 8}, {}},
    };
    for (const auto& c : cases) {
        std::string error;
        auto wav = ParseWav(c.file, &error);
        ASSERT_TRUE(wav) << c.name << ": " << error;
        EXPECT_EQ(wav->format, c.format) << c.name;
        EXPECT_EQ(wav->samples, c.samples) << c.name;
    }
}

TEST(ParseWav, OtherFormsOfTheWaveMapperComeAs16Bit) {
    struct Case {
        const char* name;
        std::vector<uint8_t> file;
        std::vector<int16_t> samples;
    };
    constexpr float kNanF = std::numeric_limits<float>::quiet_NaN(), kInfF = std::numeric_limits<float>::infinity();
    constexpr double kNan = std::numeric_limits<double>::quiet_NaN(), kInf = std::numeric_limits<double>::infinity();
    // The copy keeps the host's byte order, so these bytes match the file format on a
    // little-endian host.
    auto floats = [](std::vector<float> v) {
        std::vector<uint8_t> b(v.size() * 4);
        std::memcpy(b.data(), v.data(), b.size());
        return b;
    };
    auto doubles = [](std::vector<double> v) {
        std::vector<uint8_t> b(v.size() * 8);
        std::memcpy(b.data(), v.data(), b.size());
        return b;
    };
    // The 24-bit bytes 99 34 12 are 0x123499, whose top 16 bits are 0x1234. Floats scale by 32768,
    // so 0.5 gives 16384 and -1.0 gives -32768, while 2.0 would overflow and is held at 32767.
    const Case cases[] = {
        // G.711: 0xD5 and 0x55 are A-law's smallest steps, 0xAA and 0x2A its largest.
        {"A-law", Riff({Fmt(6, 1, 8000, 8), Data({0xD5, 0x55, 0xAA, 0x2A})}), {8, -8, 32256, -32256}},
        {"mu-law", Riff({Fmt(7, 1, 8000, 8), Data({0xFF, 0x7F, 0x80, 0x00})}), {0, 0, 32124, -32124}},
        {"PCM 24 bits: the top 16", Riff({Fmt(1, 1, 8000, 24), Data({0x99, 0x34, 0x12, 0x00, 0x00, 0x80})}),
         {0x1234, -32768}},
        {"PCM 32 bits", Riff({Fmt(1, 2, 8000, 32), Data({0, 0, 0xFF, 0x7F, 0, 0, 0x01, 0x00})}), {32767, 1}},
        {"float 32 bits, clamped", Riff({Fmt(3, 1, 8000, 32), Data(floats({0.5f, -1.0f, 2.0f, -0.25f}))}),
         {16384, -32768, 32767, -8192}},
        {"float 64 bits", Riff({Fmt(3, 1, 8000, 64), Data(doubles({0.25, -0.5}))}), {8192, -16384}},
        // No number: silence; an infinity: the loudest sample of its sign.
        {"float 32 bits, NaN and infinities",
         Riff({Fmt(3, 1, 8000, 32), Data(floats({kNanF, -kNanF, kInfF, -kInfF, 0.5f}))}), {0, 0, 32767, -32768, 16384}},
        {"float 64 bits, NaN and infinities", Riff({Fmt(3, 1, 8000, 64), Data(doubles({kNan, -kNan, kInf, -kInf}))}),
         {0, 0, 32767, -32768}},
    };
    for (const auto& c : cases) {
        std::string error;
        auto wav = ParseWav(c.file, &error);
        ASSERT_TRUE(wav) << c.name << ": " << error;
        // The format must name the converted width, not the one in the file, since a player reads
        // the samples by it.
        EXPECT_EQ(wav->format.bitsPerSample, 16) << c.name;
        std::vector<int16_t> got(wav->samples.size() / 2);
        std::memcpy(got.data(), wav->samples.data(), got.size() * 2);
        EXPECT_EQ(got, c.samples) << c.name;
    }
}

TEST(ParseWav, RefusesBadFilesClearly) {
    struct Case {
        const char* name;
        std::vector<uint8_t> file;
        const char* error;
    };
    Bytes shortFmt;
    // The declared 8 bytes are really there, so the chunk is refused for being shorter than the 16
    // that the fields need, not for running past the file.
    shortFmt.id("fmt ").u32(8).u16(1).u16(1).u32(8000);
    Bytes notWave;
    notWave.id("RIFF").u32(4).id("AVI ");
    // The order of the parser's checks shows in the messages: data ahead of fmt has its own error,
    // distinct from a file with no chunks at all. A 16-bit float is refused by its tag, although
    // 16 bits is a valid width for PCM.
    const Case cases[] = {
        {"empty", {}, "not a RIFF WAVE file"},
        {"other RIFF", notWave.v, "not a RIFF WAVE file"},
        {"no fmt", Riff({Data({1, 2})}), "data chunk before the fmt chunk"},
        {"no data", Riff({Fmt(1, 1, 8000, 8)}), "no data chunk"},
        {"nothing", Riff({}), "no fmt chunk"},
        {"compressed", Riff({Fmt(2, 1, 8000, 4), Data({1})}), "unsupported format: compressed (tag 2)"},
        {"three channels", Riff({Fmt(1, 3, 8000, 8), Data({1, 2, 3})}), "unsupported format: 3 channels"},
        {"12 bits", Riff({Fmt(1, 1, 8000, 12), Data({1, 2, 3})}), "unsupported format: 12 bits per sample"},
        {"float of 16 bits", Riff({Fmt(3, 1, 8000, 16), Data({1, 2})}), "unsupported format: compressed (tag 3)"},
        {"rate 0", Riff({Fmt(1, 1, 0, 8), Data({1})}), "bad sample rate 0"},
        {"short fmt", Riff({shortFmt, Data({1})}), "fmt chunk too short"},
    };
    for (const auto& c : cases) {
        std::string error;
        EXPECT_FALSE(ParseWav(c.file, &error)) << c.name;
        EXPECT_EQ(error, c.error) << c.name;
    }
}

TEST(ParseWav, HugeDeclaredChunkSizesStayInsideTheFile) {
    Bytes junk;
    // The chunk body starts at offset 44 (12 for the RIFF header, 24 for fmt, 8 for this header).
    // In 32-bit arithmetic 44 + 0xFFFFFFF0 wraps to 28, back inside the fmt chunk, so a parser
    // adding sizes that way would go astray.
    junk.id("junk").u32(0xFFFFFFF0u).raw({1, 2, 3});
    std::string error;
    EXPECT_FALSE(ParseWav(Riff({Fmt(1, 1, 8000, 8), junk}), &error));
    EXPECT_EQ(error, "no data chunk");
}

TEST(WavFile, WriterAndReaderAgree) {
    WaveFormat f{2, 22050, 16};
    std::vector<uint8_t> samples;
    for (int i = 0; i < 400; ++i) samples.push_back(uint8_t(i * 7));
    // The empty file is written first to learn its path; the block below fills the same name with
    // the real bytes.
    auto path = testenv::WriteFile("wav/round.wav", std::string());
    {
        auto bytes = BuildWav(f, samples);
        // The 44 bytes are the RIFF header (12), the fmt chunk (24) and the data chunk's header
        // (8).
        EXPECT_EQ(bytes.size(), 44u + samples.size());
        testenv::WriteFile("wav/round.wav", std::string(bytes.begin(), bytes.end()));
    }
    std::string error;
    auto wav = ReadWavFile(path, &error);
    ASSERT_TRUE(wav) << error;
    EXPECT_EQ(wav->format, f);
    EXPECT_EQ(wav->samples, samples);
    EXPECT_FALSE(ReadWavFile(path.parent_path() / "missing.wav", &error));
    EXPECT_NE(error.find("cannot open"), std::string::npos);
}

TEST(WaveFormat, DurationRoundsUp) {
    struct Case { WaveFormat f; uint64_t bytes; uint64_t ms; };
    // One byte at 8000 bytes per second lasts 0.125 ms and counts as 1, so a sound is never
    // reported as shorter than it is. Zero bytes stay at 0.
    const Case cases[] = {
        {{1, 8000, 8}, 8000, 1000}, {{1, 8000, 8}, 1, 1}, {{2, 44100, 16}, 176400, 1000},
        {{2, 44100, 16}, 4, 1}, {{1, 11025, 8}, 0, 0},
    };
    for (const auto& c : cases) EXPECT_EQ(c.f.DurationMs(c.bytes), c.ms);
}
