// Windows-metafile playback (the records after a placeable or a plain header):
// a table from function number to handler, each reading its parameter words.
#include "images/MetafilePlayer.h"

#include "bytes/ByteReader.h"
#include "images/MetafileDc.h"
#include "images/MetafileRecords.h"

#include <QPainter>

#include <algorithm>
#include <optional>

namespace img {

using namespace metafile;

namespace {

// One Windows-metafile record as it plays: its parameter words, zero past its end.
struct WmfRecord {
    uint16_t function;
    plat::ByteReader params;  // the words after size and function
    Dc& dc;
    std::vector<Obj>& objects;

    // Counts whole words only, so an odd last byte is left out of the bounds that W, UW and Points
    // check.
    size_t Words() const { return params.Size() / 2; }
    State& S() const { return dc.S(); }
    double W(size_t i) const { return i < Words() ? double(params.I16At(2 * i)) : 0.0; }
    uint32_t UW(size_t i) const { return i < Words() ? params.U16At(2 * i) : 0; }
    // The low word comes first, so words 0x0020 and 0x00CC give 0x00CC0020; a high word past the
    // end counts as 0.
    uint32_t DW(size_t i) const { return UW(i) | UW(i + 1) << 16; }
    std::vector<QPointF> Points(size_t at, uint64_t count) const {
        std::vector<QPointF> pts;
        // The count comes from the file, so it is cut to the x, y pairs the record holds: with 6
        // words and points from word 1, a count of 65535 becomes (6 - 1) / 2 = 2. A start past the
        // end gives no points.
        count = std::min<uint64_t>(count, at <= Words() ? (Words() - at) / 2 : 0);
        for (uint64_t i = 0; i < count; ++i) pts.emplace_back(W(at + 2 * i), W(at + 2 * i + 1));
        return pts;
    }
    // The rectangle of words at..at+3, stored bottom, right, top, left.
    QRectF Box(size_t at) const { return Dc::Box(W(at + 3), W(at + 2), W(at + 1), W(at)); }
    // A DIB stored from parameter word `at` to the end of the record.
    QImage Dib(size_t at) const {
        // Gives a null image when no words are left, which WmfBlitDib checks before it uses the
        // height.
        if (at >= Words()) return {};
        return DibToImage(params.Data() + 2 * at, (Words() - at) * 2, nullptr, 0);
    }
    // Puts an object in the first free slot.
    void Create(Obj o) const {
        // Later records name an object by its index in this table, so the lowest free slot has to
        // be taken. Palettes, regions and unsupported brushes are created as Obj::Other for the
        // same reason: without an entry of their own, the objects after them would land one index
        // too low.
        for (auto& slot : objects)
            if (slot.kind == Obj::None) {
                slot = std::move(o);
                return;
            }
        // Object indices are 16-bit words, so the table stops growing at 65535 entries and a
        // further object is dropped.
        if (objects.size() < 65535) objects.push_back(std::move(o));
    }
};

// Reads height, escapement and weight from words 0, 2 and 4; words 1 and 3 are not used. The
// fields after these five words are single bytes, so they are read through a second view that
// starts at byte 10.
void WmfCreateFont(WmfRecord& r) {
    Obj o;
    o.kind = Obj::Font;
    o.font.height = int(r.W(0));
    o.font.escapement = int(r.W(2));
    o.font.weight = int(r.W(4));
    const plat::ByteReader b = r.params.From(10);
    o.font.italic = b.U8At(0);
    o.font.underline = b.U8At(1);
    o.font.strike = b.U8At(2);
    // The face name starts at byte 8 of that view and ends at a zero byte or after 32 bytes, since
    // a name that fills the field has no terminator.
    size_t len = 0;
    while (len < 32 && b.U8At(8 + len)) ++len;
    o.font.face = len ? From1252(b.BytesAt(8, len)) : QString();
    r.Create(std::move(o));
}

// Word 0 is the number of polygons, then comes one point count for each, then all the points in
// one run. With two polygons of 3 and 4 points, the points start at word 3 and the second polygon
// at word 3 + 6 = 9.
void WmfPolyPolygon(WmfRecord& r) {
    const size_t count = std::min<size_t>(r.UW(0), r.Words());
    std::vector<std::vector<QPointF>> polys;
    size_t at = 1 + count;
    for (size_t i = 0; i < count; ++i) {
        polys.push_back(r.Points(at, r.UW(1 + i)));
        // Moves on by the points really read, not by the stated count, so a cut-off polygon cannot
        // push the position further past the record's end.
        at += polys.back().size() * 2;
    }
    r.dc.PolyPoly(polys, true);
}

// The string starts at byte 2, right after its length, and is padded to a whole word; y and x
// follow it. For 5 characters the string takes words 1 to 3, so y is word 4 and x is word 5.
void WmfTextOut(WmfRecord& r) {
    const size_t count = std::min<size_t>(r.UW(0), r.Words() * 2 > 2 ? r.Words() * 2 - 2 : 0);
    const size_t after = 1 + (count + 1) / 2;
    r.dc.Text(QPointF(r.W(after + 1), r.W(after)), From1252(r.params.BytesAt(2, count)), {}, 0, std::nullopt);
}

// Words 0 to 3 are y, x, the character count and the options. An optional rectangle, the string
// and an optional array of character advances follow, so each part's position depends on the ones
// before it.
void WmfExtTextOut(WmfRecord& r) {
    const uint32_t options = r.UW(3);
    size_t at = 4;
    std::optional<QRectF> box;
    // Bits 2 and 4 are the opaque and clipped options; the rectangle is stored only with one of
    // them, and without it the string starts at word 4. It is stored left, top, right, bottom, the
    // reverse of what WmfRecord::Box reads.
    if (options & 6) {
        box = Dc::Box(r.W(4), r.W(5), r.W(6), r.W(7));
        at = 8;
    }
    const size_t count = std::min<size_t>(r.UW(2), at < r.Words() ? (r.Words() - at) * 2 : 0);
    const QString text = From1252(r.params.BytesAt(2 * at, count));
    std::vector<int> dx;
    const size_t dxAt = at + (count + 1) / 2;
    // Advances are taken only when the whole array fits. Three characters from word 4 fill words 4
    // and 5, so the array needs words 6 to 8; in a shorter record dx stays empty.
    if (dxAt + count <= r.Words())
        for (size_t i = 0; i < count; ++i) dx.push_back(int(r.W(dxAt + i)));
    r.dc.Text(QPointF(r.W(1), r.W(0)), text, dx, options, box);
}

// Blits the DIB at word dibAt; the source's rows count from the bottom, so its
// origin is its lower left.
void WmfBlitDib(WmfRecord& r, size_t dibAt, const QRectF& dest, double srcX, double srcBottom, double srcW,
                double srcH) {
    const QImage im = r.Dib(dibAt);
    // Turns the bottom-up origin into a top-down one: in an image 100 rows high, a source of 30
    // rows starting 10 above the bottom begins at row 100 - 10 - 30 = 60.
    const double srcTop = im.isNull() ? 0 : im.height() - srcBottom - srcH;
    r.dc.Blit(dest, im, QRectF(srcX, srcTop, srcW, srcH), r.DW(0));
}

void WmfStretchDib(WmfRecord& r) {
    WmfBlitDib(r, 11, QRectF(r.W(10), r.W(9), r.W(8), r.W(7)), r.W(6), r.W(5), r.W(4), r.W(3));
}

// Without a bitmap the record is a pattern blit of the destination.
void WmfDibStretchBlt(WmfRecord& r) {
    // The form without a bitmap has one more word before the destination, which is therefore at
    // words 7 to 10 and not 6 to 9. The record's length is what tells the two forms apart.
    if (r.Words() <= 11) r.dc.Blit(QRectF(r.W(10), r.W(9), r.W(8), r.W(7)), {}, {}, r.DW(0));
    else WmfBlitDib(r, 10, QRectF(r.W(9), r.W(8), r.W(7), r.W(6)), r.W(5), r.W(4), r.W(3), r.W(2));
}

void WmfDibBitBlt(WmfRecord& r) {
    // Here too the form without a bitmap has its destination one word later. This blit does not
    // stretch, so words 5 and 4 serve as both destination and source size.
    if (r.Words() <= 9) r.dc.Blit(QRectF(r.W(8), r.W(7), r.W(6), r.W(5)), {}, {}, r.DW(0));
    else WmfBlitDib(r, 8, QRectF(r.W(7), r.W(6), r.W(5), r.W(4)), r.W(3), r.W(2), r.W(5), r.W(4));
}

void WmfArc(WmfRecord& r) {
    // One handler serves three functions with the same parameters; the kind passed on is 0 for an
    // arc, 1 for a chord and 2 for a pie.
    const int kind = r.function == kMetaArc ? 0 : r.function == kMetaChord ? 1 : 2;
    r.dc.Arc(r.Box(4), QPointF(r.W(3), r.W(2)), QPointF(r.W(1), r.W(0)), kind);
}

using WmfHandler = RecordHandler<WmfRecord>;
// Entries must stay in ascending order of function number, which the assertion below checks.
// Parameters are mostly stored last first, so a point is read as W(1), W(0) for x, y.
constexpr WmfHandler kWmfHandlers[] = {
    {kMetaSaveDc, [](WmfRecord& r) { r.dc.Save(); }},
    {kMetaCreatePalette, [](WmfRecord& r) { r.Create(Obj{Obj::Other, {}, {}, {}}); }},
    {kMetaSetBkMode, [](WmfRecord& r) { r.S().bkMode = int(r.UW(0)); }},
    {kMetaSetPolyFillMode, [](WmfRecord& r) { r.S().polyFill = int(r.UW(0)); }},
    {kMetaRestoreDc, [](WmfRecord& r) { r.dc.Restore(int16_t(r.UW(0))); }},
    {kMetaSelectClipRegion, [](WmfRecord& r) { r.dc.ResetClip(); }},
    {kMetaSelectObject,
     [](WmfRecord& r) {
         if (r.UW(0) < r.objects.size()) SelectObj(r.S(), r.objects[r.UW(0)]);
     }},
    {kMetaSetTextAlign, [](WmfRecord& r) { r.S().textAlign = r.UW(0); }},
    {kMetaDibCreatePatternBrush, [](WmfRecord& r) { r.Create(BrushObj({5, Qt::black, 0, r.Dib(2)})); }},
    {kMetaDeleteObject,
     [](WmfRecord& r) {
         // The slot is reset in place and not erased, so the objects after it keep their indices.
         if (r.UW(0) < r.objects.size()) r.objects[r.UW(0)] = Obj{};
     }},
    {kMetaCreatePatternBrush, [](WmfRecord& r) { r.Create(Obj{Obj::Other, {}, {}, {}}); }},
    {kMetaSetBkColor, [](WmfRecord& r) { r.S().bkColor = ColorRef(r.DW(0)); }},
    {kMetaSetTextColor, [](WmfRecord& r) { r.S().textColor = ColorRef(r.DW(0)); }},
    {kMetaSetWindowOrg, [](WmfRecord& r) { r.S().winOrg = QPointF(r.W(1), r.W(0)); }},
    {kMetaSetWindowExt, [](WmfRecord& r) { r.dc.SetWindowExt(r.W(1), r.W(0)); }},
    {kMetaOffsetWindowOrg, [](WmfRecord& r) { r.S().winOrg += QPointF(r.W(1), r.W(0)); }},
    {kMetaLineTo, [](WmfRecord& r) { r.dc.LineTo(QPointF(r.W(1), r.W(0))); }},
    {kMetaMoveTo, [](WmfRecord& r) { r.dc.MoveTo(QPointF(r.W(1), r.W(0))); }},
    {kMetaCreatePenIndirect, [](WmfRecord& r) { r.Create(PenObj({r.UW(0), r.W(1), ColorRef(r.DW(3)), false})); }},
    {kMetaCreateFontIndirect, WmfCreateFont},
    {kMetaCreateBrushIndirect, [](WmfRecord& r) { r.Create(BrushObj({r.UW(0), ColorRef(r.DW(1)), r.UW(3), {}})); }},
    {kMetaPolygon, [](WmfRecord& r) { r.dc.Poly(r.Points(1, r.UW(0)), true, false); }},
    {kMetaPolyline, [](WmfRecord& r) { r.dc.Poly(r.Points(1, r.UW(0)), false, false); }},
    {kMetaScaleWindowExt,
     [](WmfRecord& r) {
         // Words 0 and 2 are the divisors for y and x; if either is 0 the record is ignored. An x
         // extent of 1000 scaled by 3 over 2 becomes 1500.
         if (r.W(0) != 0 && r.W(2) != 0)
             r.dc.SetWindowExt(r.S().winExt.x() * r.W(3) / r.W(2), r.S().winExt.y() * r.W(1) / r.W(0));
     }},
    {kMetaExcludeClipRect, [](WmfRecord& r) { r.dc.ClipRect(r.Box(0), false); }},
    {kMetaIntersectClipRect, [](WmfRecord& r) { r.dc.ClipRect(r.Box(0), true); }},
    {kMetaEllipse, [](WmfRecord& r) { r.dc.Ellipse(r.Box(0)); }},
    {kMetaRectangle, [](WmfRecord& r) { r.dc.Rect(r.Box(0)); }},
    {kMetaSetPixel, [](WmfRecord& r) { r.dc.Pixel(QPointF(r.W(3), r.W(2)), ColorRef(r.DW(0))); }},
    {kMetaTextOut, WmfTextOut},
    {kMetaPolyPolygon, WmfPolyPolygon},
    {kMetaRoundRect, [](WmfRecord& r) { r.dc.RoundRect(r.Box(2), r.W(1), r.W(0)); }},
    {kMetaPatBlt, [](WmfRecord& r) { r.dc.Blit(QRectF(r.W(5), r.W(4), r.W(3), r.W(2)), {}, {}, r.DW(0)); }},
    {kMetaCreateRegion, [](WmfRecord& r) { r.Create(Obj{Obj::Other, {}, {}, {}}); }},
    {kMetaArc, WmfArc},
    {kMetaPie, WmfArc},
    {kMetaChord, WmfArc},
    {kMetaDibBitBlt, WmfDibBitBlt},
    {kMetaExtTextOut, WmfExtTextOut},
    {kMetaDibStretchBlt, WmfDibStretchBlt},
    {kMetaStretchDib, WmfStretchDib},
};
// A misplaced entry fails the build here; two entries with the same number would still pass.
static_assert(std::is_sorted(std::begin(kWmfHandlers), std::end(kWmfHandlers),
                             [](const WmfHandler& a, const WmfHandler& b) { return a.number < b.number; }));

}  // namespace

// Walks the records by their own sizes until the end record, a size that cannot be right, or the
// end of the data. What was drawn before a bad record stays.
void PlayWmfRecords(QPainter& painter, const std::vector<uint8_t>& wmf, const QTransform& device, QSize size,
                    const QRect& window) {
    Dc dc(painter, device, 96, 96, true, size, window);
    if (wmf.size() < 18) return;
    const plat::ByteReader file(wmf);
    std::vector<Obj> objects(file.U16At(10));
    // The header gives its own length in words, so 9 puts the first record at byte 18.
    size_t pos = size_t(file.U16At(2)) * 2;
    while (pos + 6 <= wmf.size()) {
        const uint64_t words = file.U32At(pos);
        const uint16_t fn = file.U16At(pos + 4);
        // The size counts words and includes the three for size and function. A smaller value
        // would make words - 3 wrap around, and 0 would keep the loop on the same record; a larger
        // one than the data left would read past the buffer. The 64-bit type keeps words * 2 from
        // overflowing.
        if (words < 3 || words * 2 > wmf.size() - pos) break;
        if (fn == kMetaEof) return;
        // A function without a handler is passed over, and its size still leads to the next
        // record.
        if (const auto play = FindRecordHandler<WmfRecord>(kWmfHandlers, fn)) {
            WmfRecord r{fn, plat::ByteReader(file.BytesAt(pos + 6, size_t(words - 3) * 2)), dc, objects};
            play(r);
        }
        pos += size_t(words * 2);
    }
}

}  // namespace img
