/*
 * Cuts a bitmap strip into equal pictures and draws them with see-through parts, Load preparing a
 * picture and a mask that Draw combines with what the target already holds.
 */
#include "ImageList.h"

#include "sys/ImageFile.h"

namespace zapf {
namespace {
constexpr QRgb kKey = qRgb(255, 0, 255);
}

bool TImageList::Load(const std::filesystem::path& file, int count) {
    const QImage img = plat::ReadImageFile(file);
    // The test for count below 1 must precede the remainder, which would divide by zero. A strip
    // 200 wide with count 5 gives pictures of 40, while 201 is refused.
    if (img.isNull() || count < 1 || img.width() % count != 0) {
        *this = TImageList();
        return false;
    }
    image_ = img.convertToFormat(QImage::Format_RGB32);
    mask_ = QImage(image_.size(), QImage::Format_RGB32);
    for (int y = 0; y < image_.height(); ++y) {
        auto* px = reinterpret_cast<QRgb*>(image_.scanLine(y));
        auto* mk = reinterpret_cast<QRgb*>(mask_.scanLine(y));
        for (int x = 0; x < image_.width(); ++x) {
            const bool key = (px[x] & 0xFFFFFF) == (kKey & 0xFFFFFF);
            mk[x] = key ? qRgb(255, 255, 255) : qRgb(0, 0, 0);
            // Black adds nothing when ORed, so the destination shows through.
            if (key) px[x] = qRgb(0, 0, 0);
        }
    }
    count_ = count;
    width_ = image_.width() / count;
    height_ = image_.height();
    return true;
}

void TImageList::Draw(plat::TDC& dc, int index, int x, int y) const {
    if (index < 0 || index >= count_) return;
    plat::BitBlt(dc, x, y, width_, height_, &mask_, index * width_, 0, plat::SRCAND);
    plat::BitBlt(dc, x, y, width_, height_, &image_, index * width_, 0, plat::SRCPAINT);
}

QImage TImageList::Picture(int index) const {
    if (index < 0 || index >= count_) return {};
    return image_.copy(index * width_, 0, width_, height_);
}

}  // namespace zapf
