#pragma once
// The music player: one MIDI file on the sequencer, driven by MCI command
// strings through a sender the window supplies (tests record instead).
#include <cstdint>
#include <functional>
#include <string>

namespace pelto {

enum class TPlayerMode { NotOpen, Stopped, Playing, Paused };

class TMusicPlayer {
public:
    // Sends one command; returns 0 or an MCI error code.
    std::function<uint32_t(const std::string& command, std::string* reply)> Send;

    std::string FileName;  // Windows form
    // Closes what is open, opens FileName; the error code of the open.
    uint32_t Open();
    // Plays from the start when stopped at the end, else on; asks for a notification.
    uint32_t Play();
    uint32_t Pause();
    uint32_t Stop();
    void Close();
    TPlayerMode Mode();
    bool IsOpen() const { return open_; }

private:
    bool open_ = false;
};

}  // namespace pelto
