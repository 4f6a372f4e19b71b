/*
 * Sends MCI command strings to a video device and a CD audio device and checks their replies,
 * their notifications and what they show or play. The video tests build a short clip with ffmpeg,
 * attach it to a widget and read one pixel of it, whose grey level tells which frame is on screen.
 * They run in real time and pump Qt events while they wait. The CD test moves a fake clock by
 * hand, records the output to a WAV file and compares it with the sectors of a disc image. The
 * audio output is chosen through an environment variable, set before the device opens and unset at
 * the end.
 */
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QPainter>
#include <QProcess>
#include <QTimer>
#include <QWidget>
#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <iterator>

#include "RunProgram.h"
#include "TestEnv.h"
#include "TimeFactor.h"
#include "audio/WavFile.h"
#include "fs/Path.h"
#include "media/Mci.h"
#include "sys/Clock.h"
#include "sys/PostedEvent.h"

using namespace plat;

namespace {

// A failed command is recorded against the test but does not end it, so the reply may then be of
// no use. The target is where a command with "notify" delivers its message. A test that expects an
// error calls MciSendString itself.
std::string Send(const std::string& cmd, QObject* target = nullptr) {
    std::string reply;
    const uint32_t e = MciSendString(cmd, &reply, target);
    EXPECT_EQ(e, 0u) << cmd << ": " << MciErrorText(e);
    return reply;
}

// A 64 x 48 clip of 20 frames at 10 per second: frame i is a grey level of 12 * i.
std::filesystem::path MakeAvi(const std::filesystem::path& dir) {
    // The last frame, i = 19, has grey 228 and the one before it 216, the numbers the limits in
    // the tests are built on. File numbers start at 100 to match the "%03d" pattern and the start
    // number given to ffmpeg.
    for (int i = 0; i < 20; ++i) {
        QImage img(64, 48, QImage::Format_RGB32);
        img.fill(QColor(12 * i, 12 * i, 12 * i));
        img.save(QString::fromStdString((dir / ("f" + std::to_string(100 + i) + ".png")).string()));
    }
    // Two seconds of one-byte samples at 22050 per second, as long as 20 frames at 10 per second,
    // so that "-shortest" does not cut the picture short. The level flips between 88 and 168 every
    // 20 samples.
    std::vector<uint8_t> pcm(22050 * 2);
    for (size_t i = 0; i < pcm.size(); ++i) pcm[i] = uint8_t(128 + ((i / 20) % 2 ? 40 : -40));
    const auto wav = BuildWav(WaveFormat{1, 22050, 8}, pcm);
    // The stream is a temporary: it closes at the end of the statement, so the file is complete
    // before ffmpeg reads it.
    std::ofstream(dir / "s.wav", std::ios::binary).write(reinterpret_cast<const char*>(wav.data()), std::streamsize(wav.size()));
    QProcess p;
    p.setWorkingDirectory(QString::fromStdString(dir.string()));
    // File names are relative to the working directory set above. The mjpeg codec matters beyond
    // the picture: UndecodableAviFailsToOpen looks for its "MJPG" tag in the finished file.
    p.start("ffmpeg", {"-y", "-loglevel", "error", "-framerate", "10", "-start_number", "100", "-i", "f%03d.png", "-i",
                       "s.wav", "-c:v", "mjpeg", "-q:v", "2", "-pix_fmt", "yuvj420p", "-c:a", "pcm_u8", "-shortest",
                       "clip.avi"});
    // An empty path stands for a failure or a timeout; each caller asserts on it before going on.
    if (!testenv::WaitFinished(p, 60000) || p.exitCode() != 0) return {};
    return dir / "clip.avi";
}

// Events until done() holds, ms at most on an idle machine.
bool WaitReal(const std::function<bool()>& done, int ms) {
    QElapsedTimer t;
    t.start();
    // The limit is stretched by testenv::Scaled for slow machines. Since done() is asked before
    // the clock, a condition that already holds succeeds without any event being handled.
    const int deadline = testenv::Scaled(ms);
    while (!done()) {
        if (t.elapsed() > deadline) return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    return true;
}

// Events for ms: whether holds() was true all along.
bool HoldsFor(const std::function<bool()>& holds, int ms) {
    QElapsedTimer t;
    t.start();
    // The time is not scaled here: a slower machine merely gets fewer looks at the condition. The
    // last call after the loop catches a change made by the final round of events.
    while (t.elapsed() <= ms) {
        if (!holds()) return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    return holds();
}

// Collects the flag of each MCI notification in order of arrival. The callback holds a pointer to
// this object, so it must stay where it was made and outlive any play that may still notify it.
struct Notes {
    std::vector<uintptr_t> flags;
    MessageTarget target{[this](uint32_t msg, uintptr_t w, intptr_t) {
        if (msg == MM_MCINOTIFY) flags.push_back(w);
    }};
};

}  // namespace

TEST(VideoDevice, AviReportsSizeAndLengthAndItsPixelsChange) {
    const auto dir = testenv::MakeDir("video");
    const auto avi = MakeAvi(dir);
    ASSERT_FALSE(avi.empty()) << "ffmpeg failed";
    setenv("QMV_AUDIO", "null", 1);
    Notes notes;
    Send("open \"" + ToWindowsPath(avi) + "\" alias vid wait");
    EXPECT_EQ(Send("info vid product"), "avivideo");
    EXPECT_EQ(Send("status vid time format"), "frames");
    EXPECT_EQ(Send("status vid length"), "20");
    EXPECT_EQ(Send("where vid source"), "0 0 64 48");
    // 20 frames at 10 per second make 2000 ms; the limits below leave one frame, 100 ms, on either
    // side.
    Send("set vid time format ms");
    const auto ms = std::stoul(Send("status vid length"));
    EXPECT_GE(ms, 1900u);
    EXPECT_LE(ms, 2100u);
    Send("set vid time format frames");

    QWidget host;
    host.resize(100, 80);
    host.show();
    Send("window vid handle " + std::to_string(WindowHandleOf(&host)));
    EXPECT_EQ(Send("status vid window handle"), std::to_string(WindowHandleOf(&host)));
    Send("put vid destination at 10 10 64 48");
    Send("set vid audio all off");
    // The picture covers x 10 to 73 and y 10 to 57 of the widget, so the point (40, 30) lies well
    // inside it. Frames are plain grey, which makes one pixel enough to tell them apart.
    auto grey = [&] { return qGray(host.grab().toImage().pixel(40, 30)); };
    // Grey below 30 admits frames 0 to 2 (0, 12, 24), which leaves room for colour errors of the
    // lossy codec.
    EXPECT_TRUE(WaitReal([&] { return grey() < 30; }, 2000)) << "the first frame shown: grey " << grey();
    const int first = grey();
    Send("play vid notify", &notes.target);
    EXPECT_TRUE(WaitReal([&] { return grey() > first + 60; }, 5000)) << "later frames: first " << first << " now " << grey();
    EXPECT_TRUE(WaitReal([&] { return !notes.flags.empty(); }, 5000)) << "the notify at the end of the play";
    EXPECT_EQ(notes.flags, std::vector<uintptr_t>{MCI_NOTIFY_SUCCESSFUL});
    EXPECT_EQ(Send("status vid mode"), "stopped");
    // The end keeps the last frame and the position at the end.
    EXPECT_EQ(Send("status vid position"), "20");
    // A player that rewinds at its end would pass the checks above and drop back to dark a moment
    // later, hence a full second of watching.
    EXPECT_TRUE(HoldsFor([&] { return grey() >= first + 60; }, 1000)) << "back at the first frame";
    // Frame 15 has grey 180, so this asks for frame 16 or later.
    EXPECT_GT(grey(), 180);
    Send("seek vid to 5");
    EXPECT_EQ(Send("status vid position"), "5");
    // From the start again after the end.
    Send("seek vid to start");
    EXPECT_TRUE(WaitReal([&] { return grey() < first + 30; }, 3000)) << "the first frame after the seek: " << grey();
    Send("play vid notify", &notes.target);
    // The flags of both plays gather in the same list, so the second notify makes the size 2, not
    // 1.
    EXPECT_TRUE(WaitReal([&] { return notes.flags.size() == 2; }, 5000)) << "the notify at the end of the second play";
    EXPECT_EQ(Send("status vid position"), "20");
    EXPECT_GT(grey(), 180);
    Send("close vid");
    unsetenv("QMV_AUDIO");
}

// "To end", stopped or playing, shows the last frame with the position at the end, as the end of a play does.
TEST(VideoDevice, SeekToEndShowsTheLastFrame) {
    const auto dir = testenv::MakeDir("video_end");
    const auto avi = MakeAvi(dir);
    ASSERT_FALSE(avi.empty()) << "ffmpeg failed";
    setenv("QMV_AUDIO", "null", 1);
    Send("open \"" + ToWindowsPath(avi) + "\" alias vid wait");
    QWidget host;
    host.resize(100, 80);
    host.show();
    Send("window vid handle " + std::to_string(WindowHandleOf(&host)));
    Send("put vid destination at 10 10 64 48");
    auto grey = [&] { return qGray(host.grab().toImage().pixel(40, 30)); };
    EXPECT_TRUE(WaitReal([&] { return grey() < 30; }, 2000)) << "the first frame shown: " << grey();
    Send("seek vid to end");
    EXPECT_EQ(Send("status vid position"), "20");
    // Above 222 can only be the last frame: frame 18 has 216 and frame 19 has 228. The position is
    // 20, one past that frame's index.
    EXPECT_TRUE(WaitReal([&] { return grey() > 222; }, 3000)) << "the last frame, stopped: " << grey();
    Send("seek vid to start");
    EXPECT_TRUE(WaitReal([&] { return grey() < 30; }, 3000)) << "the first frame after the seek: " << grey();
    Send("play vid");
    // Waiting for grey above 40, about frame 4, makes sure the next seek comes while the clip is
    // really moving.
    EXPECT_TRUE(WaitReal([&] { return grey() > 40; }, 3000)) << "later frames while playing: " << grey();
    Send("seek vid to end");
    EXPECT_EQ(Send("status vid mode"), "stopped");
    EXPECT_EQ(Send("status vid position"), "20");
    EXPECT_TRUE(WaitReal([&] { return grey() > 222; }, 3000)) << "the last frame, playing: " << grey();
    // It stays there.
    EXPECT_TRUE(HoldsFor([&] { return grey() >= 222; }, 500)) << "left the last frame: " << grey();
    Send("close vid");
    unsetenv("QMV_AUDIO");
}

// An AVI whose video the backend has no decoder for (its sound track is fine):
// the open fails with the backend's report.
TEST(VideoDevice, UndecodableAviFailsToOpen) {
    const auto dir = testenv::MakeDir("video_bad");
    const auto avi = MakeAvi(dir);
    ASSERT_FALSE(avi.empty()) << "ffmpeg failed";
    std::ifstream in(avi, std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // The stream's codec becomes one nobody knows: every "MJPG" tag turns into "QZQZ".
    size_t tags = 0;
    // The new tag is as long as the old one, so the sizes and offsets stored in the AVI stay right
    // and the codec is the one thing that changes. The search goes on behind each replaced tag.
    for (size_t at = bytes.find("MJPG"); at != std::string::npos; at = bytes.find("MJPG", at + 4), ++tags)
        bytes.replace(at, 4, "QZQZ");
    // Without a replaced tag the file would still be playable and the test would prove nothing
    // about the codec.
    ASSERT_GT(tags, 0u);
    std::ofstream(dir / "kaputt.avi", std::ios::binary) << bytes;
    setenv("QMV_AUDIO", "null", 1);
    std::string reply;
    EXPECT_EQ(MciSendString("open \"" + ToWindowsPath(dir / "kaputt.avi") + "\" alias bad wait", &reply, nullptr),
              MCIERR_INVALID_FILE);
    unsetenv("QMV_AUDIO");
}

TEST(CdAudioDevice, ImageOfThreeTracks) {
    const auto dir = testenv::MakeDir("cd");
    // Tracks of 150, 105 and 75 sectors; every byte tells its sector.
    const int sectors[] = {150, 105, 75};
    // A sector is 2352 bytes and 75 of them make a second. As 7 is odd, b * 7 runs through all 256
    // byte values within a sector, so each sector holds bytes other than zero, which the silence
    // filter at the end relies on.
    std::vector<uint8_t> bin;
    int lsn = 0;
    for (int t = 0; t < 3; ++t)
        for (int s = 0; s < sectors[t]; ++s, ++lsn)
            for (int b = 0; b < 2352; ++b) bin.push_back(uint8_t(lsn * 3 + b * 7 + t));
    std::ofstream(dir / "disc.bin", std::ios::binary).write(reinterpret_cast<const char*>(bin.data()), std::streamsize(bin.size()));
    // Times are minutes, seconds and sectors: track 2 starts at 2 * 75 = 150 and track 3 at 3 * 75
    // + 30 = 255, the sums of the sector counts above.
    std::ofstream(dir / "disc.cue") << "FILE \"disc.bin\" BINARY\n"
                                       "  TRACK 01 AUDIO\n    INDEX 01 00:00:00\n"
                                       "  TRACK 02 AUDIO\n    INDEX 01 00:02:00\n"
                                       "  TRACK 03 AUDIO\n    INDEX 01 00:03:30\n";
    setenv("QMV_CDAUDIO", (dir / "disc.cue").c_str(), 1);
    setenv("QMV_AUDIO", ("file:" + (dir / "out.wav").string()).c_str(), 1);
    FakeClock clock(0);
    Notes notes;
    Send("open cdaudio alias cd shareable wait");
    EXPECT_EQ(Send("status cd number of tracks"), "3");
    EXPECT_EQ(Send("status cd media present"), "true");
    Send("set cd time format tmsf");
    EXPECT_EQ(Send("status cd length track 2"), "00:01:30");
    EXPECT_EQ(Send("status cd position track 3"), "03:00:00:00");
    Send("play cd from 02:00:00:00 notify", &notes.target);
    EXPECT_EQ(Send("status cd mode"), "playing");
    // Track 2 has 105 sectors, 1400 ms, so 1500 ms takes the play past its end. The notification
    // is a posted event and needs the call below to arrive.
    clock.Advance(1500);
    QCoreApplication::sendPostedEvents();
    EXPECT_EQ(notes.flags, std::vector<uintptr_t>{MCI_NOTIFY_SUCCESSFUL});
    EXPECT_EQ(Send("status cd position"), "03:00:00:00");  // the end of track 2
    // A place in milliseconds without an end, as a resume sends it: the rest of track 2 only.
    Send("set cd time format milliseconds");
    // 2400 ms is sector 180, and track 2 ends at sector 255, or 3400 ms: 75 sectors are left, one
    // second.
    Send("play cd from 2400 notify", &notes.target);
    clock.Advance(1500);
    QCoreApplication::sendPostedEvents();
    EXPECT_EQ(notes.flags, (std::vector<uintptr_t>{MCI_NOTIFY_SUCCESSFUL, MCI_NOTIFY_SUCCESSFUL}));
    EXPECT_EQ(Send("status cd position"), "3400");
    // From where that play ended, the end of track 2 and the start of track 3, as a pause
    // that came as the track ended resumes: nothing plays. After a seek there, track 3 plays.
    Send("play cd from 3400 notify", &notes.target);
    // The clock is not moved here: the notify of a play with nothing to play must come at once.
    QCoreApplication::sendPostedEvents();
    EXPECT_EQ(notes.flags.size(), 3u);
    EXPECT_EQ(Send("status cd mode"), "stopped");
    Send("seek cd to 3400");
    Send("play cd from 3400 notify", &notes.target);
    EXPECT_EQ(Send("status cd mode"), "playing");
    clock.Advance(1500);
    QCoreApplication::sendPostedEvents();
    EXPECT_EQ(notes.flags, std::vector<uintptr_t>(4, MCI_NOTIFY_SUCCESSFUL));
    Send("set cd time format tmsf");
    Send("set cd door open");
    EXPECT_EQ(Send("status cd mode"), "not ready");
    Send("set cd door closed");
    EXPECT_EQ(Send("status cd mode"), "stopped");
    Send("close cd");
    const auto out = ReadWavFile(dir / "out.wav");
    ASSERT_TRUE(out);
    // Three plays sounded: sectors 150 to 254, then 180 to 254, then 255 to 329. The last two
    // adjoin on the disc, so one copy from sector 180 to the end covers both.
    std::vector<uint8_t> played(bin.begin() + 150 * 2352, bin.begin() + 255 * 2352);
    played.insert(played.end(), bin.begin() + 180 * 2352, bin.end());
    // The sink keeps the time between plays as silence; no sector of the disc is silent.
    std::vector<uint8_t> sounding;
    // Steps are kept or dropped whole. One that mixed silence with sound would be kept together
    // with its silence and show up as a difference below.
    for (size_t c = 0; c + 2352 <= out->samples.size(); c += 2352)
        if (std::any_of(out->samples.begin() + c, out->samples.begin() + c + 2352, [](uint8_t b) { return b != 0; }))
            sounding.insert(sounding.end(), out->samples.begin() + c, out->samples.begin() + c + 2352);
    EXPECT_EQ(sounding.size(), played.size());
    EXPECT_TRUE(sounding == played);
    unsetenv("QMV_AUDIO");
    unsetenv("QMV_CDAUDIO");
}
