/*
 * Moves points through depth and projects them onto an 8-bit surface. Step clears the field's box,
 * draws each star and changes its depth; a star that leaves the box or the depth range is renewed
 * and shows from a later step.
 */
#include "StarField.h"

#include <algorithm>

namespace vialoid {

TStarField::TStarField(RandomSource& rnd, int w, int p, int h)
    : width(w), pitch(p), height(h), centreX(w / 2), centreY(h / 2), right(w), bottom(h), rnd_(rnd) {
    Scatter();
}

void TStarField::Scatter() {
    for (Star& s : stars) {
        s.x = rnd_.Next(width) - width / 2;
        s.y = rnd_.Next(height) - height / 2;
        s.depth = rnd_.Next(255);
        s.colour = uint8_t(rnd_.Next(255));
    }
}

void TStarField::Renew(Star& s) {
    s.x = rnd_.Next(width) - width / 2;
    s.y = rnd_.Next(height) - height / 2;
    s.colour = uint8_t(rnd_.Next(255));
    // Approaching stars restart at the far end; receding ones at 0 to 254, where 0 is simply
    // renewed again at the next step.
    s.depth = direction == 1 ? 255 : rnd_.Next(255);
}

void TStarField::Step(plat::Surface8& back) {
    back.FillRect(plat::Rect8{left, top, right, bottom}, 0);
    if (back.Width() < width || back.Height() < height) return;
    uint8_t* px = back.Pixels();
    const int p = back.Pitch();
    const int n = std::min<int>(count, kMaxStars);
    for (int i = 0; i < n; ++i) {
        Star& s = stars[size_t(i)];
        if (s.depth > 0 && s.depth < 256) {
            // Depth 128 keeps the offset from the centre, 64 doubles it. The depth test above also
            // prevents a division by zero.
            const int sx = s.x * 128 / s.depth + centreX;
            const int sy = s.y * 128 / s.depth + centreY;
            if (left < sx && sx < right && top < sy && sy < bottom && sx >= 0 && sy >= 0 && sx < back.Width() &&
                sy < back.Height()) {
                px[size_t(sy) * p + sx] = s.colour;
                s.screenX = sx;
                s.screenY = sy;
                s.depth += direction == 1 ? -speed : speed;
                continue;
            }
        }
        Renew(s);
    }
}

}  // namespace vialoid
