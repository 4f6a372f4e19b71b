/*
 * Pins down black-out transitions on two levels. The TransitionEffects tests ask for the shapes of
 * a step as plain data and check rectangles, step counts and coverage without a window. The
 * Transition tests run whole transitions: Start picks the effect and returns the interval, each
 * accepted Timer call paints one step, and Screen shows the result. Most of those tests drive the
 * steps by hand, while one lets a fake clock do it. The overlay test needs its steps in order,
 * because the overlay goes away through Qt's posted events.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <set>
#include <string>

#include "AddressRoom.h"

#include "display/Transition.h"
#include "display/TransitionEffects.h"
#include "gdi/Gdi.h"
#include "sys/Clock.h"

namespace {

using plat::TRect;

// Which pixels of a w x h field the shapes of all steps paint (circles left
// out: they are clipped when drawn and the effect ends with a full fill).
struct Coverage {
    // One byte per pixel, row by row and relative to the area's corner. In the area {10, 20, 610,
    // 92}, which is 600 wide, pixel (12, 21) has index 1 * 600 + 2 = 602.
    TRect area;
    std::vector<uint8_t> painted;
    bool outside = false;
    explicit Coverage(TRect a) : area(a), painted(size_t(a.Width()) * size_t(a.Height())) {}
    void Add(const TTransShape& s) {
        if (s.Kind == TTransShapeKind::Circle) return;
        // A shape that the intersection shortens reaches past the area, so comparing the two
        // rectangles is enough to notice it.
        if (s.Rect.Intersect(area) != s.Rect) outside = true;
        for (int y = s.Rect.top; y < s.Rect.bottom; ++y)
            for (int x = s.Rect.left; x < s.Rect.right; ++x)
                painted[size_t(y - area.top) * size_t(area.Width()) + size_t(x - area.left)] = 1;
    }
    int Missing() const { return int(std::count(painted.begin(), painted.end(), 0)); }
};

// The wave effects add one step per started 16-pixel cell to the 16 lines of a cell: a height of
// 100 gives 7 rows and 23 steps, a width of 33 gives 3 columns and 19 steps. Numbers outside 1 to
// 23 turn into effect 1 with a single step.
TEST(TransitionEffects, StepCountsAndIntervals) {
    struct Case {
        int effect;
        TRect area;
        int number, steps;
    } cases[] = {
        {2, {0, 0, 640, 480}, 2, 16},
        {6, {0, 0, 300, 100}, 6, 7 + 16},    // 7 rows
        {7, {0, 0, 300, 100}, 7, 7 + 16},
        {8, {0, 0, 100, 300}, 8, 7 + 16},    // 7 columns
        {9, {0, 0, 33, 300}, 9, 3 + 16},
        {0, {0, 0, 10, 10}, 1, 1},
        {24, {0, 0, 10, 10}, 1, 1},
        {-5, {0, 0, 10, 10}, 1, 1},
        {22, {0, 0, 10, 10}, 22, 31},
        {23, {0, 0, 10, 10}, 23, 20},
        {19, {0, 0, 10, 10}, 19, 28},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.effect);
        TTransitionEffect e(c.effect, c.area);
        EXPECT_EQ(e.Number(), c.number);
        EXPECT_EQ(e.Steps(), c.steps);
    }
    // The total time is divided by the steps in whole numbers and held at 55 or more: 1600 / 16 is
    // 100, while zero and negative times end at the lower bound.
    EXPECT_EQ(TransitionInterval(0, 16), 55u);
    EXPECT_EQ(TransitionInterval(1600, 16), 100u);
    EXPECT_EQ(TransitionInterval(879, 16), 55u);  // 54 is raised
    EXPECT_EQ(TransitionInterval(-1000, 16), 55u);
}

TEST(TransitionEffects, BlindsPaintOneLinePerRowOfCells) {
    const TRect area{0, 0, 640, 480};
    for (int s = 0; s < 16; ++s) {
        // 480 rows make 30 cells of 16, and step s blackens line s of each cell, so cell r gets
        // the line at 16 * r + s.
        const auto shapes = TransitionShapes(2, area, s);
        ASSERT_EQ(shapes.size(), 30u) << s;
        for (size_t r = 0; r < shapes.size(); ++r)
            EXPECT_EQ(shapes[r].Rect, (TRect{0, int(16 * r) + s, 640, int(16 * r) + s + 1}));
    }
    // Upwards: offset 15 - s, the row beyond the area paints nothing.
    const auto up = TransitionShapes(3, area, 0);
    // The upward effect lists its cells from the bottom, so the front shape is the area's last
    // line, 16 * 29 + 15 = 479.
    ASSERT_EQ(up.size(), 30u);
    EXPECT_EQ(up.front().Rect, (TRect{0, 16 * 29 + 15, 640, 16 * 29 + 16}));
    EXPECT_TRUE(TransitionShapes(2, area, 16).empty());
}

TEST(TransitionEffects, OutOfRangeEffectBlacksOutAtOnce) {
    // The area lies away from the origin, so a fill that lost the offset would show up here.
    const TRect area{5, 6, 105, 56};
    for (int effect : {0, 24, 99}) {
        const auto shapes = TransitionShapes(effect, area, 0);
        ASSERT_EQ(shapes.size(), 1u);
        EXPECT_EQ(shapes[0].Kind, TTransShapeKind::Black);
        EXPECT_EQ(shapes[0].Rect, area);
    }
}

TEST(TransitionEffects, RandomBlocksTwoPerStepOverTenByTenCells) {
    const TRect area{0, 0, 160, 160};
    TTransitionEffect e(13, area, 7);
    std::set<std::pair<int, int>> blocks;
    for (int s = 0; s < e.Steps(); ++s) {
        const auto shapes = e.Shapes(s);
        // Blocks of 32 x 32 cover 160 x 160 in 5 * 5 = 25 pieces. Two per step use up 24 in steps
        // 0 to 11, step 12 has the last one and later steps are empty.
        EXPECT_EQ(int(shapes.size()), s < 12 ? 2 : s == 12 ? 1 : 0) << s;
        for (const auto& sh : shapes) {
            EXPECT_EQ(sh.Rect.Width(), 32);
            EXPECT_EQ(sh.Rect.Height(), 32);
            blocks.insert({sh.Rect.left, sh.Rect.top});
        }
    }
    // The steps hand out 25 shapes, so 25 distinct corners prove that no block comes twice.
    EXPECT_EQ(blocks.size(), 25u);
    // Another seed, another order.
    TTransitionEffect other(13, area, 8);
    EXPECT_NE(e.Shapes(0), other.Shapes(0));
}

TEST(TransitionEffects, WaveOnAShortAreaGivesEveryRowAllSixteenLines) {
    const TRect area{0, 0, 50, 100};
    TTransitionEffect e(6, area);
    std::vector<std::set<int>> lines(7);
    for (int s = 0; s < e.Steps(); ++s)
        for (const auto& sh : e.Shapes(s)) {
            ASSERT_EQ(sh.Rect.Height(), 1);
            // Dividing the top by 16 gives the row of cells and the remainder gives the line
            // inside it; the area must start at 0 for this to hold.
            lines[size_t(sh.Rect.top / 16)].insert(sh.Rect.top % 16);
        }
    for (int r = 0; r < 6; ++r) EXPECT_EQ(lines[size_t(r)].size(), 16u) << r;
    EXPECT_EQ(lines[6].size(), 4u);  // rows 96..99 of the last, cut row
    // Step 0 paints row 0 alone; step 3 rows 0 to 3 at offset 3.
    EXPECT_EQ(e.Shapes(0).size(), 1u);
    const auto s3 = e.Shapes(3);
    ASSERT_EQ(s3.size(), 4u);
    // The fourth shape belongs to row 3 at offset 3, hence 3 * 16 + 3 = 51. A row that joins late
    // starts at the offset of the current step, not at its own first line.
    EXPECT_EQ(s3[3].Rect, (TRect{0, 51, 50, 52}));
}

TEST(TransitionEffects, EveryEffectBlacksOutTheWholeAreaAndNothingElse) {
    // The sizes cover whole cells, cells cut at the right and bottom, an area away from the
    // origin, and one of 37 x 5 that is lower than a single cell.
    const TRect areas[] = {{0, 0, 640, 480}, {0, 0, 100, 100}, {10, 20, 610, 92}, {3, 4, 40, 9}, {0, 0, 250, 170}};
    for (const TRect& area : areas)
        for (int effect = 1; effect <= 23; ++effect) {
            SCOPED_TRACE(testing::Message() << "effect " << effect << " area " << area.Width() << "x" << area.Height());
            TTransitionEffect e(effect, area, 3);
            Coverage cover(area);
            for (int s = 0; s < e.Steps(); ++s)
                for (const auto& sh : e.Shapes(s)) cover.Add(sh);
            // Coverage skips circles, so effect 23 passes through its closing black fill alone.
            EXPECT_EQ(cover.Missing(), 0);
            EXPECT_FALSE(cover.outside);
        }
}

TEST(TransitionEffects, EmptyAreaPaintsNothing) {
    for (int effect = 1; effect <= 23; ++effect) {
        // The width is 0 while the height is 40, so an effect that counts rows may still have
        // steps, and each of them has to come back empty.
        TTransitionEffect e(effect, {10, 10, 10, 50});
        for (int s = 0; s < e.Steps(); ++s) EXPECT_TRUE(e.Shapes(s).empty()) << effect;
    }
}

TEST(TransitionEffects, CellShapes) {
    const TRect area{0, 0, 32, 16};
    // Squares grow from each cell's top-left corner.
    const auto squares = TransitionShapes(21, area, 4);
    // The area holds two cells of 16 x 16. At step 4 the side is 5, so the second square runs from
    // 16 to 21.
    ASSERT_EQ(squares.size(), 2u);
    EXPECT_EQ(squares[1].Rect, (TRect{16, 0, 21, 5}));
    // The spiral pen starts at (8, 8): one pixel left, then one up, two right.
    EXPECT_EQ(TransitionShapes(22, area, 0)[0].Rect, (TRect{8, 8, 9, 9}));
    EXPECT_EQ(TransitionShapes(22, area, 1)[0].Rect, (TRect{7, 8, 8, 9}));
    EXPECT_EQ(TransitionShapes(22, area, 2)[0].Rect, (TRect{7, 7, 9, 8}));
    EXPECT_EQ(TransitionShapes(22, area, 0)[0].Kind, TTransShapeKind::Black);
    // Circles of diameter s + 1, then a full black fill.
    const auto circles = TransitionShapes(23, area, 5);
    // One circle for each of the two cells; step 19 is the last of the effect's 20 and holds the
    // fill instead.
    ASSERT_EQ(circles.size(), 2u);
    EXPECT_EQ(circles[0], (TTransShape{TTransShapeKind::Circle, {0, 0, 6, 6}}));
    EXPECT_EQ(TransitionShapes(23, area, 19)[0], (TTransShape{TTransShapeKind::Black, area}));
}

// A window whose back buffer shows a two-colour picture.
struct Window {
    plat::TBufferedWidget widget;
    // The left half is orange and the right half blue, so a test can tell from one pixel whether
    // the picture, its halves or black is showing.
    Window() {
        widget.resize(64, 48);
        widget.Buffer().Resize(64, 48);
        plat::TDC dc(widget.Buffer());
        dc.FillRect({0, 0, 32, 48}, plat::RGB(200, 100, 0));
        dc.FillRect({32, 0, 64, 48}, plat::RGB(0, 90, 180));
    }
};

plat::COLORREF Pixel(const QImage& image, int x, int y) { return plat::FromQColor(image.pixelColor(x, y)); }

TEST(Transition, CallerDrivenStepsPaintBlackThenRestore) {
    Window w;
    TTransition t(&w.widget, {0, 0, 64, 48}, true);
    EXPECT_EQ(Pixel(t.Capture(), 40, 10), plat::RGB(0, 90, 180));
    EXPECT_EQ(t.Start(2, 0), 55u);
    EXPECT_TRUE(t.Running());
    t.Timer(0);
    EXPECT_EQ(Pixel(t.Screen(), 5, 0), 0u);
    EXPECT_EQ(Pixel(t.Screen(), 5, 16), 0u);
    EXPECT_EQ(Pixel(t.Screen(), 5, 1), plat::RGB(200, 100, 0));
    // Starts at 1 because one Timer call has been made above.
    int steps = 1;
    while (t.Running()) t.Timer(0), ++steps;
    EXPECT_EQ(steps, 16);
    for (int y = 0; y < 48; y += 7)
        for (int x = 0; x < 64; x += 9) EXPECT_EQ(Pixel(t.Screen(), x, y), 0u);
    // The restoring mode brings the captured picture back step by step.
    EXPECT_EQ(t.StartRestoring(4, 1600), 100u);
    while (t.Running()) t.Timer(0);
    EXPECT_EQ(Pixel(t.Screen(), 10, 10), plat::RGB(200, 100, 0));
    EXPECT_EQ(Pixel(t.Screen(), 40, 40), plat::RGB(0, 90, 180));
}

TEST(Transition, TimerModeRunsOnTheClock) {
    // Started before the transition so that its timer runs on this clock; the time then moves only
    // through Advance.
    plat::FakeClock clock(1000);
    Window w;
    TTransition t(&w.widget, {0, 0, 64, 48}, false);
    t.Timer(0);  // not its identifier: nothing
    EXPECT_EQ(t.Start(17, 1600), 100u);
    t.Timer(0);
    EXPECT_EQ(t.StepNumber(), 0);
    // Fifteen intervals of 100 bring the count to 15 of 16 steps, still running; the one after
    // that paints the last step and ends the run.
    clock.Advance(100 * 15);
    EXPECT_TRUE(t.Running());
    EXPECT_EQ(t.StepNumber(), 15);
    clock.Advance(100);
    EXPECT_FALSE(t.Running());
    EXPECT_EQ(Pixel(t.Screen(), 0, 0), 0u);
    EXPECT_EQ(Pixel(t.Screen(), 63, 47), 0u);
}

TEST(Transition, OverlayShowsTheStepsAndOutlivesTheTransitionUntilReleased) {
    Window w;
    w.widget.show();
    // Declared outside the block because the overlay goes on asking the lambda after the
    // transition is gone.
    bool ready = false;
    {
        TTransition t(&w.widget, {0, 0, 64, 48}, true);
        t.Start(1, 0);
        t.Timer(0);
        EXPECT_FALSE(t.Running());
        const QImage shown = w.widget.grab().toImage();
        EXPECT_EQ(Pixel(shown, 10, 10), 0u);
        t.KeepOverlayUntil([&ready] { return ready; });
    }
    QApplication::processEvents();
    EXPECT_EQ(Pixel(w.widget.grab().toImage(), 10, 10), 0u);
    ready = true;
    w.widget.update();
    QApplication::processEvents();
    // A deferred delete is not delivered by processEvents outside a running event loop, so it is
    // sent explicitly before the overlay is looked for.
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(w.widget.findChild<QWidget*>("TransitionOverlay"), nullptr);
    EXPECT_EQ(Pixel(w.widget.grab().toImage(), 10, 10), plat::RGB(200, 100, 0));
}

TEST(Transition, CirclesGrowInEveryCellThenTheAreaGoesBlack) {
    Window w;
    TTransition t(&w.widget, {0, 0, 40, 20}, true);
    t.Start(23, 0);
    // Eleven calls paint steps 0 to 10. A circle of 11 pixels covers (5, 5) of its cell but not
    // (14, 14), which stays orange until the final fill.
    for (int s = 0; s <= 10; ++s) t.Timer(0);  // diameter 11 now
    const QImage& shown = t.Screen();
    EXPECT_EQ(Pixel(shown, 5, 5), 0u);
    EXPECT_EQ(Pixel(shown, 16 + 5, 5), 0u);
    EXPECT_EQ(Pixel(shown, 14, 14), plat::RGB(200, 100, 0));
    EXPECT_EQ(Pixel(shown, 32 + 5, 16 + 2), 0u);  // the cut cell at the corner
    while (t.Running()) t.Timer(0);
    EXPECT_EQ(Pixel(t.Screen(), 14, 14), 0u);
    EXPECT_EQ(Pixel(t.Screen(), 39, 19), 0u);
}

// Without room for its pictures a transition does not start (the caller then
// shows the new page at once) and leaves no overlay: the capture of an area no
// image can hold, and the steps' own copy of a 16 MiB capture with 8 MiB left.
TEST(Transition, WithoutRoomForItsPicturesItDoesNotStart) {
    // Returns the names of the broken expectations, so an empty string means a clean refusal.
    // Start and Timer are called all the same, since a refused transition has to ignore them.
    auto refused = [](QWidget* owner, const plat::TRect& area) -> std::string {
        std::string failed;
        TTransition t(owner, area, true);
        if (t.Usable()) failed += " usable;";
        t.Start(17, 0);
        if (t.Running()) failed += " running;";
        t.Timer(0);
        t.Timer(0);
        if (t.StepNumber() != 0) failed += " stepped;";
        if (owner && owner->findChild<QWidget*>("TransitionOverlay")) failed += " overlay;";
        return failed;
    };
    Window w;
    EXPECT_EQ(refused(&w.widget, {0, 0, 70000000, 2}), "") << "an area too large for an image";
#if !defined(__SANITIZE_ADDRESS__)
    plat::TBufferedWidget big;
    big.resize(2048, 2048);
    big.Buffer().Resize(2048, 2048);
    for (QWidget* owner : {static_cast<QWidget*>(&big), static_cast<QWidget*>(nullptr)}) {
        // The limit of 24 MiB admits the 16 MiB capture and then fails the second picture of the
        // same size.
        EXPECT_EQ(testenv::WithAddressRoom(24ull << 20, [&] { return refused(owner, {0, 0, 2048, 2048}); }), "")
            << (owner ? "a window's area" : "an area without a window") << " with room for the capture only";
    }
    // With room the same transition runs.
    TTransition t(&big, {0, 0, 2048, 2048}, true);
    t.Start(17, 0);
    t.Timer(0);
    EXPECT_TRUE(t.Running());
    EXPECT_EQ(t.StepNumber(), 1);
#endif
}

TEST(Transition, RestartBeginsAgainFromStepZero) {
    // Without an owner the transition still counts its steps, which is all this test looks at.
    TTransition t(nullptr, {0, 0, 32, 32}, true);
    t.Start(2, 0);
    t.Timer(0);
    t.Timer(0);
    EXPECT_EQ(t.StepNumber(), 2);
    t.Start(5, 0);
    EXPECT_EQ(t.StepNumber(), 0);
    EXPECT_TRUE(t.Running());
}

}  // namespace
