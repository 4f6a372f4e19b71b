// Long runs of random keys through every screen: no crash, states stay valid.
#include <gtest/gtest.h>

#include <set>

#include "Harness.h"

namespace vialoid::test {
namespace {

// State numbers are collected over all twelve seeds, so one seed alone needn't reach every screen.
TEST(VialoidMonkey, RandomKeysThroughAllScreens) {
    // Enter and Down are listed more than once to be picked more often, which moves the run on
    // through the menus.
    const int keys[] = {VK_RETURN, VK_RETURN, VK_RETURN, VK_ESCAPE, VK_UP, VK_DOWN, VK_DOWN, VK_LEFT, VK_RIGHT,
                        VK_SPACE, VK_CONTROL, VK_Q, VK_W, VK_X, VK_C, VK_V, VK_F5, VK_F6, VK_F7, VK_F8, VK_F12, VK_BACK};
    std::set<int> visited;
    for (uint32_t seed = 1; seed <= 12; ++seed) {
        ConfigRecord cfg = ConfigRecord::Defaults();
        cfg.scores[4] = -1;  // every finished game enters a name
        Rig rig(seed, cfg);
        // The keys have their own generator, so drawing them doesn't use up the game's random
        // numbers.
        std::mt19937 g(seed * 977);
        for (int i = 0; i < 12000; ++i) {
            rig.Frame();
            if (g() % 6 == 0) {
                const int k = keys[g() % std::size(keys)];
                const bool hold = k == VK_LEFT || k == VK_RIGHT || k == VK_DOWN || k == VK_X || k == VK_C || k == VK_V;
                // A held key stays down over many frames until a later draw releases it.
                if (hold) rig.Hold(k, g() % 2);
                else if (!rig.screen.Fading()) {
                    rig.game.KeyDown(k);
                    rig.game.KeyUp(k);
                }
                if (g() % 40 == 0) rig.game.KeyPress(char('a' + g() % 26));
            }
            // About one frame in 5000 restores the screens, whatever state the game is in.
            if (g() % 5000 == 0) rig.game.Restore();
            const int st = rig.game.GameState;
            visited.insert(st);
            ASSERT_TRUE(st <= 6 || st == 8 || st == 9) << st;
            ASSERT_LE(rig.game.Config.volume, 100);
            ASSERT_LT(rig.game.Sprites.Count(), 5000);
            if (rig.host.quits) break;  // "return to windows" was chosen
        }
    }
    // States 6 and 8 are allowed above but needn't turn up.
    for (int st : {0, 1, 2, 3, 4, 5, 9}) EXPECT_TRUE(visited.count(st)) << "state " << st << " never reached";
}

}  // namespace
}  // namespace vialoid::test
