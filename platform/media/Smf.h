#pragma once
// Standard MIDI files (MThd + MTrk chunks, formats 0-2) and RIFF RMID wrappers:
// what the sequencer reports about a song (length, division type, tempo) and
// the tempo map that turns milliseconds into ticks. Plain bytes, no I/O.
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace plat {

struct SmfTempo {
    uint32_t tick = 0;
    uint32_t usPerQuarter = 500000;
};

struct SmfInfo {
    uint16_t format = 0;
    uint16_t tracks = 0;
    bool smpte = false;
    uint16_t ticksPerQuarter = 0;  // PPQN files
    int smpteFps = 0;              // 24, 25, 29 (drop frame) or 30
    int ticksPerFrame = 0;
    uint32_t lastTick = 0;           // tick of the latest event of any track
    std::vector<SmfTempo> tempos;    // sorted by tick; the first is at tick 0

    // Milliseconds from the start to a tick, and back.
    double MsAtTick(uint32_t tick) const;
    uint32_t TickAtMs(double ms) const;
    double LengthMs() const { return MsAtTick(lastTick); }
    // MCI's answers: "PPQN", "SMPTE 24 Frame", ...; beats per minute (PPQN) or frames per second.
    std::string DivisionType() const;
    uint32_t Tempo() const;
};

// The SMF inside a RIFF RMID file (its "data" chunk); the bytes themselves when
// they are not RIFF; nothing for a RIFF file of another form or a cut chunk.
std::optional<std::span<const uint8_t>> UnwrapRmid(std::span<const uint8_t> bytes);
// Reads a standard MIDI file; nothing (and a reason) when it is not one.
std::optional<SmfInfo> ParseSmf(std::span<const uint8_t> bytes, std::string* error = nullptr);

// Writes a format-0 file of notes (tests, demo assets): each note is
// {delta ticks before it, key, velocity, length in ticks}, on channel 0.
struct SmfNote {
    uint32_t delta = 0;
    uint8_t key = 60;
    uint8_t velocity = 100;
    uint32_t length = 96;
};
std::vector<uint8_t> BuildSmf(uint16_t ticksPerQuarter, uint32_t usPerQuarter, std::span<const SmfNote> notes,
                              uint8_t program = 0);
// Wraps an SMF into a RIFF RMID file.
std::vector<uint8_t> BuildRmid(std::span<const uint8_t> smf);

}  // namespace plat
