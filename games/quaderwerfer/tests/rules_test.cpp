// Shots, steps, exploding groups, refills, game over and undo on small boards.
#include <gtest/gtest.h>

#include "BoardFixture.h"

namespace qw {
namespace {
using test::FillLanes;
using test::SetCentre;
using test::TScriptedRandom;

struct Recorder {
    int beeps = 0, restarts = 0, stops = 0, gameOvers = 0;
    std::vector<TSound> sounds;
    std::vector<int> messages;
    void Attach(TRules& r) {
        r.Hooks.Beep = [this] { ++beeps; };
        r.Hooks.Sound = [this](TSound s) { sounds.push_back(s); };
        r.Hooks.Message = [this](int t) { messages.push_back(t); };
        r.Hooks.RestartAntiMinus = [this] { ++restarts; };
        r.Hooks.StopStepTimer = [this] { ++stops; };
        r.Hooks.GameOver = [this] { ++gameOvers; };
    }
};

class RulesTest : public ::testing::Test {
protected:
    TScriptedRandom random;
    TRules rules{random};
    Recorder rec;
    void SetUp() override {
        rec.Attach(rules);
        FillLanes(rules, 5);
    }
    static int Count(const TRules& r, int col) {
        int n = 0;
        for (int x = 1; x <= 10; ++x)
            for (int y = 1; y <= 10; ++y) n += r.At(x, y).Col == col;
        return n;
    }
    int CountCol(int col) const { return Count(rules, col); }
};

TEST_F(RulesTest, ShotIsRefusedUnlessTheEntryIsFreeAndTheLineHoldsABrick) {
    struct Case { std::vector<std::string> rows; int edge, lane; bool accepted; };
    const Case cases[] = {
        {{"", "", "....1"}, 3, 3, true},          // row 3 holds a brick
        {{"", "", "....1"}, 3, 4, false},         // row 4 empty
        {{"", "", "1...1"}, 3, 3, false},         // entry cell taken
        {{"", "", "..2"}, 2, 3, true},            // column 3 from the top
        {{"", "", "..2"}, 4, 3, true},            // and from the bottom
        {{"", "", "..2"}, 1, 3, true},            // row 3 from the right
        {{"..2"}, 2, 3, false},                   // the top entry of column 3 taken
    };
    for (const Case& c : cases) {
        SetCentre(rules, c.rows);
        rules.BrickMoving = false;
        const int beeps = rec.beeps;
        EXPECT_EQ(rules.Shoot(c.edge, c.lane), c.accepted) << c.edge << "/" << c.lane;
        EXPECT_EQ(rec.beeps - beeps, c.accepted ? 0 : 1);
    }
    // A row whose only brick is marked is empty; a moving brick refuses every shot.
    SetCentre(rules, {"", "", "....1"});
    rules.At(5, 3).Col = -1;
    EXPECT_FALSE(rules.Shoot(3, 3));
    SetCentre(rules, {"", "", "....1"});
    rules.BrickMoving = true;
    EXPECT_FALSE(rules.Shoot(3, 3));
}

TEST_F(RulesTest, AcceptedShotKeepsTheUndoStateAndMovesTheLane) {
    SetCentre(rules, {"", "", "....1"});
    rules.Next(3, 3, 0) = 2;
    rules.Next(3, 3, 1) = 3;
    rules.Next(3, 3, 2) = 4;
    rules.Next(3, 3, 3) = 1;
    random.Values = {6};  // the new brick at the back: colour 7
    rules.Score = 12;
    const TBoard before = rules.Board;
    ASSERT_TRUE(rules.Shoot(3, 3));
    EXPECT_EQ(rules.At(1, 3).Col, 2);
    EXPECT_EQ(rules.At(1, 3).Dir, 1);
    EXPECT_EQ(rules.Next(3, 3, 0), 3);
    EXPECT_EQ(rules.Next(3, 3, 2), 1);
    EXPECT_EQ(rules.Next(3, 3, 3), 7);
    EXPECT_TRUE(rules.UndoReady);
    EXPECT_EQ(rules.UndoBoard, before);
    EXPECT_EQ(rules.UndoScore, 12);
    EXPECT_EQ(rec.sounds.back(), TSound::Shoot);
}

TEST_F(RulesTest, ShotBrickStopsInTheEntryCellAndKeepsItsDirection) {
    SetCentre(rules, {"", "", ".3"});
    rules.Next(3, 3, 0) = 2;
    ASSERT_TRUE(rules.Shoot(3, 3));
    rules.Step();
    EXPECT_EQ(rules.At(1, 3).Col, 2);
    EXPECT_EQ(rules.At(1, 3).Dir, 1);
    EXPECT_NE(rules.At(1, 3).Rest, 0);
    EXPECT_FALSE(rules.BrickMoving);
}

TEST_F(RulesTest, MarkedBlockerIsPassedAndTheBrickLeavesThroughTheFarSide) {
    SetCentre(rules, {"", "", ".3"});
    rules.At(1, 3) = TCell{2, 1, 1};  // at rest, bound right
    rules.At(2, 3).Col = -3;          // its blocker is exploding
    rules.Next(1, 3, 0) = 1;
    rules.Next(1, 3, 1) = 2;
    rules.Next(1, 3, 2) = 3;
    rules.Next(1, 3, 3) = 4;
    rules.Step();
    EXPECT_EQ(rules.At(2, 3).Col, 2);  // took the marked brick's cell in the same step
    for (int i = 0; i < 8; ++i) rules.Step();
    EXPECT_EQ(rules.At(10, 3).Col, 2);
    rules.Step();
    EXPECT_EQ(rules.At(10, 3).Col, 0);
    EXPECT_EQ(rules.At(11, 3).Col, 0);
    EXPECT_EQ(rules.Next(1, 3, 0), 2);  // front of the right lane, the hidden fourth dropped
    EXPECT_EQ(rules.Next(1, 3, 1), 1);
    EXPECT_EQ(rules.Next(1, 3, 3), 3);
}

TEST_F(RulesTest, TwoBricksBoundForOneCellKeepBoth) {
    SetCentre(rules, {});
    rules.At(4, 5) = TCell{1, 1, 0};  // moving right into (5, 5)
    rules.At(6, 5) = TCell{2, 3, 0};  // moving left into (5, 5)
    rules.Step();
    EXPECT_EQ(rules.At(5, 5).Col, 1);          // the brick visited first takes the cell
    EXPECT_EQ(rules.At(6, 5).Col, 2);          // the other waits
    EXPECT_NE(rules.At(6, 5).Rest, 0);
    EXPECT_EQ(CountCol(1) + CountCol(2), 2);   // none lost
}

TEST_F(RulesTest, GroupsScoreThreeTimesTheirSizeLessSix) {
    struct Case { std::vector<std::string> rows; int size, score; };
    const Case cases[] = {
        {{"111"}, 3, 3},
        {{"11", "11"}, 4, 6},
        {{"1111111111"}, 10, 24},
        {{"1.1", "111"}, 5, 9},
    };
    for (const Case& c : cases) {
        SetCentre(rules, c.rows);
        rules.Score = 0;
        const int restarts = rec.restarts;
        rules.Check3();
        EXPECT_EQ(rules.Score, c.score) << c.size;
        EXPECT_EQ(CountCol(-1), c.size);
        EXPECT_EQ(rec.restarts, restarts + 1);
        EXPECT_EQ(rec.sounds.back(), TSound::Explosion);
    }
}

TEST_F(RulesTest, TwoGroupsExplodeInSeedOrder) {
    // Colour 2 lies at larger x than colour 1: it goes first, colour 1 a step later.
    SetCentre(rules, {"111..222"});
    rules.Check3();
    EXPECT_EQ(CountCol(-2), 3);
    EXPECT_EQ(CountCol(1), 3);
    rules.AntiMinusTimer();
    for (int x = 1; x <= 10; ++x) rules.At(x, 1).Rest = 1;
    rules.Check3();
    EXPECT_EQ(CountCol(-1), 3);
}

TEST_F(RulesTest, OnlyBricksAtRestPassTheGroupOn) {
    SetCentre(rules, {"111", "1"});
    rules.At(1, 2).Rest = 0;  // moving: joins the group only through a neighbour at rest
    rules.At(3, 1).Rest = 0;
    rules.Check3();
    // No cell has two equal neighbours at rest: no group.
    EXPECT_EQ(CountCol(-1), 0);
    rules.At(3, 1).Rest = 1;
    rules.Check3();
    EXPECT_EQ(CountCol(-1), 4);  // (1, 2) marked through (1, 1)
}

TEST_F(RulesTest, LastGroupInTheCentreGivesABonusAndARefillInTheSameTick) {
    SetCentre(rules, {"111"});
    rules.RefillCount = 2;
    rules.Score = 0;
    random.Values = {0, 0, 0, 9, 9, 1};  // (1, 1) colour 1; (10, 10) colour 2
    rules.StepTimer();
    EXPECT_EQ(rules.Score, 3 + 150);
    EXPECT_EQ(rules.RefillCount, 3);
    EXPECT_EQ(CountCol(-1), 0);  // gone with the fill
    EXPECT_EQ(rules.At(4, 5).Col, 1);
    EXPECT_EQ(rules.At(1, 1).Col, 1);
    EXPECT_EQ(rules.At(10, 10).Col, 2);
}

TEST_F(RulesTest, NewGameShowsThePatternAndEachRefillAddsOneMore) {
    TRandom real(3);
    TRules rules(real);
    for (int colours : {5, 7, 10}) {
        rules.NumCol = colours;
        rules.NewClick();
        int bricks = 0;
        for (int c = 1; c <= 10; ++c) bricks += Count(rules, c);
        EXPECT_EQ(bricks, colours) << colours;
        EXPECT_EQ(rules.RefillCount, 1);
        for (const auto& edge : rules.Nexts)
            for (const auto& lane : edge)
                for (int8_t b : lane) EXPECT_TRUE(b >= 1 && b <= colours);
        for (int fill = 1; fill <= 3; ++fill) {
            rules.PutBricks();
            int n = 0;
            for (int c = 1; c <= 10; ++c) n += Count(rules, c);
            EXPECT_EQ(n, colours + fill);
        }
    }
    rules.NumCol = 5;
    rules.NewClick();
    for (int c = 6; c <= 10; ++c) EXPECT_EQ(Count(rules, c), 0);
    EXPECT_EQ(rules.At(5, 7).Col, 3);
    EXPECT_EQ(rules.At(7, 6).Col, 5);
}

TEST_F(RulesTest, FillNeverAsksForMoreBricksThanFreeCells) {
    TRandom real(7);
    TRules r(real);
    r.NumCol = 10;
    r.RefillCount = 500;
    r.PutBricks();  // ends
    int bricks = 0;
    for (int x = 1; x <= 10; ++x)
        for (int y = 1; y <= 10; ++y) bricks += r.At(x, y).Col > 0;
    EXPECT_EQ(bricks, 100);
    EXPECT_EQ(r.RefillCount, 501);
}

TEST_F(RulesTest, GameOverWhenNoLaneCanShoot) {
    // Every entry cell of the ring taken: over.
    SetCentre(rules, {"1212121212", "2........1", "1........2", "2........1", "1........2",
                      "2........1", "1........2", "2........1", "1........2", "2121212121"});
    EXPECT_TRUE(rules.Over());
    rules.At(5, 1).Col = 0;  // column 5 still holds (5, 10)
    EXPECT_FALSE(rules.Over());
    rules.At(5, 1).Col = -1;  // a marked brick in the entry counts as taken
    EXPECT_TRUE(rules.Over());
    rules.At(5, 1).Rest = 1;
    rules.At(5, 1).Col = 1;
    rules.StepTimer();
    EXPECT_EQ(rec.stops, 1);
    EXPECT_EQ(rec.gameOvers, 1);
}

TEST_F(RulesTest, UndoRestoresTheStateBeforeTheShotTwice) {
    rules.UndoReady = false;
    rules.UndoClick();
    EXPECT_EQ(rec.messages, std::vector<int>{16});
    SetCentre(rules, {"", "", "....1"});
    rules.Score = 9;
    const TBoard board = rules.Board;
    const TNexts nexts = rules.Nexts;
    ASSERT_TRUE(rules.Shoot(3, 3));
    rules.Step();
    rules.Score = 30;
    for (int i = 0; i < 2; ++i) {
        rules.UndoClick();
        EXPECT_EQ(rules.Board, board);
        EXPECT_EQ(rules.Nexts, nexts);
        EXPECT_EQ(rules.Score, 9);
        rules.Step();
    }
    EXPECT_EQ(rec.messages.size(), 1u);
}

}  // namespace
}  // namespace qw
