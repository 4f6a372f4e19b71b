#include "audio/WavFile.h"

#include "bytes/ByteReader.h"
#include "bytes/ByteWriter.h"
#include "fs/FileOps.h"

#include <algorithm>
#include <cstring>

namespace plat {
namespace {
bool Is(const uint8_t* p, const char* id) { return p[0] == id[0] && p[1] == id[1] && p[2] == id[2] && p[3] == id[3]; }

std::optional<WavData> Fail(std::string* error, std::string why) {
    if (error) *error = std::move(why);
    return std::nullopt;
}

constexpr uint16_t kFormatPcm = 1;
constexpr uint16_t kFormatExtensible = 0xFFFE;
constexpr uint32_t kMaxRate = 768000;
}  // namespace

uint64_t WaveFormat::DurationMs(uint64_t bytes) const {
    const uint64_t bps = BytesPerSecond();
    return bps ? (bytes * 1000 + bps - 1) / bps : 0;
}

bool WaveFormat::IsValid() const {
    return (channels == 1 || channels == 2) && (bitsPerSample == 8 || bitsPerSample == 16) && sampleRate > 0 &&
           sampleRate <= kMaxRate;
}

std::optional<WavData> ParseWav(std::span<const uint8_t> bytes, std::string* error) {
    const size_t n = bytes.size();
    const uint8_t* b = bytes.data();
    const ByteReader r(bytes);
    if (n < 12 || !Is(b, "RIFF") || !Is(b + 8, "WAVE")) return Fail(error, "not a RIFF WAVE file");

    std::optional<WaveFormat> format;
    const uint8_t* data = nullptr;
    size_t dataSize = 0;
    size_t pos = 12;
    while (pos + 8 <= n) {
        const uint8_t* id = b + pos;
        const uint32_t size = r.U32At(pos + 4);
        const size_t body = pos + 8;
        const size_t avail = n - body;
        if (Is(id, "fmt ")) {
            if (size < 16 || avail < 16) return Fail(error, "fmt chunk too short");
            uint16_t tag = r.U16At(body);
            // Extensible form: the sub-format's first two bytes hold the real tag.
            if (tag == kFormatExtensible && size >= 40 && avail >= 26) tag = r.U16At(body + 24);
            if (tag != kFormatPcm) return Fail(error, "unsupported format: compressed (tag " + std::to_string(tag) + ")");
            WaveFormat w;
            w.channels = r.U16At(body + 2);
            w.sampleRate = r.U32At(body + 4);
            w.bitsPerSample = r.U16At(body + 14);
            if (w.channels != 1 && w.channels != 2)
                return Fail(error, "unsupported format: " + std::to_string(w.channels) + " channels");
            if (w.bitsPerSample != 8 && w.bitsPerSample != 16)
                return Fail(error, "unsupported format: " + std::to_string(w.bitsPerSample) + " bits per sample");
            if (w.sampleRate == 0 || w.sampleRate > kMaxRate)
                return Fail(error, "bad sample rate " + std::to_string(w.sampleRate));
            format = w;
        } else if (Is(id, "data")) {
            if (!format) return Fail(error, "data chunk before the fmt chunk");
            data = b + body;
            // A file cut short keeps the samples it holds.
            dataSize = std::min<size_t>(size, avail);
            break;
        }
        const uint64_t next = uint64_t(body) + size + (size & 1);
        if (next > n) break;
        pos = size_t(next);
    }
    if (!format) return Fail(error, "no fmt chunk");
    if (!data) return Fail(error, "no data chunk");
    WavData out;
    out.format = *format;
    dataSize -= dataSize % format->BlockAlign();
    out.samples.assign(data, data + dataSize);
    return out;
}

std::optional<WavData> ReadWavFile(const std::filesystem::path& path, std::string* error) {
    std::string cause;
    const std::optional<std::string> file = ReadWholeFileNative(path, &cause);
    if (!file) return Fail(error, "cannot open " + path.string() + ": " + cause);
    const std::vector<uint8_t> bytes(file->begin(), file->end());
    std::string why;
    auto wav = ParseWav(bytes, &why);
    if (!wav) return Fail(error, path.string() + ": " + why);
    return wav;
}

std::vector<uint8_t> BuildWav(const WaveFormat& f, std::span<const uint8_t> samples) {
    std::vector<uint8_t> header;
    header.reserve(44);
    const uint32_t dataSize = uint32_t(samples.size());
    ByteWriter(header)
        .Bytes("RIFF")
        .U32(36 + dataSize + (dataSize & 1))
        .Bytes("WAVE")
        .Bytes("fmt ")
        .U32(16)
        .U16(kFormatPcm)
        .U16(f.channels)
        .U32(f.sampleRate)
        .U32(f.BytesPerSecond())
        .U16(uint16_t(f.BlockAlign()))
        .U16(f.bitsPerSample)
        .Bytes("data")
        .U32(dataSize);
    std::vector<uint8_t> v(header.size() + samples.size() + (dataSize & 1), 0);
    std::copy(header.begin(), header.end(), v.begin());
    if (!samples.empty()) std::memcpy(v.data() + header.size(), samples.data(), samples.size());
    return v;
}

}  // namespace plat
