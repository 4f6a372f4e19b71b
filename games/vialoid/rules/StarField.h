/*
 * Declares a star field whose box, centre, speed and count are public, so that screens can adjust
 * them between steps. It keeps a reference to the random source, which must outlive it.
 */
#pragma once
// The moving three-dimensional star field drawn straight into the back buffer.
#include <array>
#include <cstdint>

#include "Random.h"
#include "screen8/Surface8.h"

namespace vialoid {

class TStarField {
public:
    static constexpr int kMaxStars = 4020;
    struct Star {
        int32_t x = 0, y = 0, depth = 0, screenX = 0, screenY = 0;
        uint8_t colour = 0;
    };

    TStarField(RandomSource& rnd, int width = 640, int pitch = 640, int height = 480);
    void Scatter();
    void Step(plat::Surface8& back);

    std::array<Star, kMaxStars> stars{};
    // Step draws at most kMaxStars, whatever this says.
    int32_t count = 2500;
    int32_t speed = 5;
    uint8_t direction = 0;  // 0 receding, 1 approaching
    int32_t width, pitch, height;
    int32_t centreX, centreY;
    int32_t left = 0, right, top = 0, bottom;

private:
    void Renew(Star& s);
    RandomSource& rnd_;
};

}  // namespace vialoid
