/*
 * Checks the media button bar from mouse input to its effects. Button clicks end in the
 * ExecuteAction service, which the fixture replaces with a recorder, while the position bar sends
 * its commands straight to the linked media object, here a fake that records them. The fixture's
 * page holds that fake under id 3010, and each bar added under id 3020 finds it through its linked
 * id. A test therefore reads two logs: actions for the buttons, commands for seeking.
 */
#include <gtest/gtest.h>

#include "core/BookStruct.h"
#include "core/DrawInfo.h"
#include "core/ObjectKind.h"
#include "core/ObjectManager.h"
#include "core/PlayerServices.h"
#include "gdi/Gdi.h"
#include "media/mci/MCIBar.h"
#include "media/mci/MediaAssets.h"
#include "media/mci/MediaKinds.h"
#include "media_fakes.h"

namespace {

// A media object that answers length and position and records its commands.
class FakeMedia : public TObjectElement {
public:
    explicit FakeMedia(int32_t id) : TObjectElement(nullptr, MediaInfo(ObjectKind::Video, id, {0, 0, 10, 10}), new TData) {}
    void MediaCommand(TMediaCommand c, int32_t p) override { commands.push_back({c, p}); }
    int32_t GetLength() override { return length; }
    int32_t GetPosition() override { return position; }
    std::vector<std::pair<TMediaCommand, int32_t>> commands;
    int32_t length = 50, position = 0;
};

class MCIBarTest : public ::testing::Test {
protected:
    void SetUp() override {
        RegisterMediaKinds();
        book.PageManager = std::make_unique<TObjectManager>();
        auto m = std::make_unique<FakeMedia>(3010);
        // The raw pointer is taken before the move, because the page owns the object afterwards
        // and the tests still need to set its position and read its commands.
        media = m.get();
        book.PageManager->InsertObject(std::move(m), false);
        PlayerServices().ExecuteAction = [this](TBookStruct&, const TActionStruct& a, int32_t key) {
            actions.push_back({a.Code, a.TargetId, a.SourceId, key});
        };
    }
    // The service outlives the fixture and its lambda holds this, so it must be cleared before the
    // fixture goes away.
    void TearDown() override { PlayerServices().ExecuteAction = nullptr; }
    // A bar at (100, 200) on the page with the given buttons, style and position bar.
    TMCIBar* AddBar(int16_t buttons, int16_t style = 0x100, bool shown = false) {
        auto* d = new TMCIBarData;
        d->Buttons = buttons;
        d->Style = style;
        d->LinkedObject = 3010;
        d->PositionBarShown = shown ? 1 : 0;
        // The layout is computed from the buttons, style and position bar flag, so it has to
        // follow their assignment.
        d->UpdateLayout();
        // The rectangle is only a starting value: with six buttons and no position bar the bar
        // shrinks to 96 x 11.
        TObjectInfo info = MediaInfo(ObjectKind::MCIBar, 3020, {100, 200, 300, 260});
        auto* bar = static_cast<TMCIBar*>(CreateMCIBar(nullptr, info, d));
        // The page takes ownership; the returned pointer is good only as long as the bar stays on
        // the page.
        book.PageManager->InsertObject(std::unique_ptr<TObjectElement>(bar), false);
        return bar;
    }
    void Click(TMCIBar* bar, int x, int y) {
        // Coordinates count from the button area, not from the bar, which has its position bar
        // above the buttons when that is shown. The flags 1 and 0 stand for the left button held
        // and released.
        const TPoint o = bar->ButtonAreaOrigin();
        bar->LButtonDown(1, {o.x + x, o.y + y});
        bar->LButtonUp(0, {o.x + x, o.y + y});
    }

    struct Run {
        int16_t code;
        int32_t target, source, key;
        bool operator==(const Run&) const = default;
    };
    TBookStruct book;
    FakeMedia* media = nullptr;
    std::vector<Run> actions;
};

TEST_F(MCIBarTest, ButtonAreaAndClicks) {
    struct Case {
        int16_t buttons, style;
        int x, y;
        int16_t code;  // -1: none
    };
    // With style 0x100 a button is 16 wide: x 20 falls in button 1 (20 / 16), x 50 in button 3, x
    // 95 in button 5, and 96 is the first miss. The column divides y by the height 11, so 12 is
    // row 1. The code belongs to the button and not to its place: the second one gives 2 with mask
    // 0x3F but 1 with 0x05.
    const Case cases[] = {
        {0x3F, 0x100, 20, 5, 2},    // second of six: pause
        {0x3F, 0x100, 0, 5, 0},     // play
        {0x3F, 0x100, 50, 5, 5},    // fourth: to start
        {0x3F, 0x100, 95, 5, 6},    // eject
        {0x3F, 0x100, 96, 5, -1},   // right of the buttons
        {0x3F, 0x100, 200, 5, -1},  // far right
        {0x05, 0x100, 20, 5, 1},    // play and stop: the second is stop
        {0x3F, 0x200, 3, 12, 2},    // column: second row
        {0x3F, 0x0FF, 20, 5, -1},   // below 256: no buttons hit
        {0x3F, 0x102, 20, 5, 2},    // no strip: a 100 x 100 area, six buttons of 16 2/3
    };
    for (const auto& c : cases) {
        actions.clear();
        TMCIBar* bar = AddBar(c.buttons, c.style);
        Click(bar, c.x, c.y);
        if (c.code < 0) {
            EXPECT_TRUE(actions.empty()) << c.buttons << " x " << c.x;
        } else {
            ASSERT_EQ(actions.size(), 1u) << c.buttons << " x " << c.x;
            // The action targets the linked media object and names the bar as its source; -1 is
            // passed as the key.
            EXPECT_EQ(actions[0], (Run{c.code, 3010, 3020, -1})) << c.buttons << " x " << c.x;
        }
        // The pressed button is reset after a miss as well as after a hit.
        EXPECT_EQ(bar->PressedButton, -1);
        // The bar was added last, so this removes it and keeps the fake media; the pointer must
        // not be used afterwards.
        book.PageManager->Objects.pop_back();
    }
    TMCIBar* bar = AddBar(0x3F);
    EXPECT_EQ(bar->GetBarData()->ButtonAreaWidth, 96);
    EXPECT_EQ(bar->GetBarData()->ButtonAreaHeight, 11);
    EXPECT_EQ(bar->Info.Geometry.Rect, (TRect{100, 200, 196, 211}));
    EXPECT_EQ(bar->Name, "MCI-Knopfleiste");
}

TEST_F(MCIBarTest, PressShowsThePressedThirdAndADoubleClickRunsTwice) {
    TMCIBar* bar = AddBar(0x3F);
    const TPoint o = bar->ButtonAreaOrigin();
    bar->LButtonDown(1, {o.x + 20, o.y + 5});
    EXPECT_EQ(bar->PressedButton, 1);
    EXPECT_EQ(bar->GetBarData()->ButtonStates[1], 1);
    QImage page(400, 300, QImage::Format_RGB32);
    page.fill(Qt::white);
    plat::TDC dc(page);
    TObjectDrawInfo info;
    info.Dc = &dc;
    bar->Paint(info);
    const QImage strip = DrawBarStrip(IDB_BAR_STRIP_SMALL);
    // Button 1 drawn from its pressed third, button 0 from its up third.
    auto same = [&](int px, int sx) {
        for (int y = 0; y < 11; ++y)
            for (int x = 0; x < 16; ++x)
                if (QColor(page.pixel(px + x, 202 + y)) != QColor(strip.pixel(sx + x, y))) return false;
        return true;
    };
    // The strip gives each button 48 pixels, three states of 16. Button 1 starts at 48 and its
    // pressed picture at 64; on the page it sits at 100 + 16.
    EXPECT_TRUE(same(116, 48 + 16));
    EXPECT_TRUE(same(100, 0));
    // Guards the check above: the up picture of button 1 must differ from what was painted.
    EXPECT_FALSE(same(116, 48));
    bar->LButtonUp(0, {o.x + 20, o.y + 5});
    // The second press of a quick pair arrives as a double click instead of a button down, so it
    // must press the button too or that click would be lost.
    bar->LButtonDblClk(1, {o.x + 20, o.y + 5});
    bar->LButtonUp(0, {o.x + 20, o.y + 5});
    EXPECT_EQ(actions.size(), 2u);
}

TEST_F(MCIBarTest, WithoutABookNothingRuns) {
    TMCIBar* bar = AddBar(0x3F);
    SetCurrentBook(nullptr);
    Click(bar, 0, 5);
    // The book is set again before the checks, so that nothing later runs without one.
    SetCurrentBook(&book);
    EXPECT_TRUE(actions.empty());
    // The button comes back up even though no action ran.
    EXPECT_EQ(bar->GetBarData()->ButtonStates[0], 0);
}

TEST_F(MCIBarTest, PositionBarFollowsAndSeeks) {
    TMCIBar* bar = AddBar(0x3F, 0x100, true);
    const int barHeight = bar->ScrollBar.GetBarRect().Height();
    EXPECT_GT(barHeight, 0);
    // The full width of 200 is kept here, unlike the bar without a position bar, and the height is
    // the position bar, a gap of 2 and the buttons' 11.
    EXPECT_EQ(bar->Info.Geometry.Rect, (TRect{100, 200, 300, 200 + barHeight + 2 + 11}));
    EXPECT_EQ(bar->ButtonAreaOrigin(), (TPoint{100, 200 + barHeight + 2}));
    // The book sets the range from the linked object's length.
    PlayerServices().UpdateMediaBars(book);
    EXPECT_EQ(bar->ScrollBar.Maximum, 50);
    // The poll moves the thumb only when the position differs, and seeks nothing.
    media->position = 20;
    bar->Timer(3020);
    EXPECT_EQ(bar->ScrollBar.Position, 20);
    bar->Timer(3020);
    EXPECT_EQ(bar->ScrollBar.Position, 20);
    media->position = 80;  // clamped to the range
    bar->Timer(3020);
    EXPECT_EQ(bar->ScrollBar.Position, 50);
    // Three polls have moved the thumb without a command; if they sent one, playback would be made
    // to seek by its own progress.
    EXPECT_TRUE(media->commands.empty());
    // A moved thumb seeks and plays on.
    bar->ScrollBar.SetPosition(30, SB_CODE_THUMB);
    EXPECT_EQ(media->commands, (std::vector<std::pair<TMediaCommand, int32_t>>{{TMediaCommand::SeekPlay, 30}}));
    // A click on the position bar presses no button.
    bar->LButtonDown(1, {150, 200 + barHeight / 2});
    EXPECT_EQ(bar->PressedButton, -1);
    // A missing linked object: range 0, nothing polled.
    bar->GetBarData()->LinkedObject = 77;
    PlayerServices().UpdateMediaBars(book);
    EXPECT_EQ(bar->ScrollBar.Maximum, 0);
    // There is no value to check: the poll only has to get through without a linked object.
    bar->Timer(3020);
}

TEST_F(MCIBarTest, DraggingTheThumbSeeksOnEveryMove) {
    TMCIBar* bar = AddBar(0x3F, 0x100, true);
    PlayerServices().UpdateMediaBars(book);
    const TRect placement = bar->ScrollBar.Placement;
    const TRect thumb = bar->ScrollBar.GetThumbRect();
    // The thumb's rectangle is relative to the bar, which sits at the right end of the placement,
    // so its left edge is the right edge minus the bar's width. Half the sum of the thumb's edges
    // then gives its centre.
    const int x0 = placement.right - bar->ScrollBar.GetBarRect().Width() + (thumb.left + thumb.right) / 2;
    const int y0 = placement.top + (thumb.top + thumb.bottom) / 2;
    bar->LButtonDown(1, {x0, y0});
    EXPECT_EQ(bar->PressedButton, -1);
    bar->MouseMove(1, {x0 + 30, y0});
    bar->MouseMove(1, {x0 + 60, y0});
    bar->LButtonUp(0, {x0 + 60, y0});
    // Two moves must give at least two seeks; press and release are free to add more.
    ASSERT_GE(media->commands.size(), 2u);
    for (const auto& c : media->commands) EXPECT_EQ(c.first, TMediaCommand::SeekPlay);
    // Dragging to the right must raise the position from one move to the next.
    EXPECT_LT(media->commands[0].second, media->commands[1].second);
    EXPECT_TRUE(actions.empty());
}

}  // namespace
