#pragma once
// A pool on MemBaseManager: requests are cut from segments of a fixed size and
// live until the pool goes.
#include <cstddef>

#include "memman.h"

constexpr size_t MEM_ALIGN(size_t n) { return (n + 3) & ~size_t(3); }

class MemStack : public MemBaseManager {
public:
    // segmentSiz: bytes per segment, header included; largeLimit: while more than
    // this many bytes are left, requests get blocks of their own (0: never).
    explicit MemStack(size_t segmentSiz, size_t largeLimit = 0);
    ~MemStack();

    // Zero-filled memory of size bytes raised to a multiple of 4, placed at a
    // multiple of align inside its segment; null when the heap fails.
    void* Alloc(size_t size, size_t align = 4);

    size_t segmentSize() const { return segSize_; }
    size_t bytesLeft() const { return left_; }

protected:
    void* NewSegment(size_t size);

private:
    size_t segSize_;     // usable bytes of a segment
    size_t largeLimit_;
    char* pos_ = nullptr;
    size_t left_ = 0;
};
