/*
 * Reads and writes the sound library format: an 8-byte head, then for each sound a 44-byte record
 * followed by its samples. Load collects the sounds in a local list and keeps it only when the
 * whole file parses; as the old list is cleared first, a failed load leaves the library empty.
 */
#include "audio/SoundLib.h"

#include "bytes/ByteReader.h"
#include "bytes/ByteWriter.h"
#include "fs/FileOps.h"

namespace plat {

namespace {
bool Fail(std::string* e, const char* why) { if (e) *e = why; return false; }
}  // namespace

bool TDGCSoundLib::Load(std::span<const uint8_t> b, int minSounds, std::string* error) {
    sounds_.clear();
    if (b.size() < 8) return Fail(error, "file too short");
    const ByteReader r(b);
    auto up = [](uint8_t c) { return c >= 'a' && c <= 'z' ? uint8_t(c - 32) : c; };
    if (up(b[0]) != 'S' || up(b[1]) != 'L' || b[2] != '1' || b[3] != '0') return Fail(error, "not a sound library");
    const int32_t m = int32_t(r.U32At(4));
    if (m < 0) return Fail(error, "negative sound count");
    if (m < minSounds) return Fail(error, "too few sounds");
    size_t pos = 8;
    // Checked before reserve, so a false count cannot ask for huge memory: a 100-byte file has
    // room for 92 / 44 = 2 records, and a count of 3 is refused.
    if (size_t(m) > (b.size() - pos) / 44) return Fail(error, "sound count beyond the file");
    std::vector<TDGCLibSound> out;
    out.reserve(size_t(m));
    for (int32_t i = 0; i < m; ++i) {
        // Still needed after the count check, because the samples of earlier sounds use up room
        // too.
        if (b.size() - pos < 44) return Fail(error, "truncated sound header");
        TDGCLibSound s;
        const uint16_t tag = r.U16At(pos);
        s.format.channels = r.U16At(pos + 2);
        s.format.sampleRate = r.U32At(pos + 4);
        s.format.bitsPerSample = r.U16At(pos + 14);
        if (tag != 1 || !s.format.IsValid()) return Fail(error, "not 8/16-bit PCM");
        s.pan = int32_t(r.U32At(pos + 32));
        s.volume = int32_t(r.U32At(pos + 36));
        const int32_t d = int32_t(r.U32At(pos + 40));
        pos += 44;
        if (d < 0 || size_t(d) > b.size() - pos) return Fail(error, "bad data length");
        // Only whole frames are kept, but pos moves by the full length: 10 bytes of 16-bit stereo
        // keep 8 and skip 10.
        const size_t whole = size_t(d) / s.format.BlockAlign() * s.format.BlockAlign();
        s.data.assign(b.begin() + long(pos), b.begin() + long(pos + whole));
        pos += size_t(d);
        out.push_back(std::move(s));
    }
    sounds_ = std::move(out);
    return true;
}

bool TDGCSoundLib::LoadFile(const std::string& nativePath, int minSounds, std::string* error) {
    std::string cause;
    const std::optional<std::string> file = ReadWholeFileNative(nativePath, &cause);
    if (!file) return Fail(error, ("cannot read " + nativePath + ": " + cause).c_str());
    const std::vector<uint8_t> bytes(file->begin(), file->end());
    return Load(bytes, minSounds, error);
}

std::string TDGCSoundLib::Build(const std::vector<TDGCLibSound>& sounds) {
    std::string out = "SL10";
    ByteWriter w(out);
    w.U32(uint32_t(sounds.size()));
    for (const TDGCLibSound& s : sounds) {
        w.U16(1).U16(s.format.channels).U32(s.format.sampleRate).U32(s.format.BytesPerSecond());
        w.U16(uint16_t(s.format.BlockAlign())).U16(s.format.bitsPerSample).U16(0).U16(0);
        // Twenty bytes are written so far; these twelve bring pan to offset 32, where Load reads
        // it.
        out.append(12, '\0');
        w.U32(uint32_t(s.pan)).U32(uint32_t(s.volume)).U32(uint32_t(s.data.size()));
        out.append(reinterpret_cast<const char*>(s.data.data()), s.data.size());
    }
    return out;
}

}  // namespace plat
