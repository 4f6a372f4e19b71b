/*
 * Exercises TBitmapScrollBar without a real window by handing it fake partners and reading back
 * what it did to them. A Rig joins a laid-out bar to a FakeOwner, which stands in for the host
 * window, and a FakeListener, which receives the position changes. A test feeds in mouse, key or
 * timer events; the bar calls back for capture, timers, the cursor and a drawing surface, and the
 * test then checks recorded calls, positions or single pixels. Layout() has to run before the
 * images are sized, and again after a style change, because the cells and the track come from it.
 * The last test replaces the fake owner with TWidgetScrollOwner on a fake clock.
 */
#include <gtest/gtest.h>

#include <cstdint>

#include "controls/BitmapScrollBar.h"
#include "TestEnv.h"
#include "foundation/File.h"
#include "fs/Path.h"
#include "sys/Clock.h"

using namespace plat;

namespace {

struct FakeOwner : TScrollOwner {
    QImage client{300, 200, QImage::Format_RGB32};
    TPoint cursor;
    bool ctrl = false;
    int captures = 0, releases = 0, paints = 0;
    std::vector<std::pair<uint32_t, uint32_t>> timersSet;
    std::vector<uint32_t> timersKilled;
    // The fill is a colour the bar itself does not use, so a pixel that still reads (10, 20, 30)
    // was left alone or shows the background.
    FakeOwner() { client.fill(qRgb(10, 20, 30)); }
    void SetCapture() override { ++captures; }
    void ReleaseCapture() override { ++releases; }
    // No tick comes by itself here. The pair records what the bar asked for, and a test calls
    // bar.Timer() to play the tick.
    void SetTimer(uint32_t id, uint32_t ms) override { timersSet.push_back({id, ms}); }
    void KillTimer(uint32_t id) override { timersKilled.push_back(id); }
    // Counts the bar's own repaints, since the bar asks for this surface only when it draws
    // unprompted. Paint() with a DC supplied by the test does not pass through here.
    std::unique_ptr<TDC> ClientDC() override {
        ++paints;
        return std::make_unique<TDC>(client);
    }
    TPoint CursorClientPos() override { return cursor; }
    bool IsCtrlDown() override { return ctrl; }
};

struct FakeListener : TScrollAble {
    struct Call {
        int code, previous, position;
    };
    std::vector<Call> calls;
    int placed = 0;
    // Position is read during the call, so an entry holds the value the bar had at the moment it
    // notified.
    void Scroll(int code, int previous, TBitmapScrollBar& bar) override {
        calls.push_back({code, previous, bar.Position});
    }
    void PlaceScrollBar(TPoint&) override { ++placed; }
};

// A horizontal bar, thumb 1 (9 x 20), arrows 1 (16 x 16), 200 wide at (10, 20).
struct Rig {
    FakeOwner owner;
    FakeListener listener;
    TBitmapScrollBar bar;
    QImage background, buffer;
    // The bar keeps pointers to the other members of this object, so a Rig has to stay where it
    // was built and must not be copied.
    explicit Rig(bool vertical = false, int maximum = 100) {
        bar.Vertical = vertical;
        // Both placements are 200 long. The vertical one is 30 wide, more than the 20 the bar
        // needs, which lets the hit tests tell the bar from its placement.
        bar.Placement = vertical ? TRect{10, 20, 40, 220} : TRect{10, 20, 210, 40};
        bar.Layout();
        bar.Maximum = maximum;
        bar.Visible = 1;
        bar.Owner = &owner;
        bar.Listener = &listener;
        // The images take the size of the laid-out bar, 200 x 20 here. A test that changes the
        // thickness and then paints has to replace them.
        const TRect r = bar.GetBarRect();
        background = QImage(r.Width(), r.Height(), QImage::Format_RGB32);
        buffer = background;
        bar.Background = &background;
        bar.Buffer = &buffer;
    }
};

}  // namespace

TEST(ScrollBar, DefaultsAndReset) {
    TBitmapScrollBar b;
    EXPECT_EQ(b.BarColor, RGB(192, 192, 192));
    EXPECT_EQ(b.BeforeColor, RGB(0, 255, 0));
    EXPECT_EQ(b.AfterColor, RGB(255, 0, 0));
    EXPECT_EQ(b.GrooveThickness, 4);
    EXPECT_EQ(b.PageStep, 2);
    EXPECT_EQ(b.LineStep, 10);
    EXPECT_EQ(b.RepeatInterval, 100);
    EXPECT_TRUE(b.Enabled && b.AutoRepeat && b.PageByTrack && b.CapturePending && b.Border);
    EXPECT_FALSE(b.Visible || b.Vertical || b.Transparent);
    b.Origin = {5, 6};
    b.Position = 40;
    b.LineStep = 3;
    b.Reset();
    // Origin survives Reset(), while the position and the steps go back to their defaults.
    EXPECT_EQ(b.Origin, (TPoint{5, 6}));
    EXPECT_EQ(b.Position, 0);
    EXPECT_EQ(b.LineStep, 10);
}

// The bar is as thick as the thicker of thumb and arrow, and the track is what the two arrows
// leave of its length. With a 9 x 20 thumb and 16 x 16 arrows, a 200 long bar is 20 thick and its
// track runs from 16 to 184. The vertical style 3 thumb is only 14 wide, so there the arrow's 16
// decides. Styles without a cell, such as arrows 0 and 9 or thumb 6, add nothing to either
// measure.
TEST(ScrollBar, LayoutPerStyle) {
    struct Case {
        bool vertical;
        int thumb, arrows;
        TRect thumbCell, arrowCell, barRect, trackRect;
    } cases[] = {
        {false, 1, 1, {0, 0, 9, 20}, {0, 0, 16, 16}, {0, 0, 200, 20}, {16, 0, 184, 20}},
        {true, 1, 1, {0, 0, 20, 9}, {0, 0, 16, 16}, {0, 0, 20, 200}, {0, 16, 20, 184}},
        {false, 2, 2, {0, 0, 9, 18}, {0, 0, 5, 5}, {0, 0, 200, 18}, {5, 0, 195, 18}},
        {true, 2, 0, {0, 0, 18, 10}, {}, {0, 0, 18, 200}, {0, 0, 18, 200}},
        {true, 3, 1, {0, 0, 14, 14}, {0, 0, 16, 16}, {0, 0, 16, 200}, {0, 16, 16, 184}},
        {false, 4, 1, {0, 0, 16, 16}, {0, 0, 16, 16}, {0, 0, 200, 16}, {16, 0, 184, 16}},
        {false, 5, 1, {0, 0, 10, 26}, {0, 0, 16, 16}, {0, 0, 200, 26}, {16, 0, 184, 26}},
        {true, 5, 9, {0, 0, 26, 10}, {}, {0, 0, 26, 200}, {0, 0, 26, 200}},
        {false, 6, 1, {}, {0, 0, 16, 16}, {0, 0, 200, 16}, {16, 0, 184, 16}},
    };
    for (const Case& c : cases) {
        TBitmapScrollBar b;
        b.Vertical = c.vertical;
        b.ThumbStyle = c.thumb;
        b.ArrowStyle = c.arrows;
        b.Placement = c.vertical ? TRect{10, 20, 40, 220} : TRect{10, 20, 210, 40};
        b.Layout();
        SCOPED_TRACE(::testing::Message() << "vertical " << c.vertical << " thumb " << c.thumb << " arrows " << c.arrows);
        // The rectangles in the table are relative to the bar, so they start at 0; only Origin
        // carries the placement.
        EXPECT_EQ(b.Origin, (TPoint{10, 20}));
        EXPECT_EQ(b.ThumbCell, c.thumbCell);
        EXPECT_EQ(b.ArrowCell, c.arrowCell);
        EXPECT_EQ(b.BarRect, c.barRect);
        EXPECT_EQ(b.TrackRect, c.trackRect);
        EXPECT_EQ(b.TrackWidth, c.trackRect.Width());
        EXPECT_EQ(b.TrackHeight, c.trackRect.Height());
    }
    TBitmapScrollBar t;
    t.Placement = {0, 0, 100, 20};
    t.TickMarks = 1;
    t.Layout();
    // Tick marks add 6 pixels to what GetBarRect() reports, but BarRect keeps the thickness
    // without them. Images for painting must follow the former.
    EXPECT_EQ(t.GetBarRect().Height(), t.BarRect.Height() + 6);
}

TEST(ScrollBar, PositionsThumbAndHitTests) {
    Rig h;  // track 168 long, thumb 9 wide: travel 159
    // 50 of 100 over a travel of 159 gives 79.5, drawn at 80. Going back, 80 * 100 / 159 is 50.3,
    // which returns to 50, so the round trip is stable.
    EXPECT_EQ(h.bar.PositionToOffset(50), 80);  // 79.5 rounds up
    EXPECT_EQ(h.bar.OffsetToPosition(80), 50);
    h.bar.Position = 50;
    // The thumb's left edge is the track start plus the offset, 16 + 80 = 96, and its right edge
    // is 96 + 9 = 105.
    EXPECT_EQ(h.bar.GetThumbRect(), (TRect{96, 0, 105, 20}));
    // Codes: 0 and 1 are the first and second arrow, 2 and 3 the track before and after the thumb,
    // 5 the thumb, -1 outside. The points sit on both sides of each border because right and
    // bottom edges are exclusive: x 114 is bar column 104, still thumb, and x 115 is column 105,
    // already track.
    struct Case {
        TPoint p;  // owner coordinates; the bar lies at (10, 20)
        int code;
    } cases[] = {
        {{9, 25}, -1},   {{10, 25}, 0},  {{25, 25}, 0},  {{26, 25}, 2},   {{105, 25}, 2}, {{106, 25}, 5},
        {{114, 25}, 5},  {{115, 25}, 3}, {{193, 25}, 3}, {{194, 25}, 1},  {{209, 25}, 1}, {{210, 25}, -1},
        {{50, 19}, -1},  {{50, 40}, -1},
    };
    for (const Case& c : cases) EXPECT_EQ(h.bar.HitTest(c.p), c.code) << c.p.x << "," << c.p.y;

    Rig v(true);
    v.bar.Position = 0;
    // Vertical: thumb 20 x 9 at the track's top (y 16..25).
    EXPECT_EQ(v.bar.GetThumbRect(), (TRect{0, 16, 20, 25}));
    // A vertical bar is hit-tested against the right edge of its placement (40 - 20 = 20).
    EXPECT_EQ(v.bar.HitTest({22, 20}), 0);
    // The 16 wide arrow is centred in the 20 wide bar and covers columns 2 to 17. Column 0 misses
    // it and counts as track.
    EXPECT_EQ(v.bar.HitTest({20, 20}), 2) << "beside the centred arrow, above the thumb";
    // x 15 lies inside the placement, which begins at 10, but left of the bar, which begins at 20.
    EXPECT_EQ(v.bar.HitTest({15, 20}), -1);
    EXPECT_EQ(v.bar.HitTest({25, 40}), 5);
    EXPECT_EQ(v.bar.HitTest({25, 100}), 3);
    EXPECT_EQ(v.bar.HitTest({30, 210}), 1);
    // Column 19 is beside the second arrow in the same way, and being below the thumb it yields 3
    // instead of 1.
    EXPECT_EQ(v.bar.HitTest({39, 210}), 3);
}

// One press makes one step at once and starts the repeat timer. A step that changes nothing, as at
// 0 or at 100, sends no Scroll but still starts the timer, as the same timer check runs for all
// rows.
TEST(ScrollBar, MouseSteps) {
    struct Case {
        int start;
        TPoint p;
        bool pageByTrack;
        int position, code;
        bool notified;
    } cases[] = {
        {50, {20, 25}, true, 40, 0, true},     // first arrow: line step 10
        {50, {200, 25}, true, 60, 1, true},    // second arrow
        {5, {20, 25}, true, 0, 0, true},       // stops at 0
        {0, {20, 25}, true, 0, 0, false},      // no change, no Scroll
        {50, {30, 25}, true, 0, 2, true},      // track before: page = 168 pixels, clamped
        {50, {150, 25}, false, 52, 3, true},   // PageStep 2 when not by track
        {100, {205, 25}, true, 100, 1, false}, // at the end already
    };
    for (const Case& c : cases) {
        Rig r;
        // Both fields get the start value, so the position the listener is told as previous is the
        // start of the row.
        r.bar.Position = r.bar.NotifiedPosition = c.start;
        r.bar.PageByTrack = c.pageByTrack;
        r.bar.MouseDown(MK_LBUTTON, c.p);
        EXPECT_EQ(r.bar.Position, c.position) << c.p.x;
        ASSERT_EQ(r.listener.calls.size(), c.notified ? 1u : 0u) << c.p.x;
        if (c.notified) {
            EXPECT_EQ(r.listener.calls[0].code, c.code);
            EXPECT_EQ(r.listener.calls[0].previous, c.start);
        }
        // Only codes 0 and 1 are arrows; a press on the track steps and repeats too, but leaves
        // ArrowPressed at 0.
        EXPECT_EQ(r.bar.ArrowPressed, c.code <= 1);
        ASSERT_EQ(r.owner.timersSet.size(), 1u);
        EXPECT_EQ(r.owner.timersSet[0], (std::pair<uint32_t, uint32_t>{17500, 100}));
        r.bar.MouseUp(0, c.p);
        EXPECT_EQ(r.bar.ArrowPressed, 0);
        EXPECT_EQ(r.bar.RepeatRunning, 0);
        EXPECT_EQ(r.owner.timersKilled, std::vector<uint32_t>{17500});
    }
}

TEST(ScrollBar, BesideTheLaneAndDisabledAndHidden) {
    // Thumb 3 (14 wide) in a 16-wide vertical bar: column 0 is beside its lane.
    Rig v(true);
    v.bar.ThumbStyle = 3;
    v.bar.Layout();
    v.bar.Position = v.bar.NotifiedPosition = 50;
    // A 16 wide vertical bar against the placement's right edge at 40 begins at x 24.
    const int barLeft = 40 - 16;
    // The 14 high thumb travels 168 - 14 = 154, so position 50 puts it at 16 + 77 = 93 to 107. Row
    // 120 - 20 = 100 is level with it, and column 0 is outside its 14 pixel lane, hence code 4.
    // One column further in and above the thumb, the next check gets 2.
    EXPECT_EQ(v.bar.HitTest({barLeft, 120}), 4);
    EXPECT_EQ(v.bar.HitTest({barLeft + 1, 60}), 2);
    v.bar.MouseDown(MK_LBUTTON, {barLeft, 120});
    EXPECT_EQ(v.bar.Position, 50);
    EXPECT_TRUE(v.listener.calls.empty());
    EXPECT_TRUE(v.owner.timersSet.empty()) << "code 4 does not repeat";

    Rig d;
    d.bar.Enabled = 0;
    // At position 0 the first arrow has nothing to subtract, so the empty timer list is what shows
    // that the press was ignored. The right key would move to 10 and tests the keyboard path.
    d.bar.MouseDown(MK_LBUTTON, {20, 25});
    d.bar.KeyDown(VK_RIGHT, 1, 0);
    EXPECT_EQ(d.bar.Position, 0);
    EXPECT_TRUE(d.owner.timersSet.empty());
    Rig n;
    n.bar.Visible = 0;
    n.bar.KeyDown(VK_RIGHT, 1, 0);
    EXPECT_EQ(n.bar.Position, 0);
}

// Arrow keys work only along the bar's own direction, and Home and End need Ctrl. Page keys move
// by PageStep, 50 to 48 or 52, even though PageByTrack is on by default and makes a mouse press on
// the track jump by its length. A code of -9 in the table means that no Scroll is expected.
TEST(ScrollBar, Keys) {
    struct Case {
        bool vertical;
        uint32_t key;
        bool ctrl;
        int position, code;
    } cases[] = {
        {false, VK_PRIOR, false, 48, 2}, {false, VK_NEXT, false, 52, 3},  {false, VK_LEFT, false, 40, 0},
        {false, VK_RIGHT, false, 60, 1}, {false, VK_UP, false, 50, -9},   {false, VK_DOWN, false, 50, -9},
        {true, VK_UP, false, 40, 0},     {true, VK_DOWN, false, 60, 1},   {true, VK_LEFT, false, 50, -9},
        {true, VK_RIGHT, false, 50, -9}, {false, VK_HOME, false, 50, -9}, {false, VK_HOME, true, 0, 5},
        {false, VK_END, true, 100, 5},   {false, VK_END, false, 50, -9},  {false, 'A', false, 50, -9},
    };
    for (const Case& c : cases) {
        Rig r(c.vertical);
        r.bar.Position = r.bar.NotifiedPosition = 50;
        r.owner.ctrl = c.ctrl;
        // Ctrl is not an argument: the bar asks the owner for it, so r.owner.ctrl must be set
        // before this call.
        r.bar.KeyDown(c.key, 1, 0);
        EXPECT_EQ(r.bar.Position, c.position) << c.key;
        if (c.code == -9) {
            EXPECT_TRUE(r.listener.calls.empty()) << c.key;
        } else {
            ASSERT_EQ(r.listener.calls.size(), 1u) << c.key;
            EXPECT_EQ(r.listener.calls[0].code, c.code);
        }
    }
}

TEST(ScrollBar, DragClampsAndFollowsThePointer) {
    Rig r;  // thumb at 16..25 for position 0
    // The press lands on bar column 20, 4 pixels into the thumb. That grab distance is kept, so
    // moving the pointer by 80 moves the thumb by 80.
    r.bar.MouseDown(MK_LBUTTON, {30, 25});
    EXPECT_EQ(r.bar.Dragging, 1);
    EXPECT_EQ(r.owner.captures, 1);
    EXPECT_TRUE(r.owner.timersSet.empty()) << "no repeat for the thumb";
    r.bar.MouseMove(MK_LBUTTON, {30 + 80, 25});
    // An offset of 80 of 159 pixels gives 50.3, so position 50.
    EXPECT_EQ(r.bar.Position, 50);
    EXPECT_EQ(r.bar.GetThumbRect().left, 16 + 80);
    EXPECT_EQ(r.listener.calls.back().code, 5);
    r.bar.MouseMove(MK_LBUTTON, {30 + 500, 25});
    EXPECT_EQ(r.bar.Position, 100);
    // The pointer is 500 pixels away, but the thumb stops at the full travel of 159.
    EXPECT_EQ(r.bar.GetThumbRect().left, 16 + 159) << "drawn at the track's end";
    r.bar.MouseMove(MK_LBUTTON, {-400, 25});
    EXPECT_EQ(r.bar.Position, 0);
    EXPECT_EQ(r.bar.GetThumbRect().left, 16);
    // Leaves the thumb away from both ends, so that the checks after the release concern a
    // position in the middle.
    r.bar.MouseMove(MK_LBUTTON, {30 + 81, 25});
    // A move without the left button ends the drag.
    r.bar.MouseMove(0, {30 + 81, 25});
    EXPECT_EQ(r.bar.Dragging, 0);
    EXPECT_EQ(r.owner.releases, 1);
    // Once the drag is over, the thumb's place is derived from Position again and no longer from
    // the pointer.
    EXPECT_EQ(r.bar.GetThumbRect().left, 16 + r.bar.PositionToOffset(r.bar.Position));

    // Neither dragging nor paging may divide by the empty range or leave 0, and the thumb returns
    // to the track start on release.
    Rig z(false, 0);  // Maximum 0: everything stays at 0
    z.bar.MouseDown(MK_LBUTTON, {30, 25});
    z.bar.MouseMove(MK_LBUTTON, {150, 25});
    EXPECT_EQ(z.bar.Position, 0);
    z.bar.MouseUp(0, {150, 25});
    EXPECT_EQ(z.bar.GetThumbRect().left, 16);
    z.bar.MouseDown(MK_LBUTTON, {150, 25});
    EXPECT_EQ(z.bar.Position, 0);
}

// A tick carries no coordinates, so the bar asks the owner where the cursor is and steps only
// while it is over the pressed part. Leaving pauses the steps without stopping the timer, which is
// why coming back resumes without a second SetTimer.
TEST(ScrollBar, AutoRepeatFollowsTheCursor) {
    Rig r;
    r.bar.Position = r.bar.NotifiedPosition = 50;
    r.owner.cursor = {200, 25};
    r.bar.MouseDown(MK_LBUTTON, {200, 25});
    EXPECT_EQ(r.bar.Position, 60);
    r.bar.Timer(17500);
    r.bar.Timer(17500);
    EXPECT_EQ(r.bar.Position, 80);
    r.bar.Timer(17501);
    EXPECT_EQ(r.bar.Position, 80) << "other timers are not the bar's";
    r.owner.cursor = {5, 5};  // off the bar: paused
    r.bar.Timer(17500);
    EXPECT_EQ(r.bar.Position, 80);
    r.owner.cursor = {200, 25};  // back: resumes
    r.bar.Timer(17500);
    EXPECT_EQ(r.bar.Position, 90);
    EXPECT_EQ(r.owner.timersSet.size(), 1u) << "started once";
    // A second press without a release in between: the position steps from 90 to 100, but the
    // running timer is kept.
    r.bar.MouseDown(MK_LBUTTON, {200, 25});
    EXPECT_EQ(r.owner.timersSet.size(), 1u) << "RepeatRunning prevents a second start";
    EXPECT_EQ(r.bar.Position, 100) << "the press itself steps";
    r.bar.MouseUp(0, {200, 25});
    r.bar.Position = r.bar.NotifiedPosition = 50;
    // Timer() does not check that the button is still down. Steps end after a release because the
    // host honours KillTimer.
    r.bar.Timer(17500);
    EXPECT_EQ(r.bar.Position, 60) << "a stray tick after release still steps (the host kills the timer)";
}

TEST(ScrollBar, RepeatIntervalAsTheSystemTimerTakesIt) {
    // The stored interval goes to the owner's timer as an unsigned count, at least 10 ms and
    // at most 0x7FFFFFFF ms: a negative one never repeats within a run.
    const struct Case {
        // The limits act on the unsigned reading: -1 becomes 0xFFFFFFFF and is cut to 0x7FFFFFFF,
        // while 0 to 9 are raised to 10.
        int32_t interval;
        uint32_t ms;
    } cases[] = {{100, 100}, {10, 10}, {9, 10}, {1, 10}, {0, 10}, {-1, 0x7FFFFFFF}, {INT32_MIN, 0x7FFFFFFF}};
    for (const Case& c : cases) {
        // A new Rig for each row, because a bar whose timer already runs would not ask for it
        // again.
        Rig r;
        r.bar.RepeatInterval = c.interval;
        r.owner.cursor = {200, 25};
        r.bar.MouseDown(MK_LBUTTON, {200, 25});
        ASSERT_EQ(r.owner.timersSet.size(), 1u) << c.interval;
        EXPECT_EQ(r.owner.timersSet[0].first, 17500u) << c.interval;
        EXPECT_EQ(r.owner.timersSet[0].second, c.ms) << c.interval;
    }
}

TEST(ScrollBar, NotificationAndRepaint) {
    Rig r;
    // The second argument reaches the listener unchanged as the code, here -1 for a change that
    // comes from no part of the bar.
    r.bar.SetPosition(30, -1);
    ASSERT_EQ(r.listener.calls.size(), 1u);
    EXPECT_EQ(r.listener.calls[0].code, -1);
    EXPECT_EQ(r.listener.calls[0].previous, 0);
    EXPECT_EQ(r.bar.NotifiedPosition, 30);
    EXPECT_EQ(r.owner.paints, 1);
    EXPECT_EQ(r.listener.placed, 1) << "own repaints ask the listener for the origin";
    // Setting the same position again repaints but does not notify, so callers may use it to
    // refresh the bar.
    r.bar.SetPosition(30, -1);
    EXPECT_EQ(r.listener.calls.size(), 1u);
    EXPECT_EQ(r.owner.paints, 2);
    r.bar.Listener = nullptr;
    r.bar.SetPosition(70, -1);
    // NotifiedPosition holds what a listener was last told, which is not always the current
    // position.
    EXPECT_EQ(r.bar.NotifiedPosition, 30) << "without a listener it stays";
    int p = 140;
    // Clamps its argument in place to the range 0 to Maximum; the bar's own Position is not
    // involved.
    r.bar.ClampPosition(p);
    EXPECT_EQ(p, 100);
    p = -3;
    r.bar.ClampPosition(p);
    EXPECT_EQ(p, 0);
}

TEST(ScrollBar, PaintOpaqueAndTransparent) {
    Rig r;
    r.bar.Position = 50;
    r.bar.FillGroove = 1;
    TDC dc(r.owner.client);
    // The origin is passed in by the caller here, so the listener is not asked to place the bar,
    // as the last check of this part shows.
    r.bar.Paint(dc, {10, 20}, true, false);
    // Groove 6 thick at y 7..12; before the thumb green, after it red.
    EXPECT_EQ(dc.GetPixel(10 + 60, 20 + 10), RGB(0, 255, 0));
    EXPECT_EQ(dc.GetPixel(10 + 150, 20 + 10), RGB(255, 0, 0));
    EXPECT_EQ(dc.GetPixel(10 + 60, 20 + 2), RGB(192, 192, 192)) << "bar colour";
    EXPECT_EQ(dc.GetPixel(5, 5), RGB(10, 20, 30)) << "outside the bar untouched";
    EXPECT_EQ(r.listener.placed, 0);

    Rig t;
    t.bar.Transparent = 1;
    t.bar.Border = 0;
    t.bar.Position = 0;
    TDC dt(t.owner.client);
    // This has to be drawn before the first Paint(), which saves the area under the bar and clears
    // CapturePending.
    dt.FillRect({10, 20, 210, 40}, RGB(1, 99, 1));
    t.bar.Paint(dt, {10, 20}, true, false);
    EXPECT_EQ(t.bar.CapturePending, 0);
    EXPECT_EQ(dt.GetPixel(10 + 100, 20 + 1), RGB(1, 99, 1)) << "the saved background shows through";
    // The second Paint() puts the saved picture back over this new fill. A host whose background
    // changes therefore has to set CapturePending again.
    dt.FillRect({10, 20, 210, 40}, RGB(5, 5, 5));
    t.bar.Paint(dt, {10, 20}, true, false);
    EXPECT_EQ(dt.GetPixel(10 + 100, 20 + 1), RGB(1, 99, 1)) << "captured once until the host asks again";
}

TEST(ScrollBar, TicksAtStepsAndEnd) {
    Rig r(false, 100);
    r.bar.TickMarks = 1;
    r.bar.Border = 0;
    // The ticks need 20 + 6 = 26 rows. Assigning to the members keeps their addresses, so the
    // bar's pointers stay valid.
    r.background = QImage(200, 26, QImage::Format_RGB32);
    r.buffer = r.background;
    TDC dc(r.owner.client);
    r.bar.Paint(dc, {0, 100}, true, false);
    // Ticks start at track left + 4; y from thumb height + 2 = 22.
    const int y0 = 100 + 22;
    // The 4 is half the 9 pixel thumb, so a tick stands under the thumb's middle at that position.
    EXPECT_EQ(dc.GetPixel(16 + 4, y0 + 3), RGB(0, 0, 0)) << "long tick at 0";
    // Position 10 lies at 15.9, drawn at 16, so its tick is at x 36. It reaches row y0 + 2 but not
    // y0 + 3, which the ticks at 0 and Maximum do.
    EXPECT_EQ(dc.GetPixel(16 + 4 + r.bar.PositionToOffset(10), y0 + 2), RGB(0, 0, 0));
    EXPECT_NE(dc.GetPixel(16 + 4 + r.bar.PositionToOffset(10), y0 + 3), RGB(0, 0, 0)) << "short tick";
    EXPECT_EQ(dc.GetPixel(16 + 4 + 159, y0 + 3), RGB(0, 0, 0)) << "long tick at Maximum";
    // 5 is no multiple of LineStep 10, so no tick stands there.
    EXPECT_NE(dc.GetPixel(16 + 4 + r.bar.PositionToOffset(5), y0), RGB(0, 0, 0));
}

// The stored settings and their bytes: tools/zqvdump/tests/record_lists_test.cpp.
TEST(ScrollBar, NewBarHasTheListsDefaults) {
    TBitmapScrollBar a;
    a.ThumbStyle = 4;
    a.Position = 9;
    a.Reset();
    // The list copies both bars: a new one and one that was changed and then reset must have the
    // same settings.
    for (const TBitmapScrollBar& b : {TBitmapScrollBar(), a}) {
        EXPECT_EQ(b.BarColor, RGB(192, 192, 192));
        EXPECT_EQ(b.BeforeColor, RGB(0, 255, 0));
        EXPECT_EQ(b.AfterColor, RGB(255, 0, 0));
        EXPECT_EQ(b.GrooveThickness, 4);
        EXPECT_EQ(b.RepeatInterval, 100);
        EXPECT_EQ(b.ThumbStyle, 1);
        EXPECT_EQ(b.ArrowStyle, 1);
        EXPECT_EQ(b.Border, 1);
        EXPECT_EQ(b.Position, 0);
    }
}

TEST(ScrollBar, BitmapAssetsHaveThePartSizes) {
    // Has to come before LoadBitmapResource(), which looks the images up by these ids.
    RegisterScrollBarBitmaps();
    struct Case {
        int id, w, h;
    } cases[] = {
        {IDB_THUMB_1, 36, 10}, {IDB_THUMB_2, 18, 18}, {IDB_THUMB_3, 14, 14}, {IDB_THUMB_4, 14, 14},
        {IDB_THUMB_5, 16, 16}, {IDB_THUMB_6, 16, 16}, {IDB_THUMB_7, 40, 9},  {IDB_THUMB_8, 18, 20},
        {IDB_THUMB_9, 52, 10}, {IDB_THUMB_10, 20, 26}, {IDB_SCR_1, 64, 16},  {IDB_SCR_2, 64, 16},
        {IDB_SCR_3, 20, 5},
    };
    for (const Case& c : cases) {
        const QImage img = LoadBitmapResource(c.id);
        EXPECT_EQ(img.size(), QSize(c.w, c.h)) << c.id;
        // Only the 16-colour user-interface palette and the key colour appear.
        for (int y = 0; y < img.height(); ++y)
            for (int x = 0; x < img.width(); ++x) {
                // The mask drops the alpha byte, so the comparison is on red, green and blue
                // alone.
                const QRgb p = img.pixel(x, y) & 0xFFFFFF;
                EXPECT_TRUE(p == 0xFFFF00 || p == 0xC0C0C0 || p == 0xFFFFFF || p == 0x808080 || p == 0)
                    << c.id << " at " << x << "," << y;
            }
    }
}

TEST(ScrollBar, ArrowShowsPressedOnlyUnderTheCursor) {
    Rig r;  // first arrow at (10, 22) in the owner; raised: white corner, pressed: shadow
    r.bar.Position = r.bar.NotifiedPosition = 50;
    // The probe looks at the same client image that ClientDC() hands out, so its reads show later
    // repaints too. The arrow is 16 high in a 20 high bar, which puts its corner at 20 + 2 = 22.
    TDC probe(r.owner.client);
    r.owner.cursor = {20, 25};
    r.bar.MouseDown(MK_LBUTTON, {20, 25});
    EXPECT_EQ(probe.GetPixel(10, 22), RGB(128, 128, 128));
    r.owner.cursor = {5, 5};
    // The arrow is still held, but the cursor is off it, so the position stays at the 40 reached
    // by the press.
    r.bar.Timer(17500);  // off the arrow: no step
    EXPECT_EQ(r.bar.Position, 40);
    {
        TDC dc(r.owner.client);
        r.bar.Paint(dc, r.bar.Origin, false, false);  // the host repaints
    }
    EXPECT_EQ(probe.GetPixel(10, 22), RGB(255, 255, 255)) << "away from the arrow it shows released";
    r.owner.cursor = {20, 25};
    r.bar.Timer(17500);
    EXPECT_EQ(r.bar.Position, 30);
    EXPECT_EQ(probe.GetPixel(10, 22), RGB(128, 128, 128));
    r.bar.MouseUp(0, {20, 25});
    EXPECT_EQ(probe.GetPixel(10, 22), RGB(255, 255, 255)) << "released on button up";
}

TEST(ScrollBar, HeldArrowFollowsThePointerWherever) {
    Rig r;  // first arrow at (10, 22) in the owner
    r.bar.Position = r.bar.NotifiedPosition = 50;
    TDC probe(r.owner.client);
    r.owner.cursor = {20, 25};
    r.bar.MouseDown(MK_LBUTTON, {20, 25});
    EXPECT_TRUE(r.bar.HoldsMouse());
    r.owner.cursor = {20, 300};  // far off the bar
    // The move redraws the arrow without a host repaint. It changes only the arrow's look; steps
    // come from the press and from ticks.
    r.bar.MouseMove(MK_LBUTTON, {20, 300});
    EXPECT_EQ(probe.GetPixel(10, 22), RGB(255, 255, 255)) << "left, the held arrow shows released";
    EXPECT_EQ(r.bar.Position, 40) << "a move steps nothing";
    r.owner.cursor = {20, 25};
    r.bar.MouseMove(MK_LBUTTON, {20, 25});
    EXPECT_EQ(probe.GetPixel(10, 22), RGB(128, 128, 128)) << "back on it, pressed again";
    // A move with no button flag counts as the release: the hold ends, the arrow is raised and the
    // timer is killed.
    r.bar.MouseMove(0, {20, 25});  // the button came up unseen
    EXPECT_FALSE(r.bar.HoldsMouse());
    EXPECT_EQ(probe.GetPixel(10, 22), RGB(255, 255, 255));
    ASSERT_FALSE(r.owner.timersKilled.empty());
    EXPECT_EQ(r.owner.timersKilled.back(), kScrollBarTimerId);
    EXPECT_FALSE(Rig().bar.HoldsMouse()) << "idle";
}

TEST(ScrollBar, ThumbImages) {
    Rig r;  // thumb 1 at position 0: (26, 20) in the owner
    TDC probe(r.owner.client);
    {
        TDC dc(r.owner.client);
        r.bar.Paint(dc, {10, 20}, true, false);
    }
    // Top left corner of the thumb, at 10 + 16 = 26. White is the light edge of the raised image,
    // grey the shadow edge of the pressed one.
    EXPECT_EQ(probe.GetPixel(26, 20), RGB(255, 255, 255));
    r.bar.Enabled = 0;
    {
        TDC dc(r.owner.client);
        r.bar.Paint(dc, {10, 20}, true, false);
    }
    EXPECT_EQ(probe.GetPixel(26, 20), RGB(128, 128, 128)) << "disabled shows the pressed image";

    // Style 3 in transparent mode: the key colour around the knob lets the background through.
    Rig t;
    t.bar.ThumbStyle = 3;
    t.bar.Transparent = 1;
    t.bar.Layout();
    // Style 3 is 14 high, so the 16 high arrows now set the thickness and the images shrink from
    // 20 rows to 16.
    t.background = QImage(t.bar.GetBarRect().Width(), t.bar.GetBarRect().Height(), QImage::Format_RGB32);
    t.buffer = t.background;
    const TRect thumb = t.bar.GetThumbRect();
    {
        TDC dc(t.owner.client);
        t.bar.Paint(dc, {10, 20}, true, false);
    }
    TDC dt(t.owner.client);
    // The corner keeps the client's first fill, which proves that the key colour was not drawn.
    // The point 7 pixels in is the middle of the 14 x 14 knob.
    EXPECT_EQ(dt.GetPixel(10 + thumb.left, 20 + thumb.top), RGB(10, 20, 30)) << "corner of the knob";
    EXPECT_EQ(dt.GetPixel(10 + thumb.left + 7, 20 + thumb.top + 7), RGB(192, 192, 192)) << "knob face";
}

TEST(ScrollBar, WidgetOwnerRoutesTimersAndPaintsItsBuffer) {
    FakeClock clock;
    TBufferedWidget w;
    w.resize(300, 60);
    TWidgetScrollOwner owner(&w);
    std::vector<uint32_t> fired;
    owner.SetTimerHandler([&](uint32_t id) { fired.push_back(id); });
    owner.SetTimer(kScrollBarTimerId, 100);
    // With a 100 ms interval, 250 ms hold two full periods, at 100 and 200, so two ticks arrive.
    // None may follow the KillTimer, even after 500 ms more.
    clock.Advance(250);
    EXPECT_EQ(fired, (std::vector<uint32_t>{17500, 17500}));
    owner.KillTimer(kScrollBarTimerId);
    clock.Advance(500);
    EXPECT_EQ(fired.size(), 2u);

    TBitmapScrollBar bar;
    bar.Placement = {0, 10, 200, 30};
    bar.Layout();
    bar.Maximum = 10;
    bar.Visible = 1;
    bar.Owner = &owner;
    QImage bg(200, 20, QImage::Format_RGB32);
    bar.Background = &bg;
    // This bar is given neither Listener nor Buffer, and SetPosition() still has to paint through
    // the owner.
    bar.SetPosition(5, -1);
    TDC dc(w.Buffer());
    // Position 5 of 10 puts the thumb at x 96 to 104, so this pixel lies on its face, one row
    // below the bar's top edge.
    EXPECT_EQ(dc.GetPixel(100, 11), RGB(192, 192, 192)) << "painted into the widget's back buffer";
}
