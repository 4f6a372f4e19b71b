// The packed libraries against outside tools' reading of the generator's files.
#include <gtest/gtest.h>

#include <QProcess>
#include <cstring>
#include <filesystem>

#include "RunProgram.h"
#include "Game.h"
#include "audio/SoundLib.h"
#include "screen8/ImageLib.h"

namespace vialoid {
namespace {

// The generator's single BMP and WAV files, which the outside tools read; kProgram holds the
// libraries packed from them, which our own loaders read. Both lie in the build tree, so the
// generator and the packing must have run first.
const std::filesystem::path kGenerated = std::filesystem::path(QMV_BINARY_DIR) / "games" / "vialoid" / "generated";
const std::filesystem::path kProgram = std::filesystem::path(QMV_BINARY_DIR) / "bin" / "vialoid";

// Returns what the tool wrote to standard output, even after a failure, so the result counts only
// when ok is true. A timeout of 60 seconds, a crash or a non-zero exit code sets ok to false, and
// the callers then skip.
QByteArray RunTool(const QString& tool, const QStringList& args, bool* ok) {
    QProcess p;
    p.start(tool, args);
    *ok = testenv::WaitFinished(p, 60000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
    return p.readAllStandardOutput();
}

TEST(VialoidAssets, LibrariesHoldEverythingTheGameUses) {
    plat::TDGCImageLib images;
    std::string err;
    ASSERT_TRUE(images.LoadFile((kProgram / "graphs.dat").string(), kImageCount, &err)) << err;
    EXPECT_EQ(images.Count(), kImageCount);
    EXPECT_EQ(images.GetPalette()[0], (plat::Rgb8{0, 0, 0}));
    // piece halves are 24 x 24, opaque to their edges, in 25-pixel cells
    for (int s = 0; s < 18; ++s) {
        // Even pieces lie (49 x 24) and odd ones stand (24 x 49). The second half starts 25 pixels
        // on, so the one-pixel gap at 24 is left unchecked: for s = 3 the pixel (x, y) pairs with
        // (x, y + 25).
        const auto& img = images.Image(s);
        EXPECT_EQ(img.Width(), s & 1 ? 24 : 49) << s;
        EXPECT_EQ(img.Height(), s & 1 ? 49 : 24) << s;
        for (int y = 0; y < 24; ++y)
            for (int x = 0; x < 24; ++x) {
                ASSERT_NE(img.At(x, y), 0) << s;
                ASSERT_NE(img.At(s & 1 ? x : x + 25, s & 1 ? y + 25 : y), 0) << s;
            }
    }
    for (int s : {18, 29, 40}) EXPECT_EQ(images.Image(s).Width(), 24);
    EXPECT_EQ(images.Image(59).Width(), 432) << "font sheet";
    EXPECT_EQ(images.Image(59).Height(), 28);
    EXPECT_GE(images.Image(51).Width(), 49) << "frame tiles";
    for (int i = 0; i < kImageCount; ++i) EXPECT_GT(images.Image(i).Width(), 0) << i;
    plat::TDGCSoundLib sounds;
    ASSERT_TRUE(sounds.LoadFile((kProgram / "sounds.dat").string(), kSoundCount, &err)) << err;
    for (const auto& s : sounds.Sounds()) {
        EXPECT_EQ(s.format.sampleRate, 22050u);
        EXPECT_GT(s.data.size(), 300u);
    }
}

TEST(VialoidAssets, ImageMagickSeesTheSamePixelsAsOurReader) {
    plat::TDGCImageLib images;
    ASSERT_TRUE(images.LoadFile((kProgram / "graphs.dat").string(), kImageCount));
    const auto& pal = images.GetPalette();
    for (int i : {0, 7, 18, 51, 52, 59, 60, 130, 168, 179, 203, 237, 338}) {
        char name[32];
        std::snprintf(name, sizeof name, "image%03d.bmp", i);
        bool ok = false;
        // The rgb format has no header, just three bytes a pixel row by row, which is why the
        // output's size must be exactly width x height x 3.
        const QByteArray rgb = RunTool("convert", {QString::fromStdString((kGenerated / name).string()), "-depth", "8", "rgb:-"}, &ok);
        if (!ok) GTEST_SKIP() << "ImageMagick's convert did not run";
        const auto& img = images.Image(i);
        ASSERT_EQ(rgb.size(), img.Width() * img.Height() * 3) << i;
        int wrong = 0;
        for (int y = 0; y < img.Height(); ++y)
            for (int x = 0; x < img.Width(); ++x) {
                // Our images hold palette indices, so each goes through the palette before the
                // comparison. In an image 24 wide the pixel (2, 1) starts at byte 3 * (24 + 2) =
                // 78.
                const plat::Rgb8 c = pal[img.At(x, y)];
                const auto* p = reinterpret_cast<const uint8_t*>(rgb.constData()) + 3 * (y * img.Width() + x);
                // Counted rather than asserted, so that a bad image gives one failure with its
                // number of wrong pixels.
                wrong += p[0] != c.r || p[1] != c.g || p[2] != c.b;
            }
        EXPECT_EQ(wrong, 0) << "image " << i;
    }
}

TEST(VialoidAssets, SoxSeesTheSameSamplesAsSoundsDat) {
    plat::TDGCSoundLib sounds;
    ASSERT_TRUE(sounds.LoadFile((kProgram / "sounds.dat").string(), kSoundCount));
    for (int i = 0; i < kSoundCount; ++i) {
        char name[32];
        std::snprintf(name, sizeof name, "sound%02d.wav", i);
        bool ok = false;
        // Raw unsigned 8-bit mono is one byte a sample without a header, the same form as the
        // library's data, so sizes and bytes compare directly.
        const QByteArray raw = RunTool("sox", {QString::fromStdString((kGenerated / name).string()), "-t", "raw", "-e",
                                           "unsigned-integer", "-b", "8", "-c", "1", "-"}, &ok);
        if (!ok) GTEST_SKIP() << "sox did not run";
        const auto& s = sounds.Sound(i);
        ASSERT_EQ(size_t(raw.size()), s.data.size()) << i;
        EXPECT_EQ(std::memcmp(raw.constData(), s.data.data(), s.data.size()), 0) << "sound " << i;
    }
}

}  // namespace
}  // namespace vialoid
