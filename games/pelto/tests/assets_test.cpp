/*
 * Checks the program's built-in pictures, sounds and tune by their measurable properties instead
 * of comparing them with stored files. The art tests read single pixels of skins, vanish frames
 * and textures. The media tests parse the WAV and MIDI bytes, and the last one plays the tune
 * through the sequencer on a fake clock into a WAV file and measures the result. That test needs a
 * sound font and is skipped without one.
 */
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QProcess>
#include <QStandardPaths>
#include <algorithm>
#include <cstdlib>
#include <fstream>

#include "RunProgram.h"
#include "Art.h"
#include "Media.h"
#include "Music.h"
#include "audio/WavFile.h"
#include "fs/Path.h"
#include "media/Mci.h"
#include "media/Smf.h"
#include "media/SoundFont.h"
#include "sys/Clock.h"
#include "testing/TestEnv.h"

namespace pelto {
namespace {

TEST(PeltoArt, TwentyEightSkinsOfTheirHues) {
    // Hue order: purple, cyan, blue, green, yellow, red, magenta; the dominant channels of each.
    const char* prefixes[] = {"SOLID256", "SOLID", "PYRAMID", "NUMBER"};
    for (const char* p : prefixes)
        for (int c = 1; c <= 7; ++c) {
            // Names are the prefix followed by the colour number, from "SOLID2561" to "NUMBER7".
            const std::string name = p + std::to_string(c);
            QImage img = art::SkinBitmap(name);
            ASSERT_FALSE(img.isNull()) << name;
            EXPECT_EQ(img.size(), QSize(26, 22)) << name;
        }
    // An unknown name gives a null image: here a colour past 7, then a prefix that is no skin.
    EXPECT_TRUE(art::SkinBitmap("SOLID8").isNull());
    EXPECT_TRUE(art::SkinBitmap("PLAIN1").isNull());
    // Middle of a solid cell: red dominant for 6, blue for 3, green for 4.
    auto mid = [](int set, int c) { return art::Skin(set, c).pixelColor(13, 11); };
    for (int set : {1, 2}) {
        EXPECT_GT(mid(set, 6).red(), mid(set, 6).blue() + 100) << set;
        EXPECT_GT(mid(set, 3).blue(), mid(set, 3).red() + 100) << set;
        EXPECT_GT(mid(set, 4).green(), mid(set, 4).red() + 100) << set;
    }
    // The number skin is light grey around its digit.
    EXPECT_EQ(art::Skin(4, 1).pixelColor(3, 3), QColor(192, 192, 192));
    // Sixteen-colour skins use only the sixteen colours.
    for (int c = 1; c <= 7; ++c) {
        QImage img = art::Skin(2, c);
        for (int y = 0; y < 22; ++y)
            for (int x = 0; x < 26; ++x) {
                QColor q = img.pixelColor(x, y);
                // Each channel is checked on its own against the levels that occur in the
                // sixteen-colour palette.
                for (int v : {q.red(), q.green(), q.blue()}) EXPECT_TRUE(v == 0 || v == 128 || v == 255 || v == 192);
            }
    }
}

TEST(PeltoArt, VanishFramesFollowTheirShares) {
    const int expectBlack[5] = {0, 0, 0, 0, 0};
    (void)expectBlack;
    for (int f = 1; f <= 4; ++f) {
        QImage img = art::VanishFrame(f);
        ASSERT_EQ(img.size(), QSize(26, 22));
        for (int y = 0; y < 22; ++y)
            for (int x = 0; x < 26; ++x) {
                // The pattern is made of dots two pixels wide and high, so a 26 by 22 frame has 13
                // by 11 of them.
                const int bx = x / 2, by = y / 2;
                // Entry 0 is a filler because frames count from 1. The black share shrinks from
                // three quarters to a half, a quarter and an eighth. Pixel (2, 0) is dot (1, 0):
                // black in frame 1, where by is even, and white in frames 2 to 4.
                const bool black[5] = {false, by % 2 == 0 || bx % 2 == 1, (bx + by) % 2 == 0,
                                       bx % 2 == 0 && by % 2 == 0, by % 2 == 0 && bx % 4 == by % 4};
                EXPECT_EQ(img.pixelColor(x, y), black[f] ? QColor(0, 0, 0) : QColor(255, 255, 255)) << f;
            }
    }
}

TEST(PeltoArt, TexturesTileSeamlessly) {
    for (int t : {1, 2}) {
        QImage img = art::Texture(t);
        int worst = 0;
        for (int y = 0; y < img.height(); ++y) {
            // When the image repeats sideways, its last column lies next to its first, so a large
            // step between the two would show as a seam.
            QColor a = img.pixelColor(img.width() - 1, y), b = img.pixelColor(0, y);
            worst = std::max(worst, std::abs(a.red() - b.red()) + std::abs(a.blue() - b.blue()));
        }
        EXPECT_LT(worst, 30) << t;
    }
}

TEST(PeltoMedia, FourSoundsAreWavFiles) {
    for (const char* n : {"drop.wav", "rotate.wav", "move.wav", "disapp.wav"}) {
        auto bytes = media::SoundFile(n);
        auto wav = plat::ParseWav(bytes);
        ASSERT_TRUE(wav) << n;
        EXPECT_EQ(wav->format.bitsPerSample, 16);
        EXPECT_GT(wav->samples.size(), 2000u) << n;
        int peak = 0;
        // Samples are 16-bit with the low byte first. The sum is cast to int16_t for its sign and
        // then widened to int, so that the absolute value of -32768 still fits.
        for (size_t i = 0; i + 1 < wav->samples.size(); i += 2)
            peak = std::max(peak, std::abs(int(int16_t(wav->samples[i] | wav->samples[i + 1] << 8))));
        EXPECT_GT(peak, 3000) << n;
    }
    EXPECT_TRUE(media::SoundFile("other.wav").empty());
}

TEST(PeltoMedia, ThemeIsAOneMinuteFormatOneSong) {
    auto mid = media::ThemeMidi();
    std::string err;
    auto info = plat::ParseSmf(mid, &err);
    ASSERT_TRUE(info) << err;
    EXPECT_EQ(info->format, 1);
    EXPECT_EQ(info->tracks, 5);
    EXPECT_NEAR(info->LengthMs(), 60000.0, 1.0);
    EXPECT_EQ(info->Tempo(), 120u);
}

TEST(PeltoMedia, MidiWriterEventsInOrder) {
    // 96 ticks is also the length of each note, and the second note starts at the tick where the
    // first ends. The note-off must come first there: for a repeated key, the opposite order would
    // silence the new note at once.
    media::TMidiWriter w(96);
    int t = w.AddTrack();
    w.Note(t, 0, 0, 60, 100, 96);
    w.Note(t, 96, 0, 62, 100, 96);
    auto bytes = w.Build();
    // Header, one track: on 60, off 60 and on 62 at tick 96 (off first), off 62, end.
    const std::vector<uint8_t> track = {0x00, 0x90, 60, 100, 0x60, 0x80, 60, 0, 0x00, 0x90, 62, 100,
                                        0x60, 0x80, 62, 0,   0x00, 0xFF, 0x2F, 0x00};
    ASSERT_EQ(bytes.size(), 14u + 8u + track.size());
    // The 22 bytes skipped are the 14 of the file header and the 8 of the track's own header.
    EXPECT_EQ(std::vector<uint8_t>(bytes.begin() + 22, bytes.end()), track);
}

// The tune through the sequencer into the file sink on a fake clock.
TEST(PeltoMedia, ThemeThroughTheSequencerIsHeard) {
    if (!plat::HasMidiSynth()) GTEST_SKIP() << "no General MIDI sound font";
    const auto dir = testenv::MakeDir("theme");
    auto mid = media::ThemeMidi();
    std::ofstream(dir / "pelto2000.mid", std::ios::binary).write(reinterpret_cast<const char*>(mid.data()), std::streamsize(mid.size()));
    const auto out = dir / "out.wav";
    // Set before the player is opened, so that its sound goes to the file.
    setenv("QMV_AUDIO", ("file:" + out.string()).c_str(), 1);
    {
        // The inner scope ends the player and the fake clock before the file is read back.
        plat::FakeClock clock(0);
        TMusicPlayer m;
        m.Send = [](const std::string& c, std::string* r) { return plat::MciSendString(c, r, nullptr); };
        m.FileName = plat::ToWindowsPath(dir / "pelto2000.mid");
        ASSERT_EQ(m.Open(), 0u);
        ASSERT_EQ(m.Play(), 0u);
        clock.Advance(3000);
        m.Pause();
        clock.Advance(1000);  // paused: nothing is rendered
        m.Play();
        clock.Advance(2000);
        m.Stop();
        m.Close();
    }
    unsetenv("QMV_AUDIO");
    auto wav = plat::ReadWavFile(out);
    ASSERT_TRUE(wav);
    // Five seconds of the tune with the second's pause between, heard as silence.
    const double ms = double(wav->samples.size()) * 1000.0 / wav->format.BytesPerSecond();
    EXPECT_NEAR(ms, 6000.0, 100.0);
    // Whole bytes per millisecond, rounded down. At 176400 bytes a second this is 176, which moves
    // the window below about 7 ms early; its 50 ms margin at either end takes that up.
    const size_t perMs = wav->format.BytesPerSecond() / 1000;
    EXPECT_TRUE(std::all_of(wav->samples.begin() + 3050 * perMs, wav->samples.begin() + 3950 * perMs,
                            [](uint8_t b) { return b == 0; }));
    int peak = 0;
    for (size_t i = 0; i + 1 < wav->samples.size(); i += 2)
        peak = std::max(peak, std::abs(int(int16_t(wav->samples[i] | wav->samples[i + 1] << 8))));
    EXPECT_GT(peak, 1000);
    // A second opinion from an outside tool, left out where sox is not installed.
    const QString sox = QStandardPaths::findExecutable("sox");
    if (!sox.isEmpty()) {
        QProcess p;
        p.start(sox, {QString::fromStdString(out.string()), "-n", "stat"});
        ASSERT_TRUE(testenv::WaitFinished(p)) << "sox stat";
        // The stat effect of sox writes its figures to standard error, not to standard output.
        const QString text = QString::fromLocal8Bit(p.readAllStandardError());
        const auto at = text.indexOf("Maximum amplitude:");
        ASSERT_GE(at, 0) << text.toStdString();
        // 18 is the length of "Maximum amplitude:". The rest is cut at the first line end, as
        // further figures follow. 0.03 of full scale is about 983 in 16-bit units, close to the
        // peak asked for above.
        const double maxAmp = text.mid(at + 18).trimmed().section('\n', 0, 0).toDouble();
        EXPECT_GT(maxAmp, 0.03);
    }
}

}  // namespace
}  // namespace pelto
