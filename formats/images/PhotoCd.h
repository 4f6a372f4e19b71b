#pragma once
// Photo CD pictures: a small library answering the calls the loader makes
// (Base/16, Base/4 and Base images decoded from their luminance and chroma
// rows), and TKPCD, which drives it for one load.
#include "dib/Dib.h"

#include <cstdint>
#include <span>
#include <string>

namespace img {

using PCDhandle = uint32_t;
using PCDpalette = uint32_t;

// Library calls; 0 is success.
// A Windows-form path.
int16_t PCDopen(const std::string& winPath, PCDhandle* handle);
// The same on bytes already in memory (the bytes are copied).
int16_t PCDopenMemory(std::span<const uint8_t> bytes, PCDhandle* handle);
int16_t PCDgetCount(PCDhandle handle, uint32_t* steps, uint16_t* count);
int16_t PCDgetRotation(PCDhandle handle, uint32_t* rotation);
int16_t PCDsetTransform(PCDhandle handle, uint32_t rotation);
int16_t PCDsetResolution(PCDhandle handle, int step);
int16_t PCDsetFormat(PCDhandle handle, int format);
int16_t PCDsetPalette(PCDhandle handle, PCDpalette palette);
int16_t PCDloadImage(PCDhandle handle, int reserved, plat::HGlobal* picture);
int16_t PCDfreeBitmap(plat::HGlobal& picture);
int16_t PCDclose(PCDhandle handle);
// A table of Y, C1, C2 triples, or (table null) a red-green-blue cube of the given bits.
int16_t PCDcreatePalette(const uint8_t* table, int tableIsYcc, int a2, int entries, int a4, int redBits,
                         int greenBits, int blueBits, int a8, int a9, int a10, PCDpalette* palette);
int16_t PCDfreePalette(PCDpalette palette);

// Process-wide resolution and format handed to every Photo CD load.
extern int16_t PcdResolution;
extern int16_t PcdFormat;

// The two palettes of the palette formats, made on first use.
struct TKPDCPaletteManager {
    PCDpalette palette256 = 0;
    PCDpalette palette16 = 0;
    static TKPDCPaletteManager& Instance();
    ~TKPDCPaletteManager();

private:
    TKPDCPaletteManager();
};

class TKPCD {
public:
    TKPCD() = default;
    explicit TKPCD(const std::string& path) { Load(path); }
    virtual ~TKPCD();
    TKPCD(const TKPCD&) = delete;
    TKPCD& operator=(const TKPCD&) = delete;

    bool Load(const std::string& path);
    // As the picture loader reads: at the process-wide resolution and format;
    // kErrNone or kErrNoCode.
    int LoadByName(const std::string& winPath);
    plat::HGlobal TakeBlock() { return std::move(picture); }
    bool LoadMemory(std::span<const uint8_t> bytes);
    bool HasResolution(PCDhandle handle, int step) const;

    int resolution = 3;
    int fallback = 2;
    int format = 2;
    PCDhandle handle = 0;
    plat::HGlobal picture;
    PCDpalette palette = 0;

private:
    bool LoadOpened();
};

}  // namespace img
