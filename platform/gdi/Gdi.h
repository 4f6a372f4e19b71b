#pragma once
// Painting model: every window keeps a persistent back buffer (QImage); a
// device context is a painter on that buffer plus an update of the widget.
// Reading the screen reads the buffer. Blits apply the classic raster
// operations on RGB pixels.
#include <QFont>
#include <QImage>
#include <QPainter>
#include <QRegion>
#include <QWidget>

#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "dib/Dib.h"
#include "gdi/WinTypes.h"

class QPrinter;

namespace plat {

constexpr COLORREF CLR_INVALID = 0xFFFFFFFF;

// ---- Raster operations (ternary codes as the classic GDI numbers them) ----
enum TRop : uint32_t {
    SRCCOPY = 0x00CC0020,     // D = S
    SRCPAINT = 0x00EE0086,    // D = D | S
    SRCAND = 0x008800C6,      // D = D & S
    SRCINVERT = 0x00660046,   // D = D ^ S
    SRCERASE = 0x00440328,    // D = S & ~D
    NOTSRCCOPY = 0x00330008,  // D = ~S
    NOTSRCERASE = 0x001100A6, // D = ~(D | S)
    MERGECOPY = 0x00C000CA,   // D = P & S
    MERGEPAINT = 0x00BB0226,  // D = D | ~S
    PATCOPY = 0x00F00021,     // D = P
    PATINVERT = 0x005A0049,   // D = D ^ P
    DSTINVERT = 0x00550009,   // D = ~D
    BLACKNESS = 0x00000042,   // D = 0
    WHITENESS = 0x00FF0062,   // D = 1
};
// Applies a raster operation to one 24-bit RGB triple (any of the 256 ternary
// codes works: the operation index is bits 16..23 of rop).
uint32_t ApplyRop3(uint32_t rop, uint32_t dst, uint32_t src, uint32_t pat);

// Binary line modes (SetROP2).
enum TRop2 : int { R2_BLACK = 1, R2_NOT = 6, R2_XORPEN = 7, R2_COPYPEN = 13, R2_WHITE = 16 };
enum TBkMode : int { TRANSPARENT = 1, OPAQUE = 2 };

// ---- System colours (classic 3-D scheme) ----
enum TSysColor : int {
    COLOR_SCROLLBAR = 0,
    COLOR_BACKGROUND = 1,
    COLOR_WINDOW = 5,
    COLOR_WINDOWFRAME = 6,
    COLOR_WINDOWTEXT = 8,
    COLOR_HIGHLIGHT = 13,
    COLOR_HIGHLIGHTTEXT = 14,
    COLOR_BTNFACE = 15,
    COLOR_3DFACE = 15,
    COLOR_BTNSHADOW = 16,
    COLOR_3DSHADOW = 16,
    COLOR_GRAYTEXT = 17,
    COLOR_BTNTEXT = 18,
    COLOR_BTNHIGHLIGHT = 20,
    COLOR_3DHILIGHT = 20,
    COLOR_3DDKSHADOW = 21,
    COLOR_3DLIGHT = 22,
};
COLORREF GetSysColor(int index);

// ---- Conversions at the Qt boundary ----
inline QColor ToQColor(COLORREF c) { return QColor(GetRValue(c), GetGValue(c), GetBValue(c)); }
inline COLORREF FromQColor(const QColor& c) { return RGB(uint8_t(c.red()), uint8_t(c.green()), uint8_t(c.blue())); }
inline QRect ToQRect(const TRect& r) { return QRect(r.left, r.top, r.Width(), r.Height()); }
inline TRect FromQRect(const QRect& r) { return {r.left(), r.top(), r.left() + r.width(), r.top() + r.height()}; }

// Gives an image pixels of its own, copying them first when it shares them
// with another image (as writing through scanLine() or bits() would, which
// yields null when the copy fails). False, the image unchanged, for a null
// image or when there is no room for the copy.
bool OwnPixels(QImage& image);

// ---- Back buffer ----
// Owns the persistent image behind one widget. The widget's paint event calls
// Paint(); drawing elsewhere goes through a TDC on this buffer.
class TBackBuffer {
public:
    explicit TBackBuffer(QWidget* owner = nullptr);
    QWidget* Owner() const { return owner_; }
    QImage& Image() { return image_; }
    const QImage& Image() const { return image_; }
    // Grows or shrinks the image keeping the old pixels at the top left;
    // uncovered pixels get fill. Without room for the new image the old one stays.
    void Resize(int width, int height, COLORREF fill = RGB(255, 255, 255));
    // Schedules a repaint of the owner for this rectangle (no-op without owner).
    void Invalidate(const QRect& r);
    void InvalidateAll();
    // Copies the buffer's dirty part onto the widget in its paint event.
    void Paint(QPainter& p, const QRect& dirty) const;

private:
    QWidget* owner_;
    QImage image_;
};

// A widget that shows its back buffer and keeps it at least as large as itself.
class TBufferedWidget : public QWidget {
public:
    explicit TBufferedWidget(QWidget* parent = nullptr, Qt::WindowFlags f = {});
    TBackBuffer& Buffer() { return buffer_; }
    // Background of newly uncovered buffer pixels.
    void SetBufferFill(COLORREF c) { fill_ = c; }

protected:
    void paintEvent(QPaintEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;

private:
    TBackBuffer buffer_;
    COLORREF fill_ = RGB(255, 255, 255);
};

// ---- Device context ----
// A painter on an image (a window's back buffer or a memory bitmap) with the
// classic pen/brush/text state. Pixel operations end the painter first, so
// painter drawing and direct pixel access may be mixed freely. Destruction
// (or Flush) ends the painter and schedules the window's repaint.
// A DC whose image cannot be drawn on (a null image, or no room to make its
// pixels its own or 32-bit) is null: it draws nothing and leaves the image as
// it was, as a DC without a bitmap.
class TDC {
public:
    explicit TDC(TBackBuffer& buffer);  // window DC
    explicit TDC(QImage& image);         // memory DC on a bitmap
    ~TDC();
    TDC(const TDC&) = delete;
    TDC& operator=(const TDC&) = delete;

    QImage& Image() { return *image_; }
    const QImage& Image() const { return *image_; }
    int Width() const { return image_->width(); }
    int Height() const { return image_->height(); }
    TBackBuffer* Buffer() const { return buffer_; }
    bool IsNull() const { return image_->isNull(); }

    // The painter, begun on first use with the current state applied.
    QPainter& Painter();
    // Ends the painter and updates the window for everything drawn so far.
    void Flush();
    // Marks a rectangle as drawn (for direct image writes).
    void Touch(const QRect& r);

    // State (applied to the painter; Rectangle/Ellipse/Polygon use pen and brush).
    void SetPen(COLORREF c, int width = 1);
    void SetNullPen();
    void SetBrush(COLORREF c);
    void SetNullBrush();
    COLORREF BrushColor() const { return brush_; }
    bool HasBrush() const { return hasBrush_; }
    void SetTextColor(COLORREF c) { text_ = c; }
    COLORREF TextColor() const { return text_; }
    void SetBkColor(COLORREF c) { bk_ = c; }
    COLORREF BkColor() const { return bk_; }
    void SetBkMode(int mode) { bkMode_ = mode; }
    int BkMode() const { return bkMode_; }
    void SetROP2(int mode) { rop2_ = mode; }
    int ROP2() const { return rop2_; }
    void SelectFont(const QFont& f);
    const QFont& Font() const { return font_; }
    // Clip rectangle for pixel and painter output (empty = none).
    void SetClip(const TRect& r);
    void ClearClip();
    // The clip rectangle within the image (the whole image without a clip).
    QRect ClipBox() const;

    // Pixels. GetPixel outside the image (or clip) gives CLR_INVALID.
    COLORREF GetPixel(int x, int y) const;
    void SetPixel(int x, int y, COLORREF c);

    // Primitives with exact classic pixel coverage (end points excluded,
    // right/bottom edges excluded), honouring SetROP2 for lines.
    void MoveTo(int x, int y);
    TPoint CurrentPosition() const { return pos_; }
    void LineTo(int x, int y);
    void FillRect(const TRect& r, COLORREF c);
    void FrameRect(const TRect& r, COLORREF c);
    void InvertRect(const TRect& r);
    void Rectangle(const TRect& r);           // pen outline, brush interior
    void Polygon(std::span<const TPoint> pts); // through the painter
    void Ellipse(const TRect& r);              // through the painter
    void DrawFocusRect(const TRect& r);        // dotted XOR outline

    // Text in the selected font and text colour (Qt string; callers convert
    // Windows-1252 at their boundary). Opaque mode fills the text box with BkColor.
    void TextOut(int x, int y, const QString& s);
    // Flags as DrawText: DT_LEFT/CENTER/RIGHT, DT_TOP/VCENTER/BOTTOM,
    // DT_SINGLELINE, DT_WORDBREAK, DT_EXPANDTABS (a stop every 8 average
    // character widths), DT_NOPREFIX, DT_NOCLIP, DT_CALCRECT (rect updated,
    // nothing drawn).
    int DrawText(const QString& s, TRect& r, uint32_t flags);
    TSize TextExtent(const QString& s);

private:
    int DrawTabbedText(const QString& s, TRect& r, uint32_t flags);
    void EndPainter();
    bool InClip(int x, int y) const;
    void PutLinePixel(int x, int y);

    void Attach(QImage& image);

    TBackBuffer* buffer_ = nullptr;
    QImage* image_;
    QImage none_;  // what a null DC points at
    std::unique_ptr<QPainter> painter_;
    QRect dirty_;
    COLORREF pen_ = RGB(0, 0, 0);
    int penWidth_ = 1;
    bool hasPen_ = true;
    COLORREF brush_ = RGB(255, 255, 255);
    bool hasBrush_ = true;
    COLORREF text_ = RGB(0, 0, 0);
    COLORREF bk_ = RGB(255, 255, 255);
    int bkMode_ = OPAQUE;
    int rop2_ = R2_COPYPEN;
    QFont font_;
    QRect clip_;
    TPoint pos_;
};

enum : uint32_t {
    DT_LEFT = 0x0,
    DT_TOP = 0x0,
    DT_CENTER = 0x1,
    DT_RIGHT = 0x2,
    DT_VCENTER = 0x4,
    DT_BOTTOM = 0x8,
    DT_WORDBREAK = 0x10,
    DT_SINGLELINE = 0x20,
    DT_EXPANDTABS = 0x40,
    DT_NOCLIP = 0x100,
    DT_CALCRECT = 0x400,
    DT_NOPREFIX = 0x800,
};

// ---- Blits ----
// Source clipped to its image, destination to its image/clip. The pattern is
// the destination DC's brush colour. Returns false for a null source where
// one is needed.
bool BitBlt(TDC& dst, int x, int y, int w, int h, const QImage* src, int sx, int sy, uint32_t rop);
bool BitBlt(TDC& dst, int x, int y, int w, int h, TDC* src, int sx, int sy, uint32_t rop);
// Nearest-neighbour stretch (COLORONCOLOR). A negative extent mirrors along that
// axis: the destination then covers x + w .. x - 1 (and likewise for y and the
// source), with the pixel at the origin side taken from the far source edge.
bool StretchBlt(TDC& dst, int x, int y, int w, int h, const QImage* src, int sx, int sy, int sw, int sh,
                uint32_t rop);
bool StretchBlt(TDC& dst, int x, int y, int w, int h, TDC* src, int sx, int sy, int sw, int sh, uint32_t rop);
// Pattern-only operation with the DC's brush (PATCOPY, PATINVERT, DSTINVERT, BLACKNESS, WHITENESS).
bool PatBlt(TDC& dst, int x, int y, int w, int h, uint32_t rop);

// ---- Packed DIB <-> QImage ----
// Any depth 1/4/8/16/24/32, bottom-up or top-down, BI_RGB or BI_BITFIELDS
// (16 and 32 bits). Result is Format_RGB32; a null image for an invalid DIB
// or an unsupported compression.
QImage DibToImage(const TDib& dib);
// The picture's pixels at the given columns and rows (rows counted from the
// top) as a columns x rows image; null when one lies outside the picture.
QImage DibToImageSampled(const TDib& dib, std::span<const int> columns, std::span<const int> rows);
// bitCount 24 or 32 from any image; 1/4/8 keep an indexed image's colour
// table when it fits (else null TDib); 16 writes 5-5-5. Bottom-up.
TDib ImageToDib(const QImage& image, int bitCount = 24);
// Draws a DIB's source rectangle into the destination rectangle (stretching
// when sizes differ), as SetDIBitsToDevice / StretchDIBits with SRCCOPY.
bool DrawDib(TDC& dc, const TDib& dib, const TRect& src, const TRect& dst);

// ---- Fonts ----
// Installs the face substitutions once per process ("Arial" -> Liberation Sans, ...).
void InstallFontSubstitutions();
// Font from a logical font record (installs the substitutions first).
// Negative height = character height in pixels, positive = cell height, 0 = default.
QFont FontFromLogFont(const LOGFONT& lf);
// Face name as a Qt string (Windows-1252 bytes of the record).
QString LogFontFaceName(const LOGFONT& lf);

// ---- 3-D edges ----
enum : uint32_t {
    BDR_RAISEDOUTER = 0x1,
    BDR_SUNKENOUTER = 0x2,
    BDR_RAISEDINNER = 0x4,
    BDR_SUNKENINNER = 0x8,
    BDR_OUTER = 0x3,
    BDR_INNER = 0xC,
    EDGE_RAISED = BDR_RAISEDOUTER | BDR_RAISEDINNER,
    EDGE_SUNKEN = BDR_SUNKENOUTER | BDR_SUNKENINNER,
    EDGE_ETCHED = BDR_SUNKENOUTER | BDR_RAISEDINNER,
    EDGE_BUMP = BDR_RAISEDOUTER | BDR_SUNKENINNER,
    BF_LEFT = 0x1,
    BF_TOP = 0x2,
    BF_RIGHT = 0x4,
    BF_BOTTOM = 0x8,
    BF_RECT = 0xF,
    BF_MIDDLE = 0x800,
    BF_SOFT = 0x1000,
    BF_ADJUST = 0x2000,
    BF_FLAT = 0x4000,
    BF_MONO = 0x8000,
};
// Draws the edge inside rc with the system 3-D colours; with BF_ADJUST rc
// shrinks by the drawn width. BF_MIDDLE fills the interior with COLOR_3DFACE.
bool DrawEdge(TDC& dc, TRect& rc, uint32_t edge, uint32_t flags);

// ---- Resource bitmaps ----
// Programs register the bitmaps they ship (made by their own code) by number.
void RegisterBitmapResource(int id, std::function<QImage()> maker);
// The bitmap, made on first use and cached; null image when unknown.
QImage LoadBitmapResource(int id);
struct TColorMap {
    COLORREF from;
    COLORREF to;
};
// Replaces each exactly matching colour; others stay.
QImage MapBitmapColors(const QImage& src, std::span<const TColorMap> map);
// The classic 3-D mapping: black -> COLOR_BTNTEXT, grey 128 -> COLOR_BTNSHADOW,
// grey 192 -> COLOR_BTNFACE, white -> COLOR_BTNHIGHLIGHT.
QImage LoadMappedBitmap(int id);

// ---- Window shapes ----
// Winding-rule polygon region.
QRegion PolygonRegion(std::span<const TPoint> pts);
// Shapes the window (setMask); an empty point list leaves nothing visible.
// The region set last is kept on the widget and returned by WindowShape.
void SetWindowShape(QWidget* w, std::span<const TPoint> pts);
QRegion WindowShape(const QWidget* w);

// ---- Printer ----
// The program's single printer, made on first use, deleted at exit.
QPrinter* ThePrinter();
// Print output to a PDF file instead of a printer: SetPrintOutputFile, or
// the environment's QMV_PRINT_TO; an empty name turns it off.
void SetPrintOutputFile(const std::string& nativePath);
std::string PrintOutputFile();
// Points a printer at the output file when one is set; true then.
bool ApplyPrintOutput(QPrinter& printer);
// True when a job has somewhere to go (the output file or a system printer).
bool PrinterAvailable();
// A printer of one's own on the default printer or the output file; null when none.
std::unique_ptr<QPrinter> MakeDefaultPrinter();
// The PDF file a print dialog offers for a printer that has none yet: the whole
// title (a '/' in it becomes '_') with ".pdf" added, in the current folder, or
// in the home folder when the current one lies outside it.
void OfferPdfFileName(QPrinter& printer, const QString& title);

}  // namespace plat
