#include "core/ObjectMemory.h"

#if defined(__SANITIZE_ADDRESS__)
#define QMV_ADDRESS_CHECKS 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define QMV_ADDRESS_CHECKS 1
#endif
#endif

#if !defined(QMV_ADDRESS_CHECKS)
namespace {
// A few sizes, each with a list of freed blocks linked through their first word.
// Plain data, so a thread reaches its cache without an initialisation check.
struct TBlockCache {
    struct Bin {
        std::size_t Size;
        void* Head;
        int Count;
    };
    static constexpr int kBins = 16;
    static constexpr int kMaxPerSize = 256;

    Bin Bins[kBins];
    // Set once the thread's cache is emptied at its end: blocks freed later go straight back.
    bool Closed;

    Bin* Find(std::size_t size) noexcept {
        for (Bin& b : Bins) {
            if (b.Size == size) return &b;
            if (b.Size == 0) return nullptr;
        }
        return nullptr;
    }
};

thread_local TBlockCache cache{};

// Empties the thread's cache when the thread ends; registered with the first bin.
struct TCacheReaper {
    ~TCacheReaper() {
        cache.Closed = true;
        for (TBlockCache::Bin& b : cache.Bins)
            while (b.Head) {
                void* next = *static_cast<void**>(b.Head);
                ::operator delete(b.Head);
                b.Head = next;
            }
    }
};
thread_local TCacheReaper reaper;

TBlockCache::Bin* Claim(std::size_t size) noexcept {
    if (size < sizeof(void*)) return nullptr;
    for (TBlockCache::Bin& b : cache.Bins)
        if (b.Size == 0) {
            static_cast<void>(&reaper);
            b.Size = size;
            return &b;
        }
    return nullptr;
}
}  // namespace
#endif

#if defined(QMV_ADDRESS_CHECKS)
// Address checking sees every block freed.
void* AllocateObjectBlock(std::size_t size) { return ::operator new(size); }
void FreeObjectBlock(void* block, std::size_t size) noexcept {
    static_cast<void>(size);
    ::operator delete(block);
}
#else
void* AllocateObjectBlock(std::size_t size) {
    if (TBlockCache::Bin* b = cache.Closed ? nullptr : cache.Find(size); b && b->Head) {
        void* block = b->Head;
        b->Head = *static_cast<void**>(block);
        --b->Count;
        return block;
    }
    return ::operator new(size);
}

void FreeObjectBlock(void* block, std::size_t size) noexcept {
    if (!block) return;
    TBlockCache::Bin* b = nullptr;
    if (!cache.Closed) {
        b = cache.Find(size);
        if (!b) b = Claim(size);
    }
    if (!b || b->Count >= TBlockCache::kMaxPerSize) {
        ::operator delete(block);
        return;
    }
    *static_cast<void**>(block) = b->Head;
    b->Head = block;
    ++b->Count;
}
#endif
