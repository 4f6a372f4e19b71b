// The sound of each event, checked on a recording fake of the mixer.
#include <gtest/gtest.h>

#include <functional>

#include "Harness.h"

namespace vialoid::test {
namespace {

// Starts level 1 without going through the menus, then presses Enter to get from the waiting state
// into play. OnePlayer is left as it is, so cases for two players set it to 0 before they call
// this.
void ToPlay(Rig& rig) {
    rig.game.Level = 1;
    rig.game.StartLevel();
    rig.Settle();
    rig.Frames(200);
    rig.Key(VK_RETURN);
}

TEST(VialoidSoundTable, EachEventItsSound) {
    // Sounds made by setup are thrown away and only those made by act are compared with expected.
    // Some cases reach a rare moment by setting fields directly: SpeedUpSeconds = 6 and one Tick
    // must give sound 17, while 1 and one Tick must give 15.
    struct Case {
        const char* event;
        std::function<void(Rig&)> setup, act;
        SoundCall expected;
    } cases[] = {
        {"a piece turns", ToPlay, [](Rig& r) { r.game.Sprites.Sprite(0).y = 100; r.game.KeyDown(VK_SPACE); }, {'R', 5, 0}},
        {"a piece comes to rest", ToPlay, [](Rig& r) { r.Hold(VK_DOWN, true); for (int i = 0; i < 200 && r.game.GridA.PieceActive; ++i) r.Frame(); }, {'R', 6, 0}},
        {"the gun fires", ToPlay, [](Rig& r) { r.game.Sprites.SetAnimation(0, 40); r.game.Sprites.Sprite(0).y = 100; r.game.KeyDown(VK_CONTROL); }, {'R', 8, 0}},
        {"a special piece comes in on the right", [](Rig& r) { r.game.OnePlayer = 0; ToPlay(r); r.game.GridA.NextPiece = 100; r.game.GridA.Settling = 0; },
         [](Rig& r) { r.game.SpawnPiece(0); }, {'R', 12, 0}},
        {"a special piece comes in on the left", [](Rig& r) { r.game.OnePlayer = 0; ToPlay(r); r.game.GridB.NextPiece = 150; r.game.GridB.Settling = 0; },
         [](Rig& r) { r.game.SpawnPiece(1); }, {'R', 13, 0}},
        {"garbage drops", [](Rig& r) { r.game.OnePlayer = 0; ToPlay(r); r.game.GridB.NextPiece = 202; r.game.GridB.Settling = 0; },
         [](Rig& r) { r.game.SpawnPiece(1); }, {'R', 9, 0}},
        {"the speed-up", ToPlay, [](Rig& r) { r.game.GridA.SpeedUpSeconds = 1; r.game.Tick(); }, {'R', 15, 0}},
        {"the countdown's last seconds", ToPlay, [](Rig& r) { r.game.GridA.SpeedUpSeconds = 6; r.game.Tick(); }, {'R', 17, 0}},
        {"game over", ToPlay, [](Rig& r) { r.game.PaintTextScreen(r.game.SmallBox, 25, 1); }, {'R', 21, 0}},
        {"level completed", ToPlay, [](Rig& r) { r.game.PaintTextScreen(r.game.SmallBox, 9, 1); }, {'P', 4, 0}},
        {"the level box", [](Rig&) {}, [](Rig& r) { r.game.StartLevel(); }, {'P', 3, 0}},
        {"name entry", [](Rig&) {}, [](Rig& r) { r.game.Score = 1000; r.game.EndGameOrRound(0); }, {'P', 4, 0}},
        {"F12 off", [](Rig& r) { r.game.KeyDown(VK_F12); }, [](Rig& r) { r.game.KeyDown(VK_F12); }, {'R', 14, 0}},
        {"F12 on", [](Rig&) {}, [](Rig& r) { r.game.KeyDown(VK_F12); }, {'R', 0, 0}},
        {"F8 off", [](Rig&) {}, [](Rig& r) { r.game.KeyDown(VK_F8); }, {'R', 0, 0}},
        {"the message line goes", [](Rig& r) { r.game.KeyDown(VK_F8); }, [](Rig& r) { for (int i = 0; i < 3; ++i) r.game.Tick(); }, {'R', 14, 0}},
        {"Escape in a menu", [](Rig& r) { r.Key(VK_RETURN); }, [](Rig& r) { r.game.KeyUp(VK_ESCAPE); }, {'R', 1, 0}},
        {"Up in the pause menu", [](Rig& r) { ToPlay(r); r.Key(VK_ESCAPE); }, [](Rig& r) { r.game.KeyUp(VK_UP); }, {'R', 0, 0}},
        {"slider step", [](Rig& r) { r.Key(VK_RETURN); r.Key(VK_RETURN); r.Hold(VK_RIGHT, true); }, [](Rig& r) { r.Frame(); }, {'P', 14, 0}},
    };
    for (const Case& c : cases) {
        // A new rig for each case keeps key toggles and grid changes from carrying over into the
        // next.
        Rig rig;
        c.setup(rig);
        rig.Settle();
        // Needed where setup makes sounds of its own: "F12 off" already presses F12 in setup, and
        // only the second press may count towards sound 14.
        rig.sound.Clear();
        c.act(rig);
        bool found = false;
        // One match anywhere in the list is enough; other sounds from the same action, and their
        // order, are not judged.
        for (const SoundCall& call : rig.sound.calls) found |= call == c.expected;
        EXPECT_TRUE(found) << c.event << ": " << c.expected.op << c.expected.sound;
    }
}

TEST(VialoidSoundTable, NothingSoundsWhileEffectsAreOff) {
    ConfigRecord cfg = ConfigRecord::Defaults();
    // Set before the rig is built, so the game starts with its effects off.
    cfg.soundOn = 0;
    Rig rig(4, cfg);
    ToPlay(rig);
    rig.Hold(VK_DOWN, true);
    // With Down held this is long enough for pieces to come to rest, which is heard when effects
    // are on. The list is not cleared in this test, so the level start and Enter must have been
    // silent as well.
    rig.Frames(600);
    rig.game.KeyDown(VK_F12);
    rig.game.KeyDown(VK_F8);
    EXPECT_TRUE(rig.sound.calls.empty());
}

}  // namespace
}  // namespace vialoid::test
