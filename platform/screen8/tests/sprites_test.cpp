/*
 * Steps a sprite manager through made-up times and checks frame changes, end events and the
 * bouncing at the edges. No real clock is involved, as Move takes the time as an argument.
 */
#include <gtest/gtest.h>

#include "screen8/SpriteMgr.h"

namespace plat {
namespace {

TEST(SpriteMgr, NonLoopingAnimationEndsOnceAndKeepsItsLastFrame) {
    TDGCSpriteMgr m;
    const int once = m.AddAnimation(false);
    m.SetFrames(once, 50, {7, 8, 9});
    const int loop = m.AddAnimation(true);
    m.SetFrames(loop, 50, {1, 2});
    std::vector<int> ends;
    m.OnAnimationEnd([&](int i) { ends.push_back(i); });
    m.AddStatic(5, 0, once, 0);
    m.AddStatic(6, 0, loop, 0);
    std::vector<int> shown;
    // Move at 0 starts the interval, so the images change at 50 and 100 and the end is raised at
    // 150. The remaining calls must not raise it again.
    for (uint64_t t = 0; t <= 600; t += 10) {
        m.Move(t);
        shown.push_back(m.CurrentImage(0));
    }
    EXPECT_EQ(ends, std::vector<int>{0});
    EXPECT_EQ(m.CurrentImage(0), 9);
    EXPECT_EQ(shown[1], 7);
    EXPECT_EQ(shown[6], 8) << "the next frame comes when the interval has passed";
    // the same number changes nothing, another restarts at its first frame
    m.SetAnimation(1, loop);
    const int before = m.Sprite(1).Frame();
    m.SetAnimation(1, loop);
    EXPECT_EQ(m.Sprite(1).Frame(), before);
    // Switching away and back clears the ended state, so the animation plays again and raises a
    // second end.
    m.SetAnimation(0, loop);
    m.SetAnimation(0, once);
    EXPECT_EQ(m.CurrentImage(0), 7);
    for (uint64_t t = 700; t <= 1000; t += 10) m.Move(t);
    EXPECT_EQ(ends, (std::vector<int>{0, 0}));
}

TEST(SpriteMgr, InactiveSpritesStandStillAndBouncersMirrorAtTheEdges) {
    TDGCSpriteMgr m;
    const int a = m.AddAnimation(true);
    m.SetFrames(a, 10, {1, 2, 3});
    auto& s = m.AddStatic(0, 0, a, 0);
    s.active = false;
    for (uint64_t t = 0; t < 100; t += 10) m.Move(t);
    EXPECT_EQ(m.Sprite(0).Frame(), 0);
    auto& b = m.AddBouncing(1, 300, a, 8, 220);  // direction 8: right
    // 150 steps of 2 reach 600 exactly, which is still inside. The next step passes the edge and
    // turns 8 into 24.
    for (int i = 0; i < 200; ++i) m.Move(uint64_t(i));
    EXPECT_LE(b.x, 600);
    EXPECT_EQ(b.Direction(), 24) << "mirrored at the right edge";
    EXPECT_EQ(b.y, 220);
    auto& up = m.AddBouncing(2, 300, a, 0, 10);
    // From y 10 the sixth step goes below 0 and turns up into down.
    for (int i = 0; i < 10; ++i) m.Move(uint64_t(i));
    EXPECT_EQ(up.Direction(), 16);
}

}  // namespace
}  // namespace plat
