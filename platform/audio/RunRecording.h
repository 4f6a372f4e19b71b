#pragma once
// What the file sink writes: one WAV file per path for the whole run of the
// program. Every sink that plays into it is a voice; each voice's sound is
// placed at the time it was played, so overlapping sounds are mixed (summed
// and clipped) and silences between them are kept. The file's header is
// valid after every write.
//
// The recording takes the format of its first voice; a later voice with more
// channels, a higher rate or more bits widens it (what was recorded so far is
// converted), so a run with one format is recorded byte for byte.
#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "audio/WavFile.h"
#include "fs/FileOps.h"

namespace plat {

class RunRecording {
public:
    // The recording of a path: the one already made in this run, or a new one
    // (the file is created anew). Null with error set when it cannot be written.
    static std::shared_ptr<RunRecording> For(const std::filesystem::path& path, std::string* error);

    // A new voice of the given format; returns its id.
    int AddVoice(const WaveFormat& format);
    void RemoveVoice(int voice);
    // A voice begins to play at startMs: the first one starts the recording's time.
    void Begin(uint64_t startMs);
    // Mixes bytes of a voice (whole frames) that began to play at startMs on
    // the platform clock. A voice goes on where it left off unless it has been
    // silent for longer than kJoinMs; then it is placed by its start time.
    void Mix(int voice, uint64_t startMs, const uint8_t* data, size_t size);

    const WaveFormat& Format() const { return format_; }
    uint64_t Frames() const { return frames_; }

    // Gaps up to this long between a voice's buffers are taken for a late
    // producer and closed up.
    static constexpr uint64_t kJoinMs = 250;

    explicit RunRecording(std::filesystem::path path);

private:
    struct Voice {
        WaveFormat format;
        bool placed = false;
        uint64_t endMs = 0;       // when its last bytes finished playing
        uint64_t anchor = 0;      // recording frame where its current run began
        uint64_t srcFrames = 0;   // source frames of the run so far
        uint64_t outFrames = 0;   // recording frames written for the run
        int32_t last[2] = {0, 0}; // the run's last source frame
    };

    bool Open();
    void Widen(const WaveFormat& wider);
    void WriteHeader();
    void PatchSizes();
    void WriteAt(uint64_t offset, const void* data, size_t size);
    // Adds frames (as 16-bit values, recording channels) at a recording frame.
    void AddAt(uint64_t frame, const std::vector<int32_t>& samples);

    std::filesystem::path path_;
    FileHandle out_;
    WaveFormat format_;
    bool started_ = false;   // format_ fixed by the first voice
    bool epochSet_ = false;
    uint64_t epochMs_ = 0;   // when the first voice began to play
    uint64_t frames_ = 0;
    std::map<int, Voice> voices_;
    int nextVoice_ = 1;
};

}  // namespace plat
