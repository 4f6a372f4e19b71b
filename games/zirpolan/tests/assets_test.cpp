// The generated pictures and sounds: sizes, fixed colours, masks, WAV headers.
#include <gtest/gtest.h>

#include <cstring>
#include <set>

#include "Artwork.h"
#include "LedGlyphs.h"
#include "Pictures.h"
#include "Skin.h"
#include "Sounds.h"

namespace zirp::art {
namespace {

// Returns a pointer into the caller's vector, so it is valid only while that vector lives
// unchanged; an unknown name gives null.
const QImage* Find(const std::vector<NamedImage>& all, const QString& name) {
    for (const auto& i : all)
        if (i.file == name) return &i.image;
    return nullptr;
}

TEST(Artwork, SizesOfEveryPicture) {
    const auto all = AllPictures();
    struct Case { const char* name; int w, h; };
    // A sample of each group with its fixed size; sizes of pictures not listed here are not
    // checked.
    const Case cases[] = {
        {"Muster0.bmp", 20, 20}, {"RahmenMuster.bmp", 20, 20}, {"TBoxSich.bmp", 200, 400}, {"Reihe.bmp", 20, 20},
        {"Digital.bmp", 154, 20}, {"picHG.bmp", 125, 125}, {"picRandHorizontal.bmp", 30, 5},
        {"picRandVertikal.bmp", 5, 27}, {"picEcke.bmp", 5, 5}, {"Logo.bmp", 244, 58}, {"LogoBlack.bmp", 244, 58},
        {"PausePic.bmp", 190, 48}, {"GameOverPic1.bmp", 146, 39}, {"GameOverBl2.bmp", 142, 39},
        {"HSTitel.bmp", 419, 33}, {"AnleitTitel.bmp", 307, 25}, {"HSpicHG.bmp", 144, 144},
        {"ANpicHG.bmp", 189, 194}, {"EGpicHG.bmp", 160, 114}, {"btnNeuesSpiel.bmp", 80, 28},
        {"btnZurueck.bmp", 140, 28}, {"btnOK.bmp", 100, 28}, {"VorschauTitel.bmp", 163, 17},
        {"PunkteTitel.bmp", 123, 14}, {"LevelTitel.bmp", 100, 14}, {"ReihenTitel.bmp", 118, 14},
        {"HGPic.bmp", 219, 163}, {"InfoPic.bmp", 61, 166}, {"Hand.png", 32, 32},
    };
    for (const Case& c : cases) {
        // The null check has to stop the test, because the next line reads through the pointer.
        const QImage* img = Find(all, c.name);
        ASSERT_NE(img, nullptr) << c.name;
        EXPECT_EQ(img->size(), QSize(c.w, c.h)) << c.name;
    }
    // Every picture the game loads by name is made.
    for (int id = 0; id < pic::Count; ++id) {
        // Ties the picture numbers to the artwork: an asset name added to PictureInfo without a
        // generated picture fails here.
        if (const char* asset = PictureInfo(id).asset) {
            EXPECT_NE(Find(all, asset), nullptr) << asset;
        }
    }
}

TEST(Artwork, TilesHaveTheirEdgeColoursAndBodyRange) {
    struct Case { int k; QRgb light, dark; int channelLo, channelHi; int channel; };
    // Each case names the tile, its two edge colours and the range allowed for one colour channel
    // (0 red, 1 green, 2 blue) in the body.
    const Case cases[] = {
        {0, qRgb(121, 121, 121), qRgb(55, 55, 55), 162, 244, 0},
        {1, qRgb(111, 111, 111), qRgb(45, 45, 45), 135, 210, 1},
        {4, qRgb(132, 132, 132), qRgb(66, 66, 66), 173, 255, 2},
        {6, qRgb(132, 132, 132), qRgb(66, 66, 66), 107, 189, 0},
    };
    for (const Case& c : cases) {
        const QImage t = MusterTile(c.k);
        // Light runs along the top and left edges and dark along the right and bottom. The corner
        // samples settle who wins where they meet: bottom left (0, 19) is light, top right (19, 0)
        // is dark.
        EXPECT_EQ(t.pixel(5, 0) & 0xFFFFFF, c.light & 0xFFFFFF);
        EXPECT_EQ(t.pixel(0, 19) & 0xFFFFFF, c.light & 0xFFFFFF);
        EXPECT_EQ(t.pixel(19, 0) & 0xFFFFFF, c.dark & 0xFFFFFF);
        EXPECT_EQ(t.pixel(7, 19) & 0xFFFFFF, c.dark & 0xFFFFFF);
        // Only 1 to 18 is scanned, because the outermost pixel on each side belongs to the edge.
        for (int y = 1; y < 19; ++y)
            for (int x = 1; x < 19; ++x) {
                const QColor col = t.pixelColor(x, y);
                const int v = c.channel == 0 ? col.red() : c.channel == 1 ? col.green() : col.blue();
                EXPECT_GE(v, c.channelLo);
                EXPECT_LE(v, c.channelHi);
            }
    }
}

TEST(Artwork, FramePiecesFollowTheBevel) {
    // The horizontal piece counts its bevel lines by y and the vertical one by x, both from the
    // outer edge.
    EXPECT_EQ(FrameHorizontal().pixel(12, 0) & 0xFFFFFF, BevelColour(0));
    EXPECT_EQ(FrameHorizontal().pixel(12, 3) & 0xFFFFFF, BevelColour(3));
    EXPECT_EQ(FrameVertical().pixel(1, 20) & 0xFFFFFF, BevelColour(1));
    EXPECT_EQ(FrameCorner().pixel(4, 2) & 0xFFFFFF, BevelColour(2));
    EXPECT_EQ(FrameCorner().pixel(0, 4) & 0xFFFFFF, BevelColour(0));
}

TEST(Artwork, DigitStripIsTheLedPattern) {
    const QImage strip = DigitStrip();
    // The alpha byte is masked off, since StripPixel gives plain 0xRRGGBB. ASSERT stops at the
    // first difference instead of reporting up to 3080 pixels.
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 154; ++x) ASSERT_EQ(strip.pixel(x, y) & 0xFFFFFF, StripPixel(x, y));
}

TEST(Artwork, MasksAreBlackExactlyWhereThePictureIsNotWhite) {
    const auto all = AllPictures();
    struct Pair { const char* pic; const char* mask; };
    for (Pair p : {Pair{"PausePic.bmp", "PausePicBl.bmp"}, {"GameOverPic1.bmp", "GameOverBl1.bmp"},
                   {"Logo.bmp", "LogoBlack.bmp"}, {"HSTitel.bmp", "HSTitelBl.bmp"}}) {
        const QImage& img = *Find(all, p.pic);
        const QImage& mask = *Find(all, p.mask);
        int opaque = 0;
        for (int y = 0; y < img.height(); ++y)
            for (int x = 0; x < img.width(); ++x) {
                const bool white = (img.pixel(x, y) & 0xFFFFFF) == 0xFFFFFF;
                const QRgb m = mask.pixel(x, y) & 0xFFFFFF;
                // A mask must be white where the picture is white and black elsewhere, or the
                // masked drawing would leave holes in the lettering or a box around it.
                EXPECT_EQ(m, white ? 0xFFFFFFu : 0u);
                opaque += !white;
            }
        // At least a tenth must be lettering, so a blank picture cannot pass: for 190 x 48 that
        // means more than 912 pixels.
        EXPECT_GT(opaque, img.width() * img.height() / 10) << p.pic;  // the lettering is there
        EXPECT_EQ(img.pixel(0, 0) & 0xFFFFFF, 0xFFFFFFu) << p.pic;     // white surround
    }
}

TEST(Sounds, EveryFileIsAPcmWave) {
    const auto all = snd::AllSounds();
    std::set<std::string> names;
    for (const auto& s : all) {
        names.insert(s.file);
        // Checked with ASSERT because the reads below need the full 44-byte header; the 200 bytes
        // on top require some actual sound data.
        ASSERT_GT(s.bytes.size(), 44u + 200u) << s.file;
        EXPECT_EQ(s.bytes.substr(0, 4), "RIFF");
        EXPECT_EQ(s.bytes.substr(8, 8), "WAVEfmt ");
        uint32_t dataSize = 0;
        // In a plain PCM file the data size stands at offset 40 as a little-endian number, and
        // memcpy reads it in the host's byte order. The size plus the 44 header bytes must give
        // the whole file.
        std::memcpy(&dataSize, s.bytes.data() + 40, 4);
        EXPECT_EQ(dataSize + 44, s.bytes.size()) << s.file;
    }
    for (const char* n : {"CLICK.WAV", "HELP.WAV", "TADA.WAV", "HIGHSCOR.WAV", "TURN.WAV", "down.wav", "ROW1.WAV",
                          "ROW2.WAV", "ROW3.WAV", "ROW4.WAV", "ENTRY.WAV", "GAMEOVER.WAV", "TYPEWRIT.WAV"})
        EXPECT_TRUE(names.count(n)) << n;
}

}  // namespace
}  // namespace zirp::art
