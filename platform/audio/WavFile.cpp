#include "audio/WavFile.h"

#include <algorithm>
#include <cstring>
#include <fstream>
#include <iterator>

namespace plat {
namespace {
uint16_t U16(const uint8_t* p) { return uint16_t(p[0] | (p[1] << 8)); }
uint32_t U32(const uint8_t* p) { return uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24); }
bool Is(const uint8_t* p, const char* id) { return p[0] == id[0] && p[1] == id[1] && p[2] == id[2] && p[3] == id[3]; }

void Put16(std::vector<uint8_t>& v, uint16_t x) { v.push_back(uint8_t(x)); v.push_back(uint8_t(x >> 8)); }
void Put32(std::vector<uint8_t>& v, uint32_t x) { Put16(v, uint16_t(x)); Put16(v, uint16_t(x >> 16)); }
void PutId(std::vector<uint8_t>& v, const char* id) {
    for (int i = 0; i < 4; ++i) v.push_back(uint8_t(id[i]));
}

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
    if (n < 12 || !Is(b, "RIFF") || !Is(b + 8, "WAVE")) return Fail(error, "not a RIFF WAVE file");

    std::optional<WaveFormat> format;
    const uint8_t* data = nullptr;
    size_t dataSize = 0;
    size_t pos = 12;
    while (pos + 8 <= n) {
        const uint8_t* id = b + pos;
        const uint32_t size = U32(b + pos + 4);
        const size_t body = pos + 8;
        const size_t avail = n - body;
        if (Is(id, "fmt ")) {
            if (size < 16 || avail < 16) return Fail(error, "fmt chunk too short");
            const uint8_t* f = b + body;
            uint16_t tag = U16(f);
            // Extensible form: the sub-format's first two bytes hold the real tag.
            if (tag == kFormatExtensible && size >= 40 && avail >= 26) tag = U16(f + 24);
            if (tag != kFormatPcm) return Fail(error, "unsupported format: compressed (tag " + std::to_string(tag) + ")");
            WaveFormat w;
            w.channels = U16(f + 2);
            w.sampleRate = U32(f + 4);
            w.bitsPerSample = U16(f + 14);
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
    std::ifstream in(path, std::ios::binary);
    if (!in) return Fail(error, "cannot open " + path.string());
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::string why;
    auto wav = ParseWav(bytes, &why);
    if (!wav) return Fail(error, path.string() + ": " + why);
    return wav;
}

std::vector<uint8_t> BuildWav(const WaveFormat& f, std::span<const uint8_t> samples) {
    std::vector<uint8_t> header;
    header.reserve(44);
    const uint32_t dataSize = uint32_t(samples.size());
    PutId(header, "RIFF");
    Put32(header, 36 + dataSize + (dataSize & 1));
    PutId(header, "WAVE");
    PutId(header, "fmt ");
    Put32(header, 16);
    Put16(header, kFormatPcm);
    Put16(header, f.channels);
    Put32(header, f.sampleRate);
    Put32(header, f.BytesPerSecond());
    Put16(header, uint16_t(f.BlockAlign()));
    Put16(header, f.bitsPerSample);
    PutId(header, "data");
    Put32(header, dataSize);
    std::vector<uint8_t> v(header.size() + samples.size() + (dataSize & 1), 0);
    std::copy(header.begin(), header.end(), v.begin());
    if (!samples.empty()) std::memcpy(v.data() + header.size(), samples.data(), samples.size());
    return v;
}

}  // namespace plat
