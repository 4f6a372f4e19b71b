#pragma once
// A strip of equal pictures drawn with a mask: pixels of the key colour leave
// the destination as it was (mask ANDed in, then the picture ORed in).
#include <QImage>
#include <filesystem>

#include "gdi/Gdi.h"

namespace zapf {

class TImageList {
public:
    TImageList() = default;
    // Loads a strip of count pictures side by side; false when the file is
    // missing or its size does not fit.
    bool Load(const std::filesystem::path& file, int count);
    int Count() const { return count_; }
    int Width() const { return width_; }
    int Height() const { return height_; }
    // Draws picture index with its top-left corner at (x, y); out-of-range
    // indexes draw nothing.
    void Draw(plat::TDC& dc, int index, int x, int y) const;
    QImage Picture(int index) const;

private:
    QImage image_;  // key-coloured parts black
    QImage mask_;   // white where the key colour was, black elsewhere
    int count_ = 0;
    int width_ = 0;
    int height_ = 0;
};

}  // namespace zapf
