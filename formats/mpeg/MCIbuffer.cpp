/*
 * Collects decoded samples in one of three rotating buffers and hands full ones to the UI thread
 * for playing. Samples go to index 2 until WriteOut has counted 32 frames. The first full buffer
 * is held back and queued together with the second; after that each full one is queued at once.
 * The counters writes_ and waits_ pair queued buffers with finished ones, so the decoding thread
 * blocks before it refills a buffer that may still be playing.
 */
#include "MCIbuffer.h"

#include <algorithm>

namespace mpeg {

MCIbuffer::MCIbuffer(int channels, int samplesPerFrame, std::shared_ptr<WaveLink> link)
    : link_(std::move(link)), channels_(channels),
      bufferSamples_(size_t(channels) * size_t(samplesPerFrame) * kFramesPerBuffer) {
    for (Buffer& b : buffers_) b.data.assign(bufferSamples_, 0);
    opened_ = link_ && link_->wave != nullptr;
    if (!opened_ && link_) {
        std::shared_ptr<WaveLink> l = link_;
        l->OnUi([l] {
            if (l->report) l->report("Could not open wave device.", "Audio playback error", kMsgError);
        });
    }
}

void MCIbuffer::AddSample(int channel, int16_t s) {
    // Channels are interleaved: in stereo, channel 1 fills positions 1, 3, 5 and so on. Samples
    // past the end of the buffer are dropped.
    size_t& p = pos_[channel & 1];
    if (p < bufferSamples_) {
        buffers_[2].data[p] = s;
        p += size_t(channels_);
    }
}

void MCIbuffer::AddSamples(int channel, const int16_t* s, int n) {
    size_t p = pos_[channel & 1];
    int16_t* out = buffers_[2].data.data();
    for (int i = 0; i < n && p < bufferSamples_; ++i, p += size_t(channels_)) out[p] = s[i];
    pos_[channel & 1] = p;
}

int16_t* MCIbuffer::Reserve(int channels, int n) {
    size_t p = pos_[0];
    size_t need = size_t(n) * size_t(channels_);
    // One pointer serves both channels, so they must stand at the same frame; on null no position
    // has moved.
    if (channels != channels_ || (channels_ == 2 && pos_[1] != p + 1) || p + need > bufferSamples_) return nullptr;
    pos_[0] += need;
    pos_[1] += need;
    return buffers_[2].data.data() + p;
}

void MCIbuffer::Write(int index, size_t samples) {
    Buffer& b = buffers_[index];
    b.queued = true;
    ++writes_;
    std::vector<uint8_t> bytes(samples * 2);
    PcmToBytes(b.data.data(), samples, bytes.data());
    std::shared_ptr<WaveLink> l = link_;
    // The call owns its copy of the bytes and a share of the link, so it does not depend on this
    // object still existing.
    l->OnUi([l, bytes = std::move(bytes)]() mutable {
        if (!l->wave || !l->wave->Write(std::move(bytes), [l](bool) { l->semaphore.Release(); }))
            l->semaphore.Release();
    });
}

void MCIbuffer::Rotate() {
    std::swap(buffers_[1], buffers_[2]);  // 0 1 2 -> 0 2 1
    std::swap(buffers_[0], buffers_[1]);  // -> 2 0 1
}

void MCIbuffer::WaitOne() {
    if (waits_ >= writes_) return;
    link_->semaphore.Acquire(link_->waitLimit);  // a time-out counts as finished
    ++waits_;
}

bool MCIbuffer::WriteOut(int) {
    if (!opened_) return false;
    if (++frameCounter_ < kFramesPerBuffer) return true;
    frameCounter_ = 0;
    if (primed_ < 2) {
        if (++primed_ == 2) {
            Write(0, bufferSamples_);
            Rotate();
            Write(0, bufferSamples_);
        } else {
            Rotate();
        }
    } else {
        Write(2, bufferSamples_);
        Rotate();
        // With buffers A, B, C the fills go C, B, A. Once A is queued the rotation brings C back
        // to index 2, so the wait is for the oldest one.
        if (buffers_[2].queued) WaitOne();
    }
    ResetPositions();
    return true;
}

void MCIbuffer::Discard() {
    std::shared_ptr<WaveLink> l = link_;
    l->OnUi([l] {
        if (l->wave) l->wave->Reset();
    });
    while (waits_ < writes_) WaitOne();
    for (Buffer& b : buffers_) {
        b.queued = false;
        std::fill(b.data.begin(), b.data.end(), int16_t(0));
    }
    ResetPositions();
    frameCounter_ = 0;
    primed_ = 0;
}

MCIbuffer::~MCIbuffer() {
    if (!opened_) return;
    if (stopped_) {
        std::shared_ptr<WaveLink> l = link_;
        l->OnUi([l] {
            if (l->wave) l->wave->Reset();
        });
        return;
    }
    // Play out: the first full buffer when only one was collected, then the
    // last one, its rest silence; then wait for every buffer still playing.
    if (primed_ == 1) Write(0, bufferSamples_);
    if (frameCounter_ != 0) {
        std::vector<int16_t>& last = buffers_[2].data;
        // pos_[0] is where the next frame would start; whatever an earlier fill left from there on
        // must not be heard.
        std::fill(last.begin() + std::ptrdiff_t(std::min(pos_[0], bufferSamples_)), last.end(), int16_t(0));
        Write(2, bufferSamples_);
    }
    while (waits_ < writes_) WaitOne();
}

}  // namespace mpeg
