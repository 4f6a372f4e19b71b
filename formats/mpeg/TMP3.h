#pragma once
// MP3 playback of a media object: opens the file, checks its first frame and
// runs one decoding thread that plays the frames through the wave output.
// The thread reaches the object only through messages posted to its window;
// the UI thread reaches the thread only through the flags of the argument
// record, guarded by the playback's mutex.
#include <QObject>
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "Header.h"
#include "Ibitstream.h"
#include "MCIbuffer.h"
#include "audio/WaveOut.h"

namespace mpeg {

// Messages the decoding thread posts to the window.
inline constexpr uint32_t kMsgFramePosition = 0x5F18;  // wParam: current frame
inline constexpr uint32_t kMsgSeekDone = 0x5F1B;
inline constexpr uint32_t kMsgEndOfPlay = 0x0400 + 1;  // WM_USER + 1; wParam: the run that ended

struct Args {
    virtual ~Args() = default;
    std::mutex* mutex = nullptr;
    bool stop = false;
    bool done = false;
    uint32_t seekFrame = 0;
    bool seekRequest = false;
    QObject* window = nullptr;
    uint32_t run = 0;  // posted with the end of play
};

struct MPEG_Args : Args {
    Ibitstream* stream = nullptr;
    Header* header = nullptr;
    uint32_t channelChoice = 0;
    bool useOwnScale = false;
    float scale = 32768.0f;
    std::shared_ptr<WaveLink> waveOut;  // the playback's wave output
    uint32_t outputMode = 0;            // 0, 1: wave output; 2: WAV file
    std::string outputFileName;         // for output mode 2 (Windows-form path)
    bool rawOutput = false;
    ByteSink* rawSink = nullptr;        // where raw output goes
    Crc16* crc = nullptr;               // checksum of the frame Prepare read

    // Pause gate, checked at each frame.
    std::mutex gateMutex;
    std::condition_variable gate;
    bool paused = false;
    std::atomic<bool> finished{false};
};

// The decoding thread's body; 0 at the end of the stream or on a stop, 1 when
// no output could be created or a seek failed.
int MP3DecodeThread(MPEG_Args* args);

class TMP3 {
public:
    using WaveOpener = std::function<std::unique_ptr<plat::WaveOut>(const plat::WaveFormat&)>;

    TMP3();
    virtual ~TMP3();
    TMP3(const TMP3&) = delete;
    TMP3& operator=(const TMP3&) = delete;

    // The window that receives the messages and owns the message boxes.
    void SetWindow(QObject* window) { window_ = window; }
    // Replaces how the wave output is opened (tests).
    void SetWaveOpener(WaveOpener opener) { opener_ = std::move(opener); }

    void LoadFile(const char* path);
    bool Prepare();
    void Play();
    void Pause();
    void Stop();
    // Ends the decoding thread. With playOut, a thread playing out its last
    // buffers finishes them first (the wait runs the event queue without user
    // input, page changes held); without (the destructor), the thread ends at
    // once and the event queue does not run.
    void EndThread(bool playOut = true);
    // The window got WM_USER + 1: the stream has played to its end.
    void EndOfPlay(bool endless = false);
    // Whether an end of play posted with `run` ends the run now playing; the
    // end of a run that was stopped, or whose file was replaced, arrives late.
    bool IsLiveEnd(uintptr_t run) const { return run != 0 && run == liveRun_; }

    bool IsReady() const { return ready_; }
    bool IsPlaying() const { return playing_; }
    bool IsPaused() const { return paused_; }
    bool IsRunning() const { return running_; }
    bool IsStarted() const { return started_; }
    bool HasThread() const { return thread_.joinable(); }
    const std::string& FileName() const { return fileName_; }

    // Output settings the player leaves at their defaults.
    void SetWavFileOutput(bool on, std::string path) {
        wavFileOutput_ = on;
        args_.outputFileName = std::move(path);
    }
    void SetChannelChoice(uint32_t c) { channelChoice_ = c; }
    void SetScale(bool useOwn, float scale) {
        useOwnScale_ = useOwn;
        scale_ = scale;
    }
    void RequestSeek(uint32_t frame);

    // While set, the boxes wait in HeldBoxes instead of showing.
    struct THeldBox {
        std::string text, caption;
        uint32_t flags = 0;
    };
    bool HoldBoxes = false;
    std::vector<THeldBox> HeldBoxes;
    // Shows the boxes held back, in order.
    void ShowHeldBoxes();

private:
    void ShowBox(std::string_view text, std::string_view caption, uint32_t flags);
    void CloseWave();

    bool wavFileOutput_ = false;
    bool spare_ = false;
    bool playing_ = false;
    bool paused_ = false;
    bool ready_ = false;
    bool running_ = false;
    bool started_ = false;
    uint32_t runs_ = 0;     // decoding threads started
    uint32_t liveRun_ = 0;  // the one whose end is awaited, 0 none
    std::thread thread_;
    std::unique_ptr<plat::WaveOut> waveOut_;
    MPEG_Args args_;
    MPEG_Args* argsPtr_ = nullptr;
    int16_t outputMode_ = 0;
    QObject* window_ = nullptr;
    uint32_t channelChoice_ = 0;
    bool useOwnScale_ = false;
    float scale_ = 32768.0f;
    Crc16* crc_ = nullptr;
    std::string fileName_;

    std::mutex mutex_;
    std::unique_ptr<Ibitstream> stream_;
    std::unique_ptr<Header> header_;
    std::unique_ptr<QObject> ui_;  // UI-thread context of the wave link
    std::shared_ptr<WaveLink> link_;
    WaveOpener opener_;
    bool inEndThread_ = false;
    bool prepared_ = false;  // the stream and its first frame are ready for a thread
};

}  // namespace mpeg
