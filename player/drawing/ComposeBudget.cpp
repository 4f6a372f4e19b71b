/*
 * Accounts for the bytes of composed bitmaps against a limit. TChargedBitmap takes its bytes
 * before it allocates and gives them back in Reset, or at once when the allocation fails. Kept
 * bitmaps count in both used_ and kept_, needed ones in used_ alone.
 */
#include "drawing/ComposeBudget.h"

#include <algorithm>
#include <utility>

bool TComposeBudget::TakeNeeded(size_t bytes) {
    // Compared by subtraction because used_ + bytes could wrap; this relies on used_ staying
    // within limit_.
    if (bytes > limit_ - used_) return false;
    used_ += bytes;
    return true;
}

// With limit 512, 400 used and 100 kept, 60 more fits the kept half (156 left) but is refused:
// (512 - 400) / 2 is 56.
bool TComposeBudget::TakeKept(size_t bytes) {
    // One more bitmap of the size must still fit: the list's frames beyond the kept ones are shown in it.
    if (bytes > limit_ / 2 - kept_ || bytes > (limit_ - used_) / 2) return false;
    used_ += bytes;
    kept_ += bytes;
    return true;
}

void TComposeBudget::Give(size_t bytes, bool kept) {
    used_ -= bytes;
    if (kept) kept_ -= bytes;
}

TComposeBudget& ComposeBudget() {
    static TComposeBudget budget(kComposeBudgetBytes);
    return budget;
}

uint64_t BitmapBytes(int w, int h, QImage::Format format) {
    if (w <= 0 || h <= 0) return 0;
    const uint64_t bits = QImage::toPixelFormat(format).bitsPerPixel();
    // Rows are padded to 32 bits: 3 pixels of 24 bits take (72 + 31) / 32 * 4 = 12 bytes.
    return (uint64_t(w) * bits + 31) / 32 * 4 * uint64_t(h);
}

TComposeShortage TChargedBitmap::Make(int w, int h, QImage::Format format, bool kept) {
    // Freed first, so the old charge does not count against the new bitmap.
    Reset();
    const uint64_t bytes = BitmapBytes(std::max(w, 1), std::max(h, 1), format);
    if (bytes > budget_->Limit()) return TComposeShortage::Budget;
    if (!(kept ? budget_->TakeKept(size_t(bytes)) : budget_->TakeNeeded(size_t(bytes))))
        return TComposeShortage::Budget;
    auto image = std::make_unique<QImage>(std::max(w, 1), std::max(h, 1), format);
    if (image->isNull()) {
        budget_->Give(size_t(bytes), kept);
        return TComposeShortage::Memory;
    }
    image->fill(Qt::black);
    image_ = std::move(image);
    charge_ = size_t(bytes);
    kept_ = kept;
    return TComposeShortage::None;
}

void TChargedBitmap::Reset() {
    if (!image_) return;
    image_.reset();
    budget_->Give(charge_, kept_);
    charge_ = 0;
    kept_ = false;
}

void TChargedBitmap::TakeOver(TChargedBitmap& other) {
    if (&other == this) return;
    Reset();
    image_ = std::move(other.image_);
    charge_ = std::exchange(other.charge_, 0);
    kept_ = std::exchange(other.kept_, false);
    budget_ = other.budget_;
}
