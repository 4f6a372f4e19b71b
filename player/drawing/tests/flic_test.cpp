// FLIC reader and writer against byte fixtures assembled from the format's tables.
#include <gtest/gtest.h>

#include <cstring>
#include <fcntl.h>

#include "AnimTestUtil.h"
#include "foundation/File.h"
#include "drawing/Flic.h"

namespace {

std::string Pal64(const std::vector<std::vector<uint8_t>>& packets) {
    // packets: skip, then rgb triples
    AnimBytes b;
    b.u16(uint16_t(packets.size()));
    for (const auto& p : packets) {
        b.u8(p[0]).u8(uint8_t((p.size() - 1) / 3));
        for (size_t i = 1; i < p.size(); ++i) b.u8(p[i]);
    }
    return FlicChunk(kFlicColor64, b.s);
}

std::string Literal(int w, int h, uint8_t v) { return FlicChunk(kFlicLiteral, std::string(size_t(w * h), char(v))); }

struct Reader {
    TFile file;
    std::unique_ptr<TFLX> flx;
    explicit Reader(const std::string& bytes, bool preload = false) {
        static int n = 0;
        file.OpenNative(TempFile("r" + std::to_string(n++) + ".flc", bytes), TFile::ReadOnly);
        flx = std::make_unique<TFLX>(file, true, false, preload);
    }
    int Px(int x, int y) const { return flx->FrameDib()->Row(y)[x]; }
};

}  // namespace

TEST(FlicReader, SpeedsFromTheHeader) {
    struct Case { uint16_t magic; uint32_t speed; uint32_t ms; };
    const Case cases[] = {{kFliMagic, 0, 71}, {kFliMagic, 5, 71}, {kFliMagic, 7, 100}, {kFlcMagic, 0, 71},
                          {kFlcMagic, 40, 40}};
    for (const auto& c : cases) {
        Reader r(FlicStream(c.magic, 1, 2, 2, c.speed, {FlicFrame({Literal(2, 2, 1)})}));
        EXPECT_TRUE(r.flx->Valid());
        EXPECT_EQ(r.flx->Speed(), c.ms) << c.magic << " " << c.speed;
    }
}

TEST(FlicReader, RingFrameNumberingAndEmptyFrames) {
    // Frame 1 sets 1s, frame 2 is 16 bytes, frame 3 sets 3s, ring frame sets 1s again.
    const std::string f1 = FlicFrame({Pal64({{0, 1, 2, 3}}), Literal(4, 2, 1)});
    const std::string f2 = FlicFrame({});
    ASSERT_EQ(f2.size(), 16u);
    const std::string f3 = FlicFrame({Literal(4, 2, 3)});
    const std::string ring = FlicFrame({Literal(4, 2, 1)});
    Reader r(FlicStream(kFliMagic, 3, 4, 2, 5, {f1, f2, f3, ring}), true);
    ASSERT_TRUE(r.flx->Valid());
    struct Want { int frame; int px; };
    const Want steps[] = {{1, 1}, {2, 3}, {3, 1}, {1, 1}, {2, 3}};
    EXPECT_EQ(r.flx->CurrentFrame(), 0);
    EXPECT_EQ(r.Px(0, 0), 1);
    for (const auto& s : steps) {
        ASSERT_TRUE(r.flx->Step());
        EXPECT_EQ(r.flx->CurrentFrame(), s.frame);
        EXPECT_EQ(r.Px(3, 1), s.px);
    }
    ASSERT_TRUE(r.flx->Rewind());
    EXPECT_EQ(r.flx->CurrentFrame(), 0);
    r.flx->StepToLast();
    EXPECT_EQ(r.flx->CurrentFrame(), 2);
    EXPECT_EQ(r.Px(0, 0), 3);
}

TEST(FlicReader, ChunkEdgeCases) {
    // 64-level palette: second packet lands after the first packet's colours plus its skip.
    {
        Reader r(FlicStream(kFliMagic, 1, 2, 1, 0,
                            {FlicFrame({Pal64({{2, 63, 0, 1}, {3, 10, 20, 30, 1, 2, 3}}), Literal(2, 1, 0)})}));
        const plat::RGBQUAD* t = r.flx->FrameDib()->Colors();
        EXPECT_EQ(t[2].rgbRed, 252);
        EXPECT_EQ(t[2].rgbBlue, 4);
        EXPECT_EQ(t[6].rgbRed, 40);
        EXPECT_EQ(t[6].rgbBlue, 120);
        EXPECT_EQ(t[7].rgbGreen, 8);
        EXPECT_EQ(t[5].rgbRed, 0);
    }
    // Word delta: a last-byte word with 0 packets still moves the next line down.
    {
        const std::string wd = FlicChunk(kFlicWordDelta, AnimBytes()
                                                             .u16(2)
                                                             .u16(0x8000 | 7).u16(0)
                                                             .u16(1).u8(0).u8(1).u8(9).u8(8)
                                                             .s);
        Reader r(FlicStream(kFlcMagic, 1, 5, 3, 0, {FlicFrame({Literal(5, 3, 0), wd})}));
        ASSERT_TRUE(r.flx->Valid());
        EXPECT_EQ(r.Px(4, 0), 7);
        EXPECT_EQ(r.Px(0, 0), 0);
        EXPECT_EQ(r.Px(0, 1), 9);
        EXPECT_EQ(r.Px(1, 1), 8);
        EXPECT_EQ(r.Px(0, 2), 0);
    }
    // Word run on the bottom line; a run past the right edge is dropped whole.
    {
        const std::string wd = FlicChunk(kFlicWordDelta, AnimBytes()
                                                             .u16(2)
                                                             .u16(0x10000 - 2).u16(1).u8(2).u8(0xFE).u8(5).u8(6)
                                                             .s);
        Reader r(FlicStream(kFlcMagic, 1, 6, 3, 0, {FlicFrame({Literal(6, 3, 1), wd})}));
        EXPECT_EQ(r.Px(2, 2), 5);
        EXPECT_EQ(r.Px(5, 2), 6);
        EXPECT_EQ(r.Px(1, 2), 1);
        const std::string past = FlicChunk(kFlicWordDelta, AnimBytes().u16(1).u16(1).u8(4).u8(0xFE).u8(5).u8(6).s);
        Reader p(FlicStream(kFlcMagic, 1, 6, 1, 0, {FlicFrame({Literal(6, 1, 1), past})}));
        for (int x = 0; x < 6; ++x) EXPECT_EQ(p.Px(x, 0), 1);
    }
    // Black chunk clears every row including its padding at an odd width.
    {
        Reader r(FlicStream(kFlcMagic, 1, 3, 2, 0, {FlicFrame({Literal(3, 2, 0xEE), FlicChunk(kFlicBlack, "")})}));
        const plat::TDib* d = r.flx->FrameDib();
        for (size_t i = 0; i < d->RowBytes() * 2; ++i) EXPECT_EQ(d->Bits()[i], 0) << i;
    }
    // Byte run and byte delta: runs and copies past the right edge are dropped, not clipped.
    {
        const std::string brun = FlicChunk(kFlicByteRun, AnimBytes().u8(2).u8(2).u8(4).u8(3).u8(5)  // 2×4 then 3×5 (past)
                                                             .u8(1).u8(0xFC).u8(1).u8(2).u8(3).u8(4)  // copy 4
                                                             .s);
        Reader r(FlicStream(kFliMagic, 1, 4, 2, 0, {FlicFrame({Literal(4, 2, 9), brun})}));
        EXPECT_EQ(r.Px(0, 0), 4);
        EXPECT_EQ(r.Px(1, 0), 4);
        EXPECT_EQ(r.Px(2, 0), 9);
        EXPECT_EQ(r.Px(3, 1), 4);
        const std::string delta = FlicChunk(kFlicByteDelta, AnimBytes().u16(1).u16(1).u8(2)
                                                                .u8(1).u8(0xFD).u8(7)      // fill 3 from x 1
                                                                .u8(1).u8(2).u8(6).u8(6)   // copy 2 from x 5: past
                                                                .s);
        Reader d(FlicStream(kFliMagic, 1, 5, 2, 0, {FlicFrame({Literal(5, 2, 0), delta})}));
        EXPECT_EQ(d.Px(0, 1), 0);
        EXPECT_EQ(d.Px(1, 1), 7);
        EXPECT_EQ(d.Px(3, 1), 7);
        EXPECT_EQ(d.Px(4, 1), 0);
        EXPECT_EQ(d.Px(1, 0), 0);
    }
}

TEST(FlicReader, DamagedStreamsStayInvalid) {
    const std::string good = FlicFrame({Literal(2, 2, 1)});
    std::string shortFrame = good;
    shortFrame[0] = 10;  // frame size below 16
    std::string beyond = good;
    beyond[1] = 0x40;  // frame size past the file
    std::string smallChunk = good;
    smallChunk[16] = 3;  // chunk size below its header
    std::string bigChunk = good;
    bigChunk[17] = 0x10;  // chunk past the frame
    std::string badMagic = good;
    badMagic[4] = 0;
    struct Case { const char* name; std::string bytes; };
    const Case cases[] = {
        {"frame below 16", FlicStream(kFlcMagic, 1, 2, 2, 0, {shortFrame})},
        {"frame past file", FlicStream(kFlcMagic, 1, 2, 2, 0, {beyond})},
        {"frame magic", FlicStream(kFlcMagic, 1, 2, 2, 0, {badMagic})},
        {"width 0", FlicStream(kFlcMagic, 1, 0, 2, 0, {good})},
        {"too large", FlicStream(kFlcMagic, 1, 65535, 65535, 0, {good})},
        {"file magic", FlicStream(0x1234, 1, 2, 2, 0, {good})},
        {"cut header", std::string(100, '\0')},
    };
    for (const auto& c : cases) {
        Reader r(c.bytes);
        EXPECT_FALSE(r.flx->Valid()) << c.name;
        EXPECT_FALSE(r.flx->Step()) << c.name;
    }
    // A chunk that does not lie inside its frame is dropped; the frame itself decodes.
    for (const auto& [name, bytes] : {std::pair{"chunk below 6", smallChunk}, std::pair{"chunk past frame", bigChunk}}) {
        Reader r(FlicStream(kFlcMagic, 1, 2, 2, 0, {bytes}));
        EXPECT_TRUE(r.flx->Valid()) << name;
    }
    // Frame count 0: the first picture shows, stepping does nothing.
    Reader zero(FlicStream(kFlcMagic, 0, 2, 2, 0, {good, good}));
    EXPECT_TRUE(zero.flx->Valid());
    EXPECT_FALSE(zero.flx->Step());
    // Preload of a reader on an open file starts at the file's position.
    TFile f;
    const std::string stream = FlicStream(kFlcMagic, 1, 2, 2, 0, {good});
    f.OpenNative(TempFile("offset.bin", "XYZ" + stream), TFile::ReadOnly);
    f.Seek(3);
    TFLX at(f, true, false, true);
    EXPECT_TRUE(at.Valid());
    f.Seek(3);
    TFLX notAttached(f, false, false, true);
    EXPECT_FALSE(notAttached.Valid());
    // By name.
    TFLX byName(WinTempFile("named.flc", stream), true);
    EXPECT_TRUE(byName.Valid());
    TFLX missing(std::string("T:\\missing.flc"), false);
    EXPECT_FALSE(missing.Valid());
    EXPECT_EQ(missing.Speed(), 0u);
}

TEST(FlicReader, DamagedFramesInARun) {
    // Frames set 1, 2, 3, 4; frame 2's second chunk runs past its frame, so only its first applies.
    const std::string f1 = FlicFrame({Literal(2, 2, 1)});
    std::string f2 = FlicFrame({FlicChunk(kFlicBlack, ""), Literal(2, 2, 2)});
    f2[16 + 6 + 1] = 0x10;  // the literal chunk's size: past the frame
    const std::string f3 = FlicFrame({Literal(2, 2, 3)});
    const std::string f4 = FlicFrame({Literal(2, 2, 4)});
    const std::string ring = FlicFrame({Literal(2, 2, 1)});
    for (bool preload : {false, true}) {
        SCOPED_TRACE(preload ? "preloaded" : "from the file");
        Reader r(FlicStream(kFlcMagic, 4, 2, 2, 0, {f1, f2, f3, f4, ring}), preload);
        ASSERT_TRUE(r.flx->Valid());
        // The frame count stays right and decoding goes on at the next frame by its declared size.
        struct Want { int frame; int px; };
        for (const Want& w : {Want{1, 0}, Want{2, 3}, Want{3, 4}, Want{4, 1}, Want{1, 0}}) {
            ASSERT_TRUE(r.flx->Step());
            EXPECT_EQ(r.flx->CurrentFrame(), w.frame);
            EXPECT_EQ(r.Px(1, 1), w.px);
        }
        // A frame longer than what is left fails every time, leaving number and picture as they were.
        std::string cut = FlicStream(kFlcMagic, 4, 2, 2, 0, {f1, f3, f4});
        cut += f4.substr(0, 20);
        Reader t(cut, preload);
        ASSERT_TRUE(t.flx->Step());
        ASSERT_TRUE(t.flx->Step());
        for (int i = 0; i < 3; ++i) {
            EXPECT_FALSE(t.flx->Step());
            EXPECT_EQ(t.flx->CurrentFrame(), 2);
            EXPECT_EQ(t.Px(1, 1), 4);
        }
    }
}

// ---- writer ----

namespace {

struct Written {
    std::string bytes;
    // Frame offsets from the first frame on.
    std::vector<size_t> frames;
};

Written Write(const std::vector<const plat::TDib*>& pics, uint32_t speed = 50) {
    static int n = 0;
    const std::string path = TempDir() + "/w" + std::to_string(n++) + ".flc";
    TFLX w;
    EXPECT_TRUE(w.Create(path, speed, pics[0], true));
    for (size_t i = 1; i < pics.size(); ++i) EXPECT_TRUE(w.AppendFrame(pics[i]));
    EXPECT_TRUE(w.FinishWriting(pics[0]));
    Written out;
    out.bytes = ReadAll(path);
    size_t pos = 128;
    while (pos + 16 <= out.bytes.size()) {
        out.frames.push_back(pos);
        uint32_t size = 0;
        std::memcpy(&size, out.bytes.data() + pos, 4);
        if (size < 16) break;
        pos += size;
    }
    return out;
}

uint32_t U32(const std::string& s, size_t at) {
    uint32_t v = 0;
    std::memcpy(&v, s.data() + at, 4);
    return v;
}
uint16_t U16(const std::string& s, size_t at) { return uint16_t(uint8_t(s[at]) | uint8_t(s[at + 1]) << 8); }

}  // namespace

TEST(FlicWriter, FramesAndChunksFromTheTables) {
    auto a = Picture256(6, 3, [](int x, int y) { return x + y; });
    // Three equal pictures: two 16-byte frames after the first (and a 16-byte ring frame).
    {
        const Written w = Write({a.get(), a.get(), a.get()});
        ASSERT_EQ(w.frames.size(), 4u);
        EXPECT_EQ(U32(w.bytes, w.frames[1]), 16u);
        EXPECT_EQ(U32(w.bytes, w.frames[2]), 16u);
        EXPECT_EQ(U16(w.bytes, 6), 3);
        EXPECT_EQ(U16(w.bytes, 4), kFlcMagic);
        EXPECT_EQ(U32(w.bytes, 0), w.bytes.size());
        EXPECT_EQ(U32(w.bytes, 80), 128u);
        EXPECT_EQ(U32(w.bytes, 84), w.frames[1]);
        EXPECT_EQ(U32(w.bytes, 16), 50u);
        EXPECT_EQ(U32(w.bytes, 34), kFlicUpdater);
    }
    // Colour entries 10 to 12 changed: one packet, skip 10, count 3, no word delta.
    {
        auto b = Picture256(6, 3, [](int x, int y) { return x + y; });
        for (int i = 10; i <= 12; ++i) b->Colors()[i].rgbRed ^= 0x55;
        const Written w = Write({a.get(), b.get()});
        const size_t f = w.frames[1];
        EXPECT_EQ(U16(w.bytes, f + 6), 1);
        EXPECT_EQ(U16(w.bytes, f + 16 + 4), kFlicColor256);
        EXPECT_EQ(U16(w.bytes, f + 16 + 6), 1);
        EXPECT_EQ(uint8_t(w.bytes[f + 16 + 8]), 10);
        EXPECT_EQ(uint8_t(w.bytes[f + 16 + 9]), 3);
        EXPECT_EQ(U32(w.bytes, f + 16), 6u + 2 + 2 + 9);
    }
    // 300 equal pixels in a line: runs of 127, 127 and 46.
    {
        auto wide = Picture256(300, 1, [](int, int) { return 7; });
        const Written w = Write({wide.get()});
        const size_t c = w.frames[0] + 16;
        const size_t brun = c + U32(w.bytes, c);
        ASSERT_EQ(U16(w.bytes, brun + 4), kFlicByteRun);
        const std::string expect = AnimBytes().u8(3).u8(127).u8(7).u8(127).u8(7).u8(46).u8(7).s;
        EXPECT_EQ(w.bytes.substr(brun + 6, expect.size()), expect);
    }
    // Only the bottom line differs: a skip word over the lines above, one encoded line.
    {
        auto b = Picture256(6, 3, [](int x, int y) { return y == 2 && x == 3 ? 200 : x + y; });
        const Written w = Write({a.get(), b.get()});
        const size_t c = w.frames[1] + 16;
        EXPECT_EQ(U16(w.bytes, c + 4), kFlicWordDelta);
        EXPECT_EQ(U16(w.bytes, c + 6), 1);
        EXPECT_EQ(U16(w.bytes, c + 8), 0x10000 - 2);
        EXPECT_EQ(U16(w.bytes, c + 10), 1);
    }
}

TEST(FlicWriter, ReaderGivesBackEveryPicture) {
    // Odd width, long equal stretches, changes across a long skip, palette changes.
    std::vector<std::unique_ptr<plat::TDib>> pics;
    for (int k = 0; k < 6; ++k) {
        auto p = Picture256(301, 7, [k](int x, int y) {
            if (k == 0) return (x * 7 + y) % 256;
            if (x > 290 || (x + y + k) % 97 == 0) return (x * k + y) % 256;
            if (y == 6) return k * 3;
            return (x / 50 + y) % 4;
        });
        if (k == 3) p->Colors()[200].rgbGreen = 1;
        pics.push_back(std::move(p));
    }
    std::vector<const plat::TDib*> raw;
    for (auto& p : pics) raw.push_back(p.get());
    const Written w = Write(raw, 0);
    Reader r(w.bytes);
    ASSERT_TRUE(r.flx->Valid());
    EXPECT_EQ(r.flx->Speed(), 71u);
    EXPECT_EQ(r.flx->FrameCount(), 6);
    for (size_t k = 0; k < pics.size() + 2; ++k) {
        const plat::TDib& want = *pics[k % pics.size()];
        const plat::TDib& got = *r.flx->FrameDib();
        for (int y = 0; y < 7; ++y) ASSERT_EQ(std::memcmp(got.Row(y), want.Row(y), 301), 0) << k << " " << y;
        ASSERT_EQ(std::memcmp(got.Colors(), want.Colors(), 1024), 0) << k;
        ASSERT_TRUE(r.flx->Step());
    }
}

TEST(FlicWriter, RefusalsAndWriteErrors) {
    auto a = Picture256(4, 4, [](int x, int) { return x; });
    plat::TDib gray(4, 4, 8, 16);
    TFLX w;
    EXPECT_FALSE(w.Create(TempDir() + "/x.flc", 0, &gray, true));
    EXPECT_FALSE(w.Create("", 0, a.get(), true));
    EXPECT_FALSE(w.Create(TempDir() + "/nofolder/x.flc", 0, a.get(), true));
    // A device is no file to create; written through a handle, every write to a full one fails.
    TFLX dev;
    EXPECT_FALSE(dev.Create("/dev/full", 0, a.get(), true));
    const int fullFd = ::open("/dev/full", O_RDWR | O_CLOEXEC);
    ASSERT_GE(fullFd, 0);
    TFile fullDevice(fullFd, true);
    TFLX full;
    const bool started = full.StartWriting(fullDevice, 0, a.get());
    EXPECT_FALSE(started && full.AppendFrame(a.get()) && full.FinishWriting(a.get()));
    EXPECT_FALSE(full.WriteOk());
    // Literal chunk: width × height + 6.
    TFile f;
    ASSERT_TRUE(f.OpenNative(TempDir() + "/lit.bin", TFile::ReadWrite | TFile::Create | TFile::Truncate));
    TFLX lit;
    ASSERT_TRUE(lit.StartWriting(f, 0, a.get()));
    const int64_t before = f.Position();
    ASSERT_TRUE(lit.WriteLiteralChunk(a.get()));
    EXPECT_EQ(f.Position() - before, 22);
}
