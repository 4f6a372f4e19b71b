#pragma once
// The backends the interpreter brings along, and the PCM stream that the
// sound kinds share: rendered in short buffers into the wave-out shim.
#include <memory>
#include <vector>

#include "audio/WavFile.h"
#include "audio/WaveOut.h"
#include "media/MciDevice.h"

namespace plat {

// Registers avivideo, qtwvideo, mpegvideo, waveaudio, sequencer and cdaudio.
void RegisterBuiltinMciDeviceTypes();

std::unique_ptr<MciBackend> OpenWaveAudio(const MciOpenRequest& req, uint32_t* error);
std::unique_ptr<MciBackend> OpenSequencer(const MciOpenRequest& req, uint32_t* error);
std::unique_ptr<MciBackend> OpenCdAudio(const MciOpenRequest& req, uint32_t* error);
std::unique_ptr<MciBackend> OpenVideo(const MciOpenRequest& req, uint32_t* error);
// Sound held in memory, played through the wave-out shim (the waveaudio kind's backend).
std::unique_ptr<MciBackend> MakePcmBackend(WavData data);

// A sound of a known number of frames played through the wave-out shim. The
// sink opens at the first play and stays until the device closes.
class PcmStreamBackend : public MciBackend {
public:
    ~PcmStreamBackend() override;

    uint64_t LengthMs() const override;
    uint64_t PositionMs() const override;
    bool Play(uint64_t fromMs, uint64_t toMs) override;
    void Stop() override;
    bool Seek(uint64_t ms) override;
    bool Pause() override;
    bool Resume() override;
    uint32_t SampleRate() const override { return format_.sampleRate; }
    uint32_t BytesPerSecond() const override { return format_.BytesPerSecond(); }

protected:
    PcmStreamBackend(const WaveFormat& format, uint64_t totalFrames);
    // Makes the next frames of the stream; frame is where they start.
    virtual void Render(uint64_t frame, uint32_t count, uint8_t* out) = 0;
    // The next Render starts at frame (after a seek or a new play).
    virtual void Reposition(uint64_t frame) {}
    void SetTotalFrames(uint64_t frames) { total_ = frames; }
    const WaveFormat& Format() const { return format_; }
    // The frame a position in milliseconds names (kinds with coarser units round to them).
    virtual uint64_t MsToFrame(uint64_t ms) const;
    uint64_t TotalFrames() const { return total_; }

private:
    void Pump();
    void Finish();

    WaveFormat format_;
    uint64_t total_ = 0;
    std::unique_ptr<WaveOut> out_;
    bool playing_ = false;
    uint64_t position_ = 0;  // frame, while not playing
    uint64_t startFrame_ = 0;
    uint64_t endFrame_ = 0;
    uint64_t nextFrame_ = 0;
    uint64_t playedAtStart_ = 0;
    size_t queued_ = 0;
    uint32_t generation_ = 0;
    std::shared_ptr<int> alive_ = std::make_shared<int>(0);
};

}  // namespace plat
