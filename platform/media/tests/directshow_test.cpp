// The DirectShow library over Qt Multimedia, offscreen: an AVI made by ffmpeg
// reports its size and length in milliseconds, seeks, shows its frames in the
// element's rectangle and posts the user message at its end.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QWidget>
#include <cmath>
#include <cstdlib>

#include "RunProgram.h"
#include "TestEnv.h"
#include "TimeFactor.h"
#include "Tone.h"
#include "fs/Path.h"
#include "audio/WavFile.h"
#include "media/DirectShow.h"
#include "media/SoundFont.h"
#include "sys/PostedEvent.h"

using namespace plat;

namespace {

// Two seconds of 64 x 48 frames at 10 per second, a light grey, no sound.
std::filesystem::path MakeClip(const std::filesystem::path& dir) {
    QProcess p;
    p.setWorkingDirectory(QString::fromStdString(dir.string()));
    p.start("ffmpeg", {"-y", "-loglevel", "error", "-f", "lavfi", "-i", "color=c=0xC8C8C8:s=64x48:r=10:d=2", "-c:v",
                       "mjpeg", "-q:v", "2", "-pix_fmt", "yuvj420p", "clip.avi"});
    if (!testenv::WaitFinished(p, 60000) || p.exitCode() != 0) return {};
    return dir / "clip.avi";
}

// Two seconds at 10 frames a second: 19 grey frames, then one light.
std::filesystem::path MakeDarkThenLight(const std::filesystem::path& dir) {
    QProcess p;
    p.setWorkingDirectory(QString::fromStdString(dir.string()));
    p.start("ffmpeg", {"-y", "-loglevel", "error", "-f", "lavfi", "-i",
                       "color=c=0x606060:s=64x48:r=10:d=1.9[a];color=c=0xF0F0F0:s=64x48:r=10:d=0.1[b];[a][b]concat=n=2:v=1:a=0",
                       "-c:v", "mjpeg", "-q:v", "2", "-pix_fmt", "yuvj420p", "ends.avi"});
    if (!testenv::WaitFinished(p, 60000) || p.exitCode() != 0) return {};
    return dir / "ends.avi";
}

// A window that counts the end-of-play messages (1025) posted to it.
class EndCounter : public QWidget {
public:
    int ends = 0;

protected:
    void customEvent(QEvent* e) override {
        if (e->type() == PostedEvent::EventType() && static_cast<PostedEvent*>(e)->message == 1025) ++ends;
    }
};

// Events until done() holds, ms at most on an idle machine.
bool WaitReal(const std::function<bool()>& done, int ms) {
    QElapsedTimer t;
    t.start();
    const int deadline = testenv::Scaled(ms);
    while (!done()) {
        if (t.elapsed() > deadline) return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    return true;
}

}  // namespace

TEST(DirectShow, AviSizeLengthSeekAndEndMessage) {
    const auto clip = MakeClip(testenv::MakeDir("dxs"));
    ASSERT_FALSE(clip.empty()) << "ffmpeg failed";
    setenv("QMV_AUDIO", "null", 1);
    EXPECT_NE(DXS_Init(), 0);
    EXPECT_NE(DXS_Avail(), 0);
    DXS_SetUserMessage(1025);
    QWidget window;
    window.resize(100, 80);
    QPalette black;
    black.setColor(QPalette::Window, Qt::black);
    window.setPalette(black);
    window.setAutoFillBackground(true);
    window.show();
    const int32_t id = DXS_AddEle(&window);
    ASSERT_GT(id, 0);
    int32_t w = 7, h = 7;
    EXPECT_EQ(DXS_GetVideoSize(id, &w, &h), 0);  // nothing loaded
    EXPECT_EQ(w, 0);
    ASSERT_NE(DXS_Load(id, ToWindowsPath(clip).c_str(), &window, 1), 0);
    ASSERT_NE(DXS_GetVideoSize(id, &w, &h), 0);
    EXPECT_EQ(w, 64);
    EXPECT_EQ(h, 48);
    EXPECT_NEAR(DXS_GetPlayTime(id), 2000.0, 100.0);
    const DxsRect r{10, 10, 74, 58};
    DXS_SetEleRect(id, &r);
    DXS_ShowEle(id, 1);
    auto grey = [&] { return qGray(window.grab().toImage().pixel(40, 30)); };
    EXPECT_TRUE(WaitReal([&] { return grey() > 150; }, 3000)) << "the first frame shown: grey " << grey();
    EXPECT_LT(qGray(window.grab().toImage().pixel(5, 5)), 150);  // outside the rectangle: not drawn
    DXS_Seek(id, 1500.0);
    EXPECT_TRUE(WaitReal([&] { return std::abs(DXS_GetCurPos(id) - 1500.0) < 150; }, 3000))
        << "the seek to 1500: at " << DXS_GetCurPos(id);

    // An element without a window plays sound only.
    const int32_t other = DXS_AddEle(nullptr);
    ASSERT_NE(DXS_Load(other, ToWindowsPath(clip).c_str(), nullptr, 0), 0);
    EXPECT_EQ(DXS_DeleteEle(other), 1);
    EXPECT_EQ(DXS_DeleteEle(other), 0);

    EndCounter win;  // the element's window receives the end of play
    const int32_t e = DXS_AddEle(&win);
    ASSERT_NE(DXS_Load(e, ToWindowsPath(clip).c_str(), &win, 0), 0);
    DXS_Seek(e, 1700.0);
    DXS_StartEle(e);
    EXPECT_TRUE(WaitReal([&] { return win.ends > 0; }, 5000)) << "the end message of the play from 1700";
    EXPECT_EQ(win.ends, 1);
    // Started again after the end, it plays from the beginning.
    DXS_StartEle(e);
    EXPECT_TRUE(WaitReal([&] { return DXS_GetCurPos(e) < 1000; }, 3000)) << "the play again from the beginning";
    DXS_StopEle(e);
    DXS_DeleteEle(e);
    DXS_DeleteEle(id);
    EXPECT_EQ(DXS_Load(id, ToWindowsPath(clip).c_str(), &window, 1), 0);  // deleted element
    EXPECT_EQ(DXS_Load(DXS_AddEle(&window), "C:\\no\\such.avi", &window, 1), 0);
    unsetenv("QMV_AUDIO");
}

TEST(DirectShow, SeeksToTheEndShowTheLastFrameAndBackToTheFirst) {
    const auto clip = MakeDarkThenLight(testenv::MakeDir("dxs_ends"));
    ASSERT_FALSE(clip.empty()) << "ffmpeg failed";
    setenv("QMV_AUDIO", "null", 1);
    DXS_Init();
    DXS_SetUserMessage(1025);
    EndCounter window;
    window.resize(100, 80);
    window.show();
    const int32_t id = DXS_AddEle(&window);
    ASSERT_NE(DXS_Load(id, ToWindowsPath(clip).c_str(), &window, 1), 0);
    const DxsRect r{10, 10, 74, 58};
    DXS_SetEleRect(id, &r);
    DXS_ShowEle(id, 1);
    auto grey = [&] { return qGray(window.grab().toImage().pixel(40, 30)); };
    // The dark frames are grey 96, the last 240; nothing drawn reads as 0.
    auto shows = [&](bool light) { return light ? grey() > 200 : grey() > 30 && grey() < 160; };
    const double length = DXS_GetPlayTime(id);
    struct Step {
        const char* what;
        std::function<void()> run;
        bool light;      // the picture shows the last frame, else the dark ones
        double position;  // -1: not judged
        int ends;         // end-of-play messages by then
    };
    const Step steps[] = {
        {"loaded", [] {}, false, 0, 0},
        {"to end, stopped", [&] { DXS_SeekToEnd(id); }, true, length, 0},
        {"to begin after the end", [&] { DXS_SeekToBegin(id); }, false, 0, 0},
        {"seek past the end", [&] { DXS_Seek(id, length + 500); }, true, length, 0},
        {"seek to 500", [&] { DXS_Seek(id, 500); }, false, 500, 0},
        {"played, then to end: it ends", [&] { DXS_StartEle(id); DXS_SeekToEnd(id); }, true, -1, 1},
        {"to begin after playing to the end", [&] { DXS_SeekToBegin(id); }, false, 0, 1},
    };
    for (const Step& s : steps) {
        s.run();
        EXPECT_TRUE(WaitReal([&] { return shows(s.light); }, 3000)) << s.what << ": grey " << grey();
        if (s.position >= 0) {
            EXPECT_TRUE(WaitReal([&] { return std::abs(DXS_GetCurPos(id) - s.position) < 150; }, 3000))
                << s.what << ": at " << DXS_GetCurPos(id);
        }
        EXPECT_TRUE(WaitReal([&] { return window.ends >= s.ends; }, 3000)) << s.what << ": the end message";
        EXPECT_EQ(window.ends, s.ends) << s.what;
    }
    DXS_DeleteEle(id);
    unsetenv("QMV_AUDIO");
}

TEST(DirectShow, MidiPlaysThroughTheSequencer) {
    if (!HasMidiSynth()) GTEST_SKIP() << "no General MIDI sound font";
    // One note of a quarter at 120 beats a minute: half a second.
    const uint8_t smf[] = {'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, 0, 0, 1, 0, 96, 'M', 'T', 'r', 'k', 0, 0, 0, 12,
                           0x00, 0x90, 0x3C, 0x64, 0x60, 0x80, 0x3C, 0x40, 0x00, 0xFF, 0x2F, 0x00};
    const auto file = testenv::WriteFile("dxs/note.MID", std::string(reinterpret_cast<const char*>(smf), sizeof smf));
    setenv("QMV_AUDIO", "null", 1);
    EndCounter win;
    DXS_SetUserMessage(1025);
    const int32_t id = DXS_AddEle(&win);
    ASSERT_NE(DXS_Load(id, ToWindowsPath(file).c_str(), &win, 1), 0);
    int32_t w = 0, h = 0;
    EXPECT_EQ(DXS_GetVideoSize(id, &w, &h), 0);  // no picture
    EXPECT_NEAR(DXS_GetPlayTime(id), 500.0, 30.0);
    DXS_Seek(id, 250.0);
    EXPECT_NEAR(DXS_GetCurPos(id), 250.0, 30.0);
    DXS_StartEle(id);
    EXPECT_TRUE(WaitReal([&] { return win.ends > 0; }, 5000)) << "the end message of the note";
    EXPECT_EQ(win.ends, 1);
    DXS_DeleteEle(id);
    unsetenv("QMV_AUDIO");
}

namespace {

// Length in milliseconds and peak of a recorded WAV file (-1, 0 when unreadable).
std::pair<int64_t, int> Recorded(const std::filesystem::path& path) {
    auto wav = ReadWavFile(path);
    if (!wav || wav->format.bitsPerSample != 16) return {-1, 0};
    int peak = 0;
    for (size_t i = 0; i + 1 < wav->samples.size(); i += 2)
        peak = std::max(peak, std::abs(int(int16_t(wav->samples[i] | wav->samples[i + 1] << 8))));
    return {int64_t(wav->samples.size()) * 1000 / wav->format.BytesPerSecond(), peak};
}

}  // namespace

// Sound-only files reach the wave-out shim, so the file sink hears them: a WAV
// by our reader, a kind with a registered decoder by it, a FLAC by Qt's decoder.
TEST(DirectShow, SoundOnlyFilesPlayThroughTheWaveOutLayer) {
    const auto dir = testenv::MakeDir("dxs_sound");
    testenv::WriteFile("dxs_sound/ton.WAV", Tone16(0.6, 22050));
    const std::string own = Tone16(0.4, 8000);
    RegisterDxsAudioDecoder({".XYZ"}, [own](const std::string&) {
        return ParseWav(std::span(reinterpret_cast<const uint8_t*>(own.data()), own.size()));
    });
    testenv::WriteFile("dxs_sound/eigen.xyz", "");
    QProcess p;
    p.setWorkingDirectory(QString::fromStdString(dir.string()));
    p.start("ffmpeg", {"-y", "-loglevel", "error", "-f", "lavfi", "-i", "sine=frequency=660:duration=0.8", "klang.flac"});
    ASSERT_TRUE(testenv::WaitFinished(p, 60000) && p.exitCode() == 0) << "ffmpeg failed";

    struct Case { const char* file; double ms; };
    const Case cases[] = {{"ton.WAV", 600}, {"eigen.xyz", 400}, {"klang.flac", 800}};
    DXS_SetUserMessage(1025);
    for (const auto& c : cases) {
        const auto out = dir / (std::string(c.file) + ".out.wav");
        setenv("QMV_AUDIO", ("file:" + out.string()).c_str(), 1);
        EndCounter win;
        const int32_t id = DXS_AddEle(&win);
        ASSERT_NE(DXS_Load(id, ToWindowsPath(dir / c.file).c_str(), &win, 0), 0) << c.file;
        int32_t w = 0, h = 0;
        EXPECT_EQ(DXS_GetVideoSize(id, &w, &h), 0) << c.file;
        EXPECT_NEAR(DXS_GetPlayTime(id), c.ms, c.ms * 0.05) << c.file;
        DXS_StartEle(id);
        EXPECT_TRUE(WaitReal([&] { return win.ends > 0; }, 5000)) << "the end message of " << c.file;
        DXS_DeleteEle(id);
        const auto [ms, peak] = Recorded(out);
        EXPECT_NEAR(double(ms), c.ms, c.ms * 0.05) << c.file;
        EXPECT_GT(peak, 4000) << c.file;
    }
    unsetenv("QMV_AUDIO");
}

// Without an audio output the media player links no sink to a sound track:
// a file that holds nothing else ends in a stream error at its load or right
// after it, in whichever order the player's threads report them (a busy
// machine; Qt's event loop without GLib hands them over together). Such files
// load every time, as sound through the wave-out shim, for a sink that plays
// nowhere and for one that records; a film keeps its picture.
TEST(DirectShow, SoundOnlyFilesLoadWithoutAnAudioOutput) {
    const auto dir = testenv::MakeDir("dxs_no_output");
    const auto clip = MakeClip(dir);
    ASSERT_FALSE(clip.empty()) << "ffmpeg failed";
    for (const char* name : {"klang.flac", "klang.ogg"}) {
        QProcess p;
        p.setWorkingDirectory(QString::fromStdString(dir.string()));
        p.start("ffmpeg", {"-y", "-loglevel", "error", "-f", "lavfi", "-i", "sine=frequency=660:duration=0.8", name});
        ASSERT_TRUE(testenv::WaitFinished(p, 60000) && p.exitCode() == 0) << "ffmpeg failed: " << name;
    }
    struct Case { const char* file; const char* sink; bool film; double ms; };
    const Case cases[] = {
        {"klang.flac", "null", false, 800}, {"klang.flac", "file", false, 800},
        {"klang.ogg", "null", false, 800},  {"klang.ogg", "file", false, 800},
        {"clip.avi", "null", true, 2000},
    };
    DXS_SetUserMessage(1025);
    for (const auto& c : cases) {
        const std::string what = std::string(c.file) + " to " + c.sink;
        const auto out = dir / (std::string(c.file) + ".out.wav");
        std::filesystem::remove(out);
        setenv("QMV_AUDIO", std::string(c.sink) == "file" ? ("file:" + out.string()).c_str() : "null", 1);
        EndCounter win;
        const int32_t id = DXS_AddEle(&win);
        ASSERT_NE(DXS_Load(id, ToWindowsPath(dir / c.file).c_str(), &win, 0), 0) << what;
        int32_t w = 0, h = 0;
        EXPECT_EQ(DXS_GetVideoSize(id, &w, &h), c.film ? 1 : 0) << what;
        EXPECT_NEAR(DXS_GetPlayTime(id), c.ms, c.ms * 0.05) << what;
        DXS_StartEle(id);
        EXPECT_TRUE(WaitReal([&] { return win.ends > 0; }, 3000 + int(c.ms))) << "the end message of " << what;
        DXS_DeleteEle(id);
        if (std::string(c.sink) == "file") {
            const auto [ms, peak] = Recorded(out);
            EXPECT_NEAR(double(ms), c.ms, c.ms * 0.05) << what;
            EXPECT_GT(peak, 4000) << what;
        }
    }
    unsetenv("QMV_AUDIO");
}

// A folder whose name holds bytes that are no UTF-8: a film and a sound file
// decoded by Qt load from it as from any other.
TEST(DirectShow, FilesInAFolderOfOtherBytesLoad) {
    const auto plain = testenv::MakeDir("dxs_bytes_source");
    const auto clip = MakeClip(plain);
    ASSERT_FALSE(clip.empty()) << "ffmpeg failed";
    QProcess p;
    p.setWorkingDirectory(QString::fromStdString(plain.string()));
    p.start("ffmpeg", {"-y", "-loglevel", "error", "-f", "lavfi", "-i", "sine=frequency=660:duration=0.8", "klang.flac"});
    ASSERT_TRUE(testenv::WaitFinished(p, 60000) && p.exitCode() == 0) << "ffmpeg failed";
    const auto odd = testenv::MakeDir("dxs_\xff\xfe");
    std::filesystem::copy_file(clip, odd / "film.avi");
    std::filesystem::copy_file(plain / "klang.flac", odd / "klang.flac");
    setenv("QMV_AUDIO", "null", 1);
    EXPECT_NE(DXS_Init(), 0);
    DXS_SetUserMessage(1025);
    EndCounter win;
    const int32_t film = DXS_AddEle(&win);
    ASSERT_NE(DXS_Load(film, ToWindowsPath(odd / "film.avi").c_str(), &win, 1), 0);
    int32_t w = 0, h = 0;
    EXPECT_NE(DXS_GetVideoSize(film, &w, &h), 0);
    EXPECT_EQ(w, 64);
    DXS_DeleteEle(film);
    const int32_t sound = DXS_AddEle(&win);
    ASSERT_NE(DXS_Load(sound, ToWindowsPath(odd / "klang.flac").c_str(), &win, 0), 0);
    EXPECT_NEAR(DXS_GetPlayTime(sound), 800.0, 40.0);
    DXS_DeleteEle(sound);
    unsetenv("QMV_AUDIO");
}
