/*
 * Turns player calls into MCI command strings for one sequencer device under a fixed alias, and
 * hands them to Send. Open first closes a device still held, and open_ becomes true only if the
 * open command returns 0. Without an open device, Play, Pause and Stop send nothing and return 0.
 */
#include "Music.h"

namespace pelto {

namespace {
constexpr const char* kAlias = "peltomusic";
std::string Cmd(const char* verb, const char* rest = "") { return std::string(verb) + " " + kAlias + rest; }
}  // namespace

uint32_t TMusicPlayer::Open() {
    Close();
    if (!Send) return 0;
    std::string name = FileName;
    // A quote inside the name would end the quoted path early and turn the rest into command
    // words.
    if (name.find('"') != std::string::npos) return 275;  // MCIERR_FILE_NOT_FOUND
    uint32_t rc = Send("open \"" + name + "\" type sequencer alias " + kAlias, nullptr);
    open_ = rc == 0;
    return rc;
}

uint32_t TMusicPlayer::Play() {
    if (!open_ || !Send) return 0;
    std::string pos, len;
    Send(Cmd("status", " position"), &pos);
    Send(Cmd("status", " length"), &len);
    if (Mode() == TPlayerMode::Paused) return Send(Cmd("resume", " notify"), nullptr);
    // Position and length are compared as text; when equal, the tune is at its end and must
    // restart from 0.
    if (!len.empty() && pos == len) return Send(Cmd("play", " from 0 notify"), nullptr);
    return Send(Cmd("play", " notify"), nullptr);
}

uint32_t TMusicPlayer::Pause() { return open_ && Send ? Send(Cmd("pause"), nullptr) : 0; }

uint32_t TMusicPlayer::Stop() { return open_ && Send ? Send(Cmd("stop"), nullptr) : 0; }

void TMusicPlayer::Close() {
    if (open_ && Send) Send(Cmd("close"), nullptr);
    open_ = false;
}

TPlayerMode TMusicPlayer::Mode() {
    if (!open_ || !Send) return TPlayerMode::NotOpen;
    std::string reply;
    if (Send(Cmd("status", " mode"), &reply) != 0) return TPlayerMode::NotOpen;
    // Any other successful reply counts as Stopped.
    if (reply == "playing") return TPlayerMode::Playing;
    if (reply == "paused") return TPlayerMode::Paused;
    return TPlayerMode::Stopped;
}

}  // namespace pelto
