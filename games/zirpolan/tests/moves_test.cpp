// Move and rotation tests: which field cells decide each answer.
#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <utility>

#include "FakeHost.h"
#include "TestEnv.h"

namespace zirp::test {
namespace {

using CellSet = std::set<std::pair<int, int>>;

// Finds out which occupied field cells make the side, downward and rotation tests of Game change
// their answer. Fixture places a piece by image number and pixel position; Decisive then marks one
// cell at a time as occupied (-1), asks again and collects the cells that made a difference. A
// cell is 20 pixels wide and high, and the first column and row in play are 1, so x 60 is column
// 4. Pieces lying between two rows or starting above the field have cases of their own, since they
// touch other cells.
struct Fixture {
    PixelSurfaces surfaces;
    FakeHost host;
    Game game{surfaces, host, HighscoreStore(testenv::MakeDir("moves"))};

    void Place(int image, int x, int y) {
        game.CurrentImage = image;
        game.PieceX = x;
        game.PieceY = y;
    }
    // Every field cell that alone changes the answer of the test.
    CellSet Decisive(const std::function<bool()>& test, bool freeAnswer) {
        CellSet out;
        const int x = game.PieceX, y = game.PieceY;
        for (int c = 0; c <= 10; ++c)
            for (int r = 0; r <= 20; ++r) {
                game.Occupancy[c][r] = -1;
                if (test() != freeAnswer) out.insert({c, r});
                // The cell goes back to 0, not to its former value, so cells occupied beforehand
                // would be wiped by the scan.
                game.Occupancy[c][r] = 0;
                // Pruefen can snap PieceY to the grid, and the next cells would then be judged
                // from another position.
                game.PieceX = x;
                game.PieceY = y;
            }
        return out;
    }
};

TEST(SideTests, SquareOnGridAndStraddling) {
    struct Case { int y; CellSet left, right; };
    // Rows near the top do not follow floor division by 20: y -17 is expected to test rows 1 to 3,
    // where flooring would start at row 0.
    const Case cases[] = {
        {100, {{3, 6}, {3, 7}}, {{6, 6}, {6, 7}}},
        {103, {{3, 6}, {3, 7}, {3, 8}}, {{6, 6}, {6, 7}, {6, 8}}},
        {-40, {{3, 0}, {3, 1}}, {{6, 0}, {6, 1}}},
        {-37, {{3, 0}, {3, 1}, {3, 2}}, {{6, 0}, {6, 1}, {6, 2}}},
        {-17, {{3, 1}, {3, 2}, {3, 3}}, {{6, 1}, {6, 2}, {6, 3}}},
    };
    for (const Case& c : cases) {
        Fixture f;
        f.Place(20, 60, c.y);
        // Margin cells (row 0, column 0) are never -1 in play; count them as tested all the same.
        EXPECT_EQ(f.Decisive([&] { return f.game.LinksBelegt(); }, false), c.left) << c.y;
        EXPECT_EQ(f.Decisive([&] { return f.game.RechtsBelegt(); }, false), c.right) << c.y;
    }
}

TEST(SideTests, ImageOneAndImageTwo) {
    Fixture f;
    f.Place(1, 80, 40);  // c = 5, r = 3
    EXPECT_EQ(f.Decisive([&] { return f.game.LinksBelegt(); }, false), (CellSet{{4, 3}, {5, 4}, {5, 5}}));
    EXPECT_EQ(f.Decisive([&] { return f.game.RechtsBelegt(); }, false), (CellSet{{7, 3}, {7, 4}, {7, 5}}));
    f.Place(1, 80, 47);
    EXPECT_EQ(f.Decisive([&] { return f.game.LinksBelegt(); }, false),
              (CellSet{{4, 3}, {5, 4}, {5, 5}, {4, 4}, {5, 6}}));
    EXPECT_EQ(f.Decisive([&] { return f.game.RechtsBelegt(); }, false),
              (CellSet{{7, 3}, {7, 4}, {7, 5}, {7, 6}}));
    // Image 2: the empty part of the top row does not block a move left.
    f.Place(2, 80, 40);
    // The top cell of image 2 is in column 7, so its left neighbour is (6, 3); the bottom row
    // starts in column 5 and needs (4, 4).
    EXPECT_EQ(f.Decisive([&] { return f.game.LinksBelegt(); }, false), (CellSet{{6, 3}, {4, 4}}));
}

TEST(DownTest, SquareCellsSnapAndFloor) {
    Fixture f;
    f.Place(20, 60, 100);
    EXPECT_EQ(f.Decisive([&] { return f.game.Pruefen(); }, false), (CellSet{{4, 8}, {5, 8}}));
    f.Place(20, 60, 103);
    f.game.Occupancy[5][8] = -1;
    EXPECT_TRUE(f.game.Pruefen());
    EXPECT_EQ(f.game.PieceY, 100);
    f.game.Occupancy[5][8] = 0;
    f.Place(20, 60, 360);
    // The square fills rows 19 and 20 here, and the empty set means that Pruefen answers false
    // whichever single cell is occupied.
    EXPECT_TRUE(f.Decisive([&] { return f.game.Pruefen(); }, false).empty());
    f.Place(20, 60, -37);
    // The bottom edge is at pixel 3, inside row 1, so row 1 decides, although the side tests read
    // rows 0 to 2 for the same y.
    EXPECT_EQ(f.Decisive([&] { return f.game.Pruefen(); }, false), (CellSet{{4, 1}, {5, 1}}));
}

TEST(DownTest, StraddlingPieceSnapsUpAndIsRedrawnUnlessHardDropping) {
    Fixture f;
    f.Place(8, 40, 131);  // T, c = 3, rows 7..8 straddling into 9
    f.game.SavedX = 40;
    f.game.SavedY = 112;
    f.game.SavedWidth = 60 * 15;
    f.game.SavedHeight = 40 * 15;
    // The T at y 131 ends at pixel 171, 11 pixels into row 9, so this cell forces it back up to
    // 120.
    f.game.Occupancy[4][9] = -1;
    const int before = f.surfaces.blits;
    EXPECT_TRUE(f.game.Pruefen());
    EXPECT_EQ(f.game.PieceY, 120);
    EXPECT_EQ(f.game.SavedY, 120);
    EXPECT_EQ(f.surfaces.blits - before, 4);
    f.Place(8, 40, 131);
    f.game.HardDrop = true;
    const int before2 = f.surfaces.blits;
    EXPECT_TRUE(f.game.Pruefen());
    EXPECT_EQ(f.game.PieceY, 120);
    EXPECT_EQ(f.surfaces.blits, before2);
}

struct TurnCase {
    int image, x, y;
    CellSet occupied;
    bool expected;
    const char* why;
};

TEST(RotationTest, TableCases) {
    const TurnCase cases[] = {
        {0, 80, 0, {}, true, "empty field"},
        {0, 80, 0, {{6, 3}}, false, "listed cell (1, 2)"},
        {0, 80, 0, {{6, 4}}, false, "cell below the new image"},
        {0, 80, 0, {{7, 1}}, true, "cell outside the list and the new image"},
        {5, 140, 0, {}, false, "upright I at c0 7"},
        {5, 160, 0, {}, false, "upright I at c0 8"},
        {5, 180, 0, {}, false, "upright I at c0 9"},
        {5, 120, 0, {}, true, "upright I at c0 6"},
        {1, 160, 0, {}, false, "tall L at c0 8"},
        {0, 80, 340, {}, false, "floor t+3 = 21"},
        {0, 80, 320, {}, true, "floor t+3 = 20"},
        {0, 80, 320, {{6, 20}}, false, "cell below the new image's bottom"},
        {20, 80, 360, {}, false, "O lying on the floor"},
        {21, 80, 200, {{1, 1}, {10, 20}}, true, "O turns freely"},
        {1, 80, 27, {{7, 4}}, false, "straddling image 1 tests (7, 4)"},
        {13, 80, -7, {{6, 3}}, false, "r is 1 for PieceY -7, so row 3 is tested"},
        {13, 80, -7, {{5, 3}}, true, "(5, 3) is neither listed nor covered"},
        // A turn into an occupied cell of the new image is refused as well.
        {3, 80, 40, {{6, 3}}, false, "new image 0 would cover (6, 3)"},
        {0, 80, 0, {{5, 1}}, false, "new image 1 would cover (5, 1)"},
    };
    for (const TurnCase& c : cases) {
        Fixture f;
        f.Place(c.image, c.x, c.y);
        for (auto [col, row] : c.occupied) f.game.Occupancy[col][row] = -1;
        EXPECT_EQ(f.game.DrehPruefer(), c.expected) << c.why;
    }
}

TEST(RotationTest, CellsOfImageOneStraddlingInclude723and4) {
    Fixture f;
    f.Place(1, 80, 27);
    const CellSet d = f.Decisive([&] { return f.game.DrehPruefer(); }, true);
    for (auto cell : {std::pair{7, 2}, {7, 3}, {7, 4}}) EXPECT_TRUE(d.count(cell)) << cell.first << "," << cell.second;
}

}  // namespace
}  // namespace zirp::test
