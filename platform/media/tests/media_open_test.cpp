// How media files reach their readers (Qt Multimedia, the synthesizer, our
// own): a FIFO put in a medium's place the moment the file is first opened
// holds no reader, and the medium loads from the file that was opened. The
// program's opens are watched here: open, open64, openat and openat64 are
// defined in this test (exported, so the libraries' calls come here too) and
// pass on to the C library's.
#include <gtest/gtest.h>

#include <QProcess>
#include <QWidget>
#include <atomic>
#include <cmath>
#include <cstdarg>
#include <cstdlib>
#include <dirent.h>
#include <dlfcn.h>
#include <fcntl.h>
#include <mutex>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

#include "TestEnv.h"
#include "RunProgram.h"
#include "Tone.h"
#include "audio/WavFile.h"
#include "fs/Path.h"
#include "media/DirectShow.h"
#include "media/Mci.h"
#include "media/SoundFont.h"

using namespace plat;

namespace {

// The medium watched: at the first open of its name that succeeds, the FIFO
// beside it is renamed over it. Later opens of the name that would wait on
// the FIFO are noted, and made not to wait so that the test goes on.
struct Swap {
    std::mutex m;
    std::string name;
    std::string fifo;
    bool swapped = false;
    int waitingOpens = 0;
};
Swap& TheSwap() {
    static Swap s;
    return s;
}

template <class Open>
int Watched(const char* path, int flags, Open open) {
    Swap& s = TheSwap();
    bool named = false;
    {
        std::lock_guard lock(s.m);
        named = path && !s.name.empty() && s.name == path;
        if (named && s.swapped && !(flags & O_NONBLOCK)) {
            ++s.waitingOpens;
            flags |= O_NONBLOCK;
        }
    }
    const int fd = open(flags);
    if (named && fd >= 0) {
        std::lock_guard lock(s.m);
        if (!s.swapped) s.swapped = ::rename(s.fifo.c_str(), s.name.c_str()) == 0;
    }
    return fd;
}

mode_t ModeArg(int flags, va_list ap) {
    const bool needsMode = (flags & O_CREAT) || (flags & O_TMPFILE) == O_TMPFILE;
    return needsMode ? mode_t(va_arg(ap, int)) : 0;
}

template <class F>
F Next(const char* symbol) {
    return reinterpret_cast<F>(::dlsym(RTLD_NEXT, symbol));
}

}  // namespace

extern "C" {
int open(const char* path, int flags, ...) {
    va_list ap;
    va_start(ap, flags);
    const mode_t mode = ModeArg(flags, ap);
    va_end(ap);
    static const auto real = Next<int (*)(const char*, int, ...)>("open");
    return Watched(path, flags, [&](int f) { return real(path, f, mode); });
}
int open64(const char* path, int flags, ...) {
    va_list ap;
    va_start(ap, flags);
    const mode_t mode = ModeArg(flags, ap);
    va_end(ap);
    static const auto real = Next<int (*)(const char*, int, ...)>("open64");
    return Watched(path, flags, [&](int f) { return real(path, f, mode); });
}
int openat(int dir, const char* path, int flags, ...) {
    va_list ap;
    va_start(ap, flags);
    const mode_t mode = ModeArg(flags, ap);
    va_end(ap);
    static const auto real = Next<int (*)(int, const char*, int, ...)>("openat");
    return Watched(path, flags, [&](int f) { return real(dir, path, f, mode); });
}
int openat64(int dir, const char* path, int flags, ...) {
    va_list ap;
    va_start(ap, flags);
    const mode_t mode = ModeArg(flags, ap);
    va_end(ap);
    static const auto real = Next<int (*)(int, const char*, int, ...)>("openat64");
    return Watched(path, flags, [&](int f) { return real(dir, path, f, mode); });
}
}

namespace {

bool Ffmpeg(const std::filesystem::path& dir, const QStringList& args) {
    QProcess p;
    p.setWorkingDirectory(QString::fromStdString(dir.string()));
    p.start("ffmpeg", QStringList{"-y", "-loglevel", "error"} + args);
    return testenv::WaitFinished(p, 60000) && p.exitCode() == 0;
}

// One note of a quarter at 120 beats a minute: half a second.
std::string Note() {
    const uint8_t smf[] = {'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, 0, 0, 1, 0, 96, 'M', 'T', 'r', 'k', 0, 0, 0, 12,
                           0x00, 0x90, 0x3C, 0x64, 0x60, 0x80, 0x3C, 0x40, 0x00, 0xFF, 0x2F, 0x00};
    return std::string(reinterpret_cast<const char*>(smf), sizeof smf);
}

// The media of the cases, made once per folder: a film of two seconds (64 x 48,
// sound track too; Qt's reader), a WAV of 0.6 s (our reader) and a MIDI note of
// 0.5 s (the sequencer).
void MakeMedia(const std::filesystem::path& dir) {
    ASSERT_TRUE(Ffmpeg(dir, {"-f", "lavfi", "-i", "color=c=0xC8C8C8:s=64x48:r=10:d=2", "-f", "lavfi", "-i",
                             "sine=d=2", "-c:v", "mjpeg", "-pix_fmt", "yuvj420p", "-c:a", "pcm_u8", "-shortest",
                             "film.avi"}));
    testenv::WriteFile(dir.lexically_relative(testenv::Root()) / "ton.wav", Tone16(0.6, 22050));
    testenv::WriteFile(dir.lexically_relative(testenv::Root()) / "lied.mid", Note());
}

struct Medium {
    const char* file;
    double ms;  // its length
};
const Medium kMedia[] = {{"film.avi", 2000}, {"ton.wav", 600}, {"lied.mid", 500}};

// Watches `file`: a FIFO beside it takes its name at its first open.
void Arm(const std::filesystem::path& file) {
    const std::string fifo = file.string() + ".fifo";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    Swap& s = TheSwap();
    std::lock_guard lock(s.m);
    s.name = file.string();
    s.fifo = fifo;
    s.swapped = false;
    s.waitingOpens = 0;
}

// The outcome of the watch: whether the swap was made, and the opens that would have waited.
std::pair<bool, int> Disarm() {
    Swap& s = TheSwap();
    std::lock_guard lock(s.m);
    s.name.clear();
    return {s.swapped, s.waitingOpens};
}

}  // namespace

// A sound font that is a FIFO is no font: the sequencer reports none, and
// nothing waited in the FIFO's open for a writer. The synthesizer is made once
// a process, so this case comes first (ctest runs each case on its own).
TEST(MediaOpen, ASoundFontThatIsAFifoIsRefusedUnopened) {
    const auto fifo = testenv::MakeDir("font") / "gm.sf2";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    setenv("QMV_SOUNDFONT", fifo.c_str(), 1);
    // A reader waiting in the FIFO's open lets a writer's non-waiting open succeed:
    // such a reader is noted and let go (it reads the end of the file).
    std::atomic<bool> done{false};
    std::atomic<int> waited{0};
    std::thread writer([&] {
        while (!done) {
            const int fd = ::open(fifo.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
            if (fd >= 0) {
                ++waited;
                ::close(fd);
            }
            std::this_thread::yield();
        }
    });
    const bool synth = HasMidiSynth();
    done = true;
    writer.join();
    EXPECT_FALSE(synth);
    EXPECT_EQ(SoundFontPath(), "");
    EXPECT_EQ(waited.load(), 0);
    unsetenv("QMV_SOUNDFONT");
}

// Through the DirectShow library: a film (Qt's reader), a WAV (our reader) and a
// MIDI file (the sequencer) load whole from the file that was opened, and
// nothing opens the name again in a way that waits on the FIFO.
TEST(MediaOpen, AFifoInTheDirectShowMediumsPlaceHoldsNoReader) {
    const auto dir = testenv::MakeDir("dxs");
    MakeMedia(dir);
    setenv("QMV_AUDIO", "null", 1);
    QWidget window;
    for (const Medium& m : kMedia) {
        if (std::string(m.file) == "lied.mid" && !HasMidiSynth()) continue;
        Arm(dir / m.file);
        const int32_t id = DXS_AddEle(&window);
        const int32_t loaded = DXS_Load(id, ToWindowsPath(dir / m.file).c_str(), &window, 0);
        const double length = DXS_GetPlayTime(id);
        DXS_DeleteEle(id);
        const auto [swapped, waiting] = Disarm();
        EXPECT_TRUE(swapped) << m.file << ": the file was opened";
        EXPECT_EQ(waiting, 0) << m.file << ": opens of the name after the check that wait on a FIFO";
        EXPECT_NE(loaded, 0) << m.file;
        EXPECT_NEAR(length, m.ms, m.ms * 0.05) << m.file;
    }
    unsetenv("QMV_AUDIO");
}

// The same through MCI devices: avivideo, waveaudio, sequencer.
TEST(MediaOpen, AFifoInTheMciMediumsPlaceHoldsNoReader) {
    const auto dir = testenv::MakeDir("mci");
    MakeMedia(dir);
    setenv("QMV_AUDIO", "null", 1);
    for (const Medium& m : kMedia) {
        const std::string name = m.file;
        if (name == "lied.mid" && !HasMidiSynth()) continue;
        Arm(dir / m.file);
        std::string reply;
        const uint32_t opened = MciSendString("open \"" + ToWindowsPath(dir / m.file) + "\" alias m wait", &reply);
        std::string length;
        MciSendString("set m time format milliseconds", &reply);
        MciSendString("status m length", &length);
        MciSendString("close m", &reply);
        const auto [swapped, waiting] = Disarm();
        EXPECT_TRUE(swapped) << m.file << ": the file was opened";
        EXPECT_EQ(waiting, 0) << m.file << ": opens of the name after the check that wait on a FIFO";
        EXPECT_EQ(opened, 0u) << m.file << ": " << MciErrorText(opened);
        EXPECT_NEAR(std::atof(length.c_str()), m.ms, m.ms * 0.05) << m.file;
    }
    unsetenv("QMV_AUDIO");
}

namespace {

int OpenDescriptors() {
    int n = 0;
    if (DIR* d = ::opendir("/proc/self/fd")) {
        while (::readdir(d)) ++n;
        ::closedir(d);
    }
    return n;
}

}  // namespace

// The file a medium holds open is closed with it: a hundred films loaded and
// let go (DirectShow elements and MCI devices in turn) leave no descriptor.
// (A sound-only file on Qt's player with no audio output set fails to load
// now and then on a busy machine, GStreamer's "not-linked": not used here.)
TEST(MediaOpen, MediaLetGoCloseTheirFiles) {
    const auto dir = testenv::MakeDir("leak");
    MakeMedia(dir);
    setenv("QMV_AUDIO", "null", 1);
    QWidget window;
    const std::string film = ToWindowsPath(dir / "film.avi");
    auto once = [&](int i) {
        std::string reply;
        if (i % 2) {
            const int32_t id = DXS_AddEle(&window);
            EXPECT_NE(DXS_Load(id, film.c_str(), &window, 1), 0);
            DXS_DeleteEle(id);
        } else {
            EXPECT_EQ(MciSendString("open \"" + film + "\" alias f wait", &reply), 0u);
            EXPECT_EQ(MciSendString("close f", &reply), 0u);
        }
    };
    for (int i = 0; i < 4; ++i) once(i);  // the media framework's own files open at first use
    const int before = OpenDescriptors();
    for (int i = 0; i < 100; ++i) once(i);
    EXPECT_EQ(OpenDescriptors(), before);
    unsetenv("QMV_AUDIO");
}
