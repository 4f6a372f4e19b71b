#pragma once
// Sound output of a playback through the wave-out shim. The shim belongs to
// the UI thread: the decoding thread hands each filled buffer to it as a
// queued call, and the buffer's done callback releases this playback's
// semaphore, which the decoding thread waits on before it reuses a buffer.
#include <QObject>
#include <QPointer>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <vector>

#include "MpegIo.h"
#include "Obuffer.h"
#include "audio/WaveOut.h"

namespace mpeg {

// Counts finished buffers of one playback.
class PlaybackSemaphore {
public:
    void Release() {
        {
            std::lock_guard<std::mutex> lock(m_);
            ++count_;
        }
        cv_.notify_all();
    }
    // False when the time ran out or the playback ends.
    bool Acquire(std::chrono::milliseconds timeout) {
        std::unique_lock<std::mutex> lock(m_);
        if (!cv_.wait_for(lock, timeout, [&] { return count_ > 0 || ending_; })) return false;
        if (count_ == 0) return false;
        --count_;
        return true;
    }
    // The playback ends: no wait for a buffer holds the thread any more, so
    // the UI thread can wait for it to finish without running its queue.
    void EndWaits() {
        {
            std::lock_guard<std::mutex> lock(m_);
            ending_ = true;
        }
        cv_.notify_all();
    }

private:
    std::mutex m_;
    std::condition_variable cv_;
    int count_ = 0;
    bool ending_ = false;
};

// What a playback shares between its UI-thread side and its decoding thread.
struct WaveLink {
    plat::WaveOut* wave = nullptr;  // touched on the UI thread only
    QPointer<QObject> ui;           // runs the queued calls on the UI thread
    PlaybackSemaphore semaphore;
    Report report;                  // message boxes, shown on the UI thread
    std::chrono::milliseconds waitLimit{10000};

    // Runs f on the UI thread (queued); f is dropped when the UI side is gone.
    template <class F>
    void OnUi(F f) {
        if (QObject* o = ui.data()) QMetaObject::invokeMethod(o, std::move(f), Qt::QueuedConnection);
    }
};

class MCIbuffer : public Obuffer {
public:
    static constexpr int kFramesPerBuffer = 32;

    // samplesPerFrame: per channel (384, 576 or 1152). When the link has no
    // device it reports "Could not open wave device." and Opened() is false.
    MCIbuffer(int channels, int samplesPerFrame, std::shared_ptr<WaveLink> link);
    ~MCIbuffer() override;

    bool Opened() const { return opened_; }
    void AddSample(int channel, int16_t s) override;
    void AddSamples(int channel, const int16_t* s, int n) override;
    int16_t* Reserve(int channels, int n) override;
    bool WriteOut(int fd = 1) override;
    void Discard() override;
    void MarkStopped() override { stopped_ = true; }

    size_t BufferSamples() const { return bufferSamples_; }
    int Primed() const { return primed_; }
    int FrameCounter() const { return frameCounter_; }
    int Written() const { return writes_; }

private:
    struct Buffer {
        std::vector<int16_t> data;
        bool queued = false;
    };
    void Write(int index, size_t samples);
    void Rotate();
    void WaitOne();
    void ResetPositions() {
        pos_[0] = 0;
        pos_[1] = 1;
    }

    std::shared_ptr<WaveLink> link_;
    int channels_;
    size_t bufferSamples_;
    Buffer buffers_[3];  // index 2 is being filled
    size_t pos_[2] = {0, 1};
    int frameCounter_ = 0;
    int primed_ = 0;
    int writes_ = 0;
    int waits_ = 0;
    bool stopped_ = false;
    bool opened_ = false;
};

}  // namespace mpeg
