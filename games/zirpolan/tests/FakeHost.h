/*
 * Lets tests run the game without a window, sound device or real time. PixelSurfaces carries out
 * the block copies on pixel arrays, so a test can compare colours at a position, and it counts
 * blits and refreshes. FakeHost hands out time and random draws that the test sets beforehand and
 * keeps what the game reports back. Advance ties them together by moving the host's clock and
 * letting the game run its due timers after each step.
 */
#pragma once
// Test doubles for the game: a host on a hand-driven clock that records
// sounds and windows, and pictures held as plain pixel arrays.
#include <cstdint>
#include <deque>
#include <string>
#include <vector>

#include "Game.h"
#include "LedGlyphs.h"
#include "Pictures.h"

namespace zirp::test {

class PixelSurfaces : public Surfaces {
public:
    struct Picture {
        int w = 0, h = 0;
        std::vector<uint32_t> px;
        // Pixels are stored row by row; x and y must lie inside the picture.
        uint32_t At(int x, int y) const { return px[size_t(y) * w + x]; }
    };
    std::vector<Picture> pics;
    int blits = 0;
    std::vector<int> refreshed;

    PixelSurfaces() {
        pics.resize(pic::Count);
        for (int id = 0; id < pic::Count; ++id) {
            PicInfo info = PictureInfo(id);
            pics[id].w = info.width;
            pics[id].h = info.height;
            // Picture numbers in the gaps have size 0 x 0 and get an empty array, so an id can
            // still be used directly as the index.
            pics[id].px.assign(size_t(info.width) * info.height, info.fill);
        }
        // Recognisable sources: tiles and the empty field in distinct colours.
        Fill(pic::TBoxSich, 0x102040);
        // Tile 0 becomes 0x100011 and tile 6 becomes 0x700011, so a pixel tells which tile it came
        // from.
        for (int k = 0; k < 7; ++k) Fill(pic::Muster(k), 0x100000u * (k + 1) + 0x11);
        Fill(pic::Schwarz, 0);
        Fill(pic::Reihe, 0x808080);
        Fill(pic::PausePic, 0x0000FF);
        Fill(pic::PausePicBl, 0);
        for (int y = 0; y < 20; ++y)
            for (int x = 0; x < 154; ++x) pics[pic::Digital].px[size_t(y) * 154 + x] = StripPixel(x, y);
    }
    void Fill(int id, uint32_t c) { pics[id].px.assign(pics[id].px.size(), c); }
    uint32_t At(int id, int x, int y) const { return pics[id].At(x, y); }

    void BitBlt(int dst, int x, int y, int w, int h, int src, int sx, int sy, uint32_t rop) override {
        ++blits;
        Picture& d = pics[dst];
        // The source is copied first, so a picture can be blitted onto itself with overlapping
        // areas and no pixel is read after being overwritten.
        const Picture copy = pics[src];
        for (int j = 0; j < h; ++j)
            for (int i = 0; i < w; ++i) {
                const int dx = x + i, dy = y + j, qx = sx + i, qy = sy + j;
                // Pixels outside either picture are skipped one by one, so a piece partly above
                // the field draws just its visible part.
                if (dx < 0 || dy < 0 || dx >= d.w || dy >= d.h) continue;
                if (qx < 0 || qy < 0 || qx >= copy.w || qy >= copy.h) continue;
                uint32_t& p = d.px[size_t(dy) * d.w + dx];
                const uint32_t s = copy.At(qx, qy);
                // The three raster operations work on 0xRRGGBB values; MERGEPAINT is cut back to
                // 24 bits because inverting the source also sets the top byte.
                if (rop == SRCCOPY) p = s;
                else if (rop == SRCAND) p &= s;
                else if (rop == MERGEPAINT) p = (p | ~s) & 0xFFFFFF;
            }
    }
    // Goes back to the fill from PictureInfo, not to the test colours set in the constructor:
    // TBoxSich would become 0, not 0x102040.
    void ClearPicture(int id) override { Fill(id, PictureInfo(id).fill); }
    void Refresh(int id) override { refreshed.push_back(id); }
};

class FakeHost : public GameHost {
public:
    int64_t now = 0;
    bool waveDevice = true;
    std::vector<std::string> sounds;
    std::deque<double> rnd;  // values handed out by Rnd, then 0
    bool previewVisible = true;
    int nameEntryRank = 0;
    // Score -1 and rank 0 mean that no name entry has been opened.
    long nameEntryScore = -1;
    int focus = 0;

    int64_t NowMs() override { return now; }
    bool WaveDeviceExists() override { return waveDevice; }
    void PlaySound(const std::string& name) override { sounds.push_back(name); }
    void Randomize() override {}
    double Rnd() override {
        if (rnd.empty()) return 0.0;
        double v = rnd.front();
        rnd.pop_front();
        return v;
    }
    void SetPreviewVisible(bool v) override { previewVisible = v; }
    void FocusField() override { ++focus; }
    void OpenNameEntry(int rank, long score) override {
        nameEntryRank = rank;
        nameEntryScore = score;
    }
    std::vector<std::string> fileErrors;
    void ReportScoreFileError(const std::string& error) override { fileErrors.push_back(error); }
    // Piece type k (0..6) as the next random draw.
    void QueueType(int k) { rnd.push_back((k + 0.5) / 7.0); }
};

// Moves the clock forward in 10 ms steps, firing due timers.
inline void Advance(Game& g, FakeHost& h, int64_t ms) {
    // The last step is cut at the end time: 25 ms runs as 10, 10 and 5, with the timers checked
    // three times. A span of 0 checks no timer.
    const int64_t end = h.now + ms;
    while (h.now < end) {
        h.now = std::min(end, h.now + 10);
        g.RunDueTimers();
    }
}

}  // namespace zirp::test
