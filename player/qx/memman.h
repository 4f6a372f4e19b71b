#pragma once
// Heap blocks handed out zero-filled and freed all at once.
#include <cstddef>
#include <iosfwd>

struct Segment {
    Segment* next;
    size_t size;  // whole block, header included
};

class MemBaseManager {
public:
    MemBaseManager() = default;
    MemBaseManager(const MemBaseManager&) = delete;
    MemBaseManager& operator=(const MemBaseManager&) = delete;
    ~MemBaseManager();

    // A zero-filled block of size bytes (size > 0), or null when the heap fails.
    void* Alloc(size_t size);
    // Clears and frees every block.
    void FreeAll();
    // Writes the block list with addresses and sizes.
    void Dump(std::ostream& os) const;

    size_t usedMem() const { return usedMem_; }
    int blockCount() const;

protected:
    Segment* blocks_ = nullptr;  // newest first
    size_t usedMem_ = 0;         // bytes held, headers included
};
