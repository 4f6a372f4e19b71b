#pragma once
// The fill of a book, page or object: none, pattern, colour, gradient or a
// picture (stored in the record or linked by file name).
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "core/FileIO.h"
#include "dib/Dib.h"
#include "gdi/WinTypes.h"

struct TObjectDrawInfo;
namespace plat {
class TDC;
}

// Loads a picture file (name already resolved) as a packed bitmap; null for an
// empty name, a missing file or a failed load. Goes through the drawing
// helpers' loader (SetPictureLoader), which the player points at the picture
// library at start.
std::unique_ptr<plat::TDib> LoadPictureFromFile(const std::string& fileName);

// What a brush of a background paints with: a solid colour or one of the 8x8 patterns.
struct TBrushSpec {
    bool IsPattern = false;
    plat::COLORREF Color = 0;
    int Pattern = 0;
};

// The 8x8 pattern bitmap number n (0..11) as rows of colour indices into
// PatternPalette(); false outside 0..11.
bool GetPatternBits(int n, uint8_t (&rows)[8][8]);
const plat::COLORREF* PatternPalette();  // 16 colours

// Fill kinds of TBackground::Kind.
namespace BackgroundKind {
enum : int16_t {
    None = 0,          // the system window colour
    Pattern = 1,       // an 8x8 pattern brush
    Solid = 2,         // Color1
    Stretched = 3,     // the picture over the whole rectangle
    GradientDown = 4,  // Color1 at the top to Color2 at the bottom
    GradientUp = 5,    // Color2 at the top to Color1 at the bottom
    Tiled = 6,         // the picture at its own size, repeated
};
}  // namespace BackgroundKind

// Bits of TBackground::Flags.
enum : int32_t {
    kBackgroundLinked = 0x1,        // the picture comes from FileName, not the record
    kBackgroundPresenceByte = 0x4,  // set by the writer: a stored picture has a presence byte
};

class TBackground {
public:
    TBackground();
    TBackground(const TBackground& o) { Assign(o); }
    TBackground& operator=(const TBackground& o) { return Assign(o); }
    virtual ~TBackground() = default;

    TBackground& Assign(const TBackground& o);
    virtual void Read(TFile& file);
    virtual void Write(TFile& file);
    // A record nested in another is read and written whole (length and picture).
    void ReadBlock(TFile& file) { Read(file); }
    void WriteBlock(TFile& file) { Write(file); }
    // The stored fields after the length, in file order; a stored picture
    // follows them (Read, Write: its presence is told by the kind, the flags
    // and the record's length, which no field list says).
    template <class V>
    void Fields(V& v) {
        v.Int("Flags", Flags, kBackgroundLinked);
        v.Int("Kind", Kind, BackgroundKind::Solid);
        v.Int("Pattern", Pattern, 0);
        v.Int("Color1", Color1, 0xC0C0C0);
        v.Int("Color2", Color2, 0x00FFFF);
        v.Text("FileName", FileName, "");
        v.Raw("RectHex", Rect);
    }

    void RebuildBrush();
    bool LoadPictureFile();
    void Reload();
    bool HasBrushKind() const { return Kind == BackgroundKind::Pattern || Kind == BackgroundKind::Solid; }
    bool HasPictureKind() const { return Kind == BackgroundKind::Stretched || Kind == BackgroundKind::Tiled; }
    bool HasGradientKind() const { return Kind == BackgroundKind::GradientDown || Kind == BackgroundKind::GradientUp; }

    // Fills rect of the context; offset moves the window-colour fallback.
    void Paint(plat::TDC& dc, const plat::TRect& rect, plat::TPoint offset, bool drawDib) const;
    // The page background during the host window's paint: the context's (0, 0)
    // is the page point info.Origin.
    void PaintPage(const TObjectDrawInfo& info) const;
    // Bands of 8 pixels from the start to the end colour over rect.
    void PaintGradient(plat::TDC& dc, const plat::TRect& rect) const;

    // Band colour i of a gradient over `bands` bands (clamped to 0..255 per channel).
    plat::COLORREF GradientColor(int band, int bands) const;
    static int GradientBands(int height) { return height <= 0 ? 0 : (height + 7) / 8; }

    // The listed members take their defaults from Fields alone.
    int16_t Kind = 0;
    int32_t Length = -1;
    int32_t Flags = 0;
    plat::COLORREF Color1 = 0;
    plat::COLORREF Color2 = 0;
    std::string FileName;
    int16_t Pattern = 0;
    std::optional<TBrushSpec> Brush;
    std::unique_ptr<plat::TDib> Picture;
    uint8_t Rect[16] = {};
};
