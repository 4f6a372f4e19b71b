// Enhanced-metafile playback: a table from record type to handler, each reading
// its parameters from the record's own bytes.
#include "images/MetafilePlayer.h"

#include "bytes/ByteReader.h"
#include "images/MetafileDc.h"
#include "images/MetafileRecords.h"

#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>
#include <optional>

namespace img {

using namespace metafile;

// Finds the closing record and returns its colours. A zero count skips the search; otherwise the
// number of colours comes from that record. A malformed record before it ends the walk with an
// empty list.
std::vector<QRgb> EmfPaletteEntries(const std::vector<uint8_t>& emf, uint32_t count) {
    std::vector<QRgb> out;
    if (count == 0) return out;
    const plat::ByteReader file(emf);
    size_t pos = 0;
    while (pos + 8 <= emf.size()) {
        const uint32_t type = file.U32At(pos), size = file.U32At(pos + 4);
        // A size below 8 could not even hold type and size, and zero would keep the loop on the
        // same record for ever.
        if (size < 8 || size % 4 || pos + size > emf.size()) break;
        if (type == kEmrEof && size >= 20) {
            const plat::ByteReader r = file.From(pos);
            const uint32_t n = r.U32At(8), off = r.U32At(12);
            // off counts from the start of the record. With n 3, off 16 and size 28 the entries
            // end at 20, 24 and 28 and all fit; one more would not. The sum is 64 bits wide so
            // that a huge off cannot wrap round.
            for (uint32_t i = 0; i < n && i < 65536 && uint64_t(off) + 4 * (i + 1) <= size; ++i) {
                const auto e = r.BytesAt(off + 4 * size_t(i), 4);
                out.push_back(qRgb(e[0], e[1], e[2]));
            }
            break;
        }
        pos += size;
    }
    return out;
}

namespace {

// One enhanced-metafile record as it plays: parameters are read from the
// record's own bytes, zero past its end.
struct EmfRecord {
    uint32_t type;
    plat::ByteReader bytes;  // the whole record, type and size included
    // dc and objects belong to PlayEmfRecords and outlast the record, so whatever a handler
    // changes in them is what the following records meet.
    Dc& dc;
    std::map<uint32_t, Obj>& objects;

    size_t Size() const { return bytes.Size(); }
    State& S() const { return dc.S(); }
    uint32_t U(size_t off) const { return bytes.U32At(off); }
    double I32(size_t off) const { return double(bytes.I32At(off)); }
    double S16(size_t off) const { return double(bytes.I16At(off)); }
    // The bits are copied, not converted. Infinity and NaN become 0, as either would spread
    // through each coordinate a transform touches.
    double F32(size_t off) const {
        float f;
        const uint32_t v = U(off);
        std::memcpy(&f, &v, 4);
        return std::isfinite(f) ? double(f) : 0.0;
    }
    // Reads up to n points, as pairs of 16-bit or 32-bit numbers, and returns fewer when the
    // record ends early.
    std::vector<QPointF> Points(size_t off, uint64_t n, bool shorts) const {
        std::vector<QPointF> pts;
        const size_t each = shorts ? 4 : 8;
        if (off > Size()) return pts;
        // Clamped before the reserve, so a false count cannot ask for huge memory: from 28 in a
        // 44-byte record there is room for two long or four short points. The test above keeps the
        // subtraction from wrapping.
        n = std::min<uint64_t>(n, (Size() - off) / each);
        pts.reserve(size_t(n));
        for (uint64_t i = 0; i < n; ++i) {
            const size_t at = off + size_t(i) * each;
            pts.emplace_back(shorts ? S16(at) : I32(at), shorts ? S16(at + 2) : I32(at + 4));
        }
        return pts;
    }
    // The count at 24 and the points after it.
    std::vector<QPointF> CountedPoints(bool shorts) const { return Points(28, U(24), shorts); }
    QRectF Rect(size_t off) const { return Dc::Box(I32(off), I32(off + 4), I32(off + 8), I32(off + 12)); }
    // The arguments are the places of four fields, not their values; the offsets found there count
    // from the start of the record. A missing header or a part reaching past the record gives a
    // null image.
    QImage Image(size_t offBmi, size_t cbBmi, size_t offBits, size_t cbBits) const {
        const uint32_t ob = U(offBmi), cb = U(cbBmi), obits = U(offBits), cbits = U(cbBits);
        if (cb == 0 || uint64_t(ob) + cb > Size() || uint64_t(obits) + cbits > Size()) return {};
        return DibToImage(bytes.Data() + ob, cb, bytes.Data() + obits, cbits);
    }
    // Keeps an object under the handle at 8.
    void Create(Obj o) const { objects[U(8)] = std::move(o); }
};

void EmfPolyPoly(EmfRecord& r) {
    const uint32_t n = std::min<uint32_t>(r.U(24), (uint32_t(r.Size()) - 32) / 4);
    const bool shorts = r.type == kEmrPolyPolyline16 || r.type == kEmrPolyPolygon16;
    // The points of all figures follow the list of counts. Two figures of 3 and 4 short points put
    // the first at 40 and the second at 40 + 3 * 4 = 52.
    size_t at = 32 + 4 * size_t(n);
    std::vector<std::vector<QPointF>> polys;
    for (uint32_t i = 0; i < n && at <= r.Size(); ++i) {
        const uint32_t c = r.U(32 + 4 * i);
        polys.push_back(r.Points(at, c, shorts));
        at += size_t(polys.back().size()) * (shorts ? 4 : 8);
    }
    // Polylines are independent open lines and are drawn one by one. Polygons go over in one call,
    // because Windows fills a PolyPolygon as a single figure in which inner outlines can leave
    // holes.
    if (r.type == kEmrPolyPolyline || r.type == kEmrPolyPolyline16) {
        for (auto& p : polys) r.dc.Poly(p, false, false);
    } else {
        r.dc.PolyPoly(polys, true);
    }
}

void EmfScaleExt(EmfRecord& r) {
    const double xn = r.I32(8), xd = r.I32(12), yn = r.I32(16), yd = r.I32(20);
    // A zero divisor leaves both extents as they were, even when the other axis is usable.
    if (xd == 0 || yd == 0) return;
    State& s = r.S();
    // The present extent is scaled, not replaced: 200 with 3 over 2 becomes 300. The result goes
    // through the same setters as the plain extent records.
    if (r.type == kEmrScaleViewportExtEx) r.dc.SetViewportExt(s.vpExt.x() * xn / xd, s.vpExt.y() * yn / yd);
    else r.dc.SetWindowExt(s.winExt.x() * xn / xd, s.winExt.y() * yn / yd);
}

void EmfModifyWorldTransform(EmfRecord& r) {
    const QTransform x(r.F32(8), r.F32(12), r.F32(16), r.F32(20), r.F32(24), r.F32(28));
    State& s = r.S();
    // QTransform applies the left factor first. If world doubles and x shifts by 10, mode 2 takes
    // 0 to 10 and then 20, while mode 3 takes 0 to 0 and then 10. An unknown mode changes nothing.
    switch (r.U(32)) {
        case 1: s.world = QTransform(); break;
        case 2: s.world = x * s.world; break;
        case 3: s.world = s.world * x; break;
        case 4: s.world = x; break;
        default: break;
    }
}

void EmfSelectObject(EmfRecord& r) {
    const uint32_t ih = r.U(8);
    // The top bit marks a stock object, so 0x80000005 selects stock number 5. Other handles are
    // looked up among the created objects, and an unknown one leaves the selection alone.
    if (ih & 0x80000000u) SelectStock(r.S(), ih & 0x7FFFFFFF);
    else if (auto it = r.objects.find(ih); it != r.objects.end()) SelectObj(r.S(), it->second);
}

void EmfExtCreatePen(EmfRecord& r) {
    const uint32_t style = r.U(28);
    // Bit 0x10000 marks a geometric pen, the only kind whose width is taken from the record; other
    // pens get width 0.
    Obj o = PenObj({style, (style & 0x10000) ? r.I32(32) : 0.0, ColorRef(r.U(40)), (style & 0x10000) != 0});
    // Just the low four bits, the line style, are replaced, which keeps the other flags: 0x10002
    // becomes 0x10005.
    if (r.U(36) == 1) o.pen.style = (o.pen.style & ~0xFu) | 5;  // hollow brush: no pen
    r.Create(std::move(o));
}

void EmfCreateFont(EmfRecord& r) {
    Obj o;
    o.kind = Obj::Font;
    // These fields are signed: 0xFFFFFFF4 is a height of -12, and in Windows a negative height
    // measures the characters, not the cell.
    o.font.height = int32_t(r.U(12));
    o.font.escapement = int32_t(r.U(20));
    o.font.weight = int32_t(r.U(28));
    o.font.italic = r.bytes.U8At(32);
    o.font.underline = r.bytes.U8At(33);
    o.font.strike = r.bytes.U8At(34);
    QString face;
    for (size_t i = 0; i < 32 && r.bytes.HasAt(44 + 2 * i, 2); ++i) {
        const char16_t c = r.bytes.U16At(44 + 2 * i);
        if (!c) break;
        face.append(QChar(c));
    }
    o.font.face = face;
    r.Create(std::move(o));
}

void EmfExtSelectClipRgn(EmfRecord& r) {
    const uint32_t cb = r.U(8), mode = r.U(12);
    // The region data start at 16 with a 32-byte header. Without a whole one there is no region to
    // combine, and mode 5, which replaces the clip, then removes it; other modes do nothing.
    if (cb < 32 || 16 + uint64_t(cb) > r.Size()) {
        if (mode == 5) r.dc.ResetClip();
        return;
    }
    const uint32_t n = r.U(16 + 8);
    QPainterPath region;
    // The rectangles start at 48, behind the header. With cb 64 the data end at 80, so two
    // rectangles fit, ending at 64 and 80, even if the count claims more.
    for (uint32_t i = 0; i < n && 48 + 16 * uint64_t(i) + 16 <= 16 + uint64_t(cb); ++i)
        region.addRect(r.Rect(48 + 16 * size_t(i)));
    r.dc.ClipPage(region, int(mode));
}

void EmfBitBlt(EmfRecord& r) {
    const QRectF dest(r.I32(8 + 16), r.I32(12 + 16), r.I32(16 + 16), r.I32(20 + 16));
    const uint32_t rop = r.U(40);
    const double xs = r.I32(44), ys = r.I32(48);
    const bool stretch = r.type == kEmrStretchBlt;
    // Only the stretching record has source extents of its own, at 100 and 104; a plain copy takes
    // as much as it paints.
    const double cxs = stretch ? r.I32(100) : dest.width(), cys = stretch ? r.I32(104) : dest.height();
    // A raster operation without a source comes with no bitmap header, and Image then gives a null
    // image.
    r.dc.Blit(dest, r.Image(84, 88, 92, 96), QRectF(xs, ys, cxs, cys), rop);
}

// SetDIBitsToDevice and StretchDIBits: the image's rows count from the bottom;
// the source origin is its lower left.
void EmfDiBits(EmfRecord& r) {
    const bool stretch = r.type == kEmrStretchDiBits;
    // Only StretchDIBits stores a destination size; the other record paints at the size of its
    // source.
    const QRectF dest(r.I32(24), r.I32(28), r.I32(stretch ? 72 : 40), r.I32(stretch ? 76 : 44));
    const QImage im = r.Image(48, 52, 56, 60);
    // Turns the lower-left origin into a top row: in an image 100 high, a part 30 high starting 10
    // from the bottom begins at row 100 - 10 - 30 = 60.
    const double srcTop = im.isNull() ? 0 : im.height() - r.I32(36) - r.I32(44);
    // SetDIBitsToDevice has no raster operation field, so the plain copy code is passed.
    r.dc.Blit(dest, im, QRectF(r.I32(32), srcTop, r.I32(40), r.I32(44)), stretch ? r.U(68) : 0x00CC0020);
}

void EmfExtTextOut(EmfRecord& r) {
    const QPointF ref(r.I32(36), r.I32(40));
    const uint32_t n = std::min<uint32_t>(r.U(44), 65536), off = r.U(48), options = r.U(52), offDx = r.U(72);
    const bool wide = r.type == kEmrExtTextOutW;
    QString text;
    // The string is taken whole or not at all: if it reaches past the record the text stays empty,
    // yet Text is still called with the box.
    if (const auto chars = r.bytes.BytesAt(off, size_t(n) * (wide ? 2 : 1)); chars.size() == size_t(n) * (wide ? 2 : 1)) {
        if (wide) {
            const plat::ByteReader w(chars);
            for (uint32_t i = 0; i < n; ++i) text.append(QChar(char16_t(w.U16At(2 * size_t(i)))));
        } else {
            text = From1252(chars);
        }
    }
    std::vector<int> dx;
    // Spacing is optional. A zero offset or a list that does not fit leaves dx empty.
    if (offDx && r.bytes.HasAt(offDx, 4 * size_t(n)))
        for (uint32_t i = 0; i < n; ++i) dx.push_back(r.bytes.I32At(offDx + 4 * size_t(i)));
    std::optional<QRectF> box;
    // Bits 2 and 4 ask for an opaque or a clipping rectangle; without either of them the one in
    // the record is not used.
    if (options & 6) box = r.Rect(56);
    r.dc.Text(ref, text, dx, options, box);
}

using EmfHandler = RecordHandler<EmfRecord>;
// One row for each record type that plays; types sharing a layout share a function, which looks at
// r.type for the differences. A new row must go in its numeric place.
constexpr EmfHandler kEmfHandlers[] = {
    {kEmrPolyBezier, [](EmfRecord& r) { r.dc.Beziers(r.CountedPoints(false), false); }},
    {kEmrPolygon, [](EmfRecord& r) { r.dc.Poly(r.CountedPoints(false), true, false); }},
    {kEmrPolyline, [](EmfRecord& r) { r.dc.Poly(r.CountedPoints(false), false, false); }},
    {kEmrPolyBezierTo, [](EmfRecord& r) { r.dc.Beziers(r.CountedPoints(false), true); }},
    {kEmrPolylineTo, [](EmfRecord& r) { r.dc.Poly(r.CountedPoints(false), false, true); }},
    {kEmrPolyPolyline, EmfPolyPoly},
    {kEmrPolyPolygon, EmfPolyPoly},
    {kEmrSetWindowExtEx, [](EmfRecord& r) { r.dc.SetWindowExt(r.I32(8), r.I32(12)); }},
    {kEmrSetWindowOrgEx, [](EmfRecord& r) { r.S().winOrg = QPointF(r.I32(8), r.I32(12)); }},
    {kEmrSetViewportExtEx, [](EmfRecord& r) { r.dc.SetViewportExt(r.I32(8), r.I32(12)); }},
    {kEmrSetViewportOrgEx, [](EmfRecord& r) { r.S().vpOrg = QPointF(r.I32(8), r.I32(12)); }},
    {kEmrSetPixelV, [](EmfRecord& r) { r.dc.Pixel(QPointF(r.I32(8), r.I32(12)), ColorRef(r.U(16))); }},
    {kEmrSetMapMode, [](EmfRecord& r) { r.S().mapMode = int(r.U(8)); }},
    {kEmrSetBkMode, [](EmfRecord& r) { r.S().bkMode = int(r.U(8)); }},
    {kEmrSetPolyFillMode, [](EmfRecord& r) { r.S().polyFill = int(r.U(8)); }},
    {kEmrSetTextAlign, [](EmfRecord& r) { r.S().textAlign = r.U(8); }},
    {kEmrSetTextColor, [](EmfRecord& r) { r.S().textColor = ColorRef(r.U(8)); }},
    {kEmrSetBkColor, [](EmfRecord& r) { r.S().bkColor = ColorRef(r.U(8)); }},
    {kEmrMoveToEx, [](EmfRecord& r) { r.dc.MoveTo(QPointF(r.I32(8), r.I32(12))); }},
    {kEmrExcludeClipRect, [](EmfRecord& r) { r.dc.ClipRect(r.Rect(8), false); }},
    {kEmrIntersectClipRect, [](EmfRecord& r) { r.dc.ClipRect(r.Rect(8), true); }},
    {kEmrScaleViewportExtEx, EmfScaleExt},
    {kEmrScaleWindowExtEx, EmfScaleExt},
    {kEmrSaveDc, [](EmfRecord& r) { r.dc.Save(); }},
    {kEmrRestoreDc, [](EmfRecord& r) { r.dc.Restore(int32_t(r.U(8))); }},
    {kEmrSetWorldTransform,
     [](EmfRecord& r) { r.S().world = QTransform(r.F32(8), r.F32(12), r.F32(16), r.F32(20), r.F32(24), r.F32(28)); }},
    {kEmrModifyWorldTransform, EmfModifyWorldTransform},
    {kEmrSelectObject, EmfSelectObject},
    {kEmrCreatePen, [](EmfRecord& r) { r.Create(PenObj({r.U(12), r.I32(16), ColorRef(r.U(24)), false})); }},
    {kEmrCreateBrushIndirect, [](EmfRecord& r) { r.Create(BrushObj({r.U(12), ColorRef(r.U(16)), r.U(20), {}})); }},
    {kEmrDeleteObject, [](EmfRecord& r) { r.objects.erase(r.U(8)); }},
    {kEmrEllipse, [](EmfRecord& r) { r.dc.Ellipse(r.Rect(8)); }},
    {kEmrRectangle, [](EmfRecord& r) { r.dc.Rect(r.Rect(8)); }},
    {kEmrRoundRect, [](EmfRecord& r) { r.dc.RoundRect(r.Rect(8), r.I32(24), r.I32(28)); }},
    {kEmrArc, [](EmfRecord& r) { r.dc.Arc(r.Rect(8), QPointF(r.I32(24), r.I32(28)), QPointF(r.I32(32), r.I32(36)), 0); }},
    {kEmrChord, [](EmfRecord& r) { r.dc.Arc(r.Rect(8), QPointF(r.I32(24), r.I32(28)), QPointF(r.I32(32), r.I32(36)), 1); }},
    {kEmrPie, [](EmfRecord& r) { r.dc.Arc(r.Rect(8), QPointF(r.I32(24), r.I32(28)), QPointF(r.I32(32), r.I32(36)), 2); }},
    {kEmrCreatePalette, [](EmfRecord& r) { r.Create(Obj{Obj::Other, {}, {}, {}}); }},
    {kEmrLineTo, [](EmfRecord& r) { r.dc.LineTo(QPointF(r.I32(8), r.I32(12))); }},
    {kEmrSetArcDirection, [](EmfRecord& r) { r.S().clockwise = r.U(8) == 2; }},
    {kEmrBeginPath, [](EmfRecord& r) { r.dc.BeginPath(); }},
    {kEmrEndPath, [](EmfRecord& r) { r.dc.EndPath(); }},
    {kEmrCloseFigure, [](EmfRecord& r) { r.dc.CloseFigure(); }},
    {kEmrFillPath, [](EmfRecord& r) { r.dc.DrawPath(true, false); }},
    {kEmrStrokeAndFillPath, [](EmfRecord& r) { r.dc.DrawPath(true, true); }},
    {kEmrStrokePath, [](EmfRecord& r) { r.dc.DrawPath(false, true); }},
    {kEmrSelectClipPath, [](EmfRecord& r) { r.dc.ClipToPath(int(r.U(8))); }},
    {kEmrAbortPath, [](EmfRecord& r) { r.dc.AbortPath(); }},
    {kEmrExtSelectClipRgn, EmfExtSelectClipRgn},
    {kEmrBitBlt, EmfBitBlt},
    {kEmrStretchBlt, EmfBitBlt},
    {kEmrSetDiBitsToDevice, EmfDiBits},
    {kEmrStretchDiBits, EmfDiBits},
    {kEmrExtCreateFontIndirectW, EmfCreateFont},
    {kEmrExtTextOutA, EmfExtTextOut},
    {kEmrExtTextOutW, EmfExtTextOut},
    {kEmrPolyBezier16, [](EmfRecord& r) { r.dc.Beziers(r.CountedPoints(true), false); }},
    {kEmrPolygon16, [](EmfRecord& r) { r.dc.Poly(r.CountedPoints(true), true, false); }},
    {kEmrPolyline16, [](EmfRecord& r) { r.dc.Poly(r.CountedPoints(true), false, false); }},
    {kEmrPolyBezierTo16, [](EmfRecord& r) { r.dc.Beziers(r.CountedPoints(true), true); }},
    {kEmrPolylineTo16, [](EmfRecord& r) { r.dc.Poly(r.CountedPoints(true), false, true); }},
    {kEmrPolyPolyline16, EmfPolyPoly},
    {kEmrPolyPolygon16, EmfPolyPoly},
    {kEmrCreateMonoBrush, [](EmfRecord& r) { r.Create(BrushObj({3, Qt::black, 0, r.Image(16, 20, 24, 28)})); }},
    {kEmrCreateDibPatternBrushPt, [](EmfRecord& r) { r.Create(BrushObj({3, Qt::black, 0, r.Image(16, 20, 24, 28)})); }},
    {kEmrExtCreatePen, EmfExtCreatePen},
};
// A row out of order stops the build. Equal neighbours still pass this test, so it does not catch
// a type entered twice.
static_assert(std::is_sorted(std::begin(kEmfHandlers), std::end(kEmfHandlers),
                             [](const EmfHandler& a, const EmfHandler& b) { return a.number < b.number; }));

}  // namespace

// Plays the records in file order through one Dc and one object table, both new for each call, so
// no handle or state is carried over from an earlier playback.
void PlayEmfRecords(QPainter& painter, const std::vector<uint8_t>& emf, const QTransform& device, double dpiX,
                    double dpiY) {
    Dc dc(painter, device, dpiX, dpiY, false, {}, {});
    std::map<uint32_t, Obj> objects;
    const plat::ByteReader file(emf);
    size_t pos = 0;
    while (pos + 8 <= emf.size()) {
        const uint32_t type = file.U32At(pos), size = file.U32At(pos + 4);
        // Comparing with the bytes left avoids a sum that could overflow; the loop condition keeps
        // pos within the data. A bad size ends playback, and what was drawn before it stays.
        if (size < 8 || size % 4 || size > emf.size() - pos) break;
        if (type == kEmrEof) return;
        // Types without a handler, the file's header record among them, are stepped over by their
        // size.
        if (const auto play = FindRecordHandler<EmfRecord>(kEmfHandlers, type)) {
            // The handler gets a reader over this record alone, so its offsets count from the
            // record's start and cannot reach the next one.
            EmfRecord r{type, plat::ByteReader(file.BytesAt(pos, size)), dc, objects};
            play(r);
        }
        pos += size;
    }
}

}  // namespace img
