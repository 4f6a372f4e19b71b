// Frame headers, the bit stream, sync rules and the frame checksum.
#include <gtest/gtest.h>

#include <random>
#include <string>

#include "mpeg/FrameDecoder.h"
#include "mpeg/Header.h"
#include "mpeg/Ibitstream.h"
#include "MpegTestStreams.h"

using namespace mpegtest;

namespace {

// Ownership of the bytes passes to a MemorySource and from there to the stream. The parameter is
// taken by value, so a test that passes a named vector keeps its own copy and can open several
// streams on it.
std::unique_ptr<mpeg::Ibitstream> Stream(std::vector<uint8_t> bytes) {
    return std::make_unique<mpeg::Ibitstream>(std::make_unique<mpeg::MemorySource>(std::move(bytes)));
}

std::vector<uint8_t> Frames(const HeaderFields& h, int n) {
    std::vector<uint8_t> out;
    for (int i = 0; i < n; ++i) Append(out, SilentFrame(h));
    return out;
}

// Calls ReadNextFrame until it returns false, which covers both the end of the data and a stream
// with nothing to lock on to. The frequency is written only if at least one frame was read, so the
// caller has to initialise it.
int CountFrames(std::vector<uint8_t> bytes, int* frequency = nullptr) {
    auto s = Stream(std::move(bytes));
    mpeg::Header h;
    mpeg::Crc16* crc;
    int n = 0;
    while (h.ReadNextFrame(*s, &crc)) ++n;
    if (frequency && n) *frequency = h.Frequency();
    return n;
}

}  // namespace

TEST(MpegHeader, SubbandCountFrameLengthAndBound) {
    // The header fields stand in the order version, layer, protection bit, bit-rate index,
    // sampling index, padding, mode, mode extension. The expected length leaves out the four
    // header bytes, hence the - 4: 144 * 96000 / 32000 = 432 bytes give 428. Padding adds one
    // byte, or one 4-byte slot in Layer I: (121 + 1) * 4 - 4 = 484. The Layer II bound is 4 *
    // (extension + 1), so extension 3 asks for 16 and is cut to 8 where there are 8 subbands.
    struct Case {
        HeaderFields h;
        int subbands, frameLength, bound;
    } cases[] = {
        // Layer II: 32 kHz at 48 kbit/s per channel has 12 subbands, 44.1 kHz 8
        {{1, 2, 1, 6, 2, 0, 0, 0}, 12, 144 * 96000 / 32000 - 4, 0},
        {{1, 2, 1, 6, 0, 0, 0, 0}, 8, 144 * 96000 / 44100 - 4, 0},
        {{1, 2, 1, 2, 0, 0, 3, 0}, 8, 144 * 48000 / 44100 - 4, 0},
        // 48 kHz with 56 to 80 kbit/s per channel: 27; 44.1 kHz at 64: 27, at 96: 30
        {{1, 2, 1, 7, 1, 0, 0, 0}, 27, 144 * 112000 / 48000 - 4, 0},
        {{1, 2, 1, 8, 0, 0, 0, 0}, 27, 144 * 128000 / 44100 - 4, 0},
        {{1, 2, 1, 10, 1, 1, 1, 2}, 27, 144 * 192000 / 48000 + 1 - 4, 12},
        {{1, 2, 1, 10, 0, 1, 1, 3}, 30, 144 * 192000 / 44100 + 1 - 4, 16},
        // the intensity-stereo bound never passes the subband count
        {{1, 2, 1, 6, 0, 0, 1, 3}, 8, 144 * 96000 / 44100 - 4, 8},
        // LSF Layer II: 30 subbands, frame length not halved
        {{0, 2, 1, 8, 0, 0, 0, 0}, 30, 144 * 64000 / 22050 - 4, 0},
        // LSF Layer III halved, Layer I in 4-byte slots
        {{0, 3, 1, 8, 1, 1, 3, 0}, 27, 144 * 64000 / 24000 / 2 + 1 - 4, 0},
        {{1, 1, 1, 14, 0, 1, 1, 1}, 32, (12 * 448000 / 44100 + 1) * 4 - 4, 8},
    };
    for (const Case& c : cases) {
        auto s = Stream(Frames(c.h, 2));
        mpeg::Header h;
        mpeg::Crc16* crc;
        ASSERT_TRUE(h.ReadNextFrame(*s, &crc)) << c.h.bitrate;
        EXPECT_EQ(h.Subbands(), c.subbands) << c.h.layer << " " << c.h.bitrate;
        EXPECT_EQ(h.FrameLength(), c.frameLength) << c.h.layer << " " << c.h.bitrate;
        EXPECT_EQ(h.IntensityStereoBound(), c.bound);
        // The protection bit is 1 in all these headers, meaning no checksum follows, and the
        // pointer has to be set to null to tell the caller so.
        EXPECT_EQ(crc, nullptr);
    }
}

TEST(MpegHeader, TextsAndTimes) {
    auto s = Stream(Frames({1, 3, 1, 9, 0, 0, 1, 0}, 10));
    mpeg::Header h;
    mpeg::Crc16* crc;
    ASSERT_TRUE(h.ReadNextFrame(*s, &crc));
    EXPECT_STREQ(h.LayerName(), "III");
    EXPECT_STREQ(h.BitrateName(), "128 kbit/s");
    EXPECT_STREQ(h.SampleRateName(), "44.1 kHz");
    EXPECT_STREQ(h.ModeName(), "Joint stereo");
    EXPECT_STREQ(h.VersionName(), "MPEG-1");
    EXPECT_EQ(h.MaxFrames(*s), 10u);
    // 1152 samples at 44100 Hz last 1152 / 44.1 = 26.122 ms.
    EXPECT_FLOAT_EQ(h.MsPerFrame(), 26.12245f);
    // A 128 kbit/s frame has 144 * 128000 / 44100 = 417 bytes without padding. The header takes 4
    // of them and the side information of a two-channel MPEG-1 frame 32, which leaves 381.
    EXPECT_EQ(h.MainDataLength(), 417 - 36);
}

// Streams that hold no frame we decode are refused; a reserved sampling
// frequency is named.
TEST(MpegHeader, RefusedStreams) {
    std::mt19937 rng(7);
    std::vector<uint8_t> noise(20000);
    for (auto& b : noise) b = uint8_t(rng());
    HeaderFields good{1, 3, 1, 9, 0, 0, 3, 0};
    auto withHeader = [&](uint32_t mask, uint32_t bits) {
        std::vector<uint8_t> f = Frames(good, 3);
        // The frames are unpadded, so headers lie exactly 417 bytes apart. The lengths stay those
        // of the good header whatever bits are patched in, which also gives the free-format case a
        // regular spacing.
        for (size_t off = 0; off < f.size(); off += 417) {
            uint32_t v = (MakeHeader(good) & ~mask) | bits;
            for (int i = 0; i < 4; ++i) f[off + size_t(i)] = uint8_t(v >> (24 - 8 * i));
        }
        return f;
    };
    std::vector<uint8_t> truncated = Frames(good, 1);
    truncated.resize(300);
    // frames refused for another cause whose data holds a sync word with the reserved rate
    auto withRateInData = [&](std::vector<uint8_t> f) {
        for (size_t off = 0; off + 417 <= f.size(); off += 417) {
            f[off + 100] = 0xFF;  // MPEG-1 Layer III, 128 kbit/s, sampling index 3
            f[off + 101] = 0xFB;
            f[off + 102] = 0x9C;
        }
        return f;
    };
    struct Case {
        const char* name;
        std::vector<uint8_t> bytes;
        // The table's false and true become 0 and 1 here, so the field has three states.
        int namesRate;  // -1: either (random bytes may hold such a candidate)
    } cases[] = {
        {"empty", {}, false},
        {"random bytes", noise, -1},
        {"MPEG-2.5", withHeader(0x00180000u, 0x00000000u), false},
        {"free format", withHeader(0x0000F000u, 0), false},
        {"bit-rate index 15", withHeader(0x0000F000u, 0x0000F000u), false},
        {"layer bits 00", withHeader(0x00060000u, 0), false},
        {"sampling index 3", withHeader(0x00000C00u, 0x00000C00u), true},
        {"ends in its first frame", truncated, false},
        {"free format, rate index 3 in its data", withRateInData(withHeader(0x0000F000u, 0)), false},
        {"layer bits 00, rate index 3 in its data", withRateInData(withHeader(0x00060000u, 0)), false},
        {"sampling index 3, garbage before", [&] {
             std::vector<uint8_t> b = {0x12, 0xFF, 0x00};
             Append(b, withHeader(0x00000C00u, 0x00000C00u));
             return b;
         }(), true},
    };
    for (Case& c : cases) {
        std::string message;
        // The message is copied into a string because the callback receives a view. A later call
        // overwrites an earlier one, so the check below sees the last text reported.
        mpeg::Header h([&](std::string_view t, std::string_view, uint32_t) { message = std::string(t); });
        auto s = Stream(c.bytes);
        mpeg::Crc16* crc;
        EXPECT_FALSE(h.ReadNextFrame(*s, &crc)) << c.name;
        if (c.namesRate >= 0) {
            // Compares two truth values: a case marked 0 passes with any other message or with
            // none, but fails if the sampling rate is blamed.
            EXPECT_EQ(message == "Unknown sample frequency in header", c.namesRate == 1) << c.name;
        }
    }
}

TEST(MpegHeader, Utf16TagBeforeStreamKeepsItsRate) {
    // An ID3v2 tag whose UTF-16 text holds FF FE (and FF FB) must not lock the stream.
    std::vector<uint8_t> tag = {'I', 'D', '3', 3, 0, 0, 0, 0, 0, 0};
    // The text frame's size of 21 is 1 encoding byte, 2 bytes of byte order mark, 16 bytes of text
    // and a 2-byte terminator, whose second zero comes from the resize.
    std::vector<uint8_t> body = {'T', 'I', 'T', '2', 0, 0, 0, 21, 0, 0, 1, 0xFF, 0xFE};
    for (int i = 0; i < 4; ++i) Append(body, {0xFF, 0xFE, 0xFF, 0xFB});
    body.push_back(0);
    body.resize(120, 0);
    // The tag size is stored with seven bits per byte, so one byte suffices only below 128. The
    // body's 120 bytes fit; a longer one would need tag[8] too.
    tag[9] = uint8_t(body.size());
    Append(tag, body);
    HeaderFields h{1, 3, 1, 9, 0, 0, 3, 0};
    Append(tag, Frames(h, 5));
    int frequency = 0;
    EXPECT_EQ(CountFrames(tag, &frequency), 5);
    EXPECT_EQ(frequency, 44100);

    // A footer adds ten bytes; frame offsets count from after the tag.
    std::vector<uint8_t> footer = {'I', 'D', '3', 4, 0, 0x10, 0, 0, 0, 4, 1, 2, 3, 4};
    Append(footer, {'3', 'D', 'I', 4, 0, 0x10, 0, 0, 0, 4});
    Append(footer, Frames(h, 3));
    auto s = Stream(footer);
    mpeg::Header hd;
    mpeg::Crc16* crc;
    ASSERT_TRUE(hd.ReadNextFrame(*s, &crc));
    // 10 bytes of header, 4 of body and 10 of footer make 24.
    EXPECT_EQ(s->DataStart(), 24);
    ASSERT_TRUE(hd.SeekToFrame(*s, 2));
    EXPECT_EQ(s->CurrentFrame(), 2);
}

TEST(MpegHeader, SyncSkipsGarbageAndForeignFrames) {
    HeaderFields h{1, 3, 1, 9, 0, 0, 3, 0};
    // FF FB 12 34 reads as a plausible Layer III header (index 1, 44.1 kHz, two channels), so sync
    // must reject a candidate and go on. The last FF sits directly before the real sync word and
    // must not swallow its first byte.
    std::vector<uint8_t> bytes = {0x00, 0xFF, 0xFB, 0x12, 0x34, 0xFF};
    Append(bytes, Frames(h, 2));
    HeaderFields other = h;
    other.frequency = 1;  // 48 kHz
    Append(bytes, SilentFrame(other));
    HeaderFields stereo = h;
    stereo.mode = 0;  // not single channel
    Append(bytes, SilentFrame(stereo));
    Append(bytes, Frames(h, 2));
    // Two frames before and two after the foreign ones. The 48 kHz frame and the two-channel frame
    // are passed over without ending the stream or moving the lock to their format.
    EXPECT_EQ(CountFrames(bytes), 4);
}

TEST(MpegHeader, PaddingOffsetsAndSeeking) {
    HeaderFields h{1, 3, 1, 9, 0, 0, 3, 0};
    std::vector<uint8_t> bytes;
    std::vector<int64_t> starts;
    for (int i = 0; i < 12; ++i) {
        // Frames 1, 4, 7 and 10 carry a padding byte and are 418 bytes long, so a frame's offset
        // is not a plain multiple of 417.
        h.padding = i % 3 == 1;
        starts.push_back(int64_t(bytes.size()));
        Append(bytes, SilentFrame(h));
    }
    auto s = Stream(bytes);
    mpeg::Header hd;
    mpeg::Crc16* crc;
    // Frames 0 to 5 are now known. In the list below, 10 and 11 lie beyond them and have to be
    // found by reading on.
    for (int i = 0; i < 6; ++i) ASSERT_TRUE(hd.ReadNextFrame(*s, &crc));
    // back to frame 0, then forward past what was read
    for (int n : {0, 4, 1, 10, 11, 3}) {
        ASSERT_TRUE(hd.SeekToFrame(*s, n)) << n;
        EXPECT_EQ(s->CurrentFrame(), n);
        // The padding bit comes from the header at the target, so it shows that the seek loaded
        // that frame and did not merely change the counter.
        EXPECT_EQ(hd.PaddingBit(), n % 3 == 1) << n;
    }
    EXPECT_FALSE(hd.SeekToFrame(*s, 12));
}

TEST(MpegBitstream, BitsPastTheFrameAreZero) {
    // Bit-rate index 1 is 32 kbit/s, giving a 104-byte frame with 100 bytes, or 800 bits, after
    // the header.
    HeaderFields h{1, 3, 1, 1, 0, 0, 3, 0};
    std::vector<uint8_t> f = SilentFrame(h);
    std::fill(f.begin() + 4, f.end(), 0xFF);
    // The second frame starts with a sync word, so a read that ran on into it would return
    // non-zero bits.
    Append(f, SilentFrame(h));
    auto s = Stream(f);
    mpeg::Header hd;
    mpeg::Crc16* crc;
    ASSERT_TRUE(hd.ReadNextFrame(*s, &crc));
    int bits = hd.FrameLength() * 8;
    // 47 reads of 17 bits cover 799 of the 800 bits and cross word boundaries at changing places;
    // the single bit left is taken by the next line.
    for (int i = 0; i < bits / 17; ++i) ASSERT_EQ(s->GetBits(17), 0x1FFFFu);
    s->GetBits(bits % 17);
    for (int i = 0; i < 200; ++i) ASSERT_EQ(s->GetBits(16), 0u);
    // Reading 3200 bits too many must not disturb the position of the next frame.
    ASSERT_TRUE(hd.ReadNextFrame(*s, &crc));
    EXPECT_EQ(s->GetBits(32), 0u);
}

TEST(MpegBitstream, BytesAsEightBitReads) {
    // a longer frame first, so that the buffer holds its bytes past the second's end
    HeaderFields big{1, 3, 1, 14, 0, 0, 3, 0}, h{1, 3, 1, 1, 0, 0, 3, 0};
    std::vector<uint8_t> f = SilentFrame(big);
    for (size_t i = 4; i < f.size(); ++i) f[i] = uint8_t(i * 37 + 5);
    size_t second = f.size();
    Append(f, SilentFrame(h));
    for (size_t i = second + 4; i < f.size(); ++i) f[i] = uint8_t(i * 151 + 0x9D);
    for (int lead : {0, 16, 3}) {  // byte-aligned and not
        auto a = Stream(f), b = Stream(f);
        mpeg::Header ha, hb;
        mpeg::Crc16* crc;
        // Both streams advance to the second, short frame, and the comparison below runs on that
        // one.
        for (int frame = 0; frame < 2; ++frame) {
            ASSERT_TRUE(ha.ReadNextFrame(*a, &crc));
            ASSERT_TRUE(hb.ReadNextFrame(*b, &crc));
        }
        a->GetBits(lead);
        b->GetBits(lead);
        // through the frame's end and past the buffer's
        for (int done = 0; done < 2000; done += 97) {
            // 97 is odd, so successive blocks start at different offsets within a 32-bit word. The
            // 21 blocks total 2037 bytes, far more than the short frame holds.
            uint8_t bytes[97];
            a->GetBytes(bytes, 97);
            for (int i = 0; i < 97; ++i) ASSERT_EQ(bytes[i], b->GetBits(8)) << lead << " " << done + i;
        }
        EXPECT_EQ(a->BitPosition(), b->BitPosition()) << lead;
    }
}

TEST(MpegCrc16, StandardCheckValue) {
    mpeg::Crc16 c;
    for (char ch : std::string("123456789")) c.AddBits(uint8_t(ch), 8);
    EXPECT_EQ(c.Checksum(), 0xAEE7);  // CRC-16 with x^16 + x^15 + x^2 + 1, start 0xFFFF
    // Checksum() also puts the register back to its start value, so the order of these two checks
    // matters.
    EXPECT_EQ(c.Value(), 0xFFFF);
}

// A frame whose checksum does not match is dropped, and only that frame.
TEST(MpegCrc16, OneBadChecksumDropsOneFrame) {
    std::vector<uint8_t> bytes = LayerIStream(11, 6, 1, 0, 0, true);
    size_t length = size_t(mpeg::FrameBytes(0xFFFE0000u | (14u << 12) | (1u << 10)));
    ASSERT_EQ(bytes.size(), 6 * length);
    for (int bad : {-1, 2}) {
        std::vector<uint8_t> b = bytes;
        // Byte 4 is the first byte of the stored checksum, right after the header. Flipping a bit
        // there leaves header and audio data intact, so the mismatch is the sole reason to drop
        // the frame.
        if (bad >= 0) b[size_t(bad) * length + 4] ^= 0x01;
        auto s = Stream(b);
        mpeg::Header h;
        mpeg::Crc16* crc;
        ASSERT_TRUE(h.ReadNextFrame(*s, &crc));
        ASSERT_NE(crc, nullptr);
        CountingObuffer out;
        mpeg::FrameDecoder d(*s, h, out);
        int skipped = 0;
        // The first frame was already read, since the decoder is built from its header; it has to
        // be decoded before the next read.
        do {
            if (d.DecodeFrame(crc) == mpeg::FrameDecoder::Result::Skipped) ++skipped;
        } while (h.ReadNextFrame(*s, &crc));
        EXPECT_EQ(out.writes, bad < 0 ? 6 : 5);
        EXPECT_EQ(skipped, bad < 0 ? 0 : 1);
        EXPECT_EQ(out.samples[0].size(), size_t(out.writes) * 384);
    }
}
