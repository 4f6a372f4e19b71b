/*
 * Turns the bytes of a song into an SmfInfo, converts between its ticks and milliseconds, and
 * writes small songs back out. UnwrapRmid strips a RIFF wrapper first; ParseSmf then checks the
 * header and hands each track chunk to ReadTrack, which adds tempo events and the last tick to the
 * shared SmfInfo. The tempos are sorted only after the last track, and MsAtTick and TickAtMs rely
 * on that order. Lengths read from the input are checked against the bytes left before they are
 * used.
 */
#include "media/Smf.h"

#include "bytes/ByteReader.h"
#include "bytes/ByteWriter.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace plat {
namespace {

// A variable-length quantity of at most four bytes.
bool ReadVar(std::span<const uint8_t> d, size_t& at, uint32_t& v) {
    // Seven bits per byte, high group first, the top bit meaning more follows: 81 48 gives (1 <<
    // 7) | 0x48 = 200. A fourth byte that still has the top bit set fails.
    v = 0;
    for (int i = 0; i < 4; ++i) {
        if (at >= d.size()) return false;
        const uint8_t b = d[at++];
        v = (v << 7) | (b & 0x7F);
        if (!(b & 0x80)) return true;
    }
    return false;
}

bool Fail(std::string* error, const char* why) {
    if (error) *error = why;
    return false;
}

// Walks one track: its last tick and its tempo events.
bool ReadTrack(std::span<const uint8_t> d, SmfInfo& info, std::string* error) {
    size_t at = 0;
    uint64_t tick = 0;
    uint8_t running = 0;
    while (at < d.size()) {
        uint32_t delta = 0;
        if (!ReadVar(d, at, delta)) return Fail(error, "bad delta time");
        tick += delta;
        // Checked at every event, so the casts of tick to 32 bits below lose nothing.
        if (tick > 0x0FFFFFFF) return Fail(error, "song too long");
        if (at >= d.size()) return Fail(error, "track cut short");
        uint8_t status = d[at];
        if (status & 0x80) {
            ++at;
        } else {
            // Running status: a channel event may leave out its status byte and reuse the last
            // one. Zero means there is none to reuse, at the track's start or after a meta or
            // sysex event.
            if (!running) return Fail(error, "data byte without status");
            status = running;
        }
        if (status == 0xFF) {
            if (at >= d.size()) return Fail(error, "meta event cut short");
            const uint8_t type = d[at++];
            uint32_t len = 0;
            if (!ReadVar(d, at, len) || len > d.size() - at) return Fail(error, "meta event cut short");
            if (type == 0x51 && len == 3) {
                // Microseconds per quarter note: 07 A1 20 is 500000, or 120 beats per minute. Zero
                // is dropped because TickAtMs and Tempo divide by this value.
                const uint32_t us = ByteReader(d).From(at).U24Be();
                if (us > 0) info.tempos.push_back({uint32_t(tick), us});
            }
            at += len;
            info.lastTick = std::max(info.lastTick, uint32_t(tick));
            // End of track: whatever follows in the chunk is ignored.
            if (type == 0x2F) return true;
            running = 0;
        } else if (status == 0xF0 || status == 0xF7) {
            uint32_t len = 0;
            if (!ReadVar(d, at, len) || len > d.size() - at) return Fail(error, "sysex cut short");
            at += len;
            running = 0;
            info.lastTick = std::max(info.lastTick, uint32_t(tick));
        } else if (status >= 0xF0) {
            return Fail(error, "system message in a file");
        } else {
            running = status;
            const uint8_t kind = status & 0xF0;
            // Program change and channel pressure carry one data byte, the other channel events
            // two.
            const size_t need = (kind == 0xC0 || kind == 0xD0) ? 1 : 2;
            if (need > d.size() - at) return Fail(error, "event cut short");
            for (size_t i = 0; i < need; ++i)
                if (d[at + i] & 0x80) return Fail(error, "bad data byte");
            at += need;
            info.lastTick = std::max(info.lastTick, uint32_t(tick));
        }
    }
    return true;  // a missing end-of-track event is tolerated
}

// Collects the groups low first and pushes them in reverse: 200 is stored as 48, 81 and written as
// 81 48. Five bytes hold any 32-bit value.
void PutVar(std::vector<uint8_t>& v, uint32_t x) {
    uint8_t b[5];
    int n = 0;
    b[n++] = x & 0x7F;
    while (x >>= 7) b[n++] = uint8_t(0x80 | (x & 0x7F));
    while (n) v.push_back(b[--n]);
}

}  // namespace

// Adds up the stretches between tempo changes, each at its own tempo. With 96 ticks per quarter,
// 500000 us from tick 0 and 250000 us from tick 96, tick 192 lies at 500 + 250 = 750 ms.
double SmfInfo::MsAtTick(uint32_t tick) const {
    if (smpte) {
        const double fps = smpteFps == 29 ? 29.97 : smpteFps;
        return ticksPerFrame > 0 && fps > 0 ? tick * 1000.0 / (fps * ticksPerFrame) : 0;
    }
    if (ticksPerQuarter == 0) return 0;
    double ms = 0;
    // The default of 120 beats per minute holds until the first tempo event.
    uint32_t from = 0, us = 500000;
    for (const auto& t : tempos) {
        if (t.tick >= tick) break;
        ms += double(t.tick - from) * us / 1000.0 / ticksPerQuarter;
        from = t.tick;
        us = t.usPerQuarter;
    }
    return ms + double(tick - from) * us / 1000.0 / ticksPerQuarter;
}

// Walks the same stretches as MsAtTick, stops in the one holding ms and rounds down. In the
// example there, 625 ms is 125 ms past tick 96, which gives 96 + 48 = 144. The cap at 4.0e9 keeps
// the result within 32 bits.
uint32_t SmfInfo::TickAtMs(double ms) const {
    if (ms <= 0) return 0;
    if (smpte) {
        const double fps = smpteFps == 29 ? 29.97 : smpteFps;
        return uint32_t(std::min(ms * fps * ticksPerFrame / 1000.0, 4.0e9));
    }
    if (ticksPerQuarter == 0) return 0;
    double at = 0;
    uint32_t from = 0, us = 500000;
    for (const auto& t : tempos) {
        const double next = at + double(t.tick - from) * us / 1000.0 / ticksPerQuarter;
        if (next > ms) break;
        at = next;
        from = t.tick;
        us = t.usPerQuarter;
    }
    return uint32_t(std::min(from + (ms - at) * 1000.0 * ticksPerQuarter / us, 4.0e9));
}

std::string SmfInfo::DivisionType() const {
    if (!smpte) return "PPQN";
    switch (smpteFps) {
    case 24: return "SMPTE 24 Frame";
    case 25: return "SMPTE 25 Frame";
    case 29: return "SMPTE 30 Drop Frame";
    default: return "SMPTE 30 Frame";
    }
}

uint32_t SmfInfo::Tempo() const {
    if (smpte) return uint32_t(smpteFps == 29 ? 30 : smpteFps);
    // The opening tempo only: a song whose first tempo event comes after tick 0 starts at the
    // default.
    const uint32_t us = tempos.empty() || tempos.front().tick != 0 ? 500000 : tempos.front().usPerQuarter;
    return uint32_t(std::lround(60000000.0 / us));
}

// The result is a view into `bytes`, which must outlive it.
std::optional<std::span<const uint8_t>> UnwrapRmid(std::span<const uint8_t> bytes) {
    if (bytes.size() < 4 || std::memcmp(bytes.data(), "RIFF", 4) != 0) return bytes;
    if (bytes.size() < 12 || std::memcmp(bytes.data() + 8, "RMID", 4) != 0) return std::nullopt;
    const ByteReader rd(bytes);
    const size_t end = std::min<size_t>(bytes.size(), size_t(8) + rd.U32At(4));
    size_t at = 12;
    while (at + 8 <= end) {
        const uint32_t len = rd.U32At(at + 4);
        if (len > end - at - 8) return std::nullopt;
        if (std::memcmp(bytes.data() + at, "data", 4) == 0) return bytes.subspan(at + 8, len);
        // RIFF chunks start at even offsets, so an odd length has one pad byte it does not count:
        // length 5 advances 8 + 5 + 1 = 14.
        at += 8 + size_t(len) + (len & 1);
    }
    return std::nullopt;
}

std::optional<SmfInfo> ParseSmf(std::span<const uint8_t> d, std::string* error) {
    SmfInfo info;
    const ByteReader rd(d);
    if (d.size() < 14 || std::memcmp(d.data(), "MThd", 4) != 0) {
        Fail(error, "not a MIDI file");
        return std::nullopt;
    }
    const uint32_t hlen = rd.U32BeAt(4);
    if (hlen < 6 || hlen > d.size() - 8) {
        Fail(error, "header cut short");
        return std::nullopt;
    }
    info.format = rd.U16BeAt(8);
    info.tracks = rd.U16BeAt(10);
    const uint16_t div = rd.U16BeAt(12);
    if (info.format > 2) {
        Fail(error, "unknown format");
        return std::nullopt;
    }
    if (div & 0x8000) {
        info.smpte = true;
        // The high byte is the negated frame rate: E7 28 means 25 frames of 40 ticks, one tick per
        // millisecond.
        info.smpteFps = -int(int8_t(div >> 8));
        info.ticksPerFrame = div & 0xFF;
        if ((info.smpteFps != 24 && info.smpteFps != 25 && info.smpteFps != 29 && info.smpteFps != 30) ||
            info.ticksPerFrame == 0) {
            Fail(error, "bad SMPTE division");
            return std::nullopt;
        }
    } else {
        info.ticksPerQuarter = div;
        if (div == 0) {
            Fail(error, "zero division");
            return std::nullopt;
        }
    }
    // A header longer than six bytes is accepted and its extra bytes are skipped.
    size_t at = 8 + size_t(hlen);
    uint16_t found = 0;
    // `at` never passes d.size(), so the subtraction cannot wrap. Chunks other than MTrk are
    // stepped over without counting.
    while (found < info.tracks && d.size() - at >= 8) {
        const uint32_t len = rd.U32BeAt(at + 4);
        if (len > d.size() - at - 8) {
            Fail(error, "track cut short");
            return std::nullopt;
        }
        if (std::memcmp(d.data() + at, "MTrk", 4) == 0) {
            if (!ReadTrack(d.subspan(at + 8, len), info, error)) return std::nullopt;
            ++found;
        }
        at += 8 + size_t(len);
    }
    if (found == 0) {
        Fail(error, "no track");
        return std::nullopt;
    }
    // Fewer tracks than the header promised are accepted; the count becomes what was found.
    info.tracks = found;
    // Stable, so of several tempos at one tick the last one read governs the time that follows.
    std::stable_sort(info.tempos.begin(), info.tempos.end(),
                     [](const SmfTempo& a, const SmfTempo& b) { return a.tick < b.tick; });
    return info;
}

// Notes play one after another, each delta counting from the previous note's release. Only the low
// 24 bits of usPerQuarter are written, and ticksPerQuarter must be 1 to 0x7FFF, or ParseSmf would
// refuse it or take it for an SMPTE division.
std::vector<uint8_t> BuildSmf(uint16_t ticksPerQuarter, uint32_t usPerQuarter, std::span<const SmfNote> notes,
                              uint8_t program) {
    std::vector<uint8_t> trk;
    auto event = [&](uint32_t delta, std::initializer_list<uint8_t> bytes) {
        PutVar(trk, delta);
        trk.insert(trk.end(), bytes);
    };
    event(0, {0xFF, 0x51, 0x03, uint8_t(usPerQuarter >> 16), uint8_t(usPerQuarter >> 8), uint8_t(usPerQuarter)});
    event(0, {0xC0, uint8_t(program & 0x7F)});
    for (const auto& n : notes) {
        // Masked to seven bits, since a data byte with its top bit set would read as a status.
        event(n.delta, {0x90, uint8_t(n.key & 0x7F), uint8_t(n.velocity & 0x7F)});
        event(n.length, {0x80, uint8_t(n.key & 0x7F), 0x40});
    }
    event(0, {0xFF, 0x2F, 0x00});
    std::vector<uint8_t> out = {'M', 'T', 'h', 'd'};
    ByteWriter(out).U32Be(6);
    out.insert(out.end(), {0, 0, 0, 1, uint8_t(ticksPerQuarter >> 8), uint8_t(ticksPerQuarter)});
    out.insert(out.end(), {'M', 'T', 'r', 'k'});
    ByteWriter(out).U32Be(uint32_t(trk.size()));
    out.insert(out.end(), trk.begin(), trk.end());
    return out;
}

std::vector<uint8_t> BuildRmid(std::span<const uint8_t> smf) {
    std::vector<uint8_t> out = {'R', 'I', 'F', 'F'};
    const uint32_t pad = smf.size() & 1;
    // The pad byte counts in the RIFF size but not in the data length: 35 bytes give 48 and 35.
    ByteWriter(out).U32(uint32_t(4 + 8 + smf.size() + pad));
    out.insert(out.end(), {'R', 'M', 'I', 'D', 'd', 'a', 't', 'a'});
    ByteWriter(out).U32(uint32_t(smf.size()));
    out.insert(out.end(), smf.begin(), smf.end());
    if (pad) out.push_back(0);
    return out;
}

}  // namespace plat
