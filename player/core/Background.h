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

// Background flag: the picture of kinds 3 and 6 comes from FileName, not from
// the picture stored in the record.
inline constexpr int32_t kBackgroundPictureFromFile = 0x1;

class TBackground {
public:
    TBackground();
    TBackground(const TBackground& o) { Assign(o); }
    TBackground& operator=(const TBackground& o) { return Assign(o); }
    virtual ~TBackground() = default;

    TBackground& Assign(const TBackground& o);
    virtual void Read(TFile& file);
    virtual void Write(TFile& file);

    void RebuildBrush();
    bool LoadPictureFile();
    void Reload();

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

    int16_t Kind = 2;
    int32_t Length = -1;
    int32_t Flags = kBackgroundPictureFromFile;
    plat::COLORREF Color1 = 0xC0C0C0;
    plat::COLORREF Color2 = 0x00FFFF;
    std::string FileName;
    int16_t Pattern = 0;
    std::optional<TBrushSpec> Brush;
    std::unique_ptr<plat::TDib> Picture;
    uint8_t Rect[16] = {};
};
