#pragma once
// The wave-out shim: queued PCM buffers, each with a done callback, over
// QAudioSink; a null sink that plays silently in real time on the platform
// clock; a file sink that plays like the null sink and adds what it played to
// the run's recording of its path (RunRecording.h).
// All calls and callbacks happen on the UI thread.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "audio/WavFile.h"

namespace plat {

enum class SinkKind { Null, File, Device };

struct SinkChoice {
    SinkKind kind = SinkKind::Null;
    std::filesystem::path file;  // for SinkKind::File
    bool requested = false;      // chosen by QMV_AUDIO, not by falling back
};

// The sink from QMV_AUDIO: "null", "file:<path>" or "device"; without it the
// device when the system has an audio output, else null.
SinkChoice ChooseSink();
// True when the system has an audio output device.
bool HasAudioOutput();
// "Is there a wave device": a device sink with an output to play on, a file
// sink, or a null sink that QMV_AUDIO asked for.
bool HasWaveDevice();

class WaveOut {
public:
    // played is false when the buffer was dropped by Reset or Close.
    using DoneCallback = std::function<void(bool played)>;

    virtual ~WaveOut() = default;

    // Opens the chosen sink (a device that fails to open falls back to null).
    static std::unique_ptr<WaveOut> Open(const WaveFormat& format, std::string* error = nullptr);
    static std::unique_ptr<WaveOut> Open(const WaveFormat& format, const SinkChoice& sink,
                                         std::string* error = nullptr);

    // Queues a buffer (whole frames). done runs once it has been played.
    virtual bool Write(std::vector<uint8_t> buffer, DoneCallback done) = 0;
    // Holds playback; queued buffers stay.
    virtual void Pause() = 0;
    // Continues after Pause.
    virtual void Restart() = 0;
    // Stops at once: every queued buffer is dropped (done(false)); not paused afterwards.
    virtual void Reset() = 0;
    // Reset, then releases the sink; Write fails afterwards.
    virtual void Close() = 0;

    virtual SinkKind Kind() const = 0;
    virtual bool IsPaused() const = 0;
    // Buffers written and not yet done.
    virtual size_t Pending() const = 0;
    // Bytes played since opening.
    virtual uint64_t PlayedBytes() const = 0;
    const WaveFormat& Format() const { return format_; }

protected:
    explicit WaveOut(const WaveFormat& f) : format_(f) {}
    WaveFormat format_;
};

}  // namespace plat
