#pragma once
// The game's sounds, music and help page, made by code.
#include <cstdint>
#include <string>
#include <vector>

namespace pelto::media {

// "drop.wav", "rotate.wav", "move.wav", "disapp.wav": 16-bit mono 22050 Hz files.
std::vector<uint8_t> SoundFile(const std::string& name);

// A format-1 standard MIDI file writer: tracks of timed events.
class TMidiWriter {
public:
    explicit TMidiWriter(uint16_t ticksPerQuarter) : division_(ticksPerQuarter) {}
    int AddTrack();  // index of the new track
    void Tempo(int track, uint32_t tick, uint32_t usPerQuarter);
    void TrackName(int track, const std::string& name);
    void Program(int track, uint32_t tick, int channel, int program);
    void Controller(int track, uint32_t tick, int channel, int number, int value);
    void Note(int track, uint32_t tick, int channel, int key, int velocity, uint32_t length);
    std::vector<uint8_t> Build() const;

private:
    struct TEvent {
        uint32_t tick;
        int order;  // note-offs before note-ons at one tick
        std::vector<uint8_t> bytes;
    };
    void Add(int track, uint32_t tick, int order, std::vector<uint8_t> bytes);
    uint16_t division_;
    std::vector<std::vector<TEvent>> tracks_;
    int serial_ = 0;
};

// The game's tune: a one-minute loop of melody, bass and drums.
std::vector<uint8_t> ThemeMidi();
inline constexpr uint32_t kThemeMs = 60000;

// The help page (both languages, UTF-8 HTML).
std::string HelpPage();

}  // namespace pelto::media
