/*
 * Stores and draws one text. The record keeps its font twice, as FontData and as the Font built
 * from it, so each path that loads or replaces the fields ends by rebuilding Font. Paint takes the
 * position from the object and the style from the record, and sends angle 0 through the device
 * context's DrawText and other angles through DrawRotatedText. The context's font, colour and
 * background mode are put back afterwards.
 */
#include "TextObject.h"

#include <QFontMetrics>
#include <QPainter>

#include <cmath>
#include <cstdlib>
#include <cstring>

#include "core/ObjectKind.h"
#include "DocumentHost.h"
#include "core/ObjectFactory.h"
#include "controls/DrawHelpers.h"
#include "gdi/Gdi.h"
#include "sys/StringTable.h"
#include "text/QtText.h"

// ---- TTextData ----

TTextData::TTextData() { SetDefaults(); }

TTextData::~TTextData() { FreeResources(); }

TData& TTextData::SetDefaults() {
    // Flags is not among the members that Fields lists, so its default is set by hand.
    Flags = kTextWrap;
    Font.reset();
    fields::SetDefaults(*this);
    MakeFontFromData(Font, FontData);
    return *this;
}

void TTextData::FreeResources() { Font.reset(); }

void TTextData::LoadResources() {
    FreeResources();
    MakeFontFromData(Font, FontData);
}

TData& TTextData::Assign(const TData* other) {
    auto* src = dynamic_cast<const TTextData*>(other);
    // Self-assignment must leave before SetDefaults, which would wipe the source. A null or
    // foreign record leaves this one at its defaults.
    if (other == this) return *this;
    FreeResources();
    SetDefaults();
    if (!src) return *this;
    TData::Assign(other);
    fields::Copy(*this, *src);
    FreeResources();
    MakeFontFromData(Font, FontData);
    return *this;
}

void TTextData::Read(TFile& file) {
    FreeResources();
    fields::ReadRecord(*this, file);
    // Keeps the low two bits: a stored 6 becomes 2, right. The value 3 can remain, and Paint draws
    // it left-aligned.
    Alignment &= kTextAlignBits;
    MakeFontFromData(Font, FontData);
}

void TTextData::Write(TFile& file) { fields::WriteRecord(*this, file); }

// ---- rotated text ----

TPoint RotatedTextOffset(int a, int w, int h) {
    const float r = float(-a) * 0.017453292f;
    const float s = std::sin(r), c = std::cos(r);
    auto nearest = [](float x) { return std::abs(int(std::floor(x + 0.5f))); };
    const float W = float(w), H = float(h);
    // Each quarter turn moves the start of the text to another side. With w 100 and h 20, angle 90
    // gives {0, 100}, so the text climbs from the bottom; 180 gives {100, 20} and 270 gives {20,
    // 0}. Angles outside 0 to 360 fall through to {0, 0}.
    if (a >= 0 && a <= 90) return {0, nearest(W * s)};
    if (a >= 91 && a <= 180) return {nearest(W * c), nearest(H * c) + nearest(W * s)};
    if (a >= 181 && a <= 270) return {nearest(H * s) + nearest(W * c), nearest(H * c)};
    if (a >= 271 && a <= 360) return {nearest(H * s), 0};
    return {0, 0};
}

void DrawRotatedText(plat::TDC& dc, const TRect& r, const std::string& text, const QFont& font, int angle, int w,
                     int h) {
    const TPoint d = RotatedTextOffset(angle, w, h);
    QPainter& p = dc.Painter();
    p.save();
    // The clip is set ahead of translate and rotate, so the rectangle itself is not turned.
    p.setClipRect(plat::ToQRect(r), Qt::IntersectClip);
    p.setFont(font);
    p.setPen(plat::ToQColor(dc.TextColor()));
    // The text's top-left corner sits at the start point; the line turns around it.
    p.translate(r.left + d.x, r.top + d.y);
    // Qt turns clockwise for positive angles, hence the minus sign; drawText places the baseline,
    // hence the ascent below.
    p.rotate(-angle);
    p.drawText(QPoint(0, QFontMetrics(font).ascent()), plat::FromCp1252(text));
    p.restore();
    dc.Touch(plat::ToQRect(r));
}

// ---- TTextObject ----

TTextObject::TTextObject(TObjectWindow* page, const TObjectInfo& info, TData* data)
    : TObjectElement(page, info, data) {
    Name = plat::LoadResString(IDS_TEXT_OBJECT_NAME);
    if (!data) Data = std::make_unique<TTextData>();
}

TTextObject::~TTextObject() = default;

void TTextObject::Paint(const TObjectDrawInfo& info) {
    TObjectElement::Paint(info);
    TTextData* d = GetData();
    if (!Visible || !info.Dc || !d) return;
    plat::TDC& dc = *info.Dc;
    const int oldMode = dc.BkMode();
    dc.SetBkMode(plat::TRANSPARENT);
    uint32_t flags = plat::DT_VCENTER | plat::DT_NOPREFIX | plat::DT_EXPANDTABS;
    if (d->Flags & kTextWrap) flags |= plat::DT_WORDBREAK;
    if (d->Alignment == kTextAlignRight) flags |= plat::DT_RIGHT;
    else if (d->Alignment == kTextAlignCentre) flags |= plat::DT_CENTER;
    const QFont oldFont = dc.Font();
    if (d->Font) dc.SelectFont(*d->Font);
    const QString text = plat::FromCp1252(d->Text);
    // Measured after the font is selected, since the extent depends on it; only rotated drawing
    // uses it.
    const TSize extent = dc.TextExtent(text);
    const TRect textRect = Info.Geometry.Rect.Offset(-info.Origin.x, -info.Origin.y);
    const TRect shadowRect = textRect.Offset(d->ShadowOffset[1], d->ShadowOffset[0]);
    const plat::COLORREF oldColor = dc.TextColor();
    // Rotated text ignores flags, so wrapping and alignment apply at angle 0 only.
    auto draw = [&](TRect r) {
        if (d->Angle == 0) dc.DrawText(text, r, flags);
        else DrawRotatedText(dc, r, d->Text, dc.Font(), d->Angle, extent.cx, extent.cy);
    };
    dc.SetTextColor(d->ShadowColor);
    if (d->Flags & kTextShadow) draw(shadowRect);
    dc.SetTextColor(d->FontData.Color);
    draw(textRect);
    dc.SelectFont(oldFont);
    dc.SetTextColor(oldColor);
    dc.SetBkMode(oldMode);
}

void TTextObject::SetContent(const std::string& text) {
    TObjectElement::SetContent(text);
    if (TTextData* d = GetData()) d->Text = text;
    Redraw(false);
}

bool TTextObject::GetFile(int, bool& flag, std::string& path) {
    flag = false;
    path.clear();
    return false;
}

// Succeeds with the pair -1, -1 and leaves path untouched.
bool TTextObject::GetFileRange(int, std::string&, int32_t& first, int32_t& last) {
    first = last = -1;
    return true;
}

// ---- factories ----

TData* CreateTextData() { return new TTextData(); }

TObjectElement* CreateTextObject(TObjectWindow* page, TObjectInfo& info, TData* data) {
    return new TTextObject(page, info, data);
}

void RegisterTextStrings() {
    static const plat::ResString kStrings[] = {{IDS_TEXT_OBJECT_NAME, "Text-Objekt"}};
    plat::RegisterStrings(kStrings);
}
