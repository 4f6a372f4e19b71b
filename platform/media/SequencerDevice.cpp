#include <QCoreApplication>
#include <dlfcn.h>
#include <fluidsynth.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <cstdio>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "fs/FileOps.h"
#include "media/Mci.h"
#include "media/MciBackends.h"
#include "media/Smf.h"
#include "media/SoundFont.h"
#include "sys/ProgramStart.h"

namespace plat {
namespace {

constexpr uint32_t kRate = 44100;
// The synthesizer's own default (0.2) leaves General MIDI some 18 dB below
// sampled sounds; this brings a song to their level.
constexpr double kSynthGain = 1.6;
int16_t ToPcm16(float x) { return int16_t(std::lrint(std::clamp(x, -1.0f, 1.0f) * 32767.0f)); }

// Keeps the mix below kCeiling where many voices sound at once, without
// cutting a wave flat: each frame is looked at kLookAhead frames before it
// is given out, the gain falls smoothly to what the loudest frame ahead
// needs and comes back slowly after it. Both channels share the gain.
class PeakLimiter {
public:
    static constexpr int kLookAhead = 64;  // 1.5 ms
    static constexpr float kCeiling = 0.9f;

    PeakLimiter() { Reset(); }
    void Reset() {
        need_.fill(1.0f);
        held_.fill(1.0);
        delay_.fill(0.0f);
        sum_ = kLookAhead;
        envelope_ = 1.0f;
        at_ = 0;
    }
    // Takes one frame in place and gives back the frame kLookAhead - 1 frames before it.
    void Process(float& left, float& right) {
        const float peak = std::max(std::fabs(left), std::fabs(right));
        need_[at_] = peak > kCeiling ? kCeiling / peak : 1.0f;
        // Falls at once to the least gain ahead, comes back with a 100 ms time constant.
        const float least = *std::min_element(need_.begin(), need_.end());
        envelope_ = std::min(least, envelope_ + (1.0f - envelope_) * kRelease);
        // Averaged over the look-ahead: at a peak every averaged value already
        // holds that peak's need, so the gain is at most what it needs.
        sum_ += double(envelope_) - held_[at_];
        held_[at_] = envelope_;
        const float gain = float(sum_ / kLookAhead);
        delay_[2 * at_] = left;
        delay_[2 * at_ + 1] = right;
        at_ = (at_ + 1) % kLookAhead;
        left = delay_[2 * at_] * gain;
        right = delay_[2 * at_ + 1] * gain;
    }

private:
    static constexpr float kRelease = 1.0f / (0.1f * kRate);
    std::array<float, kLookAhead> need_{};
    std::array<double, kLookAhead> held_{};
    std::array<float, 2 * kLookAhead> delay_{};
    double sum_ = 0;
    float envelope_ = 1.0f;
    int at_ = 0;
};

// The synthesizer's library, opened when the run first needs it (with some
// forty libraries of its own it would be most of a start's loading).
#define QMV_FLUID_ENTRIES(X)                                                                                      \
    X(fluid_set_log_function) X(new_fluid_settings) X(delete_fluid_settings) X(fluid_settings_setnum)             \
    X(fluid_settings_setstr) X(fluid_settings_setint) X(new_fluid_synth) X(delete_fluid_synth) X(fluid_synth_sfload) \
    X(fluid_synth_system_reset) X(fluid_synth_write_float) X(new_fluid_player) X(delete_fluid_player)           \
    X(fluid_player_add_mem) X(fluid_player_play) X(fluid_player_seek) X(fluid_player_stop)

struct FluidLibrary {
#define QMV_FLUID_POINTER(name) decltype(&::name) name = nullptr;
    QMV_FLUID_ENTRIES(QMV_FLUID_POINTER)
#undef QMV_FLUID_POINTER
};

// The entries, or none when the library or one of them is missing (one line on
// standard error then, once).
const FluidLibrary* Fluid() {
    static const std::optional<FluidLibrary> lib = []() -> std::optional<FluidLibrary> {
        void* handle = dlopen(QMV_FLUIDSYNTH_LIBRARY, RTLD_NOW | RTLD_LOCAL);
        FluidLibrary f;
        bool whole = handle != nullptr;
#define QMV_FLUID_RESOLVE(name) \
    whole = whole && (f.name = reinterpret_cast<decltype(&::name)>(dlsym(handle, #name))) != nullptr;
        QMV_FLUID_ENTRIES(QMV_FLUID_RESOLVE)
#undef QMV_FLUID_RESOLVE
        if (whole) {
            // Its OpenMP, loaded with it, on this thread, which loads the font.
            FitOpenMpToAddressLimit(handle);
            return f;
        }
        const char* cause = dlerror();
        const unsigned long long limit = AddressSpaceLimit();
        std::fprintf(stderr, "%s: MIDI: %s%s\n", qPrintable(QCoreApplication::applicationName()),
                     cause ? cause : QMV_FLUIDSYNTH_LIBRARY ": an entry is missing",
                     limit ? (" (ulimit -v " + std::to_string(limit / 1024) + ")").c_str() : "");
        std::fflush(stderr);
        return std::nullopt;
    }();
    return lib ? &*lib : nullptr;
}
#undef QMV_FLUID_ENTRIES

// One synthesizer with the General MIDI font for the process: loading the
// font takes a while, and MCI has one sequencer.
struct Synth {
    fluid_settings_t* settings = nullptr;
    fluid_synth_t* synth = nullptr;
    const FluidLibrary* lib = nullptr;  // there whenever synth is
    const void* owner = nullptr;  // the device that rendered last
    FileHandle font;              // the font's file, which the synthesizer reads by /proc/self/fd/N
    bool tried = false;
};

Synth& TheSynth() {
    static Synth s;
    if (s.tried) return s;
    s.tried = true;
    // FluidSynth opens a font by its name and would wait for ever on a FIFO:
    // it reads the file opened here (a regular file only, never waiting).
    const std::string font = SoundFontPath();
    if (font.empty()) return s;
    const FluidLibrary* fl = Fluid();
    if (!fl) return s;
    s.lib = fl;
    for (int level : {FLUID_PANIC, FLUID_ERR, FLUID_WARN, FLUID_INFO, FLUID_DBG})
        fl->fluid_set_log_function(level, nullptr, nullptr);
    if (!(s.font = OpenNativeFile(font, NativeAccess{}))) return s;
    const std::string opened = "/proc/self/fd/" + std::to_string(s.font.fd());
    s.settings = fl->new_fluid_settings();
    fl->fluid_settings_setnum(s.settings, "synth.sample-rate", kRate);
    fl->fluid_settings_setstr(s.settings, "player.timing-source", "sample");
    fl->fluid_settings_setint(s.settings, "synth.lock-memory", 0);
    fl->fluid_settings_setnum(s.settings, "synth.gain", kSynthGain);
    s.synth = fl->new_fluid_synth(s.settings);
    if (!s.synth || fl->fluid_synth_sfload(s.synth, opened.c_str(), 1) == FLUID_FAILED) {
        if (s.synth) fl->delete_fluid_synth(s.synth);
        fl->delete_fluid_settings(s.settings);
        s.synth = nullptr;
        s.settings = nullptr;
        s.font = FileHandle();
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
        s.lib->fluid_synth_system_reset(s.synth);
        s.owner = this;
        player_ = s.lib->new_fluid_player(s.synth);
        s.lib->fluid_player_add_mem(player_, smf_.data(), smf_.size());
        s.lib->fluid_player_play(player_);
        if (frame > 0) s.lib->fluid_player_seek(player_, int(info_.TickAtMs(double(frame) * 1000.0 / kRate)));
        // The limiter looks ahead: it holds the first frames before the stream needs them.
        limiter_.Reset();
        mix_.resize(2 * (PeakLimiter::kLookAhead - 1));
        s.lib->fluid_synth_write_float(s.synth, PeakLimiter::kLookAhead - 1, mix_.data(), 0, 2, mix_.data(), 1, 2);
        for (size_t i = 0; i < mix_.size(); i += 2) limiter_.Process(mix_[i], mix_[i + 1]);
    }

    void Render(uint64_t, uint32_t count, uint8_t* out) override {
        Synth& s = TheSynth();
        if (s.owner != this || !player_) {
            std::fill(out, out + size_t(count) * 4, uint8_t(0));
            return;
        }
        mix_.resize(size_t(count) * 2);
        s.lib->fluid_synth_write_float(s.synth, int(count), mix_.data(), 0, 2, mix_.data(), 1, 2);
        for (size_t i = 0; i < mix_.size(); i += 2) limiter_.Process(mix_[i], mix_[i + 1]);
        for (size_t i = 0; i < mix_.size(); ++i) {
            const int16_t v = ToPcm16(mix_[i]);
            out[2 * i] = uint8_t(v & 0xFF);
            out[2 * i + 1] = uint8_t((v >> 8) & 0xFF);
        }
    }

private:
    void Drop() {
        if (!player_) return;
        Synth& s = TheSynth();
        s.lib->fluid_player_stop(player_);
        s.lib->delete_fluid_player(player_);
        player_ = nullptr;
        if (s.owner == this) s.owner = nullptr;
    }

    std::vector<uint8_t> smf_;
    SmfInfo info_;
    fluid_player_t* player_ = nullptr;
    std::vector<float> mix_;
    PeakLimiter limiter_;
};

}  // namespace

std::string SoundFontPath() {
    if (const char* env = std::getenv("QMV_SOUNDFONT"); env && *env)
        return OpenNativeFile(env, NativeAccess{}) ? env : "";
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
