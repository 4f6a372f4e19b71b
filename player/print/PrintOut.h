#pragma once
// Print jobs: the base with margins, title and page number, the picture
// job, the word-wrapped text job and the plain text-file job. Each job lays
// its pages out in points from the printable corner of the page.
#include <QFont>
#include <QRect>
#include <memory>
#include <string>
#include <vector>

#include "core/PrintOutInfo.h"
#include "dib/Dib.h"

class QPainter;
class QPrinter;

// What a job needs to know of the device (from the printer, or made up by tests).
struct TPrintMetrics {
    double DpiX = 72.0, DpiY = 72.0;
    // Printing offset: the unprintable strip at the left and top, device units.
    double OffsetX = 0.0, OffsetY = 0.0;
    // Printable size in millimetres.
    double WidthMm = 210.0, HeightMm = 297.0;
};

TPrintMetrics MeasurePrinter(const QPrinter& printer);

// One print job, driven page by page by RunPrintJob.
class TPrintJob {
public:
    explicit TPrintJob(std::string title) : Title(std::move(title)) {}
    virtual ~TPrintJob() = default;
    virtual void SetPrintParams(const TPrintMetrics& m) = 0;
    virtual void BeginPrinting() = 0;
    virtual bool HasPage(int page) const = 0;
    virtual void PrintPage(QPainter& p, int page) = 0;
    // False: the job cannot put anything on paper (no page is started).
    virtual bool HasOutput() const { return true; }
    // The page range the print dialog offers: all 0 for none.
    virtual void GetDialogInfo(int& minPage, int& maxPage, int& fromPage, int& toPage) const {
        minPage = maxPage = fromPage = toPage = 0;
    }
    std::string Title;

protected:
    // The painter's mapping: one unit per point, (0, 0) at (x, y) points
    // from the printable corner.
    void SetMapping(QPainter& p, double x, double y) const;
    double UnitsPerPointX = 1.0, UnitsPerPointY = 1.0;
    double OffsetXPt = 0.0, OffsetYPt = 0.0;
    double OffsetXDev = 0.0, OffsetYDev = 0.0;
    double PageWidth = 1.0, PageHeight = 1.0;
    void MeasureCommon(const TPrintMetrics& m);
};

class TBasePrintOut : public TPrintJob {
public:
    explicit TBasePrintOut(std::string title);
    void SetPrintParams(const TPrintMetrics& m) override;
    void BeginPrinting() override { PageNumber = 1; }
    bool HasPage(int) const override { return !Done; }
    void PrintPage(QPainter& p, int page) override;
    bool HasOutput() const override { return PrintableWidth >= 0 && PrintableHeight >= 0; }

    // Title and page number, then the next page number.
    void PrintPageFrame(QPainter& p);
    // Where the title / page number go: origin of their line, or false when it does not fit.
    bool TitleOrigin(QPointF& at) const;
    bool PageNumberOrigin(QPointF& at) const;
    std::string PageNumberText() const;

    // Wraps text to width points with the measure of TextWidth.
    std::vector<std::string> WrapText(const std::string& text, double width) const;
    // Width of s in the body font, points.
    virtual double TextWidth(const std::string& s) const;
    // Line height of the body font with its leading, points.
    virtual double LineHeight() const;

    TBasePrintOutInfo Settings;
    QFont BodyFont;
    double MarginLeft = 20.0, MarginTop = 20.0, MarginRight = 20.0, MarginBottom = 20.0;
    int PageNumber = 1;
    double PrintableWidth = 1.0, PrintableHeight = 1.0;
    bool Done = false;
    bool TabsAsBlanks = true;
    int TabStops[3] = {14, 28, 43};

protected:
    void DrawAligned(QPainter& p, const std::string& text, int align) const;
    void WrapLine(std::string line, double width, std::vector<std::string>& out) const;
    int FindBreak(const std::string& s, double width, int& lastBlank) const;
};

class TBmpPrintOut : public TBasePrintOut {
public:
    // The picture is borrowed: it shares the caller's bits.
    TBmpPrintOut(std::string title, const plat::TDib* picture);
    void PrintPage(QPainter& p, int page) override;
    // The picture's rectangle in points, relative to the top-left margin corner.
    QRect PictureRect() const;
    const plat::TDib* Picture;
};

class TTextPrintOut : public TBasePrintOut {
public:
    TTextPrintOut(std::string title, std::string text);
    void PrintPage(QPainter& p, int page) override;
    void GetDialogInfo(int& minPage, int& maxPage, int& fromPage, int& toPage) const override {
        minPage = fromPage = 1;
        maxPage = toPage = 3;
    }
    // Lines of each page so far (filled while printing).
    std::vector<std::vector<std::string>> PagesPrinted;
    std::string Text;
    std::vector<std::string> Lines;
    size_t NextLine = 0;
};

// A plain text file, line by line, 20 mm margins, no wrapping.
class TQMVPrintOut : public TPrintJob {
public:
    TQMVPrintOut(std::string title, std::string path, bool suppress = false);
    void SetPrintParams(const TPrintMetrics& m) override;
    void BeginPrinting() override { PageNumber = 1; }
    bool HasPage(int) const override { return !Done; }
    void PrintPage(QPainter& p, int page) override;
    bool HasOutput() const override { return !Pages.empty(); }
    // Splits the file into pages of lines (the whole layout, no drawing):
    // a new page before every line that would reach the bottom, so a frame
    // without room takes one line a page; an empty file gives one empty page.
    // False when the file cannot be read.
    bool LayOut();
    virtual double LineHeight() const;
    std::vector<std::vector<std::string>> Pages;

    QFont BodyFont;
    double MarginTop = 56.98, MarginBottom = 56.98, MarginLeft = 56.98, MarginRight = 56.98;
    int LeftX = 0, TopY = 0, RightX = 0, BottomY = 0, UsableHeight = 0, UsableWidth = 0;
    int PageNumber = 1;
    bool Done = false;
    bool Suppress = false;
    std::string Path;
};
