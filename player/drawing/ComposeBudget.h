#pragma once
// One memory budget for the composed bitmaps that all animations hold at once.
#include <QImage>

#include <cstddef>
#include <cstdint>
#include <memory>

// 512 MiB. A list needs two bitmaps of its area to show any frame (the saved
// background and the composed frame); the largest GIF screen the readers take
// (8192 x 8192) needs 256 MiB for each. Frames kept composed between showings
// may fill half of it: a hundred 640 x 480 frames (117 MiB) stay whole.
inline constexpr size_t kComposeBudgetBytes = size_t(512) << 20;

class TComposeBudget {
public:
    explicit TComposeBudget(size_t limit) : limit_(limit) {}
    // A bitmap needed to show a frame at all: any part of the budget.
    bool TakeNeeded(size_t bytes);
    // A frame kept composed: only while the kept frames stay within half the budget
    // and one more bitmap of the size still fits, so that this list and the others
    // on the page can still show the frames they do not keep.
    bool TakeKept(size_t bytes);
    void Give(size_t bytes, bool kept);
    size_t Limit() const { return limit_; }
    size_t Used() const { return used_; }
    size_t Kept() const { return kept_; }

private:
    size_t limit_;
    size_t used_ = 0;
    size_t kept_ = 0;
};

// The player's budget (kComposeBudgetBytes).
TComposeBudget& ComposeBudget();

// Bytes of a bitmap of w x h pixels in the format.
uint64_t BitmapBytes(int w, int h, QImage::Format format);

enum class TComposeShortage { None, Budget, Memory };

// A bitmap charged to a budget while it lives.
class TChargedBitmap {
public:
    explicit TChargedBitmap(TComposeBudget* budget = &ComposeBudget()) : budget_(budget) {}
    ~TChargedBitmap() { Reset(); }
    TChargedBitmap(const TChargedBitmap&) = delete;
    TChargedBitmap& operator=(const TChargedBitmap&) = delete;

    // A black bitmap of w x h in the format; what was short when there is none.
    TComposeShortage Make(int w, int h, QImage::Format format, bool kept);
    void Reset();
    // Takes over the other's bitmap and charge (both of one budget).
    void TakeOver(TChargedBitmap& other);
    // The slot for the composing functions, which fill but never replace a bitmap made here.
    std::unique_ptr<QImage>& Slot() { return image_; }
    QImage* get() const { return image_.get(); }
    explicit operator bool() const { return bool(image_); }
    bool IsKept() const { return kept_; }
    TComposeBudget* Budget() const { return budget_; }
    // Another budget for a bitmap not made yet.
    void SetBudget(TComposeBudget* budget) {
        if (!image_) budget_ = budget;
    }

private:
    TComposeBudget* budget_;
    std::unique_ptr<QImage> image_;
    size_t charge_ = 0;
    bool kept_ = false;
};
