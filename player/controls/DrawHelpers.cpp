/*
 * Draws bitmaps and 3-D frames on a device context, prepares font records, and loads pictures and
 * window outlines from files. The bitmap path runs from fitting to blitting: the aspect-keeping
 * size is computed first, aligned inside the destination, then handed to the plain blit. The frame
 * functions share one choice of light and dark edge colours. Picture loading goes through one
 * process-wide set of callbacks, so a loader should be installed before the first load; until then
 * Qt decodes the file.
 */
#include "controls/DrawHelpers.h"

#include <QImage>

#include <cmath>
#include <cstring>

#include "bytes/ByteReader.h"
#include "foundation/File.h"

using namespace plat;

// Adds a half and truncates, so 2.5 gives 3; this rounds to nearest for the non-negative sizes
// computed below.
int32_t RoundToInt(double x) { return int32_t(x + 0.5); }

// Fills the target along the source's longer side, then scales both sides down if the other one
// overflows. A 400x300 source in 200x100 first gives 200x150, then 200 / 1.5 by 100, so out is
// 133x100. A zero side returns false before it can become a divisor, and out is left untouched.
bool FitSizeKeepAspect(int sw, int sh, int tw, int th, TSize& out) {
    if (sw == 0 || sh == 0 || tw == 0 || th == 0) return false;
    double w, h;
    if (sh < sw) {
        w = tw;
        h = double(tw) * sh / sw;
        if (h > th) {
            w = tw / (h / th);
            h = th;
        }
    } else {
        h = th;
        w = double(th) * sw / sh;
        if (w > tw) {
            h = th / (w / tw);
            w = tw;
        }
    }
    out = {RoundToInt(w), RoundToInt(h)};
    return true;
}

// Screens here always have more than 8 bits per pixel, so no palette is chosen.
// Source rectangles count rows from the picture's top.
bool DrawDibBlit(TDC& dc, const TDib* dib, int sl, int st, int sr, int sb, int dl, int dt, int dr, int db,
                 bool stretch, uintptr_t drawDib) {
    if (!dib) return false;
    const int sw = sr - sl, sh = sb - st;
    // Only the pixels shown are converted; an empty blit draws nothing.
    if (stretch) {
        // Scales the source rectangle to the destination rectangle.
        DrawDib(dc, *dib, {sl, st, sr, sb}, {dl, dt, dr, db});
    } else if (drawDib) {  // DrawDib draws at the source size
        // The destination's right and bottom are ignored here; only its top left corner counts.
        if (sw > 0 && sh > 0) DrawDib(dc, *dib, {sl, st, sr, sb}, {dl, dt, dl + sw, dt + sh});
    } else if (dr > dl && db > dt) {
        // Copies unscaled from the source's top left corner; the destination's size decides how
        // much is shown, and sr and sb play no part.
        DrawDib(dc, *dib, {sl, st, sl + (dr - dl), st + (db - dt)}, {dl, dt, dr, db});
    }
    return true;
}

// The fitted rectangle is written back into p.Destination, so a caller reusing the record for
// another bitmap must set the destination again. The aspect comes from the whole bitmap, not from
// p.Source. If no fit can be computed, the destination stays as given and the bitmap is stretched
// over it.
bool DrawDibFitted(TDC& dc, const TDib* dib, TDrawDibParams& p) {
    if (!dib) return false;
    if (p.Fit && p.Stretch) {
        TSize fit;
        const TRect dest = p.Destination;  // the record is packed: work on a copy
        const int W = dest.Width(), H = dest.Height();
        if (dib->HasBlock() && dib->Valid() && FitSizeKeepAspect(dib->Width(), dib->Height(), W, H, fit)) {
            // Alignments other than 1 and 2 count as 0.
            const int xo = p.HorizontalAlign == 1 ? W / 2 - fit.cx / 2 : p.HorizontalAlign == 2 ? W - fit.cx : 0;
            const int yo = p.VerticalAlign == 1 ? H / 2 - fit.cy / 2 : p.VerticalAlign == 2 ? H - fit.cy : 0;
            p.Destination = TRect{dest.left + xo, dest.top + yo, dest.left + xo + fit.cx, dest.top + yo + fit.cy};
        }
    }
    const TRect src = p.Source, dst = p.Destination;
    return DrawDibBlit(dc, dib, src.left, src.top, src.right, src.bottom, dst.left, dst.top, dst.right, dst.bottom,
                       p.Stretch != 0, p.DrawDib);
}

void FillRectWithBrush(TDC& dc, const TRect& r, COLORREF brush) { dc.FillRect(r, brush); }

// The four bands run round the frame like a pinwheel: each stops short of one corner that the next
// one covers, so no pixel is filled twice. dx is the width of the side bands, dy the height of the
// top and bottom ones.
void FillFrameBands(TDC& dc, const TRect& r, int dx, int dy, COLORREF c) {
    dc.FillRect({r.left, r.top, r.right - dx, r.top + dy}, c);
    dc.FillRect({r.right - dx, r.top, r.right, r.bottom - dy}, c);
    dc.FillRect({r.left + dx, r.bottom - dy, r.right, r.bottom}, c);
    dc.FillRect({r.left, r.top + dy, r.left + dx, r.bottom}, c);
}

namespace {

// The light edge would vanish on a white face and the dark edge on a mid-grey one, so each moves
// one shade darker in that case.
void FrameColours(COLORREF face, COLORREF& light, COLORREF& dark) {
    light = RGB(255, 255, 255);
    dark = RGB(128, 128, 128);
    // True-colour surfaces: the nearest colour is the colour itself.
    if (face == RGB(255, 255, 255)) light = RGB(192, 192, 192);
    if (face == RGB(128, 128, 128)) dark = RGB(0, 0, 0);
}

// Pen lines as the classic LineTo draws them: each segment without its end point.
void Polyline(TDC& dc, COLORREF pen, std::initializer_list<TPoint> pts) {
    dc.SetPen(pen);
    auto it = pts.begin();
    dc.MoveTo(it->x, it->y);
    for (++it; it != pts.end(); ++it) dc.LineTo(it->x, it->y);
}

}  // namespace

void Draw3DFrame(TDC& dc, const TRect& rect, COLORREF face, bool raised) {
    COLORREF light, dark;
    FrameColours(face, light, dark);
    // Right and bottom are exclusive in a rectangle, so the last pixel column and row lie one
    // before them.
    const int l = rect.left, t = rect.top, r = rect.right - 1, b = rect.bottom - 1;
    Polyline(dc, raised ? light : dark, {{l, b}, {l, t}, {r, t}});
    // Drawn second because both lines start at the lower left corner, which therefore ends in this
    // colour.
    Polyline(dc, raised ? dark : light, {{l, b}, {r, b}, {r, t}});
    dc.FillRect({l + 1, t + 1, rect.right - 1, rect.bottom - 1}, face);
}

// Draws two nested frames with a band of face colour between them. The inner frame has its colours
// swapped, so a raised border surrounds a sunken middle. With a width of 100 and dx = 5, the outer
// lines lie at columns 0 and 99, the bands at 1 to 5 and 94 to 98, and the inner lines at 6 and
// 93.
void DrawBevelFrame(TDC& dc, const TRect& rect, TSize bevel, COLORREF face, bool fill, bool raised) {
    COLORREF light, dark;
    FrameColours(face, light, dark);
    const int dx = bevel.cx, dy = bevel.cy;
    const int il = rect.left + dx + 1, it = rect.top + dy + 1, ir = rect.right - dx - 2, ib = rect.bottom - dy - 2;
    const int l = rect.left, t = rect.top, r = rect.right - 1, b = rect.bottom - 1;
    const COLORREF first = raised ? light : dark, second = raised ? dark : light;
    Polyline(dc, first, {{l, b}, {l, t}, {r, t}});
    Polyline(dc, first, {{il, ib}, {ir, ib}, {ir, it}});
    Polyline(dc, second, {{il, ib}, {il, it}, {ir, it}});
    Polyline(dc, second, {{l, b}, {r, b}, {r, t}});
    FillFrameBands(dc, {l + 1, t + 1, rect.right - 1, rect.bottom - 1}, dx, dy, face);
    // Without fill, the area inside the inner frame keeps what was drawn there before.
    if (fill) dc.FillRect({il + 1, it + 1, rect.right - dx - 1 - 1, rect.bottom - dy - 1 - 1}, face);
}

// Uses the pen already selected in dc. Each line leaves out its end point, which the next one
// draws as its start, so the path must return to the first corner.
void DrawRectOutline(TDC& dc, const TRect& r) {
    dc.MoveTo(r.left, r.top);
    dc.LineTo(r.right - 1, r.top);
    dc.LineTo(r.right - 1, r.bottom - 1);
    dc.LineTo(r.left, r.bottom - 1);
    dc.LineTo(r.left, r.top);
}

void InitFontData(TChooseFontDialog::TData& d, int size, bool trueTypeOnly, const char* faceName) {
    d.Flags = trueTypeOnly ? 0x50103 : 0x10103;
    d.DC = 0;
    d.Color = RGB(0, 0, 0);
    d.Style = nullptr;
    d.FontType = 0x6000;
    d.SizeMin = d.SizeMax = 0;
    d.LogFont = LOGFONT{};
    if (trueTypeOnly) d.LogFont.lfOutPrecision = 7;
    const char* face = faceName ? faceName : "Arial";
    // Keeps at most 31 characters; the terminator is set separately because strncpy writes none
    // for a name that long.
    std::strncpy(d.LogFont.lfFaceName, face, 31);
    d.LogFont.lfFaceName[31] = 0;
    // PointSize counts tenths of a point, so size 12 is stored as 120, while lfHeight takes the
    // size unscaled.
    d.PointSize = size * 10;
    d.LogFont.lfHeight = size;
}

QFont CreateFontFromData(TChooseFontDialog::TData& d) {
    // Replaces the low quality bits and keeps the higher ones, so 1 becomes 4. The caller's record
    // is changed too.
    d.LogFont.lfQuality = uint8_t((d.LogFont.lfQuality & 0xFC) | 4);
    return FontFromLogFont(d.LogFont);
}

void MakeFontFromData(plat::TFontObject& font, TChooseFontDialog::TData& d) {
    d.LogFont.lfQuality = uint8_t((d.LogFont.lfQuality & 0xFC) | 4);
    font.Make(d.LogFont);
}

namespace {
// Built on first use, so a loader can be installed even during static initialisation.
TPictureLoader& Loader() {
    static TPictureLoader loader;
    return loader;
}
}  // namespace

// Replaces the whole set: a callback left empty in the new loader is empty afterwards, even if the
// old one had it.
void SetPictureLoader(TPictureLoader loader) { Loader() = std::move(loader); }
const TPictureLoader& InstalledPictureLoader() { return Loader(); }

std::vector<std::string> EmptySlots(const TPictureLoader& l) {
    std::vector<std::string> empty;
    if (!l.load) empty.push_back("load");
    if (!l.getPcdSettings) empty.push_back("getPcdSettings");
    if (!l.setPcdSettings) empty.push_back("setPcdSettings");
    if (!l.cannotOpen) empty.push_back("cannotOpen");
    return empty;
}

// Returns null for an empty name, a file that can't be opened, a failed decode or an invalid
// bitmap. The file is opened here even when a loader is installed, so that cannotOpen hears of a
// failure before load is tried.
std::unique_ptr<TDib> LoadDibFromFile(const std::string& fileName) {
    if (fileName.empty()) return nullptr;
    TFile file(fileName, TFile::ReadOnly);
    if (!file.IsOpen()) {
        if (Loader().cannotOpen) Loader().cannotOpen(fileName);
        return nullptr;
    }
    HGlobal block;
    if (Loader().load) {
        // The loader gets only the name and opens the file itself, so this handle is released
        // first.
        file.Close();
        block = Loader().load(fileName);
    } else {
        std::vector<uint8_t> bytes;
        uint8_t chunk[65536];
        for (int64_t n; (n = file.Read(chunk, sizeof chunk)) > 0;) bytes.insert(bytes.end(), chunk, chunk + n);
        const QImage img = QImage::fromData(bytes.data(), int(bytes.size()));
        if (img.isNull()) return nullptr;
        // Release gives up the block so that the new TDib below can take it over.
        block = ImageToDib(img, 24).Release();
    }
    if (!block) return nullptr;
    auto dib = std::make_unique<TDib>(std::move(block));
    if (!dib->Valid()) return nullptr;
    return dib;
}

// The settings belong to the loader, not to one call, so the previous pair is read first and put
// back after the load, also when that returned null.
std::unique_ptr<TDib> LoadDibWithPcdSettings(const std::string& fileName, int resolution, int depth) {
    auto& l = Loader();
    std::pair<int, int> saved{0, 0};
    if (l.getPcdSettings) saved = l.getPcdSettings();
    if (l.setPcdSettings) l.setPcdSettings(resolution, depth);
    auto dib = LoadDibFromFile(fileName);
    if (l.setPcdSettings) l.setPcdSettings(saved.first, saved.second);
    return dib;
}

// The count stands at byte 10 and the points start at byte 14, each as two 32-bit numbers. With 34
// bytes and a count of 5, only (34 - 14) / 8 = 2 points are returned. A count of zero or less
// gives an empty list, not a failure.
std::optional<std::vector<TPoint>> ParseContour(std::span<const uint8_t> bytes) {
    if (bytes.size() < 14 || std::memcmp(bytes.data(), "KONTUR", 6) != 0) return std::nullopt;
    const plat::ByteReader r(bytes);
    const int32_t n = r.I32At(10);
    const size_t avail = (bytes.size() - 14) / 8;
    const size_t count = n <= 0 ? 0 : std::min<size_t>(size_t(n), avail);
    std::vector<TPoint> pts(count);
    for (size_t i = 0; i < count; ++i) {
        pts[i].x = r.I32At(14 + 8 * i);
        pts[i].y = r.I32At(18 + 8 * i);
    }
    return pts;
}

bool ApplyWindowContour(const std::string& fileName, QWidget* window) {
    if (fileName.empty()) return false;
    TFile file(fileName, TFile::ReadOnly);
    if (!file.IsOpen()) return false;
    std::vector<uint8_t> bytes(14);
    if (file.Read(bytes.data(), 14) != 14) return false;
    if (std::memcmp(bytes.data(), "KONTUR", 6) != 0) return false;
    const int32_t n = plat::ByteReader(bytes).I32At(10);
    // Read at most what the count asks for; the file's length bounds it.
    const size_t want = n <= 0 ? 0 : size_t(n) * 8;
    uint8_t chunk[8192];
    while (bytes.size() - 14 < want) {
        // The last read is cut to what is still wanted: 1500 points need 12000 bytes, read as 8192
        // and then 3808 if the file delivers full chunks.
        const int64_t got = file.Read(chunk, std::min(sizeof chunk, want - (bytes.size() - 14)));
        // A file shorter than its count promises is still used; ParseContour takes the whole
        // points that arrived.
        if (got <= 0) break;
        bytes.insert(bytes.end(), chunk, chunk + got);
    }
    const auto pts = ParseContour(bytes);
    if (!pts) return false;
    SetWindowShape(window, *pts);
    return true;
}

QPrinter* GetPrinter() { return ThePrinter(); }
