/*
 * Checks a four-cell figure and the 8x8 field it is placed on. Figures are compared as lists of
 * cell offsets, x first and y growing downward; fields are built from and drawn back to rows of
 * text, where a dot is an empty cell and a digit a colour. Offsets start at 0 but columns and rows
 * at 1, so a figure at column p fills column p + X. The field tests place figures or clear groups
 * of equal colour and then compare the whole field, so a stray change in another cell shows too.
 */
#include <gtest/gtest.h>

#include <vector>

#include "FieldArt.h"
#include "Figures.h"
#include "Random.h"

namespace zapf {
namespace {
using testing::Draw;
using testing::FieldFrom;
using Cells = std::vector<std::pair<int, int>>;

// Lists the cells by number and does not sort them, so a comparison also fails when two cells swap
// numbers while the shape stays the same.
Cells CellsOf(const TFigure& f) {
    Cells c;
    for (int i = 1; i <= 4; ++i) c.emplace_back(f.GetCell(i).X, f.GetCell(i).Y);
    return c;
}

// Gives cell i the colour i. With four different colours a turned square can be told from an
// unturned one, although both cover the same cells.
TFigure Colored(int kind) {
    TFigure f(kind);
    for (int i = 1; i <= 4; ++i) f.SetColor(i, static_cast<uint8_t>(i));
    return f;
}

TEST(ZapfFigureTest, ShapesAreNormalisedAndColourless) {
    // Normalised means that the smallest x and the smallest y are both 0, even if no cell lies in
    // that corner: kind 6 has (0,1) and (1,0) but not (0,0).
    const Cells expected[7] = {
        {{0, 0}, {1, 0}, {2, 0}, {3, 0}}, {{0, 0}, {1, 0}, {2, 0}, {2, 1}}, {{0, 0}, {0, 1}, {1, 0}, {2, 0}},
        {{0, 0}, {1, 0}, {1, 1}, {2, 0}}, {{0, 0}, {0, 1}, {1, 0}, {1, 1}}, {{0, 1}, {0, 2}, {1, 0}, {1, 1}},
        {{0, 0}, {0, 1}, {1, 1}, {1, 2}}};
    for (int kind = 1; kind <= 7; ++kind) {
        TFigure f(kind);
        EXPECT_EQ(CellsOf(f), expected[kind - 1]) << "kind " << kind;
        EXPECT_EQ(f.Kind(), kind);
        for (int i = 1; i <= 4; ++i) EXPECT_EQ(f.GetCell(i).Color, 0);
    }
}

TEST(ZapfFigureTest, Rotations) {
    struct Case {
        int kind;
        bool right;
        Cells cells;
        int maxX, maxY;
    };
    // The expected cells follow from (x, y) -> (MaxY - y, x) for a right turn and (y, MaxX - x)
    // for a left one, with the extents before the turn. Kind 2 has MaxX 2 and MaxY 1, so its cell
    // (2,1) goes to (0,2) on a right turn and to (1,0) on a left one. Cell numbers stay with their
    // cells.
    const Case cases[] = {
        {1, true, {{0, 0}, {0, 1}, {0, 2}, {0, 3}}, 0, 3},
        {1, false, {{0, 3}, {0, 2}, {0, 1}, {0, 0}}, 0, 3},
        // three in a row, one below the right end, turned clockwise: a column with a foot at the lower left
        {2, true, {{1, 0}, {1, 1}, {1, 2}, {0, 2}}, 1, 2},
        {2, false, {{0, 2}, {0, 1}, {0, 0}, {1, 0}}, 1, 2},
        {5, true, {{1, 0}, {0, 0}, {1, 1}, {0, 1}}, 1, 1},
        {6, true, {{1, 0}, {0, 0}, {2, 1}, {1, 1}}, 2, 1},
    };
    for (const auto& c : cases) {
        TFigure f(c.kind);
        c.right ? f.RotateRight() : f.RotateLeft();
        EXPECT_EQ(CellsOf(f), c.cells) << "kind " << c.kind << (c.right ? " right" : " left");
        EXPECT_EQ(f.MaxX(), c.maxX);
        EXPECT_EQ(f.MaxY(), c.maxY);
    }
}

TEST(ZapfFigureTest, FourTurnsRestoreCellsColoursAndOrder) {
    for (int kind = 1; kind <= 7; ++kind) {
        for (bool right : {true, false}) {
            const TFigure start = Colored(kind);
            TFigure f = start;
            for (int i = 0; i < 4; ++i) right ? f.RotateRight() : f.RotateLeft();
            EXPECT_EQ(f, start) << "kind " << kind;
            // Four equal turns would also pass if both methods turned the same way; one right turn
            // followed by one left turn would not.
            TFigure g = start;
            g.RotateRight();
            g.RotateLeft();
            EXPECT_EQ(g, start) << "kind " << kind;
        }
    }
}

TEST(ZapfFigureTest, SquareTurnMovesColoursOneCorner) {
    TFigure f = Colored(5);
    f.RotateRight();
    // colour now at each screen corner (top-left, top-right, bottom-left, bottom-right)
    auto colourAt = [&](int x, int y) {
        for (int i = 1; i <= 4; ++i)
            if (f.GetCell(i).X == x && f.GetCell(i).Y == y) return f.GetCell(i).Color;
        // No cell has colour 0 here, so a missing corner fails the comparison.
        return uint8_t(0);
    };
    // before: (0,0)=1 (0,1)=2 (1,0)=3 (1,1)=4; clockwise turn moves each colour one corner on
    EXPECT_EQ(colourAt(0, 0), 2);
    EXPECT_EQ(colourAt(1, 0), 1);
    EXPECT_EQ(colourAt(1, 1), 3);
    EXPECT_EQ(colourAt(0, 1), 4);
}

TEST(ZapfFigureTest, ClampPosition) {
    struct Case {
        int kind, rotateRight, p, q, wantP, wantQ;
    };
    // The allowed range is 1 to 8 - MaxX for the column and 1 to 8 - MaxY for the row. A flat line
    // has MaxX 3, so column 7 becomes 5; kind 7 has MaxX 1 and MaxY 2, so 8,8 becomes 7,6.
    // Positions already in range, such as 3,3 for kind 2, must stay as they are.
    const Case cases[] = {
        {1, 0, 0, 0, 1, 1},   {1, 0, 7, 4, 5, 4},    {1, 1, 4, 7, 4, 5},  {1, 0, -1, -1, 1, 1},
        {5, 0, 8, 8, 7, 7},   {2, 0, 3, 3, 3, 3},    {1, 0, 99, 99, 5, 8}, {7, 0, 8, 8, 7, 6},
    };
    for (const auto& c : cases) {
        TFigure f(c.kind);
        for (int i = 0; i < c.rotateRight; ++i) f.RotateRight();
        int32_t p = c.p, q = c.q;
        f.ClampPosition(p, q);
        EXPECT_EQ(p, c.wantP) << "kind " << c.kind << " at " << c.p << "," << c.q;
        EXPECT_EQ(q, c.wantQ) << "kind " << c.kind << " at " << c.p << "," << c.q;
    }
}

TEST(ZapfFigureTest, RandomizeColorsDrawsEachCellInRange) {
    TRandom random(7);
    // The range check alone would pass if one colour were drawn for the whole figure; two
    // different cells in one figure prove separate draws.
    bool sawMixed = false;
    for (int n = 0; n < 50; ++n) {
        TFigure f(3);
        f.RandomizeColors(random);
        for (int i = 1; i <= 4; ++i) {
            EXPECT_GE(f.GetCell(i).Color, 1);
            EXPECT_LE(f.GetCell(i).Color, 4);
        }
        if (f.GetCell(1).Color != f.GetCell(2).Color) sawMixed = true;
    }
    EXPECT_TRUE(sawMixed);
}

TEST(ZapfFieldTest, PlaceAndFits) {
    TField f;
    TFigure line = Colored(1);
    EXPECT_TRUE(f.Fits(1, 1, line));
    EXPECT_TRUE(f.Place(7, 1, line));  // clamped to column 5
    EXPECT_EQ(Draw(f), "....1234\n........\n........\n........\n........\n........\n........\n........\n");
}

TEST(ZapfFieldTest, PlaceOverFilledCellChangesNothing) {
    // The filled cell is at column 3, row 3, the last corner of a square placed at 2,2. Place has
    // to refuse before it writes, or the three free cells would keep colours.
    TField f = FieldFrom({"........", "........", "..3.....", "........", "........", "........", "........",
                          "........"});
    const TField before = f;
    TFigure square = Colored(5);
    EXPECT_FALSE(f.Fits(2, 2, square));
    EXPECT_FALSE(f.Place(2, 2, square));  // three of its cells were free
    EXPECT_EQ(f, before);
    EXPECT_TRUE(f.Place(4, 2, square));
}

TEST(ZapfFieldTest, ExplodeOnce) {
    struct Case {
        const char* name;
        testing::Picture field;
        std::vector<int> counts;  // successive calls, ending with 0
        const char* after;
    };
    // A count is the number of paths that start at the group's first cell and never visit a cell
    // twice, the one-cell path included. A straight line of four gives 4 from its end, a 2x2 block
    // 1 + 2 + 2 + 2 = 7. Cleared cells leave gaps: nothing falls or moves up to fill them.
    const Case cases[] = {
        {"line of four",
         {"1111....", "........", "........", "........", "........", "........", "........", "........"},
         {4, 0},
         "........\n........\n........\n........\n........\n........\n........\n........\n"},
        {"L of three stays",
         {"11......", "1.......", "........", "........", "........", "........", "........", "........"},
         {0},
         "11......\n1.......\n........\n........\n........\n........\n........\n........\n"},
        {"2x2 block counts walks",
         {"........", ".22.....", ".22.....", "........", "........", "........", "........", "........"},
         {7, 0},
         "........\n........\n........\n........\n........\n........\n........\n........\n"},
        {"two wide three high",
         {"33......", "33......", "33......", "........", "........", "........", "........", "........"},
         {18, 0},
         "........\n........\n........\n........\n........\n........\n........\n........\n"},
        {"two groups in column order",
         {"......4.", "......4.", "......4.", "......4.", "........", "........", "2222....", "........"},
         {4, 4, 0},
         "........\n........\n........\n........\n........\n........\n........\n........\n"},
        {"other colours stay",
         {"1111....", "2.......", "3.......", "........", "........", "........", "........", "........"},
         {4, 0},
         "........\n2.......\n3.......\n........\n........\n........\n........\n........\n"},
        {"T of four",
         {"........", "444.....", ".4......", "........", "........", "........", "........", "........"},
         {4, 0},
         "........\n........\n........\n........\n........\n........\n........\n........\n"},
    };
    for (const auto& c : cases) {
        TField f = FieldFrom(c.field);
        // One call clears one group at most, so two groups need two calls, and the closing 0 shows
        // that nothing is left to clear.
        for (size_t i = 0; i < c.counts.size(); ++i) EXPECT_EQ(f.ExplodeOnce(), c.counts[i]) << c.name << " call " << i;
        EXPECT_EQ(Draw(f), c.after) << c.name;
    }
}

TEST(ZapfFieldTest, FirstGroupInScanIsTheLeftmostColumn) {
    // the line in row 1 starts at column 5, the column of 4 at column 2: the column goes first
    TField f = FieldFrom({"....1111", ".4......", ".4......", ".4......", ".4......", "........", "........",
                          "........"});
    // Both groups count 4, so only the picture below tells which one went first.
    EXPECT_EQ(f.ExplodeOnce(), 4);
    EXPECT_EQ(Draw(f), "....1111\n........\n........\n........\n........\n........\n........\n........\n");
}

TEST(ZapfFieldTest, NoGroupLeavesFieldUnmarked) {
    // Near misses: equal colours that touch only diagonally, a group of three 3s, and two pairs of
    // 4s with a gap between them. A search that marks visited cells must take its marks back when
    // the group is too small.
    TField f = FieldFrom({"1212....", "2121....", "3.3.4...", "334.4...", "........", "........", "........",
                          "44.44..."});
    const TField before = f;
    EXPECT_EQ(f.ExplodeOnce(), 0);
    EXPECT_EQ(f, before);
}

TEST(ZapfFieldTest, CopyFromAndClear) {
    // The two filled cells are opposite corners, so the copy has to reach both ends of the rows
    // and columns.
    TField a = FieldFrom({"1.......", "........", "........", "........", "........", "........", "........",
                          ".......4"});
    TField b;
    b.CopyFrom(a);
    EXPECT_EQ(a, b);
    b.Clear();
    EXPECT_EQ(b, TField());
}

}  // namespace
}  // namespace zapf
