/*
 * Drives button objects through mouse, key, database, paint, file and sizing calls and checks what
 * comes out. The usual path is to build a TButtonItem from ButtonInfo, set fields of its
 * TButtonData directly, call a handler, and then look at State and Held, the ActionKeys() queue,
 * the messages in KindHost or the pixels PaintOn returns. Record tests work on bytes instead: Head
 * and the small byte writers assemble a record, and ReadRecord reads it back and checks where
 * reading stopped. The action queue and the current document host are shared between tests, so
 * KeyList and KindHost must be set up before a button is clicked or a record is read.
 */
#include <gtest/gtest.h>

#include "core/BookEvent.h"
#include "core/ObjectKind.h"
#include "KindTestSupport.h"
#include "core/DrawInfo.h"
#include "core/PlayerServices.h"

#include "objects/Button.h"
#include "objects/ButtonAssets.h"
#include "objects/ObjectKinds.h"
#include "fs/Path.h"

namespace {

TObjectInfo ButtonInfo(TRect r, int32_t id = 42) {
    TObjectInfo info;
    info.Header.Kind = ObjectKind::Button;
    info.Header.Id = id;
    info.Geometry.Rect = r;
    return info;
}

// Bit 0x1 is what makes a click queue the action; slots left at their defaults queue nothing. It
// is added with OR, so the other default flags stay as the constructor set them.
TActionStruct Enabled(int16_t code, int32_t delay = 0) {
    TActionStruct a;
    a.Code = code;
    a.Flags |= 0x1;
    a.StartDelay = delay;
    return a;
}

// A 24-bit picture whose pixel colour encodes its column: red = x & 255, green = x >> 8.
std::unique_ptr<plat::TDib> ColumnPicture(int w, int h) {
    auto dib = std::make_unique<plat::TDib>(w, h, 24);
    for (int y = 0; y < h; ++y) {
        uint8_t* row = dib->Row(y);
        for (int x = 0; x < w; ++x) {
            row[3 * x] = 0;
            // Green carries what does not fit into red. Column 299 gives green 1 and red 43, and a
            // test gets the column back as 43 + 256 * 1 = 299.
            row[3 * x + 1] = uint8_t(x >> 8);
            row[3 * x + 2] = uint8_t(x & 255);
        }
    }
    return dib;
}

// Rows of a 24-bit picture hold blue, green, red in that order, so the colour is taken apart in
// reverse.
std::unique_ptr<plat::TDib> SolidPicture(int w, int h, plat::COLORREF c) {
    auto dib = std::make_unique<plat::TDib>(w, h, 24);
    for (int y = 0; y < h; ++y) {
        uint8_t* row = dib->Row(y);
        for (int x = 0; x < w; ++x) {
            row[3 * x] = plat::GetBValue(c);
            row[3 * x + 1] = plat::GetGValue(c);
            row[3 * x + 2] = plat::GetRValue(c);
        }
    }
    return dib;
}

// Paints the button on a white page and returns the page. The update rectangle covers the whole
// page, so a pixel that stays white inside the button was either painted white or left alone.
QImage PaintOn(TButtonItem& b, int w = 320, int h = 120) {
    QImage page = WhiteImage(w, h);
    {
        // The inner block ends the device context before the page is returned, so no painting is
        // still open on the image.
        plat::TDC dc(page);
        TObjectDrawInfo info;
        info.Dc = info.FrameDc = &dc;
        info.UpdateRect = {0, 0, w, h};
        b.Paint(info);
    }
    return page;
}

// Empties the shared action queue on entry and on exit. The destructor also runs when an ASSERT
// leaves the test early, so queued keys do not reach the counts of the next test.
struct KeyList {
    KeyList() { ActionKeys().Clear(); }
    ~KeyList() { ActionKeys().Clear(); }
};

}  // namespace

// Each row puts a fresh button into a given style, State and Held, sends one event and compares
// both fields. Held remembers a press that began on this button; State is what gets painted: 0 up,
// 1 down, 2 hover.
TEST(ButtonState, TableOfEvents) {
    KindHost host;
    KeyList keys;
    enum Ev { Down, Up, UpOutside, Move, Leave, DblClk };
    struct Case {
        int16_t style;
        int32_t state, held;
        Ev event;
        int32_t newState, newHeld;
    };
    // Rows worth tracing: {0, 1, 0, Up, 1, 0} shows that a release without a held press changes
    // nothing. {6, 2, 1, Leave, 1, 1} falls back from hover to down because the press is still
    // held, while {6, 2, 0, Leave, 0, 0} goes up. Style 0 ignores Move, and style 4 keeps its
    // State on Leave.
    const Case cases[] = {
        {0, 0, 0, Down, 1, 1},      {0, 2, 0, Down, 1, 1},   {6, 1, 1, Down, 1, 1},
        {0, 0, 0, DblClk, 1, 1},    {0, 1, 1, Up, 0, 0},     {6, 2, 1, Up, 0, 0},
        {0, 1, 0, Up, 1, 0},        {0, 0, 0, Up, 0, 0},     {0, 1, 1, UpOutside, 0, 0},
        {6, 0, 0, Move, 2, 0},      {6, 2, 1, Move, 2, 1},   {0, 0, 0, Move, 0, 0},
        {6, 2, 1, Leave, 1, 1},     {6, 2, 0, Leave, 0, 0},  {4, 2, 0, Leave, 2, 0},
    };
    for (const Case& c : cases) {
        TButtonItem b(nullptr, ButtonInfo({10, 10, 60, 40}), nullptr);
        TButtonData* d = b.GetData();
        d->Style = c.style;
        d->State = c.state;
        d->Held = c.held;
        switch (c.event) {
            case Down: b.LButtonDown(0, {20, 20}); break;
            case DblClk: b.LButtonDblClk(0, {20, 20}); break;
            case Up: b.LButtonUp(0, {20, 20}); break;
            // x = 100 lies right of the button's edge at 60, so the press is dropped.
            case UpOutside: b.LButtonUp(0, {100, 20}); break;
            case Move: b.MouseMove(0, {20, 20}); break;
            case Leave: b.MouseLeave(0, {0, 0}); break;
        }
        EXPECT_EQ(d->State, c.newState) << "style " << c.style << " event " << c.event << " state " << c.state;
        EXPECT_EQ(d->Held, c.newHeld) << "style " << c.style << " event " << c.event << " state " << c.state;
    }
}

// A press and release inside the button turns the enabled slots into linked queue entries and
// posts one message for each.
TEST(ButtonClick, QueuesEnabledActionsAsAChain) {
    KindHost host;
    KeyList keys;
    TButtonItem b(nullptr, ButtonInfo({10, 10, 60, 40}, 77), nullptr);
    TButtonData* d = b.GetData();
    d->Actions[0] = Enabled(11, 0);
    d->Actions[2] = Enabled(10, 2000);
    // A fixed counter makes the keys predictable: the two entries get 500 and 501.
    ActionKeys().Counter = 500;
    b.LButtonDown(0, {20, 20});
    b.LButtonUp(0, {20, 20});
    ASSERT_EQ(ActionKeys().Count(), 2u);
    const TActionKeyStruct& first = ActionKeys().At(0);
    const TActionKeyStruct& second = ActionKeys().At(1);
    EXPECT_EQ(first.Key, 500);
    EXPECT_EQ(first.PreviousKey, -1);
    EXPECT_EQ(first.NextKey, 501);
    EXPECT_EQ(second.Key, 501);
    EXPECT_EQ(second.PreviousKey, 500);
    EXPECT_EQ(first.Action->Code, 11);
    // Slot 1 is not enabled and is skipped, so the second entry comes from slot 2.
    EXPECT_EQ(second.Action->Code, 10);
    // The queued action carries the button's id, 77, as its source.
    EXPECT_EQ(first.Action->SourceId, 77);
    EXPECT_EQ(d->Actions[0].SourceId, 0);  // the record keeps its own
    ASSERT_EQ(host.posted.size(), 2u);
    EXPECT_EQ(host.posted[0].Kind, BookEvent::ActionDue);
    EXPECT_EQ(host.posted[0].Delay, 0);
    // Param1 holds the key of the queue entry, which ties the message to its action. Delay is the
    // action's own StartDelay, here 0 and 2000.
    EXPECT_EQ(host.posted[0].Param1, 500u);
    EXPECT_EQ(host.posted[0].LifeTime, 3600000);
    EXPECT_EQ(host.posted[1].Delay, 2000);
    EXPECT_EQ(host.posted[1].Param1, 501u);
    EXPECT_EQ(d->State, 0);
}

TEST(ButtonClick, LastSlotEndsTheChainAndCounterRestarts) {
    KindHost host;
    KeyList keys;
    TButtonItem b(nullptr, ButtonInfo({0, 0, 50, 30}), nullptr);
    // Slot 3 is the last of the four, so nothing can follow it and NextKey must be -1.
    b.GetData()->Actions[3] = Enabled(10);
    // One below the largest signed 32-bit value. The click must restart the numbering and hand out
    // key 0 instead of running on towards an overflow.
    ActionKeys().Counter = 0x7FFFFFFE;
    b.LButtonDown(0, {1, 1});
    b.LButtonUp(0, {1, 1});
    ASSERT_EQ(ActionKeys().Count(), 1u);
    EXPECT_EQ(ActionKeys().At(0).Key, 0);
    EXPECT_EQ(ActionKeys().At(0).NextKey, -1);
}

TEST(ButtonClick, ReleaseOutsideOrNoEnabledActionQueuesNothing) {
    KindHost host;
    KeyList keys;
    TButtonItem b(nullptr, ButtonInfo({10, 10, 60, 40}), nullptr);
    b.GetData()->Actions[0] = Enabled(11);
    b.LButtonDown(0, {20, 20});
    b.LButtonUp(0, {60, 20});  // the right edge lies outside
    EXPECT_EQ(ActionKeys().Count(), 0u);
    EXPECT_EQ(b.GetData()->State, 0);
    // A full click on a button whose four slots are all at their defaults. The check on
    // host.posted below covers both buttons.
    TButtonItem none(nullptr, ButtonInfo({10, 10, 60, 40}), nullptr);
    none.LButtonDown(0, {20, 20});
    none.LButtonUp(0, {20, 20});
    EXPECT_EQ(ActionKeys().Count(), 0u);
    EXPECT_TRUE(host.posted.empty());
}

// Hot keys act like a click without any mouse position. The count goes to 1 with Alt+W, then to 4
// with w, W and Enter, and stays there for keys that do not match.
TEST(ButtonKeys, HotKeysAndEnter) {
    KindHost host;
    KeyList keys;
    TButtonItem b(nullptr, ButtonInfo({10, 10, 60, 40}), nullptr);
    b.GetData()->Caption = "&Weiter";
    b.GetData()->Actions[0] = Enabled(11);
    EXPECT_TRUE(b.SysKeyDown('W', 1, 0));  // Alt+W
    EXPECT_EQ(ActionKeys().Count(), 1u);
    EXPECT_FALSE(b.SysKeyDown('X', 1, 0));
    b.Char('w', 1, 0);
    b.Char('W', 1, 0);
    b.Char(13, 1, 0);
    EXPECT_EQ(ActionKeys().Count(), 4u);
    // The letter e occurs in the caption but does not follow the ampersand, so it is no hot key.
    b.Char('e', 1, 0);
    EXPECT_EQ(ActionKeys().Count(), 4u);

    struct Case {
        const char* caption;
        int key;
        bool match;
    };
    // The character after the first ampersand counts, without regard to case, also for the umlaut
    // pair 0xDC and 0xFC. A lone or trailing ampersand has nothing after it and matches nothing.
    // The literal is split after \xFC because the following c would otherwise be read as another
    // hex digit.
    const Case cases[] = {
        {"&", '&', false}, {"Ende&", 'E', false}, {"Zur&\xFC" "ck", 0xDC, true}, {"Zur&\xFC" "ck", 0xFC, true},
        {"A&&b", '&', true}, {"&x", 'X', true},
    };
    for (const Case& c : cases) {
        b.GetData()->Caption = c.caption;
        EXPECT_EQ(b.MatchesHotKey(c.key), c.match) << c.caption << " " << c.key;
    }
}

TEST(ButtonDatabase, JumpTargetAndDownState) {
    KindHost host;
    TButtonItem b(nullptr, ButtonInfo({0, 0, 50, 30}), nullptr);
    // Starts at 9 so that the check for 0 proves the call writes level even when it returns false.
    int16_t level = 9;
    int32_t target = 0;
    EXPECT_FALSE(b.GetDbJumpTarget(level, target));
    EXPECT_EQ(level, 0);
    TActionStruct a = Enabled(24);
    // This replaces the flags Enabled had set, so the enabling bit 0x1 has to be listed again.
    a.Flags = 0x1 | 0x80 | 0x10 | 0x40;
    a.Param = 3;
    b.GetData()->Actions[1] = a;
    ASSERT_TRUE(b.GetDbJumpTarget(level, target));
    EXPECT_EQ(level, 2);  // the last bit present wins
    EXPECT_EQ(target, 3);
    // With level 2 and target 3 only the third value matters. The first array has 3 there and
    // matches; the second has 3 at the two other levels, which must not count.
    const int32_t at[3] = {0, 0, 3}, away[3] = {3, 3, 1};
    // A match sets both State and Held, so the button of the record shown stays down without a
    // mouse press.
    b.UpdateDbState(at);
    EXPECT_EQ(b.GetData()->State, 1);
    EXPECT_EQ(b.GetData()->Held, 1);
    b.UpdateDbState(away);
    EXPECT_EQ(b.GetData()->State, 0);
    // The action is still in its slot, but a button of this style reports no jump target.
    b.GetData()->Style = kButtonSystemIcon;
    EXPECT_FALSE(b.GetDbJumpTarget(level, target));
}

// A strip 300 wide with 3 frames gives 100 columns a frame. FrameIndex counts from 1, so frame 2
// begins at column 100, and page pixel 10 + 99 must show column 199.
TEST(ButtonPaint, StripFrameTwoOfThreeShowsColumns100To199) {
    TButtonItem b(nullptr, ButtonInfo({10, 10, 110, 50}), nullptr);
    TButtonData* d = b.GetData();
    d->Style = kButtonPicture;
    // Without this the caption could cover the pixels sampled below.
    d->Flags |= kButtonNoCaption;
    d->Picture1 = ColumnPicture(300, 40);
    d->FrameCount = 3;
    d->FrameIndex = 2;
    const QImage page = PaintOn(b);
    for (int x : {0, 1, 50, 99}) {
        const QColor c(page.pixel(10 + x, 30));
        EXPECT_EQ(c.red() + 256 * c.green(), 100 + x) << x;
    }
}

TEST(ButtonPaint, PressedPictureButtonMovesOnlyItsCaption) {
    TButtonItem b(nullptr, ButtonInfo({10, 10, 210, 70}), nullptr);
    TButtonData* d = b.GetData();
    d->Style = kButtonPicture;
    // The picture has exactly the button's size of 200 by 60, and yellow does not pass Dark, so
    // the dark pixels found belong to the caption.
    d->Picture1 = SolidPicture(200, 60, plat::RGB(255, 255, 0));
    d->Caption = "Los";
    const QImage up = PaintOn(b);
    d->State = 1;
    const QImage down = PaintOn(b);
    EXPECT_EQ(up.pixel(12, 12), down.pixel(12, 12));
    EXPECT_EQ(QColor(down.pixel(12, 12)), QColor(255, 255, 0));
    const QRect a = PixelBox(up, Dark), c = PixelBox(down, Dark);
    ASSERT_FALSE(a.isNull());
    // The caption moves one pixel right and one down when pressed and keeps its size, while the
    // picture pixel at (12, 12) stays the same.
    EXPECT_EQ(c.topLeft(), a.topLeft() + QPoint(1, 1));
    EXPECT_EQ(c.size(), a.size());
}

TEST(ButtonPaint, TextFaceRaisedAndSunken) {
    TButtonItem b(nullptr, ButtonInfo({10, 10, 110, 40}), nullptr);
    b.GetData()->Flags |= kButtonNoCaption;
    const QImage up = PaintOn(b);
    EXPECT_EQ(QColor(up.pixel(50, 25)), QColor(192, 192, 192));
    // The corner pixel belongs to the raised edge; pressing the button must change it, whereas
    // (50, 25) lies well inside the face.
    EXPECT_EQ(QColor(up.pixel(10, 10)), QColor(255, 255, 255));
    b.GetData()->State = 1;
    const QImage down = PaintOn(b);
    EXPECT_NE(down.pixel(10, 10), up.pixel(10, 10));
}

// Giant buttons, valid or from damaged records, paint what the page shows and return.
TEST(ButtonPaint, GiantButtonsPaintOnlyTheirVisiblePart) {
    // The pixel (60, 30) lies inside all three rectangles. A buffer as large as the first one, 300
    // million pixels a side, could not be held in memory, so painting has to be limited to the 320
    // by 120 page.
    const TRect rects[] = {{10, 10, 300000000, 300000000}, {10, 10, 110, 795418331}, {-795418331, 10, 110, 40}};
    for (const TRect& r : rects) {
        TButtonItem b(nullptr, ButtonInfo(r), nullptr);
        b.GetData()->Flags |= kButtonNoCaption;
        const QImage page = PaintOn(b);
        EXPECT_EQ(QColor(page.pixel(60, 30)), QColor(192, 192, 192)) << r.left << "," << r.bottom;
    }
}

TEST(ButtonPaint, SystemIconCentredOnTheFace) {
    TButtonItem b(nullptr, ButtonInfo({0, 0, 64, 64}), nullptr);
    b.GetData()->Style = kButtonSystemIcon;
    b.GetData()->IconIndex = 1;
    b.GetData()->FaceColor = plat::RGB(0, 128, 0);
    // Loads the icon for the chosen index; it has to run after Style and IconIndex are set and
    // before painting.
    b.PreparePictures();
    const QImage page = PaintOn(b);
    EXPECT_EQ(QColor(page.pixel(2, 2)), QColor(0, 128, 0));
    // A 32 pixel icon on a 64 pixel face starts at (64 - 32) / 2 = 16, so this is the icon's pixel
    // (4, 16).
    EXPECT_TRUE(Reddish(QColor(page.pixel(20, 32))));  // the red hand icon at (16, 16)
}

TEST(ButtonPaint, HoverPictureOfStyleSix) {
    KindHost host;
    TButtonItem b(nullptr, ButtonInfo({0, 0, 40, 40}), nullptr);
    TButtonData* d = b.GetData();
    d->Style = kButtonThreePictures;
    d->Flags |= kButtonNoCaption;
    d->Picture1 = SolidPicture(40, 40, plat::RGB(255, 0, 0));
    d->Picture2 = SolidPicture(40, 40, plat::RGB(0, 255, 0));
    d->Picture3 = SolidPicture(40, 40, plat::RGB(0, 0, 255));
    // The pointer over an unpressed button selects Picture3, and a press selects Picture2.
    b.MouseMove(0, {5, 5});
    EXPECT_EQ(QColor(PaintOn(b).pixel(5, 5)), QColor(0, 0, 255));
    b.LButtonDown(0, {5, 5});
    EXPECT_EQ(QColor(PaintOn(b).pixel(5, 5)), QColor(0, 255, 0));
    b.MouseMove(0, {5, 5});
    // Leaving while the press is held returns to the down state, not to the normal one.
    b.MouseLeave(0, {});
    EXPECT_EQ(QColor(PaintOn(b).pixel(5, 5)), QColor(0, 255, 0));  // still held
}

TEST(ButtonPaint, TransparentKeyColourShowsThePage) {
    TButtonItem b(nullptr, ButtonInfo({0, 0, 40, 40}), nullptr);
    TButtonData* d = b.GetData();
    d->Style = kButtonPicture;
    d->Flags |= kButtonNoCaption;
    d->Picture1 = SolidPicture(40, 40, plat::RGB(255, 0, 255));
    // Paints column 0 pure red, in blue, green, red order, so one opaque column stands beside 39
    // columns in the key colour.
    for (int y = 0; y < 40; ++y) d->Picture1->Row(y)[0] = 0, d->Picture1->Row(y)[1] = 0, d->Picture1->Row(y)[2] = 255;
    d->Transparent1 = 1;
    d->KeyColor1 = plat::RGB(255, 0, 255);
    b.PreparePictures();
    EXPECT_TRUE(b.IsTransparent());
    const QImage page = PaintOn(b);
    EXPECT_EQ(QColor(page.pixel(20, 20)), QColor(255, 255, 255));  // key colour: the page shows
    EXPECT_EQ(QColor(page.pixel(0, 20)), QColor(255, 0, 0));
}

// ---- records ----

namespace {

std::string ActionBytes(const TActionStruct& a) {
    TActionStruct copy(a);
    return WrittenBytes([&](TFile& f) { copy.Write(f); });
}
// The four actions come from the record's own writer, so the fixtures need not spell out the
// layout of an action.
std::string DefaultActions() {
    std::string s;
    for (int i = 0; i < 4; ++i) s += ActionBytes(TActionStruct());
    return s;
}
std::string FontBytes() {
    TFontData font;
    InitFontRecord(font, 17, false, nullptr);
    return WrittenBytes([&](TFile& f) { WriteBookFont(font, f); });
}
std::string DibBytes(const plat::TDib& dib) {
    return WrittenBytes([&](TFile& f) { WriteDib(f, &dib); });
}

// Base fields, style, face, actions, transparency, key colours, alignment, ext flags.
Bytes Head(int32_t flags, int16_t style, int32_t ext) {
    Bytes b;
    // The leading 0 is a placeholder for the record length, which ReadRecord fills in once the
    // whole record is known.
    b.i32(0).i32(flags).i32(-1).i32(-1).i16(style).i32(0xC0C0C0).raw(DefaultActions());
    b.u8(0).u8(0).i32(0).i32(0).i16(0).i32(ext);
    return b;
}

// Completes a record and reads it. TAIL counts as part of the record and next does not, so the
// position check proves that Read skips bytes it does not know and stops at the stored length,
// before the following record.
std::unique_ptr<TButtonData> ReadRecord(Bytes b) {
    b.raw("TAIL");
    // Must come after TAIL is added, since the length includes it.
    b.patch32(0, int64_t(b.size()));
    auto f = OpenBytes(b.str() + "next");
    auto d = std::make_unique<TButtonData>();
    d->Read(*f);
    EXPECT_EQ(f->Position(), int64_t(b.size()));
    return d;
}

}  // namespace

// Version 2.4 records store resource ids that reading maps to small indices; version 3.0 records
// store the index itself.
TEST(ButtonRecord, OldResourceIdsBecomeTableIndices) {
    KindHost host;
    struct Case {
        float version;
        int16_t style, stored, icon, cursor;
    };
    // In a 2.4 record icon 32514 becomes 2 and 32516 becomes 4, and the unknown cursor 100 becomes
    // 6. In a 3.0 record cursor 6 is kept, while 7 and the icon value 32514 are out of range and
    // become 0.
    const Case cases[] = {
        {2.4f, kButtonSystemIcon, 32514, 2, 0}, {2.4f, kButtonSystemIcon, 32516, 4, 0},
        {2.4f, kButtonHotSpot, 32641, 0, 5},    {2.4f, kButtonHotSpot, 100, 0, 6},
        {2.4f, kButtonHotSpot, 32514, 0, 4},    {3.0f, kButtonSystemIcon, 32514, 0, 0},
        {3.0f, kButtonHotSpot, 6, 0, 6},        {3.0f, kButtonHotSpot, 7, 0, 0},
    };
    for (const Case& c : cases) {
        // Has to be set before ReadRecord, because reading follows the version of the host's
        // current book.
        host.SetVersion(c.version);
        auto rec = ReadRecord(Head(0x1000, c.style, 0).i16(c.stored));
        TButtonData& d = *rec;
        EXPECT_EQ(d.IconIndex, c.icon) << c.version << " " << c.stored;
        EXPECT_EQ(d.CursorIndex, c.cursor) << c.version << " " << c.stored;
        EXPECT_EQ(d.Caption, "Schalter");  // no caption fields in these records
    }
}

TEST(ButtonRecord, PresenceByteZeroThenNextName) {
    KindHost host;
    auto pic = SolidPicture(4, 3, plat::RGB(1, 2, 3));
    Bytes b = Head(0x4, kButtonTwoPictures, 0);
    // After each picture name one byte tells whether a bitmap follows. For eins.bmp it is 0, so
    // the reader must go straight on to the next name, yet keep the first name.
    b.str("Knopf").raw(FontBytes()).str("eins.bmp").u8(0).str("zwei.bmp").u8(1).raw(DibBytes(*pic));
    auto rec = ReadRecord(b);
    TButtonData& d = *rec;
    EXPECT_EQ(d.Caption, "Knopf");
    EXPECT_EQ(d.Picture1Name, "eins.bmp");
    EXPECT_FALSE(d.Picture1);
    EXPECT_EQ(d.Picture2Name, "zwei.bmp");
    ASSERT_TRUE(d.Picture2);
    EXPECT_EQ(d.Picture2->Width(), 4);
}

// Without presence bytes the reader has to look at the bytes after the name to decide whether a
// bitmap follows, and must leave them in place if none does.
TEST(ButtonRecord, RecordsWithoutPresenceBytesPeekForBM) {
    KindHost host;
    auto pic = SolidPicture(5, 2, plat::RGB(9, 9, 9));
    {
        Bytes b = Head(0, kButtonPicture, 0);
        b.str("bild.bmp").raw(DibBytes(*pic));
        auto rec = ReadRecord(b);
        TButtonData& d = *rec;
        ASSERT_TRUE(d.Picture1);
        EXPECT_EQ(d.Picture1->Width(), 5);
    }
    {
        Bytes b = Head(0, kButtonPicture, 0);
        b.str("bild.bmp");
        auto rec = ReadRecord(b);  // "TAIL" is no bitmap
        TButtonData& d = *rec;
        EXPECT_FALSE(d.Picture1);
    }
}

TEST(ButtonRecord, FramePairOutsideItsRangeReadsAsOne) {
    KindHost host;
    struct Case {
        int16_t count, index, expectCount, expectIndex;
    };
    // Count may run from 1 to 99 and index from 1 to count. If either is outside, both become 1:
    // {3, 4} loses its valid count too, while {99, 99} is still accepted.
    const Case cases[] = {{3, 2, 3, 2}, {0, 1, 1, 1}, {100, 1, 1, 1}, {3, 4, 1, 1}, {99, 99, 99, 99}, {2, -1, 1, 1}};
    for (const Case& c : cases) {
        Bytes b = Head(0x1004, kButtonText, kButtonExtCaption);
        b.str("OK").raw(FontBytes()).i16(c.count).i16(c.index);
        auto rec = ReadRecord(b);
        TButtonData& d = *rec;
        EXPECT_EQ(d.FrameCount, c.expectCount) << c.count << "/" << c.index;
        EXPECT_EQ(d.FrameIndex, c.expectIndex) << c.count << "/" << c.index;
    }
}

TEST(ButtonRecord, WriteReadRoundTripWithStoredPictures) {
    KindHost host;
    TButtonData d;
    // Starts with no flags so that the checks after Write show the writer itself turning on the
    // flags that describe the layout it wrote.
    d.Flags = 0;
    d.Style = kButtonThreePictures;
    d.Caption = "&Los";
    d.Picture1 = SolidPicture(6, 2, plat::RGB(10, 20, 30));
    // Picture2 stays empty between two stored pictures, so a reader that lost its place at the gap
    // would spoil Picture3.
    d.Picture3 = SolidPicture(3, 3, plat::RGB(40, 50, 60));
    d.Picture3Name = "drei.bmp";
    d.Transparent3 = 1;
    d.KeyColor3 = plat::RGB(1, 2, 3);
    d.Actions[1] = Enabled(10, 250);
    d.FrameCount = 2;
    d.FrameIndex = 2;
    const std::string bytes = WrittenBytes([&](TFile& f) { d.Write(f); });
    EXPECT_EQ(d.Flags & kButtonPresenceBytes, kButtonPresenceBytes);
    EXPECT_EQ(d.ExtFlags & kButtonExtCaption, kButtonExtCaption);
    auto f = OpenBytes(bytes);
    TButtonData back;
    back.Read(*f);
    EXPECT_EQ(f->Position(), int64_t(bytes.size()));
    EXPECT_EQ(back.Caption, "&Los");
    ASSERT_TRUE(back.Picture1);
    EXPECT_FALSE(back.Picture2);
    ASSERT_TRUE(back.Picture3);
    EXPECT_EQ(back.Picture3->Width(), 3);
    EXPECT_EQ(back.Picture3Name, "drei.bmp");
    EXPECT_EQ(back.Transparent3, 1);
    EXPECT_EQ(back.KeyColor3, plat::RGB(1, 2, 3));
    EXPECT_EQ(back.Actions[1].StartDelay, 250);
    EXPECT_EQ(back.FrameCount, 2);
    EXPECT_EQ(back.FrameIndex, 2);
}

TEST(ButtonItem, ContentFilesAndName) {
    KindHost host;
    TButtonItem b(nullptr, ButtonInfo({0, 0, 10, 10}), nullptr);
    RegisterObjectKinds();
    // Built after RegisterObjectKinds, so that the registered name is there for it to take.
    TButtonItem named(nullptr, ButtonInfo({0, 0, 10, 10}), nullptr);
    EXPECT_EQ(named.Name, "Aktionsknopf");
    TButtonData* d = b.GetData();
    d->Actions[0] = Enabled(5);
    d->Actions[1] = Enabled(5);
    // With this flag SetContent splits the text at the bars: prog.exe goes to Text1, zwei without
    // its blanks to Text2, and the empty third part clears Folder2. Without the flag, as in slot
    // 0, the whole text lands in Text1.
    d->Actions[1].Flags |= 0x10000000;
    d->Actions[1].Folder2 = "alt";
    b.SetContent("prog.exe| zwei |");
    EXPECT_EQ(d->Actions[0].Text1, "prog.exe| zwei |");
    EXPECT_EQ(d->Actions[1].Text1, "prog.exe");
    EXPECT_EQ(d->Actions[1].Text2, "zwei");
    EXPECT_EQ(d->Actions[1].Folder2, "");
    EXPECT_EQ(d->Actions[2].Text1, "");
    d->Style = kButtonThreePictures;
    EXPECT_EQ(b.GetFileCount(), 3);
    d->Picture2Name = "b.bmp";
    bool inFiles = false;
    std::string path;
    // File numbers count from 0, so 1 is the second picture, and 3 is past the end for a button
    // with three files.
    EXPECT_TRUE(b.GetFile(1, inFiles, path));
    EXPECT_TRUE(inFiles);
    EXPECT_EQ(path, "b.bmp");
    EXPECT_FALSE(b.GetFile(3, inFiles, path));
    std::array<TActionStruct, 4> acts;
    EXPECT_FALSE(HasPageChangingAction(acts));
    // Default actions change no page; one enabled action with code 21 in any position is enough,
    // here in slot 2.
    acts[2] = Enabled(21);
    EXPECT_TRUE(HasPageChangingAction(acts));
}

TEST(ButtonIconFile, IconOfTheFileOrOnlyTheFace) {
    KindHost host;
    QImage icon(32, 32, QImage::Format_ARGB32);
    icon.fill(QColor(255, 0, 0));
    // The empty file only supplies a path in the test folder; the icon is saved over it.
    const auto path = testenv::WriteFile("icons/knopf.ico", "");
    // Qt writes ICO through an image plugin. If that is missing the test stops here, since the
    // cases below need a real icon file.
    ASSERT_TRUE(icon.save(QString::fromStdString(path.string()), "ICO"));
    struct Case {
        std::string file;
        int16_t index;
        bool hasIcon;
    };
    const Case cases[] = {
        {plat::ToWindowsPath(path), 0, true},
        {plat::ToWindowsPath(path), 3, false},  // no such icon in the file
        {"C:\\fehlt.ico", 0, false},
        {"", 0, false},
    };
    for (const Case& c : cases) {
        TButtonItem b(nullptr, ButtonInfo({0, 0, 64, 48}), nullptr);
        b.GetData()->Style = kButtonIconFile;
        b.GetData()->Picture1Name = c.file;
        b.GetData()->IconIndex = c.index;
        b.GetData()->FaceColor = plat::RGB(0, 0, 255);
        b.PreparePictures();
        // A failed load must leave Icon null, and the button still counts one file.
        EXPECT_EQ(b.Icon != nullptr, c.hasIcon) << c.file << " " << c.index;
        EXPECT_EQ(b.GetFileCount(), 1);
        const QImage page = PaintOn(b);
        if (c.hasIcon) {
            // The 32 pixel icon sits at ((64 - 32) / 2, (48 - 32) / 2), so the centre pixel shows
            // the icon if it loaded and the face if it did not.
            EXPECT_EQ(QColor(page.pixel(32, 24)), QColor(255, 0, 0));  // icon at (16, 8)
            EXPECT_EQ(QColor(page.pixel(2, 2)), QColor(0, 0, 255));
        } else {
            EXPECT_EQ(QColor(page.pixel(2, 2)), QColor(0, 0, 255));  // only the face
            EXPECT_EQ(QColor(page.pixel(32, 24)), QColor(0, 0, 255));
        }
    }
}

TEST(ButtonFit, NaturalSizeByStyle) {
    KindHost host;
    {
        TButtonItem b(nullptr, ButtonInfo({10, 10, 200, 200}), nullptr);
        b.Info.Style.Flags &= ~kStyleScaleSize;  // the default style keeps the stored size
        b.GetData()->Caption = "A";
        b.FitToContent(false);
        EXPECT_EQ(b.Info.Geometry.Rect.Width(), 40);  // at least 40 wide
        EXPECT_GE(b.Info.Geometry.Rect.Height(), 20);
        b.GetData()->Caption = "Ein recht langer Text";
        b.FitToContent(false);
        // The second fit measures the new caption again, so the width can grow from the minimum
        // reached before.
        EXPECT_GT(b.Info.Geometry.Rect.Width(), 100);
    }
    {
        TButtonItem b(nullptr, ButtonInfo({10, 10, 20, 20}), nullptr);
        b.Info.Style.Flags &= ~kStyleScaleSize;  // the default style keeps the stored size
        b.GetData()->Style = kButtonPicture;
        b.GetData()->Picture1 = ColumnPicture(300, 40);
        b.GetData()->FrameCount = 3;
        b.FitToContent(false);
        // The width is that of one frame, 300 / 3 = 100, not of the whole strip. The top left
        // corner stays at (10, 10).
        EXPECT_EQ(b.Info.Geometry.Rect, (TRect{10, 10, 110, 50}));
    }
    {
        TButtonItem b(nullptr, ButtonInfo({10, 10, 20, 20}), nullptr);
        b.Info.Style.Flags &= ~kStyleScaleSize;  // the default style keeps the stored size
        b.GetData()->Style = kButtonSystemIcon;
        b.FitToContent(false);
        // The icon's 32 pixels are added to the corner: 10 + 32 = 42.
        EXPECT_EQ(b.Info.Geometry.Rect, (TRect{10, 10, 42, 42}));
        b.Info.Style.Flags |= kStyleScaleSize;  // keeps the stored size
        // The fit before this enlarged the rectangle, so the small size is put back to show that
        // the flag leaves it alone.
        b.Info.Geometry.Rect = {10, 10, 20, 20};
        b.FitToContent(false);
        EXPECT_EQ(b.Info.Geometry.Rect, (TRect{10, 10, 20, 20}));
    }
}

TEST(ButtonAssets, HandCursorAndSystemIcons) {
    const QImage hand = PointingHandImage();
    EXPECT_EQ(hand.size(), QSize(32, 32));
    // Checks that the hot spot agrees with the drawing: the pixel beside it must be visible, while
    // the far corner is transparent.
    EXPECT_GT(qAlpha(hand.pixel(kHandHotX + 2, kHandHotY + 1)), 0);  // the finger tip
    EXPECT_EQ(qAlpha(hand.pixel(31, 0)), 0);
    const QCursor c = CursorOfIndex(6);
    EXPECT_EQ(c.hotSpot(), QPoint(6, 0));
    for (int i = 0; i < kSystemIconCount; ++i) EXPECT_EQ(SystemIcon(i).size(), QSize(32, 32)) << i;
    // An index without an icon gives a null image, which callers can test for.
    EXPECT_TRUE(SystemIcon(5).isNull());
}
