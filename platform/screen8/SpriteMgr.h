#pragma once
// Sprites that play animations of library images: static sprites that stay
// in place and bouncing sprites that move 2 pixels per frame in one of 32
// directions. Animations advance by elapsed milliseconds.
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "screen8/ImageLib.h"

namespace plat {

struct TDGCAnimation {
    bool loops = true;
    int interval = 100;       // ms
    std::vector<int> frames;  // image numbers
};

class TDGCSprite {
public:
    int id = 0;
    int x = 0, y = 0;
    bool visible = true;
    bool active = true;  // an inactive sprite is neither animated nor moved

    int Animation() const { return anim_; }
    int Frame() const { return frame_; }
    bool Bouncing() const { return bouncing_; }
    int Direction() const { return dir_; }

private:
    friend class TDGCSpriteMgr;
    int anim_ = 0, frame_ = 0;
    bool restart_ = true, ended_ = false;
    uint64_t lastChange_ = 0;
    bool bouncing_ = false;
    int dir_ = 0;
    double fx_ = 0, fy_ = 0;
};

class TDGCSpriteMgr {
public:
    using EndHandler = std::function<void(int index)>;

    int AddAnimation(bool loops);
    void SetFrames(int anim, int interval, std::vector<int> frames);
    int AnimationCount() const { return int(anims_.size()); }
    const TDGCAnimation& Anim(int i) const { return anims_.at(size_t(i)); }

    TDGCSprite& AddStatic(int id, int x, int anim, int y);
    TDGCSprite& AddBouncing(int id, int x, int anim, int direction, int y);
    int Count() const { return int(sprites_.size()); }
    TDGCSprite& Sprite(int i) { return *sprites_.at(size_t(i)); }
    void Remove(int i);
    void Clear() { sprites_.clear(); }
    // Same number: nothing; another: starts at its first frame.
    void SetAnimation(int i, int anim);
    // The image a sprite shows now (-1 when its animation is unknown).
    int CurrentImage(int i) const;

    // Called once per frame: animates active sprites (end events are raised
    // once, through the handler) and moves bouncing ones.
    void Move(uint64_t nowMs);
    // Draws every visible sprite's frame, transparent.
    void Draw(Surface8& target, const TDGCImageLib& lib) const;
    void OnAnimationEnd(EndHandler h) { onEnd_ = std::move(h); }

private:
    std::vector<TDGCAnimation> anims_;
    std::vector<std::unique_ptr<TDGCSprite>> sprites_;
    EndHandler onEnd_;
};

}  // namespace plat
