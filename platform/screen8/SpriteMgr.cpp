/*
 * Keeps a list of animations and a list of sprites that refer to them by index. Move advances
 * positions and frames from the time the caller passes in, and Draw then paints in list order, so
 * later sprites cover earlier ones. Sprites are held through pointers, so a reference returned by
 * AddStatic stays valid while the list grows, until that sprite is removed.
 */
#include "screen8/SpriteMgr.h"

#include <cmath>

namespace plat {

int TDGCSpriteMgr::AddAnimation(bool loops) {
    anims_.push_back(TDGCAnimation{loops, 100, {}});
    return int(anims_.size()) - 1;
}

// Throws for an unknown animation number. An interval below 1 becomes 1, and frames past the 25th
// are dropped.
void TDGCSpriteMgr::SetFrames(int anim, int interval, std::vector<int> frames) {
    TDGCAnimation& a = anims_.at(size_t(anim));
    a.interval = interval > 0 ? interval : 1;
    if (frames.size() > 25) frames.resize(25);
    a.frames = std::move(frames);
}

TDGCSprite& TDGCSpriteMgr::AddStatic(int id, int x, int anim, int y) {
    auto s = std::make_unique<TDGCSprite>();
    s->id = id;
    s->x = x;
    s->y = y;
    s->anim_ = anim;
    sprites_.push_back(std::move(s));
    return *sprites_.back();
}

TDGCSprite& TDGCSpriteMgr::AddBouncing(int id, int x, int anim, int direction, int y) {
    TDGCSprite& s = AddStatic(id, x, anim, y);
    s.bouncing_ = true;
    // Folds any direction into 0 to 31: -1 becomes 31 and 40 becomes 8.
    s.dir_ = ((direction % 32) + 32) % 32;
    s.fx_ = x;
    s.fy_ = y;
    return s;
}

// Later sprites move down by one index, which also changes the number the end handler gets for
// them.
void TDGCSpriteMgr::Remove(int i) {
    if (i >= 0 && i < int(sprites_.size())) sprites_.erase(sprites_.begin() + i);
}

void TDGCSpriteMgr::SetAnimation(int i, int anim) {
    TDGCSprite& s = Sprite(i);
    if (s.anim_ == anim) return;
    s.anim_ = anim;
    s.frame_ = 0;
    s.ended_ = false;
    s.restart_ = true;
}

int TDGCSpriteMgr::CurrentImage(int i) const {
    const TDGCSprite& s = *sprites_.at(size_t(i));
    if (s.anim_ < 0 || s.anim_ >= int(anims_.size())) return -1;
    const auto& f = anims_[size_t(s.anim_)].frames;
    if (f.empty()) return -1;
    // SetFrames may shorten the list under a running sprite, so the frame is held to the last one.
    return f[size_t(std::min<int>(s.frame_, int(f.size()) - 1))];
}

void TDGCSpriteMgr::Move(uint64_t now) {
    for (size_t i = 0; i < sprites_.size(); ++i) {
        TDGCSprite& s = *sprites_[i];
        if (!s.active) continue;
        if (s.bouncing_) {
            // Direction 0 is up and 8 is right, where the sine is 1 and x grows by 2.
            const double a = s.dir_ * (M_PI / 16.0);
            s.fx_ += 2.0 * std::sin(a);
            s.fy_ -= 2.0 * std::cos(a);
            if (s.fx_ < 0 || s.fx_ > 600) {
                s.fx_ = s.fx_ < 0 ? 0 : 600;
                // Mirrors left and right: 8 becomes 24, while 0 stays 0.
                s.dir_ = (32 - s.dir_) % 32;
            }
            if (s.fy_ < 0 || s.fy_ > 440) {
                s.fy_ = s.fy_ < 0 ? 0 : 440;
                // Mirrors up and down: 0 becomes 16, while 8 stays 8.
                s.dir_ = (48 - s.dir_) % 32;
            }
            s.x = int(std::lround(s.fx_));
            s.y = int(std::lround(s.fy_));
        }
        if (s.anim_ < 0 || s.anim_ >= int(anims_.size())) continue;
        const TDGCAnimation& a = anims_[size_t(s.anim_)];
        // The first Move after a start just notes the time, so the first frame gets its full
        // interval.
        if (s.restart_) {
            s.restart_ = false;
            s.lastChange_ = now;
            continue;
        }
        if (s.ended_ || now - s.lastChange_ < uint64_t(a.interval)) continue;
        // Counting from now means a late call advances one frame and doesn't catch up.
        s.lastChange_ = now;
        if (s.frame_ + 1 < int(a.frames.size())) {
            ++s.frame_;
        } else if (a.loops) {
            s.frame_ = 0;
        } else {
            // Set before the handler runs, so a SetAnimation made there can clear it again.
            s.ended_ = true;
            if (onEnd_) onEnd_(int(i));
        }
    }
}

void TDGCSpriteMgr::Draw(Surface8& target, const TDGCImageLib& lib) const {
    for (size_t i = 0; i < sprites_.size(); ++i) {
        if (!sprites_[i]->visible) continue;
        const int img = CurrentImage(int(i));
        if (img >= 0) target.Draw(sprites_[i]->x, sprites_[i]->y, true, lib.Image(img));
    }
}

}  // namespace plat
