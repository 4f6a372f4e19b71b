/*
 * Provides the font, edge, bitmap, window shape and printer helpers of a GDI-like layer on top of
 * Qt. Stored LOGFONT records become QFonts, edge flags become one-pixel bands filled through a
 * TDC, and window outlines become widget masks. Bitmaps are built on demand by registered makers
 * and kept in a table guarded by a mutex, and the system colours are mapped in on a separate copy.
 * Print output goes to a PDF file when an override or an environment variable names one, and
 * otherwise to a real printer.
 */
#include <QCoreApplication>
#include <QDir>
#include <QFontMetricsF>
#include <QPrinter>
#include <QPrinterInfo>

#include <cmath>
#include <map>
#include <mutex>
#include <optional>
#include <cstdlib>

#include "gdi/Gdi.h"

namespace plat {

// ---- Fonts ----

void InstallFontSubstitutions() {
    // FontFromLogFont comes through here for every font, so the flag keeps the table from being
    // filled again, also when several threads convert fonts at once.
    static std::once_flag once;
    std::call_once(once, [] {
        QFont::insertSubstitution("Arial", "Liberation Sans");
        QFont::insertSubstitution("Times New Roman", "Liberation Serif");
        QFont::insertSubstitution("Courier New", "Liberation Mono");
        QFont::insertSubstitution("MS Sans Serif", "Liberation Sans");
        QFont::insertSubstitution("Fixedsys", "DejaVu Sans Mono");
    });
}

// Stops at the first zero byte or after 32 bytes, so a name that fills the whole field without a
// terminator is still read within bounds.
QString LogFontFaceName(const LOGFONT& lf) {
    size_t n = 0;
    while (n < sizeof lf.lfFaceName && lf.lfFaceName[n]) ++n;
    // Face names are plain ASCII in practice; Latin-1 is exact for them.
    return QString::fromLatin1(lf.lfFaceName, qsizetype(n));
}

// The size is settled before the width, because the stretch is a ratio to the average character
// width measured at the final size.
QFont FontFromLogFont(const LOGFONT& lf) {
    InstallFontSubstitutions();
    QString face = LogFontFaceName(lf);
    if (face.isEmpty()) face = QStringLiteral("MS Sans Serif");
    QFont f(face);
    // Zero or a negative weight means normal, 400. Other values are held to 1..1000, the range
    // QFont accepts.
    const int weight = lf.lfWeight <= 0 ? 400 : std::clamp(int(lf.lfWeight), 1, 1000);
    f.setWeight(QFont::Weight(weight));
    f.setItalic(lf.lfItalic != 0);
    f.setUnderline(lf.lfUnderline != 0);
    f.setStrikeOut(lf.lfStrikeOut != 0);
    // Only the low three bits count, so 0x0B matches just as 3 does.
    if ((lf.lfQuality & 0x7) == 3) f.setStyleStrategy(QFont::NoAntialias);
    // Widened to 64 bits because the lowest int32 value has no positive counterpart in 32 bits;
    // negated here it is clamped to 4096.
    int64_t h = lf.lfHeight;
    if (h == 0) h = -13;
    if (h < 0) {
        f.setPixelSize(int(std::clamp<int64_t>(-h, 1, 4096)));
    } else {
        // Positive: cell height (ascent + descent); scale the em size to it.
        const int cell = int(std::clamp<int64_t>(h, 1, 4096));
        // The cell height serves as a trial em size, which is then scaled by cell / measured
        // height. With a cell of 20 that measures 23, 400 / 23 gives 17 pixels.
        f.setPixelSize(cell);
        const double got = QFontMetricsF(f).height();
        if (got > 0) f.setPixelSize(std::max(1, int(std::lround(cell * cell / got))));
    }
    // Stretch is a percentage: a wanted width of 12 against an average of 10 gives 120. Zero or
    // less keeps the natural width.
    if (lf.lfWidth > 0) {
        const double avg = QFontMetricsF(f).averageCharWidth();
        if (avg > 0) f.setStretch(std::clamp(int(std::lround(100.0 * lf.lfWidth / avg)), 1, 4000));
    }
    return f;
}

// ---- 3-D edges ----

bool DrawEdge(TDC& dc, TRect& rc, uint32_t edge, uint32_t flags) {
    // Picks the colours of up to two one-pixel bands, then draws them from the outside in,
    // shrinking the rectangle after each. If both the raised and the sunken bit of a band are set,
    // raised wins.
    const bool outerRaised = edge & BDR_RAISEDOUTER, outerSunken = edge & BDR_SUNKENOUTER;
    const bool innerRaised = edge & BDR_RAISEDINNER, innerSunken = edge & BDR_SUNKENINNER;
    struct Band {
        COLORREF lt, rb;
    };
    std::vector<Band> bands;  // outermost first
    const bool hasOuter = outerRaised || outerSunken, hasInner = innerRaised || innerSunken;
    // Mono is tested before flat, and both ignore raised or sunken. The second colour pair is used
    // only when both an outer and an inner edge are asked for.
    if (flags & BF_MONO) {
        if (hasOuter || hasInner) bands.push_back({GetSysColor(COLOR_WINDOWFRAME), GetSysColor(COLOR_WINDOWFRAME)});
        if (hasOuter && hasInner) bands.push_back({GetSysColor(COLOR_WINDOW), GetSysColor(COLOR_WINDOW)});
    } else if (flags & BF_FLAT) {
        if (hasOuter || hasInner) bands.push_back({GetSysColor(COLOR_3DSHADOW), GetSysColor(COLOR_3DSHADOW)});
        if (hasOuter && hasInner) bands.push_back({GetSysColor(COLOR_3DFACE), GetSysColor(COLOR_3DFACE)});
    } else {
        // Soft changes only the top and left colours; bottom and right stay the same.
        const bool soft = flags & BF_SOFT;
        if (outerRaised)
            bands.push_back({GetSysColor(soft ? COLOR_3DHILIGHT : COLOR_3DLIGHT), GetSysColor(COLOR_3DDKSHADOW)});
        else if (outerSunken)
            bands.push_back({GetSysColor(soft ? COLOR_3DDKSHADOW : COLOR_3DSHADOW), GetSysColor(COLOR_3DHILIGHT)});
        if (innerRaised)
            bands.push_back({GetSysColor(soft ? COLOR_3DLIGHT : COLOR_3DHILIGHT), GetSysColor(COLOR_3DSHADOW)});
        else if (innerSunken)
            bands.push_back({GetSysColor(soft ? COLOR_3DSHADOW : COLOR_3DDKSHADOW), GetSysColor(COLOR_3DLIGHT)});
    }
    TRect r = rc;
    for (const Band& b : bands) {
        // A 2x2 rectangle is used up by the first band, so the second is skipped.
        if (r.IsEmpty()) break;
        // Top and left first; bottom and right over them own the two far corners.
        if (flags & BF_TOP) dc.FillRect({r.left, r.top, r.right, r.top + 1}, b.lt);
        if (flags & BF_LEFT) dc.FillRect({r.left, r.top, r.left + 1, r.bottom}, b.lt);
        if (flags & BF_BOTTOM) dc.FillRect({r.left, r.bottom - 1, r.right, r.bottom}, b.rb);
        if (flags & BF_RIGHT) dc.FillRect({r.right - 1, r.top, r.right, r.bottom}, b.rb);
        // Only a drawn side moves in. With BF_BOTTOM alone, a height of 10 becomes 9 and the other
        // three sides stay put.
        if (flags & BF_LEFT) ++r.left;
        if (flags & BF_TOP) ++r.top;
        if (flags & BF_RIGHT) --r.right;
        if (flags & BF_BOTTOM) --r.bottom;
    }
    if ((flags & BF_MIDDLE) && !r.IsEmpty())
        dc.FillRect(r, GetSysColor((flags & BF_MONO) ? COLOR_WINDOW : COLOR_3DFACE));
    // The caller's rectangle changes only with BF_ADJUST: 0,0,10,10 with two full bands comes back
    // as 2,2,8,8.
    if (flags & BF_ADJUST) rc = r;
    return true;
}

// ---- Resource bitmaps ----

namespace {
// Both maps share the same ids and are touched only while the lock is held.
struct ResourceTable {
    std::mutex lock;
    std::map<int, std::function<QImage()>> makers;
    std::map<int, QImage> cache;
};
ResourceTable& Resources() {
    // Built on first use, so a registration made during static initialisation finds the table
    // ready.
    static ResourceTable t;
    return t;
}
}  // namespace

void RegisterBitmapResource(int id, std::function<QImage()> maker) {
    auto& t = Resources();
    std::lock_guard g(t.lock);
    t.makers[id] = std::move(maker);
    // Forgets the picture of an earlier maker, so the next load builds the new one.
    t.cache.erase(id);
}

QImage LoadBitmapResource(int id) {
    auto& t = Resources();
    std::function<QImage()> maker;
    {
        std::lock_guard g(t.lock);
        if (auto it = t.cache.find(id); it != t.cache.end()) return it->second;
        auto it = t.makers.find(id);
        if (it == t.makers.end()) return {};
        maker = it->second;
    }
    // Runs without the lock, so a maker may itself load another resource without deadlock. Two
    // threads that miss together may both build the image; the later store stays in the cache.
    QImage img = maker().convertToFormat(QImage::Format_RGB32);
    std::lock_guard g(t.lock);
    t.cache[id] = img;
    return img;
}

QImage MapBitmapColors(const QImage& src, std::span<const TColorMap> map) {
    QImage out = src.convertToFormat(QImage::Format_RGB32);
    for (int y = 0; y < out.height(); ++y) {
        auto* line = reinterpret_cast<uint32_t*>(out.scanLine(y));
        for (int x = 0; x < out.width(); ++x) {
            // A pixel holds red in its high colour byte, a COLORREF in its low one: 0xFF0A141E
            // becomes 0x001E140A before the comparison.
            const COLORREF c = RGB(uint8_t(line[x] >> 16), uint8_t(line[x] >> 8), uint8_t(line[x]));
            for (const TColorMap& m : map) {
                if (m.from == c) {
                    line[x] = 0xFF000000u | (uint32_t(GetRValue(m.to)) << 16) | (uint32_t(GetGValue(m.to)) << 8) |
                              GetBValue(m.to);
                    // The first match wins, and a replaced colour is not mapped again by a later
                    // entry.
                    break;
                }
            }
        }
    }
    return out;
}

QImage LoadMappedBitmap(int id) {
    const QImage img = LoadBitmapResource(id);
    if (img.isNull()) return img;
    // Only the unmapped image is cached, so each call picks up the system colours of that moment.
    const TColorMap map[] = {
        {RGB(0, 0, 0), GetSysColor(COLOR_BTNTEXT)},
        {RGB(128, 128, 128), GetSysColor(COLOR_BTNSHADOW)},
        {RGB(192, 192, 192), GetSysColor(COLOR_BTNFACE)},
        {RGB(255, 255, 255), GetSysColor(COLOR_BTNHIGHLIGHT)},
    };
    return MapBitmapColors(img, map);
}

// ---- Window shapes ----

QRegion PolygonRegion(std::span<const TPoint> pts) {
    if (pts.size() < 3) return QRegion();
    QPolygon poly;
    for (const TPoint& p : pts) poly << QPoint(p.x, p.y);
    return QRegion(poly, Qt::WindingFill);
}

void SetWindowShape(QWidget* w, std::span<const TPoint> pts) {
    if (!w) return;
    const QRegion r = PolygonRegion(pts);
    // Keeps the real outline for WindowShape, since the mask set for an empty one is only a
    // substitute.
    w->setProperty("qmvShape", QVariant::fromValue(r));
    // An empty mask would mean "no mask" to Qt; a region outside the window hides it all.
    w->setMask(r.isEmpty() ? QRegion(-2, -2, 1, 1) : r);
    w->update();
}

QRegion WindowShape(const QWidget* w) {
    if (!w) return {};
    return w->property("qmvShape").value<QRegion>();
}

// ---- Printer ----

namespace {
std::unique_ptr<QPrinter>& PrinterSlot() {
    static std::unique_ptr<QPrinter> printer;
    return printer;
}
}  // namespace

QPrinter* ThePrinter() {
    auto& printer = PrinterSlot();
    if (!printer) {
        // The slot is a function-local static so that the captureless post routine can reach it
        // too.
        printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
        // Deleted while the application still exists.
        if (QCoreApplication::instance()) qAddPostRoutine([] { PrinterSlot().reset(); });
    }
    return printer.get();
}

namespace {
std::optional<std::string>& OutputOverride() {
    // The optional tells "not set" from "set to an empty path"; the latter also hides the
    // environment variable.
    static std::optional<std::string> path;
    return path;
}
}  // namespace

void SetPrintOutputFile(const std::string& nativePath) { OutputOverride() = nativePath; }

std::string PrintOutputFile() {
    if (OutputOverride()) return *OutputOverride();
    const char* env = std::getenv("QMV_PRINT_TO");
    return env ? std::string(env) : std::string();
}

// Returns true when the printer was redirected to a PDF file; false leaves it untouched.
bool ApplyPrintOutput(QPrinter& printer) {
    const std::string out = PrintOutputFile();
    if (out.empty()) return false;
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(QString::fromLocal8Bit(out.c_str()));
    return true;
}

bool PrinterAvailable() { return !PrintOutputFile().empty() || !QPrinterInfo::defaultPrinter().isNull(); }

// The caller owns a fresh printer on each call, unlike the shared one of ThePrinter, and gets null
// if there is neither an output file nor a default printer.
std::unique_ptr<QPrinter> MakeDefaultPrinter() {
    if (!PrintOutputFile().empty()) {
        auto printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
        ApplyPrintOutput(*printer);
        return printer;
    }
    const QPrinterInfo info = QPrinterInfo::defaultPrinter();
    if (info.isNull()) return nullptr;
    return std::make_unique<QPrinter>(info, QPrinter::HighResolution);
}

void OfferPdfFileName(QPrinter& printer, const QString& title) {
    if (!printer.outputFileName().isEmpty()) return;
    // The dialog's own offer would cut the title at its last dot ("V4.21").
    QString name = title.trimmed();
    // A slash in the title would otherwise be taken as a directory.
    name.replace('/', '_');
    if (name.isEmpty()) name = "print";
    const QString home = QDir::homePath(), current = QDir::currentPath();
    // The slash is added before comparing so that /home/ab does not count as lying inside /home/a.
    const bool inHome = current == home || current.startsWith(home.endsWith('/') ? home : home + '/');
    printer.setOutputFileName(QDir(inHome ? current : home).filePath(name + ".pdf"));
}

}  // namespace plat
