/*
 * Checks the text object on two levels: its stored record, read from and written to bytes, and its
 * picture, painted onto a white image and searched for dark or reddish pixels. The record tests
 * pass bytes through Read or Write, then compare fields, sizes and the end position. The paint
 * tests change the record behind GetData(), paint once through PaintOn and judge the bounding box
 * of the matching pixels. The version set on the KindHost decides how wide the shadow offsets are
 * on reading.
 */
#include <gtest/gtest.h>

#include "core/ObjectKind.h"
#include "KindTestSupport.h"
#include "core/DrawInfo.h"

#include "objects/TextObject.h"
#include "objects/Button.h"
#include "objects/ObjectKinds.h"
#include "sys/StringTable.h"

namespace {

TObjectInfo TextInfo(TRect r) {
    TObjectInfo info;
    info.Header.Kind = ObjectKind::Text;
    info.Header.Id = 3;
    info.Geometry.Rect = r;
    return info;
}

std::string FontBytes() {
    TFontData font;
    InitFontRecord(font, 17, true, "Arial");
    return WrittenBytes([&](TFile& f) { WriteBookFont(font, f); });
}

// Paints the object onto a white page of w x h and gives the page.
QImage PaintOn(TTextObject& o, int w = 300, int h = 200) {
    QImage page = WhiteImage(w, h);
    {
        // The inner block ends the device context before the image it draws on is handed back. The
        // update rectangle spans the whole page, so the object's area is never outside it.
        plat::TDC dc(page);
        TObjectDrawInfo info;
        info.Dc = info.FrameDc = &dc;
        info.UpdateRect = {0, 0, w, h};
        o.Paint(info);
    }
    return page;
}

}  // namespace

TEST(TextData, OldAndNewRecordsRead) {
    KindHost host;
    struct Case {
        float version;
        bool shortOffsets;
        int32_t vertical, horizontal;
        int32_t alignment, expectedAlignment;
    };
    // 70000 does not fit in 16 bits, so it shows that version 2.5 reads 32-bit offsets, while -3
    // in the short form needs its sign extended. For the alignment, 0x106 & 3 gives 2.
    const Case cases[] = {
        {2.4f, true, -3, 7, 3, 3},     // two signed 16-bit values
        {2.5f, false, -3, 70000, 1, 1},
        {4.0f, false, 5, 1, 0x106, 2},  // only bits 0 and 1 are kept
    };
    for (const Case& c : cases) {
        host.SetVersion(c.version);
        Bytes b;
        b.i32(0).i32(kTextShadow).i32(-1).i32(-1).i32(0x0000FF);
        if (c.shortOffsets) b.i16(c.vertical).i16(c.horizontal);
        else b.i32(c.vertical).i32(c.horizontal);
        b.i16(90).i32(c.alignment).raw(FontBytes()).str("Hallo").zeros(16).raw("tail");
        // The length counts from the record's first byte, its own four bytes included, and leaves
        // out the four of "tail". Reading must therefore stop right before "tail".
        b.patch32(0, int64_t(b.size()) - 4);
        auto f = OpenBytes(b.str() + "next");
        TTextData d;
        d.Read(*f);
        EXPECT_EQ(d.ShadowOffset[0], c.vertical) << c.version;
        EXPECT_EQ(d.ShadowOffset[1], c.horizontal) << c.version;
        EXPECT_EQ(d.Alignment, c.expectedAlignment);
        EXPECT_EQ(d.Angle, 90);
        EXPECT_EQ(d.Text, "Hallo");
        EXPECT_EQ(d.ShadowColor, 0x0000FFu);
        EXPECT_TRUE(d.Font);
        EXPECT_EQ(f->Position(), int64_t(b.size()) - 4);  // trailing bytes skipped by the length
    }
}

TEST(TextData, WriteAlwaysUsesLongOffsetsAndPatchesLength) {
    KindHost host;
    TTextData d;
    d.Text = "Zwei\nZeilen";
    d.ShadowOffset[0] = -4;
    d.ShadowOffset[1] = 9;
    d.Angle = 45;
    const std::string bytes = WrittenBytes([&](TFile& f) { d.Write(f); });
    // The base fields, then the list: the colour, then both offsets in 32 bits.
    ASSERT_EQ(bytes.size(), 16u + size_t(fields::StoredSize(d)));
    int32_t length = 0, offsets[2] = {};
    std::memcpy(&length, bytes.data(), 4);
    EXPECT_EQ(size_t(length), bytes.size());
    // The colour takes bytes 16 to 19, so the vertical offset starts at byte 20 and the horizontal
    // one at 24.
    std::memcpy(offsets, bytes.data() + 16 + 4, 8);
    EXPECT_EQ(offsets[0], -4);
    EXPECT_EQ(offsets[1], 9);
    auto f = OpenBytes(bytes);
    TTextData back;
    back.Read(*f);
    EXPECT_EQ(back.Text, d.Text);
    EXPECT_EQ(back.ShadowOffset[0], -4);
    EXPECT_EQ(back.ShadowOffset[1], 9);
    EXPECT_EQ(back.Angle, 45);
}

TEST(TextData, DefaultsAndAssignFromAnotherKind) {
    TTextData d;
    d.Text = "anders";
    d.Flags = kTextShadow;
    TButtonData other;
    // A record of another type has nothing to copy, so the target goes back to its defaults and
    // the changed text and flags vanish. The same call with a TTextData further down takes over
    // its values.
    d.Assign(&other);
    EXPECT_EQ(d.Text, "Text");
    EXPECT_EQ(d.Flags, kTextWrap);
    EXPECT_EQ(d.ShadowColor, plat::RGB(128, 128, 128));
    EXPECT_EQ(d.ShadowOffset[0], 2);
    TTextData copy;
    d.Text = "kopiert";
    d.Angle = 12;
    copy.Assign(&d);
    EXPECT_EQ(copy.Text, "kopiert");
    EXPECT_EQ(copy.Angle, 12);
}

TEST(TextObject, NameFilesAndOwnRecord) {
    RegisterObjectKinds();
    TTextObject o(nullptr, TextInfo({0, 0, 10, 10}), nullptr);
    EXPECT_EQ(o.Name, "Text-Objekt");
    ASSERT_TRUE(o.GetData());
    EXPECT_EQ(o.GetFileCount(), 0);
    // Both outputs start with other values, which proves that a refused GetFile still clears them.
    bool flag = true;
    std::string path = "x";
    EXPECT_FALSE(o.GetFile(0, flag, path));
    EXPECT_FALSE(flag);
    EXPECT_EQ(path, "");
    int32_t a = 0, b = 0;
    EXPECT_TRUE(o.GetFileRange(0, path, a, b));
    EXPECT_EQ(a, -1);
    EXPECT_EQ(b, -1);
}

TEST(TextObject, ShadowLiesFiveDownAndOneRight) {
    TTextObject o(nullptr, TextInfo({20, 20, 280, 120}), nullptr);
    TTextData* d = o.GetData();
    d->Text = "Schatten";
    d->Flags = kTextShadow;
    d->ShadowOffset[0] = 5;
    d->ShadowOffset[1] = 1;
    d->ShadowColor = plat::RGB(255, 0, 0);
    const QImage page = PaintOn(o);
    const QRect text = PixelBox(page, Dark);
    const QRect shadow = PixelBox(page, Reddish);
    ASSERT_FALSE(text.isNull());
    ASSERT_FALSE(shadow.isNull());
    // The first offset is vertical, the second horizontal. Shifted down and right, the shadow
    // sticks out past the text at the bottom and right, so those edges are compared.
    EXPECT_EQ(shadow.bottom(), text.bottom() + 5);
    EXPECT_EQ(shadow.right(), text.right() + 1);
}

TEST(TextObject, MultiLineTextStartsAtTheTop) {
    TTextObject o(nullptr, TextInfo({10, 10, 290, 190}), nullptr);
    o.GetData()->Text = "Erste\nZweite";
    const QImage page = PaintOn(o);
    const QRect box = PixelBox(page, Dark);
    ASSERT_FALSE(box.isNull());
    EXPECT_LT(box.top(), 10 + 8);  // not centred in the 180-pixel rectangle
    EXPECT_GT(box.height(), 20);   // two lines
}

TEST(TextObject, RotationOffsets) {
    struct Case {
        int angle;
        TPoint expected;
    };
    const int W = 100, H = 20;
    // The offset moves the starting point so that the turned text stays inside the corner. At 30
    // degrees the text climbs 100 * sin 30 = 50 pixels and starts that much lower; at 300 its
    // height reaches 20 * sin 60 = 17.3 pixels to the left, given as 17. The angles below 0 or
    // above 360 get no offset.
    const Case cases[] = {
        {90, {0, 100}}, {30, {0, 50}}, {180, {100, 20}}, {270, {20, 0}}, {300, {17, 0}},
        {-45, {0, 0}}, {400, {0, 0}}, {361, {0, 0}},
    };
    for (const Case& c : cases) {
        const TPoint p = RotatedTextOffset(c.angle, W, H);
        EXPECT_EQ(p.x, c.expected.x) << c.angle;
        EXPECT_EQ(p.y, c.expected.y) << c.angle;
    }
}

TEST(TextObject, Angle90RunsUpFromWBelowTheTop) {
    TTextObject o(nullptr, TextInfo({50, 10, 250, 190}), nullptr);
    TTextData* d = o.GetData();
    d->Text = "Hochkant";
    d->Angle = 90;
    const QImage page = PaintOn(o);
    // Nothing is drawn here, so one pixel is enough to measure on. The font must be the one the
    // object painted with, or W would not match the picture.
    QImage scratch(1, 1, QImage::Format_RGB32);
    plat::TDC measure(scratch);
    measure.SelectFont(*d->Font);
    const int W = measure.TextExtent("Hochkant").cx;
    const QRect box = PixelBox(page, Dark);
    ASSERT_FALSE(box.isNull());
    EXPECT_NEAR(box.bottom(), 10 + W, 2);   // starts W pixels below the top edge
    EXPECT_LT(box.width(), box.height());   // runs upward
    EXPECT_GE(box.left(), 50);
    EXPECT_LT(box.left(), 50 + 6);
}

TEST(TextObject, OutOfRangeAngleDrawsAtTheTopLeft) {
    TTextObject o(nullptr, TextInfo({50, 50, 250, 190}), nullptr);
    TTextData* d = o.GetData();
    d->Text = "Schräg";
    d->Angle = 400;  // rotated, clipped to the rectangle, no offset
    const QImage page = PaintOn(o);
    const QRect box = PixelBox(page, Dark);
    ASSERT_FALSE(box.isNull());
    // Without an offset the turned text climbs over the top edge, and the clipping cuts it off at
    // row 50.
    EXPECT_GE(box.top(), 50);
    EXPECT_GE(box.left(), 50);
    EXPECT_LT(box.top(), 50 + 25);
}

TEST(TextObject, EmptyTextDrawsOnlyTheFrame) {
    TTextObject o(nullptr, TextInfo({10, 10, 100, 100}), nullptr);
    o.GetData()->Text.clear();
    const QImage page = PaintOn(o);
    EXPECT_TRUE(PixelBox(page, Dark).isNull());
}
