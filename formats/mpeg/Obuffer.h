#pragma once
// Output buffers: the synthesis filters hand them 16-bit PCM samples, the
// decoder tells them once per frame that the frame is complete.
#include <algorithm>
#include <cstdint>
#include <memory>
#include <vector>

#include "MpegIo.h"

namespace mpeg {

class Obuffer {
public:
    virtual ~Obuffer() = default;
    // Stores the sample at the channel's next place (dropped when the frame is full).
    virtual void AddSample(int channel, int16_t sample) = 0;
    // 32 samples of one channel at once (a synthesis pass).
    virtual void AddSamples(int channel, const int16_t* samples, int n) {
        for (int i = 0; i < n; ++i) AddSample(channel, samples[i]);
    }
    // Room for the next n samples of each of the given channels, interleaved,
    // counted as added; null when the output has another channel count, its
    // channels are not in step or the room is short.
    virtual int16_t* Reserve(int, int) { return nullptr; }
    // The frame is complete. False when the output failed (the playback ends).
    virtual bool WriteOut(int fd = 1) = 0;
    // Drops what is collected or queued (before a seek).
    virtual void Discard() {}
    // The coming destruction is a stop: nothing more is played.
    virtual void MarkStopped() {}
};

// Interleaved 16-bit samples of up to one block, shared by the outputs below.
class PcmBlock {
public:
    PcmBlock(int channels, int capacityFrames)
        : channels_(channels), samples_(size_t(channels) * size_t(capacityFrames)) {
        Rewind();
    }
    void Add(int channel, int16_t s) {
        size_t& p = pos_[channel & 1];
        if (p < samples_.size()) {
            samples_[p] = s;
            p += size_t(channels_);
        }
    }
    void AddRun(int channel, const int16_t* s, int n) {
        size_t p = pos_[channel & 1];
        size_t step = size_t(channels_);
        int fit = p < samples_.size() ? int((samples_.size() - p + step - 1) / step) : 0;
        if (n > fit) n = fit;
        int16_t* out = samples_.data() + p;
        for (int i = 0; i < n; ++i) out[i * step] = s[i];
        pos_[channel & 1] = p + size_t(n) * step;
    }
    int16_t* Reserve(int channels, int n) {
        size_t p = pos_[0];
        size_t need = size_t(n) * size_t(channels_);
        if (channels != channels_ || (channels_ == 2 && pos_[1] != p + 1) || p + need > samples_.size())
            return nullptr;
        pos_[0] += need;
        pos_[1] += need;
        return samples_.data() + p;
    }
    void Rewind() {
        pos_[0] = 0;
        pos_[1] = 1;
    }
    // Samples filled (interleaved), taken from the first channel's position.
    size_t Filled() const { return std::min(pos_[0], samples_.size()); }
    size_t Capacity() const { return samples_.size(); }
    int16_t* Data() { return samples_.data(); }
    int Channels() const { return channels_; }

private:
    int channels_;
    std::vector<int16_t> samples_;
    size_t pos_[2];
};

// Little-endian bytes of interleaved samples.
void PcmToBytes(const int16_t* s, size_t n, uint8_t* out);

// A RIFF WAVE file: "fmt " chunk of 18 bytes, sample data from byte 46.
class Wavefile_Obuffer : public Obuffer {
public:
    // The sink is written at once with the header; sizes are patched on Close.
    Wavefile_Obuffer(int channels, int frequency, int samplesPerFrame, std::unique_ptr<ByteSink> sink,
                     Report report = {});
    ~Wavefile_Obuffer() override;
    void AddSample(int channel, int16_t s) override { block_.Add(channel, s); }
    void AddSamples(int channel, const int16_t* s, int n) override { block_.AddRun(channel, s, n); }
    int16_t* Reserve(int channels, int n) override { return block_.Reserve(channels, n); }
    bool WriteOut(int fd = 1) override;
    // Patches the sizes and closes the sink; false on any error.
    bool Close();
    bool Failed() const { return failed_; }
    uint32_t DataBytes() const { return dataBytes_; }
    // The most samples' bytes written before the file is refused; a test lowers it.
    static constexpr uint64_t kMaxDataBytes = 0xFFFFFFFFu - 38;
    void SetDataLimit(uint64_t bytes) { dataLimit_ = std::min(bytes, kMaxDataBytes); }

private:
    void Fail(const char* text);
    const void* LittleEndian(const int16_t* s, size_t n);

    PcmBlock block_;
    std::unique_ptr<ByteSink> sink_;
    Report report_;
    std::vector<uint8_t> bytes_;
    uint32_t dataBytes_ = 0;
    uint64_t dataLimit_ = kMaxDataBytes;
    bool failed_ = false;
    bool closed_ = false;
};

// Raw interleaved 16-bit little-endian PCM.
class FileObuffer : public Obuffer {
public:
    FileObuffer(int channels, int samplesPerFrame, ByteSink& sink, Report report = {});
    void AddSample(int channel, int16_t s) override { block_.Add(channel, s); }
    void AddSamples(int channel, const int16_t* s, int n) override { block_.AddRun(channel, s, n); }
    int16_t* Reserve(int channels, int n) override { return block_.Reserve(channels, n); }
    bool WriteOut(int fd = 1) override;

private:
    const void* LittleEndian(const int16_t* s, size_t n);

    PcmBlock block_;
    ByteSink& sink_;
    Report report_;
    std::vector<uint8_t> bytes_;
};

}  // namespace mpeg
