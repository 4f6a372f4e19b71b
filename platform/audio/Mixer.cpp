/*
 * Turns sound buffers into float voices and sums the playing ones into 16-bit stereo chunks for a
 * wave output. The constructor queues a few chunks, and a chunk reported as played makes Pump mix
 * and queue the next, so the stream feeds itself. Voices sit in one list, and their indexes are
 * the handles callers pass; an index out of range changes nothing and reads as zero or false.
 * Without an output, voices advance by calls to MixInto alone.
 */
#include "audio/Mixer.h"

#include "bytes/ByteReader.h"

#include <algorithm>
#include <cmath>

namespace plat {

namespace {
// Three chunks of 512 frames at 22050 Hz are about 70 ms of sound: the delay before a change is
// heard, and the time there is to mix the next chunk.
constexpr int kQueued = 3;
WaveFormat OutFormat() { return WaveFormat{2, TDGCAudio::kRate, 16}; }
}  // namespace

std::unique_ptr<TDGCAudio> TDGCAudio::Create(std::string* error) {
    if (!HasWaveDevice()) {
        if (error) *error = "no wave device";
        return nullptr;
    }
    auto out = WaveOut::Open(OutFormat(), error);
    if (!out) return nullptr;
    return std::make_unique<TDGCAudio>(std::move(out));
}

TDGCAudio::TDGCAudio(std::unique_ptr<WaveOut> out) : out_(std::move(out)), alive_(std::make_shared<bool>(true)) {
    if (out_)
        for (int i = 0; i < kQueued; ++i) Pump();
}

TDGCAudio::~TDGCAudio() {
    *alive_ = false;
    if (out_) out_->Close();
}

void TDGCAudio::Pump() {
    // Zeroed because MixInto adds to what the buffer already holds.
    std::vector<uint8_t> buf(size_t(kChunkFrames) * 4, 0);
    MixInto(reinterpret_cast<int16_t*>(buf.data()), kChunkFrames);
    std::weak_ptr<bool> alive = alive_;
    // The callback holds a weak pointer to the flag, so it can tell that the mixer is gone before
    // it touches `this`.
    out_->Write(std::move(buf), [this, alive](bool played) {
        auto a = alive.lock();
        if (a && *a && played) Pump();
    });
}

// Needs a channel count of 1 or 2 and at least 8 bits, since the frame size divides here and smp
// has two places. Bytes after the last whole frame are dropped.
int TDGCAudio::AddBuffer(const TDGCLibSound& s) {
    Voice v;
    const size_t ch = s.format.channels, bytes = s.format.bitsPerSample / 8;
    const size_t frames = s.data.size() / (ch * bytes);
    v.left.resize(frames);
    v.right.resize(frames);
    for (size_t f = 0; f < frames; ++f) {
        float smp[2] = {0, 0};
        for (size_t c = 0; c < ch; ++c) {
            const uint8_t* p = &s.data[(f * ch + c) * bytes];
            smp[c] = bytes == 1 ? (int(p[0]) - 128) / 128.0f : int16_t(ByteReader::Le16(p)) / 32768.0f;
        }
        v.left[f] = smp[0];
        v.right[f] = ch == 2 ? smp[1] : smp[0];
    }
    v.baseRate = s.format.sampleRate;
    v.freq = int(s.format.sampleRate);
    v.volume = s.volume;
    v.pan = s.pan;
    UpdateGain(v);
    voices_.push_back(std::move(v));
    return int(voices_.size()) - 1;
}

TDGCAudio::Voice* TDGCAudio::At(int i) { return i >= 0 && i < int(voices_.size()) ? &voices_[size_t(i)] : nullptr; }

void TDGCAudio::UpdateGain(Voice& v) {
    // Hundredths of a decibel to a factor: -600 gives 10^-0.3, about 0.5. Pan lowers the far side
    // by the same rule and leaves the near side alone.
    const double g = std::pow(10.0, std::clamp(v.volume, -10000, 0) / 2000.0);
    const int pan = std::clamp(v.pan, -10000, 10000);
    v.gainL = float(g * (pan > 0 ? std::pow(10.0, -pan / 2000.0) : 1.0));
    v.gainR = float(g * (pan < 0 ? std::pow(10.0, pan / 2000.0) : 1.0));
}

void TDGCAudio::Play(int i) {
    if (Voice* v = At(i)) {
        if (v->pos >= double(v->left.size())) v->pos = 0;
        v->playing = !v->left.empty();
    }
}
void TDGCAudio::Replay(int i) {
    if (Voice* v = At(i)) {
        v->pos = 0;
        v->playing = !v->left.empty();
    }
}
void TDGCAudio::Stop(int i) {
    if (Voice* v = At(i)) v->playing = false;
}
bool TDGCAudio::IsPlaying(int i) const { return i >= 0 && i < int(voices_.size()) && voices_[size_t(i)].playing; }
void TDGCAudio::SetVolume(int i, int v) {
    if (Voice* p = At(i)) { p->volume = v; UpdateGain(*p); }
}
void TDGCAudio::SetPan(int i, int pan) {
    if (Voice* p = At(i)) { p->pan = pan; UpdateGain(*p); }
}
void TDGCAudio::SetFrequency(int i, int hz) {
    if (Voice* p = At(i)) p->freq = std::clamp(hz, 100, 200000);
}
int TDGCAudio::Volume(int i) const { return i >= 0 && i < Count() ? voices_[size_t(i)].volume : 0; }
int TDGCAudio::Frequency(int i) const { return i >= 0 && i < Count() ? voices_[size_t(i)].freq : 0; }

void TDGCAudio::MixInto(int16_t* out, size_t frames) {
    std::vector<float> acc(frames * 2, 0.0f);
    for (Voice& v : voices_) {
        if (!v.playing) continue;
        // Source frames per output frame: a 44100 Hz voice moves 2 at a time.
        const double step = double(v.freq) / kRate;
        const size_t n = v.left.size();
        for (size_t f = 0; f < frames; ++f) {
            const size_t i0 = size_t(v.pos);
            if (i0 >= n) { v.playing = false; break; }
            const float t = float(v.pos - double(i0));
            // The last frame has no right neighbour and is held instead.
            const size_t i1 = i0 + 1 < n ? i0 + 1 : i0;
            acc[2 * f] += (v.left[i0] + (v.left[i1] - v.left[i0]) * t) * v.gainL;
            acc[2 * f + 1] += (v.right[i0] + (v.right[i1] - v.right[i0]) * t) * v.gainR;
            v.pos += step;
        }
        if (size_t(v.pos) >= n) v.playing = false;
    }
    for (size_t k = 0; k < frames * 2; ++k) {
        const int s = int(std::lround(std::clamp(acc[k], -1.0f, 1.0f) * 32767.0f));
        out[k] = int16_t(std::clamp(int(out[k]) + s, -32768, 32767));
    }
}

}  // namespace plat
