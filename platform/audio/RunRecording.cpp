/*
 * Keeps one WAV file per path and mixes voices into it in place, reading back what overlaps and
 * rewriting the sum. Mix decodes a voice's bytes to 16-bit values, resamples them to the
 * recording's rate and hands them to AddAt, which adds, fills gaps with silence and appends.
 * AddVoice must come before Mix, as it fixes or widens the format. One mutex guards the table of
 * recordings and the voices of them all; the private helpers run with it held and must not lock it
 * again.
 */
#include "audio/RunRecording.h"

#include "bytes/ByteReader.h"
#include "fs/FileOps.h"

#include <algorithm>
#include <mutex>

namespace plat {
namespace {

// The size of the header BuildWav writes, and so the file offset of frame 0.
constexpr uint64_t kDataStart = 44;

// Frames as 16-bit values, mapped from the source's channels to `channels`.
std::vector<int32_t> Decode(const WaveFormat& f, const uint8_t* data, size_t frames, int channels) {
    std::vector<int32_t> out(frames * size_t(channels));
    const size_t align = f.BlockAlign();
    for (size_t i = 0; i < frames; ++i) {
        const uint8_t* p = data + i * align;
        int32_t s[2];
        for (int c = 0; c < f.channels; ++c)
            s[c] = f.bitsPerSample == 8 ? (int32_t(p[c]) - 128) * 256 : int32_t(int16_t(ByteReader::Le16(p + 2 * c)));
        if (f.channels == 1) s[1] = s[0];
        if (channels == 1) {
            // Stereo goes to mono as the mean of both sides, which cannot leave the 16-bit range.
            out[i] = f.channels == 1 ? s[0] : (s[0] + s[1]) / 2;
        } else {
            out[2 * i] = s[0];
            out[2 * i + 1] = s[1];
        }
    }
    return out;
}

std::vector<uint8_t> Encode(const WaveFormat& f, const std::vector<int32_t>& samples) {
    std::vector<uint8_t> out(samples.size() * (f.bitsPerSample / 8));
    for (size_t i = 0; i < samples.size(); ++i) {
        // Sums of voices may exceed 16 bits; this is where they are clipped.
        const int32_t s = std::clamp(samples[i], -32768, 32767);
        if (f.bitsPerSample == 8) {
            // The reverse of Decode: byte 200 became 72 * 256 = 18432 and comes back as 72 + 128 =
            // 200, so 8-bit sound survives a read and rewrite unchanged.
            out[i] = uint8_t((s >> 8) + 128);
        } else {
            out[2 * i] = uint8_t(s);
            out[2 * i + 1] = uint8_t(s >> 8);
        }
    }
    return out;
}

// Output frame j of a run lies at source frame j * from / to; linear between neighbours.
// Emits from frame `next` on while the source holds both neighbours; `at(i)` gives frame i.
template <class At>
void Resample(uint64_t& next, uint64_t available, uint32_t from, uint32_t to, int channels, At at,
              std::vector<int32_t>& out) {
    // From 11025 to 22050 Hz, frame 3 gives num 33075, so i is 1 and rem 11025: halfway between
    // source frames 1 and 2. If frame 2 has not come yet, the loop returns with `next` still 3,
    // and the next block resumes there.
    for (;; ++next) {
        const uint64_t num = next * from;
        const uint64_t i = num / to;
        const uint64_t rem = num % to;
        if (i >= available || (rem != 0 && i + 1 >= available)) return;
        const int32_t* a = at(i);
        const int32_t* b = rem ? at(i + 1) : a;
        for (int c = 0; c < channels; ++c)
            out.push_back(a[c] + int32_t((int64_t(b[c]) - a[c]) * int64_t(rem) / int64_t(to)));
    }
}

std::mutex g_mutex;

}  // namespace

RunRecording::RunRecording(std::filesystem::path path) : path_(std::move(path)) {}

std::shared_ptr<RunRecording> RunRecording::For(const std::filesystem::path& path, std::string* error) {
    static std::map<std::filesystem::path, std::shared_ptr<RunRecording>> recordings;
    std::lock_guard lock(g_mutex);
    const auto key = AbsolutePathNative(path).lexically_normal();
    // This makes an empty slot for a new path, which is why a failed Open has to erase it again.
    auto& slot = recordings[key];
    // A file removed since (a test's folder) starts a new recording.
    if (slot && QueryPathNative(key, true).kind != EntryKind::Missing) return slot;
    auto r = std::make_shared<RunRecording>(key);
    if (!r->Open()) {
        recordings.erase(key);
        if (error) *error = "cannot write " + path.string();
        return nullptr;
    }
    slot = r;
    return r;
}

bool RunRecording::Open() {
    out_ = OpenNativeFile(path_, NativeAccess{.read = true, .write = true, .create = true, .truncate = true});
    if (!out_) return false;
    // Gives the file a header before any voice exists; the first AddVoice rewrites it with the
    // real format.
    WriteHeader();
    return true;
}

void RunRecording::WriteAt(uint64_t offset, const void* data, size_t size) {
    if (out_.Seek(int64_t(offset), SEEK_SET) >= 0) out_.Write(data, size);
}

void RunRecording::WriteHeader() {
    const auto header = BuildWav(format_, {});
    WriteAt(0, header.data(), kDataStart);
    PatchSizes();
}

void RunRecording::PatchSizes() {
    auto put32 = [this](uint64_t at, uint32_t v) {
        const char b[4] = {char(v), char(v >> 8), char(v >> 16), char(v >> 24)};
        WriteAt(at, b, 4);
    };
    const uint64_t data = frames_ * format_.BlockAlign();
    // The RIFF size counts the 36 header bytes after it, the data and its pad byte: 5 data bytes
    // give 42, while the data size itself stays 5.
    put32(4, uint32_t(36 + data + (data & 1)));
    put32(40, uint32_t(data));
    if (data & 1) {
        // RIFF chunks are padded to even length.
        WriteAt(kDataStart + data, "", 1);
    }
}

int RunRecording::AddVoice(const WaveFormat& f) {
    std::lock_guard lock(g_mutex);
    if (!started_) {
        started_ = true;
        format_ = f;
        WriteHeader();
    } else {
        // The larger value is taken field by field, so the result may match neither voice: 22050
        // Hz 8-bit stereo and 44100 Hz 16-bit mono give 44100 Hz 16-bit stereo.
        const WaveFormat wider{std::max(format_.channels, f.channels), std::max(format_.sampleRate, f.sampleRate),
                               std::max(format_.bitsPerSample, f.bitsPerSample)};
        if (!(wider == format_)) Widen(wider);
    }
    const int id = nextVoice_++;
    voices_[id].format = f;
    return id;
}

void RunRecording::RemoveVoice(int voice) {
    std::lock_guard lock(g_mutex);
    voices_.erase(voice);
}

// Reads the whole recording into memory, converts it and writes it anew, so the cost grows with
// its length.
void RunRecording::Widen(const WaveFormat& wider) {
    const WaveFormat old = format_;
    std::vector<uint8_t> bytes(frames_ * old.BlockAlign());
    out_.ReadAt(int64_t(kDataStart), bytes.data(), bytes.size());
    const auto src = Decode(old, bytes.data(), frames_, wider.channels);
    std::vector<int32_t> converted;
    uint64_t next = 0;
    const int ch = wider.channels;
    // The last source frame has no right neighbour, so 100 frames at 11025 Hz become 199 at 22050
    // Hz, not 200.
    Resample(next, frames_, old.sampleRate, wider.sampleRate, ch, [&](uint64_t i) { return &src[i * ch]; },
             converted);
    // Format and frame count change before the header is written, because WriteHeader computes the
    // sizes from both.
    format_ = wider;
    frames_ = converted.size() / size_t(ch);
    out_.Truncate(0);
    WriteHeader();
    const auto encoded = Encode(format_, converted);
    WriteAt(kDataStart, encoded.data(), encoded.size());
    PatchSizes();
    // Each voice goes on from where it stands, now counted in the new rate.
    for (auto& [id, v] : voices_) {
        if (!v.placed) continue;
        // A run anchored at frame 1000 with 500 frames written goes on at 3000 when the rate
        // doubles. Zeroing srcFrames also keeps `last`, stored in the old channel layout, from
        // being used again.
        v.anchor = (v.anchor + v.outFrames) * wider.sampleRate / old.sampleRate;
        v.srcFrames = v.outFrames = 0;
    }
}

void RunRecording::Begin(uint64_t startMs) {
    std::lock_guard lock(g_mutex);
    if (epochSet_) return;
    epochSet_ = true;
    epochMs_ = startMs;
}

void RunRecording::Mix(int id, uint64_t startMs, const uint8_t* data, size_t size) {
    std::lock_guard lock(g_mutex);
    auto it = voices_.find(id);
    if (it == voices_.end() || !out_) return;
    Voice& v = it->second;
    const size_t n = size / v.format.BlockAlign();
    if (n == 0) return;
    if (!epochSet_) {
        epochSet_ = true;
        epochMs_ = startMs;
    }
    // With endMs at 1000, a buffer starting at 1200 is joined to the run, while one starting at
    // 1300 begins a new run at its own time.
    if (!v.placed || startMs > v.endMs + kJoinMs) {
        v.placed = true;
        // A start 500 ms after the epoch lies at frame 11025 for 22050 Hz; a start before the
        // epoch is placed at frame 0.
        v.anchor = (startMs > epochMs_ ? startMs - epochMs_ : 0) * format_.sampleRate / 1000;
        v.srcFrames = v.outFrames = 0;
    }
    v.endMs = startMs + v.format.DurationMs(size);

    const int ch = format_.channels;
    const auto src = Decode(v.format, data, n, ch);
    const uint64_t base = v.srcFrames;  // source index of src's first frame
    std::vector<int32_t> out;
    const uint64_t first = v.outFrames;
    // Resample may stop for want of a right neighbour, so it can ask for the frame just before
    // this block; that one comes from `last`. It never reaches further back.
    Resample(v.outFrames, base + n, v.format.sampleRate, format_.sampleRate, ch,
             [&](uint64_t i) -> const int32_t* { return i + 1 == base ? v.last : &src[(i - base) * ch]; }, out);
    v.srcFrames = base + n;
    std::copy(src.end() - ch, src.end(), v.last);
    AddAt(v.anchor + first, out);
}

// With 100 frames recorded, 50 frames at frame 80 are split: 20 are summed with what is there, 30
// are appended, and frames_ becomes 130.
void RunRecording::AddAt(uint64_t frame, const std::vector<int32_t>& samples) {
    const size_t align = format_.BlockAlign();
    const int ch = format_.channels;
    const uint64_t count = samples.size() / size_t(ch);
    if (count == 0) return;
    const uint64_t overlap = frame < frames_ ? std::min(count, frames_ - frame) : 0;
    if (overlap) {
        std::vector<uint8_t> bytes(overlap * align);
        out_.ReadAt(int64_t(kDataStart + frame * align), bytes.data(), bytes.size());
        auto sum = Decode(format_, bytes.data(), overlap, ch);
        for (size_t i = 0; i < sum.size(); ++i) sum[i] += samples[i];
        const auto mixed = Encode(format_, sum);
        WriteAt(kDataStart + frame * align, mixed.data(), mixed.size());
    }
    if (overlap < count) {
        // Seeks to the end of the frames, not of the file, so a pad byte from an odd length is
        // overwritten.
        out_.Seek(int64_t(kDataStart + frames_ * align), SEEK_SET);
        // Silence up to where the sound begins.
        const uint8_t quiet = format_.bitsPerSample == 8 ? 0x80 : 0;
        const std::vector<uint8_t> silence(size_t(64) * 1024 - (size_t(64) * 1024) % align, quiet);
        for (uint64_t gap = frame > frames_ ? (frame - frames_) * align : 0; gap > 0;) {
            const size_t k = size_t(std::min<uint64_t>(gap, silence.size()));
            out_.Write(silence.data(), k);
            gap -= k;
        }
        const std::vector<int32_t> rest(samples.begin() + std::ptrdiff_t(overlap * ch), samples.end());
        const auto bytes = Encode(format_, rest);
        out_.Write(bytes.data(), bytes.size());
        frames_ = frame + count;
    }
    PatchSizes();
}

}  // namespace plat
