/*
 * Lays out and draws print jobs in points, measured from the printable corner of the page. A job
 * first gets the device's metrics through SetPrintParams, which turns them into margins and usable
 * area; each PrintPage call then sets the painter's mapping, draws one page and sets Done after
 * the last, which ends HasPage. The picture and text jobs share the title and page number frame of
 * their base, while the text-file job splits its file into pages as soon as the metrics are known.
 * Wrapping and page breaks rest on the body font's metrics, so a font change has to come before
 * the layout.
 */
#include "print/PrintOut.h"

#include <QFontMetricsF>
#include <QPageLayout>
#include <QPainter>
#include <QPrinter>
#include <algorithm>
#include <cmath>
#include <cstdio>

#include "foundation/SysInfo.h"
#include "gdi/Gdi.h"
#include "fs/FileOps.h"
#include "text/QtText.h"

namespace {
// Rounds halves up for values from zero, so 2.5 gives 3. The cast cuts toward zero, so -1.6 gives
// -1; pass sizes that are not negative.
int RoundHalf(double v) { return int(v + 0.5); }

QFont DefaultBodyFont() {
    plat::LOGFONT lf{};
    lf.lfHeight = 12;
    std::snprintf(lf.lfFaceName, sizeof(lf.lfFaceName), "%s", "Courier New");
    return plat::FontFromLogFont(lf);
}

QString Text1252(const std::string& s) { return plat::FromCp1252(s); }

// One printed line: Qt drops everything after a tab drawn at a point, so a
// tab is drawn as the blank it stands for.
QString PrintedLine(const std::string& s) { return Text1252(s).replace(QChar('\t'), QChar(' ')); }
}  // namespace

// Offsets are converted from millimetres to device units: a 5.08 mm strip at 600 dpi gives 5.08 /
// 25.4 * 600 = 120. The size leaves out the strips on both sides, so it is the printable area and
// not the sheet.
TPrintMetrics MeasurePrinter(const QPrinter& printer) {
    TPrintMetrics m;
    m.DpiX = printer.logicalDpiX();
    m.DpiY = printer.logicalDpiY();
    QPageLayout layout = printer.pageLayout();
    layout.setUnits(QPageLayout::Millimeter);
    // The printer's minimum margins stand for the unprintable strip.
    const QMarginsF minimum = layout.minimumMargins();
    const QRectF full = layout.fullRect(QPageLayout::Millimeter);
    m.OffsetX = minimum.left() / 25.4 * m.DpiX;
    m.OffsetY = minimum.top() / 25.4 * m.DpiY;
    m.WidthMm = full.width() - minimum.left() - minimum.right();
    m.HeightMm = full.height() - minimum.top() - minimum.bottom();
    return m;
}

// Has to run before anything uses the mapping or the page size. A scale of zero or less falls back
// to 1 because the offsets and page size are divided by it.
void TPrintJob::MeasureCommon(const TPrintMetrics& m) {
    UnitsPerPointX = PointsToInches(m.DpiX);
    UnitsPerPointY = PointsToInches(m.DpiY);
    if (UnitsPerPointX <= 0) UnitsPerPointX = 1.0;
    if (UnitsPerPointY <= 0) UnitsPerPointY = 1.0;
    OffsetXDev = m.OffsetX;
    OffsetYDev = m.OffsetY;
    OffsetXPt = m.OffsetX / UnitsPerPointX;
    OffsetYPt = m.OffsetY / UnitsPerPointY;
    // The page in the points the mapping draws (units per point), so that a
    // margin measures the same from either edge of the paper.
    PageWidth = m.WidthMm / 25.4 * m.DpiX / UnitsPerPointX;
    PageHeight = m.HeightMm / 25.4 * m.DpiY / UnitsPerPointY;
}

// The translation is in device units and the scale applies to what is drawn after it. The position
// is rounded to a whole device unit: x = 20 at 8.33 units per point is 166.6 and becomes 167, plus
// the offset. setTransform replaces the old mapping, so calls do not add up.
void TPrintJob::SetMapping(QPainter& p, double x, double y) const {
    QTransform t;
    t.translate(OffsetXDev + int(x * UnitsPerPointX + 0.5), OffsetYDev + int(y * UnitsPerPointY + 0.5));
    t.scale(UnitsPerPointX, UnitsPerPointY);
    p.setTransform(t);
}

// ---- TBasePrintOut ----

TBasePrintOut::TBasePrintOut(std::string title) : TPrintJob(std::move(title)), BodyFont(DefaultBodyFont()) {}

// The margin settings count from the paper's edge, the job's margins from the printable corner, so
// the strip is taken off: 57 points with a strip of 14 leave 43. A margin inside the strip becomes
// 0. Margins larger than the page make the printable size negative, which HasOutput reports as no
// output.
void TBasePrintOut::SetPrintParams(const TPrintMetrics& m) {
    MeasureCommon(m);
    MarginLeft = std::max(0.0, MillimetersToPoints(Settings.MarginLeft) - OffsetXPt);
    MarginRight = std::max(0.0, MillimetersToPoints(Settings.MarginRight) - OffsetXPt);
    MarginTop = std::max(0.0, MillimetersToPoints(Settings.MarginTop) - OffsetYPt);
    MarginBottom = std::max(0.0, MillimetersToPoints(Settings.MarginBottom) - OffsetYPt);
    PrintableWidth = PageWidth - MarginLeft - MarginRight;
    PrintableHeight = PageHeight - MarginTop - MarginBottom;
}

// The frame is the whole page here. Done is set even when nothing is drawn, or HasPage would stay
// true and the page loop would not end.
void TBasePrintOut::PrintPage(QPainter& p, int) {
    if (PrintableWidth >= 0 && PrintableHeight >= 0) PrintPageFrame(p);
    Done = true;
}

std::string TBasePrintOut::PageNumberText() const {
    char buf[24];
    std::snprintf(buf, sizeof(buf), "-%d-", PageNumber);
    return buf;
}

// Centres the line's height in the top margin: a margin of 57 and a font height of 17 leave 40, so
// the line starts at 20. With no height left over it returns false and does not touch at.
bool TBasePrintOut::TitleOrigin(QPointF& at) const {
    const double b = MarginTop - QFontMetricsF(*Settings.TitleFont).height();
    if (b <= 0) return false;
    at = {MarginLeft, b / 2};
    return true;
}

// Same centring as TitleOrigin, within the bottom margin, which begins at PageHeight -
// MarginBottom.
bool TBasePrintOut::PageNumberOrigin(QPointF& at) const {
    const double b = MarginBottom - QFontMetricsF(*Settings.PageNumberFont).height();
    if (b <= 0) return false;
    at = {MarginLeft, PageHeight - MarginBottom + b / 2};
    return true;
}

// Align 0 is left, 2 is right and any other value centres. The caller must have set the font and a
// mapping that starts at the left margin, since x runs from 0 to PrintableWidth. drawText takes
// the baseline, hence the ascent as y.
void TBasePrintOut::DrawAligned(QPainter& p, const std::string& text, int align) const {
    const QString s = PrintedLine(text);
    const QFontMetricsF fm(p.font());
    double x;
    if (align == 0) x = 0;
    else if (align == 2) x = PrintableWidth - fm.horizontalAdvance(s);
    else x = RoundHalf(PrintableWidth / 2) - fm.horizontalAdvance(s) / 2;
    p.drawText(QPointF(x, fm.ascent()), s);
}

// Leaves the mapping at the printable corner, so callers set their own before drawing the body.
// Save and restore keep the font, pen and mapping of one line from reaching the next.
void TBasePrintOut::PrintPageFrame(QPainter& p) {
    SetMapping(p, 0, 0);
    QPointF at;
    if (Settings.ShowTitle && TitleOrigin(at)) {
        p.save();
        p.setFont(*Settings.TitleFont);
        p.setPen(plat::ToQColor(Settings.TitleFontData.Color));
        SetMapping(p, at.x(), at.y());
        DrawAligned(p, Settings.PageTitle, Settings.TitleAlign);
        p.restore();
    }
    if (Settings.ShowPageNumber && PageNumberOrigin(at)) {
        p.save();
        p.setFont(*Settings.PageNumberFont);
        p.setPen(plat::ToQColor(Settings.PageNumberFontData.Color));
        SetMapping(p, at.x(), at.y());
        DrawAligned(p, PageNumberText(), Settings.PageNumberAlign);
        p.restore();
    }
    // Counts on even when the number is hidden or does not fit, so the number follows the pages
    // drawn.
    ++PageNumber;
}

double TBasePrintOut::TextWidth(const std::string& s) const {
    return QFontMetricsF(BodyFont).horizontalAdvance(Text1252(s));
}

double TBasePrintOut::LineHeight() const {
    const QFontMetricsF fm(BodyFont);
    return std::round(fm.height() + fm.leading());
}

// Splits at line feeds, drops carriage returns and wraps each piece on its own. "a\r\n\nb" gives
// "a", an empty line and "b"; a line feed at the very end adds no further line.
std::vector<std::string> TBasePrintOut::WrapText(const std::string& text, double width) const {
    std::vector<std::string> out;
    if (text.empty()) return out;
    std::vector<std::string> split;
    std::string cur;
    for (char c : text) {
        if (c == '\r') continue;
        if (c == '\n') {
            split.push_back(cur);
            cur.clear();
            continue;
        }
        cur += (c == '\t' && TabsAsBlanks) ? ' ' : c;
    }
    if (!cur.empty()) split.push_back(cur);
    for (const std::string& line : split) WrapLine(line, width, out);
    return out;
}

// Returns the first index i at which the i characters before it are wider than width, or -1 if
// none is found. lastBlank is the last blank up to and including that index, or -1.
int TBasePrintOut::FindBreak(const std::string& s, double width, int& lastBlank) const {
    lastBlank = -1;
    for (int i = 0; i < int(s.size()); ++i) {
        if (s[i] == ' ') lastBlank = i;
        if (TextWidth(s.substr(0, i)) > width) return i;
    }
    return -1;
}

// Puts out one piece per round and goes on with the rest. With 10 points per character and a width
// of 50, "abc defgh" breaks at index 6 with its blank at 3, giving "abc" and then "defgh". A rest
// with no blank up to the break goes out whole.
void TBasePrintOut::WrapLine(std::string line, double width, std::vector<std::string>& out) const {
    auto trimTail = [](std::string s) {
        while (!s.empty() && s.back() == ' ') s.pop_back();
        return s;
    };
    for (;;) {
        size_t lead = line.find_first_not_of(' ');
        // Without leading blanks a found blank is at index 1 or later, so each cut takes at least
        // one character and the loop ends. An empty line stays empty and is still put out.
        line = lead == std::string::npos ? std::string() : line.substr(lead);
        int blank = -1;
        const int brk = FindBreak(line, width, blank);
        if (brk < 0 || blank < 0) {
            out.push_back(trimTail(line));
            return;
        }
        const size_t cut = blank == brk ? size_t(blank) : size_t(blank) + 1;
        out.push_back(trimTail(line.substr(0, cut)));
        line = line.substr(cut);
    }
}

// ---- TBmpPrintOut ----

TBmpPrintOut::TBmpPrintOut(std::string title, const plat::TDib* picture)
    : TBasePrintOut(std::move(title)), Picture(picture) {}

// Sizes the picture in points, then centres it in the printable area. A fill without the aspect
// flag, or without picture dimensions, takes the whole area.
QRect TBmpPrintOut::PictureRect() const {
    const double W = PrintableWidth, H = PrintableHeight;
    const int Wi = RoundHalf(W), Hi = RoundHalf(H);
    const double pw = Picture ? Picture->Width() : 0, ph = Picture ? Picture->Height() : 0;
    double w, h;
    const int flags = Settings.PictureFlags;
    if (flags & kPrintPictureFill) {
        if ((flags & kPrintPictureAspect) && pw > 0 && ph > 0) {
            if (pw > ph) {
                w = W;
                h = ph * W / pw;
                // The width was fitted first; if the height then passes H, both shrink by the same
                // factor. An 800 x 700 picture in 400 x 300 starts as 400 x 350 and ends as about
                // 343 x 300.
                if (h > H) { w = w / (h / H); h = H; }
            } else {
                h = H;
                w = pw * H / ph;
                if (w > W) { h = h / (w / W); w = W; }
            }
        } else {
            w = W;
            h = H;
        }
    } else {
        const double want = MillimetersToPoints(Settings.PictureWidth);
        w = std::min(want, W);
        h = MillimetersToPoints(Settings.PictureHeight);
        // A width cut to the page takes the height down in proportion: 600 x 300 wanted on a width
        // of 400 becomes 400 x 200. The test for w > 0 avoids dividing by a W of zero.
        if (w < want && w > 0) h = h / (want / W);
        if (h > H) { w = w / (h / H); h = H; }
    }
    const int wi = RoundHalf(w), hi = RoundHalf(h);
    const int x0 = Wi / 2 - wi / 2, y0 = Hi / 2 - hi / 2;
    return QRect(x0, y0, wi, hi);
}

// The frame is printed even without a valid picture. Each way out sets Done, as the job has just
// one page.
void TBmpPrintOut::PrintPage(QPainter& p, int) {
    if (PrintableWidth < 0 || PrintableHeight < 0) {
        Done = true;
        return;
    }
    PrintPageFrame(p);
    if (!Picture || !Picture->Valid()) {
        Done = true;
        return;
    }
    SetMapping(p, MarginLeft, MarginTop);
    const QImage image = plat::DibToImage(*Picture);
    const QRect r = PictureRect();
    p.drawImage(QRectF(r), image, QRectF(image.rect()));
    Done = true;
}

// ---- TTextPrintOut ----

TTextPrintOut::TTextPrintOut(std::string title, std::string text)
    : TBasePrintOut(std::move(title)), Text(std::move(text)) {}

// Ignores the page number and goes on from NextLine, so pages have to be requested in order; this
// is why PrintPages also runs skipped pages, on a scratch painter.
void TTextPrintOut::PrintPage(QPainter& p, int) {
    if (PrintableWidth < 0 || PrintableHeight < 0) {
        Done = true;
        return;
    }
    PrintPageFrame(p);
    SetMapping(p, MarginLeft, MarginTop);
    // An empty PagesPrinted marks the first page, so the text is wrapped once and before the page
    // is added below.
    if (PagesPrinted.empty()) Lines = WrapText(Text, RoundHalf(PrintableWidth));
    PagesPrinted.emplace_back();
    p.setFont(BodyFont);
    const QFontMetricsF fm(BodyFont);
    const double lh = LineHeight();
    const int Hi = RoundHalf(PrintableHeight);
    const int step = RoundHalf(lh);
    int y = 0;
    // A line goes on the page only whole; one that does not fit starts the
    // next page (a page without room for any line still takes one).
    while (NextLine < Lines.size()) {
        // With a height of 100 and a step of 14, the seventh line ends at 98 and the eighth would
        // end at 112, so it waits for the next page.
        if (y + step > Hi && !PagesPrinted.back().empty()) break;
        const std::string& line = Lines[NextLine++];
        PagesPrinted.back().push_back(line);
        p.drawText(QPointF(0, y + fm.ascent()), PrintedLine(line));
        y += step;
    }
    if (NextLine >= Lines.size()) Done = true;
}

// ---- TQMVPrintOut ----

TQMVPrintOut::TQMVPrintOut(std::string title, std::string path, bool suppress)
    : TPrintJob(std::move(title)), BodyFont(DefaultBodyFont()), Suppress(suppress), Path(std::move(path)) {}

// Here the margins count from the paper's edge and are raised to at least the unprintable strip.
// LayOut comes last because it needs BottomY; if the file cannot be read, Pages stays empty and
// HasOutput is false.
void TQMVPrintOut::SetPrintParams(const TPrintMetrics& m) {
    MeasureCommon(m);
    MarginTop = std::max(MarginTop, OffsetYPt);
    MarginBottom = std::max(MarginBottom, OffsetYPt);
    MarginLeft = std::max(MarginLeft, OffsetXPt);
    MarginRight = std::max(MarginRight, OffsetXPt);
    UsableHeight = int(int(PageHeight) - MarginBottom - MarginTop);
    UsableWidth = int(int(PageWidth) - MarginLeft - MarginRight);
    LeftX = int(MarginLeft);
    RightX = LeftX + UsableWidth;
    TopY = int(MarginTop);
    BottomY = TopY + UsableHeight;
    LayOut();
}

double TQMVPrintOut::LineHeight() const {
    const QFontMetricsF fm(BodyFont);
    return fm.height() + fm.leading();
}

// Starts afresh on each call. With Suppress set the file is not read and the job has one empty
// page.
bool TQMVPrintOut::LayOut() {
    Pages.clear();
    if (Suppress) {
        Pages.emplace_back();
        return true;
    }
    std::optional<std::string> bytes = plat::ReadWholeFile(Path);
    if (!bytes) return false;
    const double lh = LineHeight();
    double sum = 0;
    size_t pos = 0;
    const std::string& b = *bytes;
    while (pos < b.size()) {
        size_t end = b.find('\n', pos);
        std::string line = b.substr(pos, end == std::string::npos ? std::string::npos : end - pos);
        pos = end == std::string::npos ? b.size() : end + 1;
        line.erase(std::remove(line.begin(), line.end(), '\r'), line.end());
        // The page ends where the next line would pass its lower edge (the
        // frame's bottom y below the top margin): lines use the bottom
        // margin, each whole on the paper.
        if (Pages.empty() || sum + 2 * lh > BottomY) {
            Pages.emplace_back();
            sum = 0;
        }
        sum += lh;
        Pages.back().push_back(std::move(line));
    }
    if (Pages.empty()) Pages.emplace_back();
    return true;
}

// Pages count from 1 and are looked up by number, unlike in the text job. A number out of range
// ends the job.
void TQMVPrintOut::PrintPage(QPainter& p, int page) {
    if (page < 1 || page > int(Pages.size())) {
        Done = true;
        return;
    }
    SetMapping(p, 0, 0);
    p.setFont(BodyFont);
    const QFontMetricsF fm(BodyFont);
    const double lh = LineHeight();
    double sum = 0;
    for (const std::string& line : Pages[page - 1]) {
        sum += lh;
        // Top of the line one running sum below the top margin.
        const double y = sum + TopY - int(OffsetYPt);
        // LeftX and TopY count from the paper's edge but the mapping starts at the printable
        // corner, so the offset is subtracted in both directions.
        p.drawText(QPointF(LeftX - int(OffsetXPt), y + fm.ascent()), PrintedLine(line));
    }
    ++PageNumber;
    if (page >= int(Pages.size())) Done = true;
}
