#include <fluidsynth.h>

#include <cmath>
#include <cstdlib>
#include <iterator>
#include <vector>

#include "fs/FileOps.h"
#include "media/Mci.h"
#include "media/MciBackends.h"
#include "media/Smf.h"
#include "media/SoundFont.h"

namespace plat {
namespace {

constexpr uint32_t kRate = 44100;
// The synthesizer's own default (0.2) leaves General MIDI some 18 dB below
// sampled sounds; this brings a song to their level.
constexpr double kSynthGain = 1.6;
// Above this level (of full scale) samples are bent softly towards full scale
// instead of clipping where many voices sound at once.
constexpr float kKnee = 0.75f;

int16_t ToPcm16(float x) {
    const float a = std::fabs(x);
    if (a > kKnee) x = std::copysign(kKnee + (1.0f - kKnee) * std::tanh((a - kKnee) / (1.0f - kKnee)), x);
    return int16_t(std::lrint(x * 32767.0f));
}

// One synthesizer with the General MIDI font for the process: loading the
// font takes a while, and MCI has one sequencer.
struct Synth {
    fluid_settings_t* settings = nullptr;
    fluid_synth_t* synth = nullptr;
    const void* owner = nullptr;  // the device that rendered last
    bool tried = false;
};

Synth& TheSynth() {
    static Synth s;
    if (s.tried) return s;
    s.tried = true;
    for (int level : {FLUID_PANIC, FLUID_ERR, FLUID_WARN, FLUID_INFO, FLUID_DBG})
        fluid_set_log_function(level, nullptr, nullptr);
    const std::string font = SoundFontPath();
    if (font.empty()) return s;
    s.settings = new_fluid_settings();
    fluid_settings_setnum(s.settings, "synth.sample-rate", kRate);
    fluid_settings_setstr(s.settings, "player.timing-source", "sample");
    fluid_settings_setint(s.settings, "synth.lock-memory", 0);
    fluid_settings_setnum(s.settings, "synth.gain", kSynthGain);
    s.synth = new_fluid_synth(s.settings);
    if (!s.synth || fluid_synth_sfload(s.synth, font.c_str(), 1) == FLUID_FAILED) {
        if (s.synth) delete_fluid_synth(s.synth);
        delete_fluid_settings(s.settings);
        s.synth = nullptr;
        s.settings = nullptr;
    }
    return s;
}

class Sequencer : public PcmStreamBackend {
public:
    Sequencer(std::vector<uint8_t> smf, SmfInfo info)
        : PcmStreamBackend(WaveFormat{2, kRate, 16}, uint64_t(std::ceil(info.LengthMs() * kRate / 1000.0))),
          smf_(std::move(smf)), info_(std::move(info)) {}
    ~Sequencer() override {
        Stop();
        Drop();
    }

    std::optional<std::string> StatusItem(const std::string& item) const override {
        if (item == "division type") return info_.DivisionType();
        if (item == "tempo") return std::to_string(info_.Tempo());
        if (item == "port") return std::string("0");
        return std::nullopt;
    }

protected:
    void Reposition(uint64_t frame) override {
        Synth& s = TheSynth();
        Drop();
        fluid_synth_system_reset(s.synth);
        s.owner = this;
        player_ = new_fluid_player(s.synth);
        fluid_player_add_mem(player_, smf_.data(), smf_.size());
        fluid_player_play(player_);
        if (frame > 0) fluid_player_seek(player_, int(info_.TickAtMs(double(frame) * 1000.0 / kRate)));
    }

    void Render(uint64_t, uint32_t count, uint8_t* out) override {
        Synth& s = TheSynth();
        if (s.owner != this || !player_) {
            std::fill(out, out + size_t(count) * 4, uint8_t(0));
            return;
        }
        mix_.resize(size_t(count) * 2);
        fluid_synth_write_float(s.synth, int(count), mix_.data(), 0, 2, mix_.data(), 1, 2);
        for (size_t i = 0; i < mix_.size(); ++i) {
            const int16_t v = ToPcm16(mix_[i]);
            out[2 * i] = uint8_t(v & 0xFF);
            out[2 * i + 1] = uint8_t((v >> 8) & 0xFF);
        }
    }

private:
    void Drop() {
        if (!player_) return;
        fluid_player_stop(player_);
        delete_fluid_player(player_);
        player_ = nullptr;
        Synth& s = TheSynth();
        if (s.owner == this) s.owner = nullptr;
    }

    std::vector<uint8_t> smf_;
    SmfInfo info_;
    fluid_player_t* player_ = nullptr;
    std::vector<float> mix_;
};

}  // namespace

std::string SoundFontPath() {
    if (const char* env = std::getenv("QMV_SOUNDFONT"); env && *env) return env;
    for (const char* p : {"/usr/share/sounds/sf2/FluidR3_GM.sf2", "/usr/share/sounds/sf2/default-GM.sf2"}) {
        if (OpenNativeFile(p, NativeAccess{})) return p;
    }
    return {};
}

bool HasMidiSynth() { return TheSynth().synth != nullptr; }

std::unique_ptr<MciBackend> OpenSequencer(const MciOpenRequest& req, uint32_t* error) {
    const std::optional<std::string> file = ReadWholeFileNative(req.file);
    if (!file) {
        *error = MCIERR_FILE_READ;
        return nullptr;
    }
    const std::vector<uint8_t> bytes(file->begin(), file->end());
    const auto smf = UnwrapRmid(bytes);
    const auto info = smf ? ParseSmf(*smf) : std::nullopt;
    if (!info) {
        *error = MCIERR_INVALID_FILE;
        return nullptr;
    }
    if (!TheSynth().synth) {
        *error = MCIERR_CANNOT_LOAD_DRIVER;
        return nullptr;
    }
    return std::make_unique<Sequencer>(std::vector<uint8_t>(smf->begin(), smf->end()), *info);
}

}  // namespace plat
