/*
 * Parses WAV files into a format and samples, and builds them again. ParseWav walks the chunks
 * until it meets the data, which must come after the format. Sample forms the wave output does not
 * take are converted to 16 bits there, so a successful parse yields 8- or 16-bit sound in one or
 * two channels. ReadWavFile wraps it for files and puts the path before the reason of a failure.
 */
#include "audio/WavFile.h"

#include "bytes/ByteReader.h"
#include "bytes/ByteWriter.h"
#include "fs/FileOps.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace plat {
namespace {
// The caller must make sure that four bytes can be read at p.
bool Is(const uint8_t* p, const char* id) { return p[0] == id[0] && p[1] == id[1] && p[2] == id[2] && p[3] == id[3]; }

std::optional<WavData> Fail(std::string* error, std::string why) {
    if (error) *error = std::move(why);
    return std::nullopt;
}

constexpr uint16_t kFormatPcm = 1;
constexpr uint16_t kFormatFloat = 3;
constexpr uint16_t kFormatALaw = 6;
constexpr uint16_t kFormatMuLaw = 7;
constexpr uint16_t kFormatExtensible = 0xFFFE;
constexpr uint32_t kMaxRate = 768000;

// G.711 expansions (ITU-T), 16-bit results.
int16_t FromALaw(uint8_t a) {
    // A-law bytes are stored with every other bit flipped. 0xD5 becomes 0x80: segment 0, positive,
    // value 8, the smallest step, as A-law has no exact zero. 0xAA becomes 0xFF and gives 504 << 6
    // = 32256.
    a ^= 0x55;
    int t = (a & 0x0F) << 4;
    const int seg = (a & 0x70) >> 4;
    t += seg == 0 ? 8 : 0x108;
    if (seg > 1) t <<= seg - 1;
    return int16_t((a & 0x80) ? t : -t);
}

int16_t FromMuLaw(uint8_t u) {
    u = uint8_t(~u);
    // The bias 0x84 is added before the shift and taken off after it: 0xFF inverts to 0 and gives
    // exactly 0, while 0x00 inverts to 0xFF and gives 132 - (252 << 7) = -32124.
    const int t = (((u & 0x0F) << 3) + 0x84) << ((u & 0x70) >> 4);
    return int16_t((u & 0x80) ? 0x84 - t : t - 0x84);
}

// The forms the wave output does not take, as 16-bit samples: A-law and mu-law,
// PCM of 24 and 32 bits (their top 16 bits), floats of 32 and 64 bits.
bool ConvertibleForm(uint16_t tag, uint16_t bits) {
    // PCM of 8 and 16 bits is not listed, so a false answer means either "take as it is" or
    // "refuse"; ParseWav tells the two apart.
    return (tag == kFormatPcm && (bits == 24 || bits == 32)) || (tag == kFormatFloat && (bits == 32 || bits == 64)) ||
           ((tag == kFormatALaw || tag == kFormatMuLaw) && bits == 8);
}

// A NaN plays as silence; an infinity is clamped to the loudest sample.
int16_t FromFloat(double v) {
    if (std::isnan(v)) return 0;
    const double s = std::round(v * 32768.0);
    // Clamped before the cast, since 1.0 scales to 32768, one more than a 16-bit sample holds.
    return int16_t(std::clamp(s, -32768.0, 32767.0));
}

std::vector<uint8_t> To16Bit(uint16_t tag, uint16_t bits, const uint8_t* p, size_t n) {
    const size_t width = bits / 8;
    std::vector<uint8_t> out;
    out.reserve(n / width * 2);
    for (size_t i = 0; i + width <= n; i += width) {
        const uint8_t* q = p + i;
        int16_t v;
        if (tag == kFormatALaw) {
            v = FromALaw(q[0]);
        } else if (tag == kFormatMuLaw) {
            v = FromMuLaw(q[0]);
        } else if (tag == kFormatPcm) {
            // Samples are little-endian, so the last two bytes are the top ones: 56 34 12 in hex
            // gives 0x1234.
            v = int16_t(uint16_t(q[width - 2] | (q[width - 1] << 8)));
        } else if (bits == 32) {
            float f;
            // Copied rather than read through a cast pointer, as q may not be aligned for a float.
            std::memcpy(&f, q, 4);
            v = FromFloat(f);
        } else {
            double d;
            std::memcpy(&d, q, 8);
            v = FromFloat(d);
        }
        out.push_back(uint8_t(v));
        out.push_back(uint8_t(uint16_t(v) >> 8));
    }
    return out;
}
}  // namespace

uint64_t WaveFormat::DurationMs(uint64_t bytes) const {
    const uint64_t bps = BytesPerSecond();
    // Rounds up, so even one byte lasts at least 1 ms; a format with no byte rate gives 0 instead
    // of dividing by zero.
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
    uint16_t fileTag = kFormatPcm;
    const uint8_t* data = nullptr;
    size_t dataSize = 0;
    size_t pos = 12;
    while (pos + 8 <= n) {
        const uint8_t* id = b + pos;
        const uint32_t size = r.U32At(pos + 4);
        const size_t body = pos + 8;
        const size_t avail = n - body;
        if (Is(id, "fmt ")) {
            // Both the stated size and the bytes really there must cover the 16 read below.
            if (size < 16 || avail < 16) return Fail(error, "fmt chunk too short");
            uint16_t tag = r.U16At(body);
            // Extensible form: the sub-format's first two bytes hold the real tag.
            if (tag == kFormatExtensible && size >= 40 && avail >= 26) tag = r.U16At(body + 24);
            const uint16_t bits = r.U16At(body + 14);
            if (tag != kFormatPcm && !ConvertibleForm(tag, bits))
                return Fail(error, "unsupported format: compressed (tag " + std::to_string(tag) + ")");
            WaveFormat w;
            w.channels = r.U16At(body + 2);
            w.sampleRate = r.U32At(body + 4);
            w.bitsPerSample = bits;
            if (w.channels != 1 && w.channels != 2)
                return Fail(error, "unsupported format: " + std::to_string(w.channels) + " channels");
            // The tag is remembered for the conversion after the loop; plain PCM leaves fileTag at
            // its default.
            if (ConvertibleForm(tag, bits)) {
                fileTag = tag;
            } else if (w.bitsPerSample != 8 && w.bitsPerSample != 16) {
                return Fail(error, "unsupported format: " + std::to_string(w.bitsPerSample) + " bits per sample");
            }
            if (w.sampleRate == 0 || w.sampleRate > kMaxRate)
                return Fail(error, "bad sample rate " + std::to_string(w.sampleRate));
            format = w;
        } else if (Is(id, "data")) {
            if (!format) return Fail(error, "data chunk before the fmt chunk");
            data = b + body;
            // A file cut short keeps the samples it holds.
            dataSize = std::min<size_t>(size, avail);
            // The first data chunk ends the walk; whatever follows it is not looked at.
            break;
        }
        // Chunks start at even offsets: a body at 20 with size 5 puts the next at 26. The sum is
        // made in 64 bits so that a huge size cannot wrap round and send the walk backwards.
        const uint64_t next = uint64_t(body) + size + (size & 1);
        if (next > n) break;
        pos = size_t(next);
    }
    if (!format) return Fail(error, "no fmt chunk");
    if (!data) return Fail(error, "no data chunk");
    WavData out;
    out.format = *format;
    // Drops a last partial frame. The divisor is not zero, because the channels and bits were
    // checked when the format was accepted.
    dataSize -= dataSize % format->BlockAlign();
    if (ConvertibleForm(fileTag, format->bitsPerSample)) {
        out.samples = To16Bit(fileTag, format->bitsPerSample, data, dataSize);
        // The returned format must describe the converted samples, not those of the file.
        out.format.bitsPerSample = 16;
        return out;
    }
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

// Puts a 44-byte header before the samples and a zero pad byte after an odd length: 5 bytes give a
// file of 50, with 42 as the RIFF size and 5 as the data size. With no samples the result is the
// bare header, which is what RunRecording uses.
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
