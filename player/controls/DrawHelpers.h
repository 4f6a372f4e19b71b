#pragma once
// Drawing helpers shared by page objects, backgrounds and dialogs: bitmaps
// fitted into rectangles, 3-D frames, font records, picture loading, window
// outlines and the program's printer.
#include <QFont>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "dib/Dib.h"
#include "foundation/FontData.h"
#include "gdi/FontObject.h"
#include "gdi/Gdi.h"

class QWidget;
class QPrinter;

#pragma pack(push, 1)
struct TDrawDibParams {
    uint8_t Stretch = 0;
    uint8_t OwnPalette = 0;
    uint8_t Fit = 0;
    int32_t HorizontalAlign = 0;  // 0 left, 1 centre, 2 right
    int32_t VerticalAlign = 0;    // 0 top, 1 centre, 2 bottom
    plat::TRect Source;
    plat::TRect Destination;
    uintptr_t DrawDib = 0;
};
#pragma pack(pop)

int32_t RoundToInt(double x);
bool FitSizeKeepAspect(int sw, int sh, int tw, int th, plat::TSize& out);

bool DrawDibBlit(plat::TDC& dc, const plat::TDib* dib, int sl, int st, int sr, int sb, int dl, int dt, int dr, int db,
                 bool stretch, uintptr_t drawDib);
bool DrawDibFitted(plat::TDC& dc, const plat::TDib* dib, TDrawDibParams& params);

void FillRectWithBrush(plat::TDC& dc, const plat::TRect& r, plat::COLORREF brush);
void FillFrameBands(plat::TDC& dc, const plat::TRect& r, int dx, int dy, plat::COLORREF c);
void Draw3DFrame(plat::TDC& dc, const plat::TRect& r, plat::COLORREF face, bool raised);
void DrawBevelFrame(plat::TDC& dc, const plat::TRect& r, plat::TSize bevel, plat::COLORREF face, bool fill, bool raised);
void DrawRectOutline(plat::TDC& dc, const plat::TRect& r);

void InitFontData(TChooseFontDialog::TData& data, int size, bool trueTypeOnly, const char* faceName);
// Sets lfQuality to antialiased and returns the font; the caller owns it.
QFont CreateFontFromData(TChooseFontDialog::TData& data);
// The same for a record's font object, made when first drawn.
void MakeFontFromData(plat::TFontObject& font, TChooseFontDialog::TData& data);

// The picture loader behind LoadDibFromFile. The images library installs its
// loader and its Photo CD settings; without one, Qt's image readers load the file.
struct TPictureLoader {
    std::function<plat::HGlobal(const std::string& fileName)> load;
    std::function<std::pair<int, int>()> getPcdSettings;        // resolution, colour depth
    std::function<void(int resolution, int depth)> setPcdSettings;
    // Told of a named file that cannot be opened (load is not asked then).
    std::function<void(const std::string& fileName)> cannotOpen;
};
void SetPictureLoader(TPictureLoader loader);
const TPictureLoader& InstalledPictureLoader();
// The names of the loader's parts still empty.
std::vector<std::string> EmptySlots(const TPictureLoader& loader);
std::unique_ptr<plat::TDib> LoadDibFromFile(const std::string& fileName);
std::unique_ptr<plat::TDib> LoadDibWithPcdSettings(const std::string& fileName, int resolution, int depth);

// Outline points of a "KONTUR" file image, or nothing for a bad signature or
// a short header. The count is bounded by the points the bytes hold.
std::optional<std::vector<plat::TPoint>> ParseContour(std::span<const uint8_t> bytes);
// Shapes the window by the outline file (a Windows-form path); false when the
// name is empty, the file is missing or its signature is wrong.
bool ApplyWindowContour(const std::string& fileName, QWidget* window);

QPrinter* GetPrinter();
