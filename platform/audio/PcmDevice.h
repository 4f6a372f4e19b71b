#pragma once
// What the device sink needs of an audio output in push mode. The system's
// output implements it over QAudioSink; tests drive the sink with a fake.
#include <cstdint>
#include <memory>

#include "audio/WaveOut.h"

namespace plat {

class PcmDevice {
public:
    virtual ~PcmDevice() = default;
    // Begins a stream; the processed count starts at 0.
    virtual bool Start() = 0;
    // Bytes the device takes now.
    virtual int64_t BytesFree() const = 0;
    // Hands bytes over; returns how many were taken, or -1.
    virtual int64_t Write(const uint8_t* data, int64_t size) = 0;
    // Bytes of this stream the device has played.
    virtual uint64_t ProcessedBytes() const = 0;
    // The device has run out of data.
    virtual bool Idle() const = 0;
    virtual void Suspend() = 0;
    virtual void Resume() = 0;
    // Ends the stream, dropping what the device still holds.
    virtual void Stop() = 0;
};

// A wave output that plays through the given device (fed every 10 ms on the platform clock).
std::unique_ptr<WaveOut> OpenWaveOutOnDevice(const WaveFormat& format, std::unique_ptr<PcmDevice> device);

}  // namespace plat
