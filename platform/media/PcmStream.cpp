/*
 * Streams PCM to a WaveOut in small chunks that Render fills on demand. Play fixes a frame range
 * and starts Pump, and each finished chunk's callback pumps again until the range is used up and
 * Finish calls Ended. Raising generation_ makes callbacks from an earlier run stale.
 */
#include "media/MciBackends.h"

namespace plat {
namespace {
// At 44100 Hz a chunk is 2205 frames, so four queued chunks hold about 200 ms.
constexpr uint32_t kChunkMs = 50;
constexpr size_t kQueued = 4;
}  // namespace

PcmStreamBackend::PcmStreamBackend(const WaveFormat& format, uint64_t totalFrames)
    : format_(format), total_(totalFrames) {}

PcmStreamBackend::~PcmStreamBackend() {
    ++generation_;
    alive_.reset();
    if (out_) out_->Close();
}

uint64_t PcmStreamBackend::MsToFrame(uint64_t ms) const {
    return std::min<uint64_t>(ms * format_.sampleRate / 1000, total_);
}

uint64_t PcmStreamBackend::LengthMs() const { return total_ * 1000 / format_.sampleRate; }

uint64_t PcmStreamBackend::PositionMs() const {
    uint64_t frame = position_;
    if (playing_ && out_) {
        const uint64_t played = (out_->PlayedBytes() - playedAtStart_) / format_.BlockAlign();
        frame = std::min(startFrame_ + played, endFrame_);
    }
    return frame * 1000 / format_.sampleRate;
}

bool PcmStreamBackend::Play(uint64_t fromMs, uint64_t toMs) {
    Stop();
    if (!out_) {
        out_ = WaveOut::Open(format_);
        if (!out_) return false;
    }
    startFrame_ = MsToFrame(fromMs);
    // LengthMs rounds down, so an end at or past it takes total_ itself: 44101 frames at 44100 Hz
    // give 1000 ms, which MsToFrame would turn into 44100, losing the last frame.
    endFrame_ = std::max(startFrame_, toMs >= LengthMs() ? total_ : MsToFrame(toMs));
    nextFrame_ = startFrame_;
    position_ = startFrame_;
    playedAtStart_ = out_->PlayedBytes();
    queued_ = 0;
    playing_ = true;
    Reposition(startFrame_);
    // An empty range still succeeds, but Ended runs before Play returns.
    if (startFrame_ >= endFrame_) {
        Finish();
        return true;
    }
    Pump();
    return true;
}

void PcmStreamBackend::Pump() {
    const uint32_t chunk = std::max<uint32_t>(1, format_.sampleRate * kChunkMs / 1000);
    while (playing_ && queued_ < kQueued && nextFrame_ < endFrame_) {
        const auto n = uint32_t(std::min<uint64_t>(chunk, endFrame_ - nextFrame_));
        std::vector<uint8_t> buf(size_t(n) * format_.BlockAlign());
        Render(nextFrame_, n, buf.data());
        nextFrame_ += n;
        ++queued_;
        const uint32_t gen = generation_;
        std::weak_ptr<int> alive = alive_;
        out_->Write(std::move(buf), [this, gen, alive](bool played) {
            // alive is tested first because generation_ belongs to an object that may be gone.
            if (alive.expired() || gen != generation_ || !played) return;
            --queued_;
            if (nextFrame_ >= endFrame_ && queued_ == 0) Finish();
            else Pump();
        });
    }
}

void PcmStreamBackend::Finish() {
    playing_ = false;
    position_ = endFrame_;
    ++generation_;
    Ended();
}

void PcmStreamBackend::Stop() {
    if (!playing_) return;
    const uint64_t exact = std::min(startFrame_ + (out_->PlayedBytes() - playedAtStart_) / format_.BlockAlign(), endFrame_);
    position_ = exact;
    playing_ = false;
    // Raised before Reset, so a completion arriving from there on cannot queue more sound.
    ++generation_;
    out_->Reset();
}

bool PcmStreamBackend::Seek(uint64_t ms) {
    Stop();
    position_ = MsToFrame(ms);
    return true;
}

bool PcmStreamBackend::Pause() {
    if (!playing_ || !out_) return false;
    // playing_ stays true while paused, so Resume and Stop still work.
    out_->Pause();
    return true;
}

bool PcmStreamBackend::Resume() {
    if (!playing_ || !out_) return false;
    out_->Restart();
    return true;
}

}  // namespace plat
