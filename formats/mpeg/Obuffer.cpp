/*
 * Turns blocks of 16-bit samples into little-endian bytes and writes them to a sink, either as a
 * WAV file or as bare samples. The WAV writer starts with a 46-byte header for an empty file,
 * appends a block per WriteOut while counting its bytes, and fills in the two sizes on Close. Its
 * first failure is remembered and stops all further writing, whereas the bare writer keeps no such
 * state and tries again on the next call.
 */
#include "Obuffer.h"

#include <algorithm>
#include <bit>
#include <cstring>

namespace mpeg {

void PcmToBytes(const int16_t* s, size_t n, uint8_t* out) {
    if constexpr (std::endian::native == std::endian::little) {
        std::memcpy(out, s, n * 2);
        return;
    }
    for (size_t i = 0; i < n; ++i) {
        uint16_t v = uint16_t(s[i]);
        out[2 * i] = uint8_t(v);
        out[2 * i + 1] = uint8_t(v >> 8);
    }
}

namespace {
void Put16(uint8_t* p, uint32_t v) {
    p[0] = uint8_t(v);
    p[1] = uint8_t(v >> 8);
}
void Put32(uint8_t* p, uint32_t v) {
    for (int i = 0; i < 4; ++i) p[i] = uint8_t(v >> (8 * i));
}
}  // namespace

// The samples as little-endian bytes: in place on little-endian hosts.
const void* Wavefile_Obuffer::LittleEndian(const int16_t* s, size_t n) {
    if constexpr (std::endian::native == std::endian::little) return s;
    bytes_.resize(n * 2);
    PcmToBytes(s, n, bytes_.data());
    return bytes_.data();
}

// On a little-endian host the result is the argument itself; elsewhere it points into bytes_,
// which the next call overwrites.
const void* FileObuffer::LittleEndian(const int16_t* s, size_t n) {
    if constexpr (std::endian::native == std::endian::little) return s;
    bytes_.resize(n * 2);
    PcmToBytes(s, n, bytes_.data());
    return bytes_.data();
}

Wavefile_Obuffer::Wavefile_Obuffer(int channels, int frequency, int samplesPerFrame,
                                   std::unique_ptr<ByteSink> sink, Report report)
    : block_(channels, samplesPerFrame), sink_(std::move(sink)), report_(std::move(report)) {
    if (!sink_) {
        Fail("Could not open file.");
        return;
    }
    uint8_t h[46] = {};
    std::memcpy(h, "RIFF", 4);
    std::memcpy(h + 8, "WAVEfmt ", 8);
    // The format chunk is 18 bytes long: its last field, the extension size at offset 36, stays
    // zero. That puts the data size at 42 and the first sample at 46.
    Put32(h + 16, 18);
    Put16(h + 20, 1);
    Put16(h + 22, uint32_t(channels));
    Put32(h + 24, uint32_t(frequency));
    // Bytes per second: 44100 Hz in stereo gives 176400.
    Put32(h + 28, uint32_t(frequency * channels * 2));
    Put16(h + 32, uint32_t(channels * 2));
    Put16(h + 34, 16);
    std::memcpy(h + 38, "data", 4);
    Put32(h + 4, 38);  // sizes of an empty file until Close
    if (!sink_->Write(h, sizeof h)) Fail("Could not write file.");
}

Wavefile_Obuffer::~Wavefile_Obuffer() { Close(); }

void Wavefile_Obuffer::Fail(const char* text) {
    if (!failed_ && report_) report_(text, "Wave file output error", kMsgWarning);
    failed_ = true;
}

bool Wavefile_Obuffer::WriteOut(int) {
    size_t n = block_.Filled();
    // Rewound even after a failure, so the block does not stay full when more frames arrive.
    block_.Rewind();
    if (failed_) return false;
    // The RIFF size (38 + samples' bytes) is a 32-bit field.
    if (uint64_t(dataBytes_) + n * 2 > dataLimit_) {
        Fail("more than 4294967257 bytes of samples, the most a WAV file holds");
        return false;
    }
    if (n && !sink_->Write(LittleEndian(block_.Data(), n), n * 2)) {
        Fail("Could not write file!");
        return false;
    }
    dataBytes_ += uint32_t(n * 2);
    return true;
}

bool Wavefile_Obuffer::Close() {
    if (closed_) return !failed_;
    // Set first, so the destructor's call after an explicit Close only returns the earlier
    // outcome.
    closed_ = true;
    if (!sink_) return false;
    if (!failed_) {
        uint8_t v[4];
        // Both sizes are patched before the sink is closed; 1000 bytes of samples give 1038 here
        // and 1000 at offset 42.
        Put32(v, 38 + dataBytes_);
        if (!sink_->WriteAt(4, v, 4)) Fail("Ascend on RIFF chunk failed!");
        Put32(v, dataBytes_);
        if (!sink_->WriteAt(42, v, 4)) Fail("Ascend on data chunk failed!");
    }
    // A failed output is not finished: a staged file is dropped, never put in place.
    if (!failed_ && !sink_->Close()) Fail("Could not close output file!");
    return !failed_;
}

// The sink is borrowed and must stay alive for as long as WriteOut is called.
FileObuffer::FileObuffer(int channels, int samplesPerFrame, ByteSink& sink, Report report)
    : block_(channels, samplesPerFrame), sink_(sink), report_(std::move(report)) {}

bool FileObuffer::WriteOut(int) {
    size_t n = block_.Filled();
    block_.Rewind();
    if (n && !sink_.Write(LittleEndian(block_.Data(), n), n * 2)) {
        if (report_) report_("write: output failed", "Output error", kMsgError);
        return false;
    }
    return true;
}

}  // namespace mpeg
