/*
 * Serves small requests by moving a cursor through the current segment and falls back to
 * NewSegment when the rest is too short. A request that gets a block of its own leaves the cursor
 * where it was, so the current segment stays in use.
 */
#include "memstack.h"

#include <cstdint>

#include "qx_util.h"

MemStack::MemStack(size_t segmentSiz, size_t largeLimit) : largeLimit_(MEM_ALIGN(largeLimit)) {
    QX_ASSERT(segmentSiz > MEM_ALIGN(sizeof(Segment)));
    // With a 16-byte header, 1024 gives 1008 usable bytes, and the base adds the header back.
    segSize_ = MEM_ALIGN(segmentSiz) - MEM_ALIGN(sizeof(Segment));
}

MemStack::~MemStack() {
    segSize_ = 0;
    largeLimit_ = 0;
    pos_ = nullptr;
    left_ = 0;
    FreeAll();
}

void* MemStack::Alloc(size_t size, size_t align) {
    QX_ASSERT(size > 0 && align > 0 && (align & (align - 1)) == 0);
    size = MEM_ALIGN(size);
    // The size cap keeps pad + size from wrapping.
    if (size < size_t(1) << 40 && pos_) {
        const size_t pad = (align - reinterpret_cast<uintptr_t>(pos_) % align) % align;
        if (pad + size <= left_) {
            char* p = pos_ + pad;
            pos_ = p + size;
            left_ -= pad + size;
            return p;
        }
    }
    return NewSegment(size);
}

void* MemStack::NewSegment(size_t size) {
    // Block starts are aligned for any type.
    if (size > segSize_ || (largeLimit_ != 0 && left_ > largeLimit_)) return MemBaseManager::Alloc(size);
    void* seg = MemBaseManager::Alloc(segSize_);
    if (!seg) {
        pos_ = nullptr;
        left_ = 0;
        return nullptr;
    }
    pos_ = static_cast<char*>(seg) + size;
    left_ = segSize_ - size;
    return seg;
}
