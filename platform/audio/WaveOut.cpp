/*
 * Turns queued PCM buffers into sound, into silence that takes the same time, or into a recording.
 * ChooseSink reads the environment and WaveOut::Open builds the matching sink. The null and file
 * sinks let a timer run for the length of the front buffer, while the device sink pushes bytes to
 * a PcmDevice and watches how many it has processed. Each keeps its buffers in a queue and takes a
 * buffer out before running its callback. A callback may destroy the sink, so code that goes on
 * after one first checks a weak pointer to alive_.
 */
#include "audio/WaveOut.h"

#include "audio/PcmDevice.h"
#include "audio/RunRecording.h"
#include "audio/MediaBackend.h"

#include <QAudioDevice>
#include <QAudioFormat>
#include <QAudioSink>
#include <QCoreApplication>
#include <QMediaDevices>
#include <cstdio>
#include <cstdlib>
#include <deque>

#include "sys/Clock.h"
#include "sys/Timer.h"

namespace plat {
namespace {

// Callbacks may be empty, so done is tested before each call. The last two fields stay 0 in the
// null and file sinks.
struct Buffer {
    std::vector<uint8_t> data;
    WaveOut::DoneCallback done;
    size_t written = 0;  // device sink: bytes handed to the device
    uint64_t end = 0;    // device sink: stream offset just past this buffer
};

// Calls each buffer's callback with played = false, stopping if the callbacks destroy the owner.
void DropAll(std::deque<Buffer> dropped, const std::weak_ptr<int>& alive) {
    for (auto& b : dropped) {
        // The list is held by value and so outlives the owner; the check comes before each
        // callback because the one before it may have destroyed the sink.
        if (alive.expired()) return;
        if (b.done) b.done(false);
    }
}

// Plays in real time on the platform clock without making a sound.
class NullSink : public WaveOut {
public:
    explicit NullSink(const WaveFormat& f) : WaveOut(f) {
        timer_.SetHeldDuringPolls(false);
        timer_.SetCallback([this] { HeadEnded(); });
    }
    // Buffers still queued here vanish without their callbacks; only Reset and Close report them
    // as dropped.
    ~NullSink() override { timer_.Stop(); }

    SinkKind Kind() const override { return SinkKind::Null; }
    bool IsPaused() const override { return paused_; }
    size_t Pending() const override { return queue_.size(); }
    // What has played by now, also of the buffer in hand.
    uint64_t PlayedBytes() const override { return played_ + HeadPlayedByNow(); }

    bool Write(std::vector<uint8_t> buffer, DoneCallback done) override {
        if (closed_) return false;
        queue_.push_back({std::move(buffer), std::move(done)});
        // A running head reaches this buffer through HeadEnded. Only an idle, unpaused sink has to
        // be started here.
        if (!running_ && !paused_) StartHead(NowMs());
        return true;
    }

    void Pause() override {
        if (closed_ || paused_) return;
        // Counts the part already heard. With 160 bytes at 8000 bytes per second, a pause after 5
        // ms counts 40 bytes, and Restart then times the other 120 as 15 ms.
        StopSegment();
        paused_ = true;
    }

    void Restart() override {
        if (closed_ || !paused_) return;
        paused_ = false;
        StartHead(NowMs());
    }

    void Reset() override {
        // Must come before the queue is emptied, because it reads the front buffer.
        StopSegment();
        paused_ = false;
        headPlayed_ = 0;
        // The queue is emptied before the first callback runs, so a callback that writes again
        // starts on a clean queue.
        DropAll(std::exchange(queue_, {}), alive_);
    }

    void Close() override {
        if (closed_) return;
        // Taken before Reset, whose callbacks may destroy this object; alive_ itself could not be
        // read afterwards.
        std::weak_ptr<int> alive = alive_;
        Reset();
        if (alive.expired()) return;
        closed_ = true;
    }

protected:
    // Play goes on at startMs.
    virtual void Starts(uint64_t startMs) {}
    // Bytes that have just been played; they began to play at startMs.
    virtual void Played(const uint8_t* data, size_t size, uint64_t startMs) {}
    // Counts what of the buffer in hand has played by now.
    void FlushPlayed() {
        StopSegment();
        timer_.Stop();
    }

    std::shared_ptr<int> alive_ = std::make_shared<int>(0);

private:
    // Times the unplayed rest of the front buffer from startMs, which may lie in the past; the
    // timer then gets only what is left, down to 0. With an empty queue or while paused, the sink
    // is left idle.
    void StartHead(uint64_t startMs) {
        running_ = false;
        if (queue_.empty() || paused_) return;
        segStart_ = startMs;
        const uint64_t due = startMs + format_.DurationMs(queue_.front().data.size() - headPlayed_);
        const uint64_t now = NowMs();
        timer_.Start(uint32_t(due > now ? std::min<uint64_t>(due - now, 0x7FFFFFFF) : 0), true);
        running_ = true;
        Starts(startMs);
    }

    // Bytes of the head played in the running segment.
    uint64_t HeadPlayedByNow() const {
        if (!running_ || queue_.empty()) return 0;
        // Rounded down to whole frames: 7 ms of 22050 Hz 16-bit stereo is 617 bytes, cut to 616.
        // The cap below covers a timer that fires late.
        uint64_t bytes = (NowMs() - segStart_) * format_.BytesPerSecond() / 1000;
        bytes -= bytes % format_.BlockAlign();
        return std::min<uint64_t>(bytes, queue_.front().data.size() - headPlayed_);
    }

    // Ends the running segment, counting what of the head has been played by now.
    void StopSegment() {
        if (!running_) return;
        // Measured while running_ is still true, since HeadPlayedByNow gives 0 once it is cleared.
        const uint64_t bytes = HeadPlayedByNow();
        timer_.Stop();
        running_ = false;
        // running_ is set only with a buffer queued, so there is a front buffer here.
        const Buffer& head = queue_.front();
        Played(head.data.data() + headPlayed_, size_t(bytes), segStart_);
        headPlayed_ += size_t(bytes);
        played_ += bytes;
    }

    // Counts the rest of the front buffer as played, starts the next one and only then reports.
    // headPlayed_ may be above 0 after a pause, so only the remainder is added.
    void HeadEnded() {
        if (queue_.empty()) return;
        Buffer head = std::move(queue_.front());
        queue_.pop_front();
        const size_t rest = head.data.size() - headPlayed_;
        // Gives the next buffer its start. If this one was due at 20 ms and the timer came at 23,
        // the next counts from 20, so lateness does not add up over a long queue.
        const uint64_t due = segStart_ + format_.DurationMs(rest);
        Played(head.data.data() + headPlayed_, rest, segStart_);
        played_ += rest;
        headPlayed_ = 0;
        // The next buffer follows on at once, counted from this one's end.
        StartHead(std::min(due, NowMs()));
        // Comes last because the callback may destroy the sink; no member is touched after it.
        if (head.done) head.done(true);
    }

    Timer timer_;
    std::deque<Buffer> queue_;
    // Bytes of the front buffer played in earlier segments; they are already part of played_.
    size_t headPlayed_ = 0;
    uint64_t segStart_ = 0;
    uint64_t played_ = 0;
    bool running_ = false;
    bool paused_ = false;
    bool closed_ = false;
};

// The null sink that also mixes what it plays into the run's recording.
class FileSink : public NullSink {
public:
    FileSink(const WaveFormat& f, std::shared_ptr<RunRecording> recording)
        : NullSink(f), recording_(std::move(recording)), voice_(recording_->AddVoice(f)) {}
    ~FileSink() override {
        // What has played of the buffer in hand is recorded too.
        FlushPlayed();
        recording_->RemoveVoice(voice_);
    }

    SinkKind Kind() const override { return SinkKind::File; }

protected:
    void Starts(uint64_t startMs) override { recording_->Begin(startMs); }
    void Played(const uint8_t* data, size_t size, uint64_t startMs) override {
        recording_->Mix(voice_, startMs, data, size);
    }

private:
    // Declared before voice_, whose initializer calls AddVoice through it.
    std::shared_ptr<RunRecording> recording_;
    int voice_;
};

// Plays through a PCM device in push mode, fed from a 10 ms timer.
class DeviceSink : public WaveOut {
public:
    DeviceSink(const WaveFormat& f, std::unique_ptr<PcmDevice> device) : WaveOut(f), device_(std::move(device)) {
        feed_.SetHeldDuringPolls(false);
        feed_.SetCallback([this] { Pump(); });
    }
    ~DeviceSink() override {
        feed_.Stop();
        if (device_) device_->Stop();
    }

    SinkKind Kind() const override { return SinkKind::Device; }
    bool IsPaused() const override { return paused_; }
    size_t Pending() const override { return queue_.size(); }
    // The device's count covers the current stream only, so earlier streams are added from
    // played_. The cap keeps the total from passing what was written.
    uint64_t PlayedBytes() const override { return played_ + (streaming_ ? std::min(device_->ProcessedBytes(), streamEnd_) : 0); }

    bool Write(std::vector<uint8_t> buffer, DoneCallback done) override {
        if (closed_) return false;
        // A stream starts with the first buffer and ends when the queue runs empty. If the device
        // does not start, Write returns false and the callback is never run.
        if (!streaming_) {
            if (!device_->Start()) return false;
            streaming_ = true;
            idlePumps_ = 0;
            // Pause may have been called before there was a stream to suspend.
            if (paused_) device_->Suspend();
        }
        const uint64_t now = NowMs();
        // Buffers line up one after another: at 8000 bytes per second, 80 bytes written at 0 ms
        // end at 10, and 80 more written at 4 ms end at 20. During a pause time counts from
        // pausedAt_, because Restart adds the length of the pause.
        expectedEnd_ = std::max(expectedEnd_, paused_ ? pausedAt_ : now) + format_.DurationMs(buffer.size());
        streamEnd_ += buffer.size();
        queue_.push_back({std::move(buffer), std::move(done), 0, streamEnd_});
        if (!feed_.IsActive()) feed_.Start(10);
        // Feeds the device at once instead of waiting for the first tick. Its callbacks may
        // destroy the sink, so nothing after it uses a member.
        Pump();
        return true;
    }

    void Pause() override {
        if (closed_ || paused_) return;
        paused_ = true;
        pausedAt_ = NowMs();
        if (streaming_) device_->Suspend();
    }

    void Restart() override {
        if (closed_ || !paused_) return;
        paused_ = false;
        // Moves the expected end by the length of the pause, so paused time does not count towards
        // the timeout in Pump.
        if (expectedEnd_ > pausedAt_) expectedEnd_ += NowMs() - pausedAt_;
        if (streaming_) device_->Resume();
    }

    void Reset() override {
        feed_.Stop();
        EndStream();
        paused_ = false;
        DropAll(std::exchange(queue_, {}), alive_);
    }

    void Close() override {
        if (closed_) return;
        std::weak_ptr<int> alive = alive_;
        Reset();
        if (alive.expired()) return;
        closed_ = true;
        device_.reset();
    }

private:
    void EndStream() {
        if (!streaming_) return;
        // Read before Stop, because the next stream may count from zero again.
        played_ += std::min(device_->ProcessedBytes(), streamEnd_);
        device_->Stop();
        streaming_ = false;
        streamEnd_ = 0;
        // Back to 0 so that the next stream is timed from its own first write.
        expectedEnd_ = 0;
    }

    // Runs on each tick and after each Write: first fills the device in queue order, then finishes
    // buffers from the front.
    void Pump() {
        if (!streaming_) return;
        // Hand over what the device takes.
        for (auto& b : queue_) {
            if (b.written == b.data.size()) continue;
            const int64_t room = device_->BytesFree();
            if (room <= 0) break;
            const int64_t n = device_->Write(b.data.data() + b.written,
                                             std::min<int64_t>(room, int64_t(b.data.size() - b.written)));
            if (n <= 0) break;
            b.written += size_t(n);
            // A partly taken buffer ends the round; going on would put later bytes ahead of its
            // rest.
            if (b.written < b.data.size()) break;
        }
        // The device is still filled during a pause, but no buffer is reported until Restart.
        if (paused_) return;
        // A buffer is done when the device has taken it in. Should the device's
        // count fall short, a device that stays idle with everything written, or
        // the stream's length passing on the platform clock, ends the rest.
        bool allWritten = true;
        for (auto& b : queue_) allWritten = allWritten && b.written == b.data.size();
        // Three idle pumps in a row are needed, so a brief idle moment does not end the stream;
        // one busy or unfinished pump starts the count again.
        idlePumps_ = allWritten && device_->Idle() ? idlePumps_ + 1 : 0;
        const bool drained = idlePumps_ >= 3 || (allWritten && NowMs() >= expectedEnd_ + kGraceMs);
        const uint64_t processed = device_->ProcessedBytes();
        std::weak_ptr<int> alive = alive_;
        // Buffers with ends 150 and 180 and a count of 160 finish only the first. An empty buffer
        // that opens a stream has end 0 and is done within its own Write.
        while (!queue_.empty() && (drained || queue_.front().end <= processed)) {
            Buffer head = std::move(queue_.front());
            queue_.pop_front();
            if (head.done) head.done(true);
            if (alive.expired()) return;
        }
        // A callback that queued another buffer keeps the stream going. Otherwise timer and device
        // stop until the next Write.
        if (queue_.empty() && streaming_) {
            feed_.Stop();
            EndStream();
        }
    }

    // Slack after the expected end, so a device that merely runs late is not cut off.
    static constexpr uint64_t kGraceMs = 1000;

    std::unique_ptr<PcmDevice> device_;
    Timer feed_;
    std::deque<Buffer> queue_;
    uint64_t streamEnd_ = 0;    // bytes written into this stream
    uint64_t played_ = 0;       // bytes of earlier streams
    uint64_t expectedEnd_ = 0;  // when the stream should have played out, on the platform clock
    uint64_t pausedAt_ = 0;
    int idlePumps_ = 0;
    bool streaming_ = false;
    bool paused_ = false;
    bool closed_ = false;
    // Owned by nothing else, so weak pointers to it expire when the sink is destroyed.
    std::shared_ptr<int> alive_ = std::make_shared<int>(0);
};

// The system's audio output.
class QtPcmDevice : public PcmDevice {
public:
    QtPcmDevice(const QAudioDevice& device, const QAudioFormat& format, uint32_t bytesPerSecond)
        : sink_(device, format), bytesPerSecond_(bytesPerSecond) {}

    bool Start() override {
        io_ = sink_.start();
        return io_ != nullptr;
    }
    int64_t BytesFree() const override { return io_ ? sink_.bytesFree() : 0; }
    int64_t Write(const uint8_t* data, int64_t size) override {
        return io_ ? io_->write(reinterpret_cast<const char*>(data), size) : -1;
    }
    uint64_t ProcessedBytes() const override {
        // Rounds down and can land just short of a buffer's end: 4535 microseconds at 22050 bytes
        // per second gives 99 bytes where 100 were written. The idle rule in Pump finishes such a
        // buffer.
        return uint64_t(sink_.processedUSecs()) * bytesPerSecond_ / 1000000u;
    }
    bool Idle() const override { return sink_.state() == QAudio::IdleState; }
    void Suspend() override { sink_.suspend(); }
    void Resume() override { sink_.resume(); }
    void Stop() override {
        // Discards sound still buffered in the sink, so that stopping does not play it out.
        if (io_) sink_.reset();
        sink_.stop();
        io_ = nullptr;
    }

private:
    QAudioSink sink_;
    // Belongs to sink_ and is not deleted here; null while stopped or after a failed start.
    QIODevice* io_ = nullptr;
    uint32_t bytesPerSecond_;
};

// Returns null with a reason when any step fails. The format must have passed IsValid, as any
// width other than 8 is opened as 16-bit.
std::unique_ptr<PcmDevice> OpenSystemDevice(const WaveFormat& f, std::string* error) {
    auto fail = [error](const char* why) {
        if (error) *error = why;
        return nullptr;
    };
    if (!QCoreApplication::instance()) return fail("no application object");
    if (!MediaBackendUsable()) return fail("no media back end");
    const QAudioDevice device = QMediaDevices::defaultAudioOutput();
    if (device.isNull()) return fail("no audio output device");
    QAudioFormat qf;
    qf.setSampleRate(int(f.sampleRate));
    qf.setChannelCount(f.channels);
    qf.setSampleFormat(f.bitsPerSample == 8 ? QAudioFormat::UInt8 : QAudioFormat::Int16);
    if (!device.isFormatSupported(qf)) return fail("the audio device does not take this format");
    return std::make_unique<QtPcmDevice>(device, qf, f.BytesPerSecond());
}

}  // namespace

bool HasAudioOutput() {
    if (!MediaBackendUsable()) return false;
    return !QMediaDevices::audioOutputs().isEmpty();
}

// Reads the variable again on each call. A bare "file:" has no path and counts as not understood,
// which is reported once per process and then treated like an unset variable.
SinkChoice ChooseSink() {
    const char* env = std::getenv("QMV_AUDIO");
    const std::string v = env ? env : "";
    if (v == "null") return {SinkKind::Null, {}, true};
    if (v == "device") return {SinkKind::Device, {}, true};
    if (v.rfind("file:", 0) == 0 && v.size() > 5) return {SinkKind::File, v.substr(5), true};
    if (!v.empty()) {
        static bool warned = false;
        if (!warned) std::fprintf(stderr, "QMV_AUDIO=%s not understood (null, file:<path> or device)\n", v.c_str());
        warned = true;
    }
    return {HasAudioOutput() ? SinkKind::Device : SinkKind::Null, {}, false};
}

// Asking for "device" does not make one exist, so the outputs are still checked; silence counts as
// a device only when it was asked for.
bool HasWaveDevice() {
    const SinkChoice c = ChooseSink();
    switch (c.kind) {
    case SinkKind::Device: return HasAudioOutput();
    case SinkKind::File: return true;
    case SinkKind::Null: return c.requested;
    }
    return false;
}

std::unique_ptr<WaveOut> WaveOut::Open(const WaveFormat& format, std::string* error) {
    return Open(format, ChooseSink(), error);
}

// Null comes back only for an invalid format or a recording that cannot be had. A device that
// fails to open gives a silent sink, and Kind() then says Null.
std::unique_ptr<WaveOut> WaveOut::Open(const WaveFormat& format, const SinkChoice& sink, std::string* error) {
    if (!format.IsValid()) {
        if (error) *error = "unsupported wave format";
        return nullptr;
    }
    switch (sink.kind) {
    case SinkKind::File: {
        auto recording = RunRecording::For(sink.file, error);
        if (!recording) return nullptr;
        return std::make_unique<FileSink>(format, std::move(recording));
    }
    case SinkKind::Device:
        if (auto device = OpenSystemDevice(format, nullptr)) return std::make_unique<DeviceSink>(format, std::move(device));
        // Without a usable device, play silently so that nothing waits forever.
        return std::make_unique<NullSink>(format);
    case SinkKind::Null:
        break;
    }
    return std::make_unique<NullSink>(format);
}

// Skips the system lookup, so a caller can supply its own device, as the tests do.
std::unique_ptr<WaveOut> OpenWaveOutOnDevice(const WaveFormat& format, std::unique_ptr<PcmDevice> device) {
    if (!format.IsValid() || !device) return nullptr;
    return std::make_unique<DeviceSink>(format, std::move(device));
}

}  // namespace plat
