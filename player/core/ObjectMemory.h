#pragma once
// Storage of page objects and their data records. Loading a page frees the
// previous page's objects and makes much the same kinds again, so freed blocks
// are kept per size (per thread, a bounded number) and handed out again.
#include <cstddef>
#include <new>

void* AllocateObjectBlock(std::size_t size);
void FreeObjectBlock(void* block, std::size_t size) noexcept;

// Class allocation functions of the object and data base classes; every
// derived kind takes its blocks from the cache.
#define QMV_CACHED_OBJECT_STORAGE                                                                  \
    static void* operator new(std::size_t size) { return AllocateObjectBlock(size); }             \
    static void operator delete(void* block, std::size_t size) noexcept { FreeObjectBlock(block, size); } \
    static void* operator new(std::size_t size, std::align_val_t align) { return ::operator new(size, align); } \
    static void operator delete(void* block, std::size_t size, std::align_val_t align) noexcept {  \
        static_cast<void>(size);                                                                   \
        ::operator delete(block, align);                                                     \
    }
