/*
 * Checks the generated pictures, sounds and language texts without any files. Pictures are tested
 * for size, colour and transparency, then the BMP and WAV encoders are compared field by field
 * with their headers. Language texts are encoded and parsed again, which ties them to the line
 * numbers the game uses. ASSERT guards the checks whose failure would make later indexing invalid.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "Art.h"
#include "Lang.h"
#include "Sound.h"
#include "Texts.h"

namespace zapf::art {
namespace {

// Reads four bytes, lowest first, by starting at the last one: 36 00 00 00 in hex gives 54. The
// cast keeps bytes from 0x80 up from being sign-extended.
uint32_t U32(const std::string& s, size_t at) {
    uint32_t v = 0;
    for (int i = 3; i >= 0; --i) v = (v << 8) | static_cast<uint8_t>(s[at + static_cast<size_t>(i)]);
    return v;
}
uint16_t U16(const std::string& s, size_t at) {
    return static_cast<uint16_t>(static_cast<uint8_t>(s[at]) | (static_cast<uint8_t>(s[at + 1]) << 8));
}

TEST(ZapfArtTest, StripSizes) {
    struct Case {
        const char* name;
        TPixels pixels;
        int width, height;
    };
    // The cell strip is five pictures of 40 pixels wide, the aim strip four of 40 and the preview
    // strip four of 20.
    const Case cases[] = {
        {"cells", MakeCells(false), 200, 40},    {"cells_m", MakeCells(true), 200, 40},
        {"aim", MakeAim(false), 160, 40},        {"aim_m", MakeAim(true), 160, 40},
        {"preview", MakePreview(false), 80, 20}, {"preview_m", MakePreview(true), 80, 20},
        {"panel", MakePanel(), 113, 320},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.pixels.Width, c.width) << c.name;
        EXPECT_EQ(c.pixels.Height, c.height) << c.name;
        EXPECT_EQ(c.pixels.Rgb.size(), static_cast<size_t>(c.width * c.height)) << c.name;
    }
}

// Colours are 0xRRGGBB: shift 16 gives red, 8 green and 0 blue, so 0x112233 at shift 16 is 0x11.
int Channel(uint32_t c, int shift) { return static_cast<int>((c >> shift) & 0xFF); }

// The dominant channel at the middle of a picture tells its colour apart.
TEST(ZapfArtTest, ColoursAreTellApartAndAimIsOpen) {
    for (bool marbled : {false, true}) {
        const TPixels cells = MakeCells(marbled);
        const TPixels aim = MakeAim(marbled);
        const TPixels preview = MakePreview(marbled);
        // Adding 20 reaches the middle of a 40-pixel picture. The coloured cells start at the
        // second picture, x = 40, whereas the aim strip below is checked from x = 0.
        const uint32_t red = cells.At(40 + 20, 20), green = cells.At(80 + 20, 20), blue = cells.At(120 + 20, 20);
        EXPECT_GT(Channel(red, 16), Channel(red, 8)) << marbled;
        EXPECT_GT(Channel(green, 8), Channel(green, 16)) << marbled;
        EXPECT_GT(Channel(blue, 0), Channel(blue, 16)) << marbled;
        for (int c = 0; c < 4; ++c) {
            // a ring with a dot: between them the cell below shows through
            EXPECT_EQ(aim.At(c * 40 + 12, 12), kKeyColor);
            EXPECT_NE(aim.At(c * 40 + 2, 20), kKeyColor);
            EXPECT_NE(aim.At(c * 40 + 20, 20), kKeyColor);
            EXPECT_NE(preview.At(c * 20 + 10, 10), kKeyColor);
        }
        // ASSERT stops at the first wrong pixel instead of reporting up to 8000 of them.
        for (uint32_t px : cells.Rgb) ASSERT_NE(px, kKeyColor);
    }
    EXPECT_NE(MakeCells(false).Rgb, MakeCells(true).Rgb);
}

TEST(ZapfArtTest, BmpLayout) {
    TPixels p;
    p.Width = 3;
    p.Height = 2;
    p.Rgb = {0x112233, 0x445566, 0x778899, 0xAABBCC, 0xDDEEFF, 0x010203};
    const std::string bmp = EncodeBmp24(p);
    // BMP rows are filled up to a multiple of four bytes; a width of 3 is chosen so that padding
    // is needed.
    const size_t row = 12;  // 9 bytes padded to 12
    ASSERT_EQ(bmp.size(), 54 + 2 * row);
    EXPECT_EQ(bmp.substr(0, 2), "BM");
    EXPECT_EQ(U32(bmp, 2), bmp.size());
    // The pixels start after a 14-byte file header and a 40-byte info header. Width, height,
    // planes and bits per pixel follow in the checks below; a positive height means bottom-up
    // rows.
    EXPECT_EQ(U32(bmp, 10), 54u);
    EXPECT_EQ(U32(bmp, 14), 40u);
    EXPECT_EQ(U32(bmp, 18), 3u);
    EXPECT_EQ(U32(bmp, 22), 2u);
    EXPECT_EQ(U16(bmp, 26), 1);
    EXPECT_EQ(U16(bmp, 28), 24);
    // bottom row first, blue green red
    const char bottom[] = {'\xCC', '\xBB', '\xAA', '\xFF', '\xEE', '\xDD', '\x03', '\x02', '\x01', 0, 0, 0};
    const char top[] = {'\x33', '\x22', '\x11', '\x66', '\x55', '\x44', '\x99', '\x88', '\x77', 0, 0, 0};
    // The length is passed explicitly because the padding zeros would otherwise end the string
    // early.
    EXPECT_EQ(bmp.substr(54, row), std::string(bottom, row));
    EXPECT_EQ(bmp.substr(54 + row, row), std::string(top, row));
}

TEST(ZapfSoundTest, WavHeaderAndLength) {
    struct Case {
        const char* name;
        std::vector<int16_t> samples;
        int minMs, maxMs;
    };
    const Case cases[] = {{"click", SynthClick(), 20, 100}, {"boom", SynthBoom(), 300, 1000}};
    for (const auto& c : cases) {
        const std::string wav = EncodeWav(c.samples);
        ASSERT_EQ(wav.size(), 44 + c.samples.size() * 2) << c.name;
        EXPECT_EQ(wav.substr(0, 4), "RIFF");
        // The RIFF size leaves out the first eight bytes, the tag and the size field itself.
        EXPECT_EQ(U32(wav, 4), wav.size() - 8);
        EXPECT_EQ(wav.substr(8, 8), "WAVEfmt ");
        EXPECT_EQ(U32(wav, 16), 16u);
        EXPECT_EQ(U16(wav, 20), 1);  // PCM
        EXPECT_EQ(U16(wav, 22), 1);  // mono
        EXPECT_EQ(U32(wav, 24), static_cast<uint32_t>(kSampleRate));
        // Two bytes a sample and one channel make the byte rate twice the sample rate, and the
        // block size checked next 2.
        EXPECT_EQ(U32(wav, 28), static_cast<uint32_t>(kSampleRate * 2));
        EXPECT_EQ(U16(wav, 32), 2);
        EXPECT_EQ(U16(wav, 34), 16);
        EXPECT_EQ(wav.substr(36, 4), "data");
        EXPECT_EQ(U32(wav, 40), c.samples.size() * 2);
        const int ms = static_cast<int>(c.samples.size() * 1000 / kSampleRate);
        EXPECT_GE(ms, c.minMs) << c.name;
        EXPECT_LE(ms, c.maxMs) << c.name;
        int peak = 0;
        // Widened to int because the magnitude of -32768 does not fit in int16_t.
        for (int16_t s : c.samples) peak = std::max(peak, std::abs(static_cast<int>(s)));
        EXPECT_GT(peak, 8000) << c.name << " is audible";
    }
}

TEST(ZapfTextsTest, LanguagesHaveTheirLinesAndTheExtras) {
    const auto& langs = ShippedLanguages();
    // The checks after the loop index the first two languages, so fewer must stop the test here.
    ASSERT_GE(langs.size(), 2u);
    for (const auto& lang : langs) {
        ASSERT_EQ(lang.Lines.size(), static_cast<size_t>(kLangLineCountWithExtras)) << lang.Extension;
        for (size_t i = 0; i < lang.Lines.size(); ++i) {
            // The two reserved lines may be empty; every other line needs a text.
            if (i == kLineReserved1 || i == kLineReserved2) continue;
            EXPECT_FALSE(lang.Lines[i].empty()) << lang.Extension << " line " << i;
            // A line break inside a text would split it on reading and move all later texts to
            // wrong numbers.
            EXPECT_EQ(lang.Lines[i].find_first_of("\r\n"), std::string::npos);
        }
        const std::string file = EncodeLanguageFile(lang);
        EXPECT_EQ(file.substr(file.size() - 2), "\r\n");
        EXPECT_EQ(ParseLanguageLines(file), lang.Lines);
        EXPECT_FALSE(lang.Help.empty());
    }
    EXPECT_EQ(langs[0].Extension, "deu");
    // The literal is split because a hex escape takes in every hex digit that follows, and the "c"
    // after \xFC is one.
    EXPECT_EQ(langs[0].Lines[kLineUndo], "R\xFC" "ckg\xE4ngig");  // Windows-1252
    EXPECT_EQ(langs[1].Lines[kLineScore], "Score");
}

}  // namespace
}  // namespace zapf::art
