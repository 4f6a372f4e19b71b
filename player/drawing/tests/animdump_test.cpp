// animdump against the FLIC decoder of ffmpeg: files from our writer and from a
// small FLI writer here must give the same frames, pixel for pixel.
#include <gtest/gtest.h>

#include <QDir>
#include <QImage>
#include <QProcess>
#include <QStandardPaths>

#include "RunProgram.h"
#include "AnimTestUtil.h"
#include "drawing/Flic.h"

namespace {

struct RunResult { int code; std::string out; };

RunResult RunProgram(const QString& program, const QStringList& args) {
    QProcess p;
    p.start(program, args);
    if (!testenv::WaitFinished(p, 120000)) return {-1, {}};
    return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1, p.readAllStandardOutput().toStdString()};
}

std::vector<QImage> Frames(const QString& dir, const QString& pattern) {
    std::vector<QImage> out;
    for (const QString& name : QDir(dir).entryList({pattern}, QDir::Files, QDir::Name))
        out.push_back(QImage(dir + "/" + name).convertToFormat(QImage::Format_RGB32));
    return out;
}

// First differing pixel as text, empty when equal.
std::string Differs(const QImage& a, const QImage& b) {
    if (a.size() != b.size()) return "size";
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x)
            if (a.pixel(x, y) != b.pixel(x, y))
                return std::to_string(x) + "," + std::to_string(y) + ": " + std::to_string(a.pixel(x, y)) + " vs " +
                       std::to_string(b.pixel(x, y));
    return {};
}

// animdump and ffmpeg on one file; every frame animdump writes equals ffmpeg's.
void CompareWithFfmpeg(const std::string& file, int frames) {
    const QString dump = QString::fromStdString(file + ".anim");
    const QString ff = QString::fromStdString(file + ".ff");
    QDir().mkpath(ff);
    const RunResult a = RunProgram(ANIMDUMP_PATH, {QString::fromStdString(file), dump});
    ASSERT_EQ(a.code, 0);
    const RunResult f = RunProgram("ffmpeg", {"-v", "error", "-y", "-i", QString::fromStdString(file), "-fps_mode",
                                       "passthrough", "-pix_fmt", "bgr24", ff + "/f%04d.bmp"});
    ASSERT_EQ(f.code, 0);
    const auto mine = Frames(dump, "frame-*.bmp");
    const auto theirs = Frames(ff, "f*.bmp");
    ASSERT_EQ(int(mine.size()), frames);
    ASSERT_GE(theirs.size(), mine.size());
    for (size_t i = 0; i < mine.size(); ++i) EXPECT_EQ(Differs(mine[i], theirs[i]), "") << file << " frame " << i;
}

// A small FLI writer: 64-level colours, literal, byte run, byte delta and black chunks.
std::string TestFli() {
    // ffmpeg 5.1 reads literal rows padded to 4 bytes: a width of 12 keeps both readings equal.
    const int w = 12, h = 5;
    AnimBytes pal;
    pal.u16(2).u8(0).u8(4);
    for (int i = 0; i < 4; ++i) pal.u8(i * 5).u8(15 - i).u8(i);
    pal.u8(6).u8(2).u8(1).u8(2).u8(3).u8(14).u8(13).u8(12);  // entries 10 and 11
    std::string lit;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) lit.push_back(char((x + y) % 4));
    AnimBytes brun;
    for (int y = 0; y < h; ++y) brun.u8(3).u8(5).u8(y % 4).u8(0xFC).u8(10).u8(11).u8(1).u8(2).u8(3).u8(3 - y % 4);
    const std::string delta = AnimBytes().u16(1).u16(2)
                                  .u8(1).u8(2).u8(0xFD).u8(11)
                                  .u8(2).u8(0).u8(2).u8(10).u8(3).u8(1).u8(0xFF).u8(2)
                                  .s;
    const std::string pal2 = AnimBytes().u16(1).u8(3).u8(1).u8(15).u8(0).u8(15).s;
    return FlicStream(kFliMagic, 5, w, h, 7,
                      {FlicFrame({FlicChunk(kFlicColor64, pal.s), FlicChunk(kFlicLiteral, lit)}),
                       FlicFrame({FlicChunk(kFlicByteRun, brun.s)}),
                       FlicFrame({FlicChunk(kFlicByteDelta, delta), FlicChunk(kFlicColor64, pal2)}),
                       FlicFrame({}),
                       FlicFrame({FlicChunk(kFlicBlack, "")}),
                       FlicFrame({FlicChunk(kFlicLiteral, lit)})});
}

}  // namespace

TEST(AnimDump, FramesEqualFfmpegFlicDecoder) {
    if (QStandardPaths::findExecutable("ffmpeg").isEmpty()) GTEST_SKIP() << "ffmpeg missing";
    // FLC from our writer: moving shapes, a palette change. (ffmpeg 5.1 puts the last-byte
    // word of odd widths into the row padding, so the width here is even.)
    std::vector<std::unique_ptr<plat::TDib>> pics;
    for (int k = 0; k < 8; ++k) {
        auto p = Picture256(68, 41, [k](int x, int y) {
            if ((x - 5 * k) * (x - 5 * k) + (y - 20) * (y - 20) < 60) return 200 + k;
            return ((x / 8 + y / 8) % 2) ? 17 : (y * 3 + k) % 256;
        });
        if (k >= 4) p->Colors()[17] = {200, 10, uint8_t(20 * k), 0};
        pics.push_back(std::move(p));
    }
    const std::string flc = TempDir() + "/ours.flc";
    TFLX w;
    ASSERT_TRUE(w.Create(flc, 40, pics[0].get(), true));
    for (size_t k = 1; k < pics.size(); ++k) ASSERT_TRUE(w.AppendFrame(pics[k].get()));
    ASSERT_TRUE(w.FinishWriting(pics[0].get()));
    CompareWithFfmpeg(flc, 8);

    CompareWithFfmpeg(TempFile("test.fli", TestFli()), 5);
}

TEST(AnimDump, CommandLineAndOutput) {
    auto a = Picture256(3, 2, [](int x, int) { return x; });
    const std::string flc = TempDir() + "/cli.flc";
    TFLX w;
    ASSERT_TRUE(w.Create(flc, 0, a.get(), true));
    ASSERT_TRUE(w.FinishWriting(a.get()));
    const QString dir = QString::fromStdString(TempDir() + "/made/deeper");
    RunResult r = RunProgram(ANIMDUMP_PATH, {QString::fromStdString(flc), dir});
    EXPECT_EQ(r.code, 0);
    EXPECT_EQ(r.out, "frame-0000.bmp 71\n");
    r = RunProgram(ANIMDUMP_PATH, {QString::fromStdString(flc), dir});  // an existing folder is used
    EXPECT_EQ(r.code, 0);
    const QImage first(dir + "/frame-0000.bmp");
    EXPECT_EQ(first.depth(), 32);  // 24-bit files load as RGB32
    EXPECT_EQ(first.size(), QSize(3, 2));
    EXPECT_EQ(RunProgram(ANIMDUMP_PATH, {QString::fromStdString(flc)}).code, 2);
    EXPECT_EQ(RunProgram(ANIMDUMP_PATH, {QString::fromStdString(TempFile("junk.bin", "not an animation")), dir}).code, 1);
    EXPECT_EQ(RunProgram(ANIMDUMP_PATH, {QString::fromStdString(TempDir() + "/none.flc"), dir}).code, 1);
}
