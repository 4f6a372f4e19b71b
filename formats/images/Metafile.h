#pragma once
// Windows metafiles (plain and placeable .WMF) and enhanced metafiles (.EMF):
// recognition, size in pixels, palette, and playback on a QPainter through our
// own record interpreter.
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include <QRect>
#include <QRgb>

#include "dib/Dib.h"
#include "fs/MappedFile.h"

class QPainter;

namespace img {

// Placeable header key and enhanced-metafile signature.
inline constexpr uint32_t kPlaceableKey = 0x9AC6CDD7;
inline constexpr uint32_t kEmfSignature = 0x464D4520;

uint16_t PlaceableChecksum(const uint8_t* header22);

// The file routines of the metafile library: a file mapped whole for reading,
// or `size` bytes of it for writing by a creation rule. Mapping names have no
// meaning here; they are taken and not used.
using TMappedFile = plat::MappedFile;
bool MapFileForReading(const std::string& winPath, const std::string& mappingName, TMappedFile& file);
bool MapFileForWriting(const std::string& winPath, const std::string& mappingName, TMappedFile& file,
                       plat::Disposition disposition, size_t size);
void UnmapFile(TMappedFile& file);

class TWMF {
public:
    TWMF() = default;
    explicit TWMF(const std::string& path) { Load(path); }

    // A Windows-form path.
    bool Load(const std::string& winPath);
    bool LoadMemory(std::span<const uint8_t> bytes);
    void Free();

    // Plays the picture into its own frame (0, 0, Width, Height) scaled to
    // `target`; 0 without a metafile.
    int Play(QPainter& painter, const QRect& target) const;

    bool Loaded() const { return loaded_; }
    int Width() const { return width_; }
    int Height() const { return height_; }
    bool Enhanced() const { return enhanced_; }
    // Picture extent in hundredths of a millimetre (the frame).
    int FrameWidth() const { return frameW_; }
    int FrameHeight() const { return frameH_; }
    const std::vector<QRgb>& Palette() const { return palette_; }

    // Pixels per inch of the reference screen that Windows metafiles are sized for.
    static constexpr int kScreenDpi = 96;

    // The picture as a Windows metafile (from its 18-byte header on) with the
    // box and units per inch of a placeable header; an enhanced metafile comes
    // out as one picture record of its rendering, in thousandths of an inch or,
    // when those overflow 16 bits, in pixels. Empty when nothing is loaded.
    std::vector<uint8_t> WindowsMetafileBits(QRect& box, int& unitsPerInch) const;

private:
    bool loaded_ = false;
    bool enhanced_ = false;
    int width_ = 0, height_ = 0;
    int frameW_ = 0, frameH_ = 0;
    // Windows metafile: the records (from the 18-byte header on) and the
    // default window (the placeable box, or the first window extent).
    std::vector<uint8_t> bytes_;
    QRect window_;
    // Enhanced metafile: frame in reference-device pixels.
    double frameLeftPx_ = 0, frameTopPx_ = 0;
    double devPerMmX_ = 96 / 25.4, devPerMmY_ = 96 / 25.4;
    std::vector<QRgb> palette_;
};

// Writes the picture as a placeable Windows metafile (22-byte header, then the
// metafile); false for an empty path, nothing loaded, a box that 16-bit
// coordinates cannot hold or a file that cannot be written.
bool SaveAsPlaceableMetafile(const TWMF& metafile, const std::string& winPath);

// A metafile played on a white 24-bit picture of its own size; null when it has no area.
plat::HGlobal RenderMetafile(const TWMF& wmf);

// The metafile reader the picture loader runs: the file rendered (RenderMetafile).
class TMetafileReader {
public:
    int LoadByName(const std::string& winPath);  // kErrNone or kErrNoCode
    plat::HGlobal TakeBlock() { return std::move(block_); }

private:
    plat::HGlobal block_;
};

}  // namespace img
