#include "core/ObjectMemory.h"

namespace {
// A few sizes, each with a list of freed blocks linked through their first word.
class TBlockCache {
public:
    ~TBlockCache() {
        closed_ = true;
        for (Bin& b : bins_)
            while (b.Head) {
                void* next = *static_cast<void**>(b.Head);
                ::operator delete(b.Head, b.Size);
                b.Head = next;
            }
    }

    void* Take(std::size_t size) {
        if (Bin* b = closed_ ? nullptr : Find(size); b && b->Head) {
            void* block = b->Head;
            b->Head = *static_cast<void**>(block);
            --b->Count;
            return block;
        }
        return ::operator new(size);
    }

    void Give(void* block, std::size_t size) noexcept {
        Bin* b = closed_ ? nullptr : Find(size);
        if (!b && !closed_) b = Claim(size);
        if (!b || b->Count >= kMaxPerSize) {
            ::operator delete(block, size);
            return;
        }
        *static_cast<void**>(block) = b->Head;
        b->Head = block;
        ++b->Count;
    }

private:
    struct Bin {
        std::size_t Size = 0;
        void* Head = nullptr;
        int Count = 0;
    };
    static constexpr int kBins = 16;
    static constexpr int kMaxPerSize = 256;

    Bin* Find(std::size_t size) noexcept {
        for (Bin& b : bins_) {
            if (b.Size == size) return &b;
            if (b.Size == 0) return nullptr;
        }
        return nullptr;
    }
    Bin* Claim(std::size_t size) noexcept {
        if (size < sizeof(void*)) return nullptr;
        for (Bin& b : bins_)
            if (b.Size == 0) {
                b.Size = size;
                return &b;
            }
        return nullptr;
    }

    Bin bins_[kBins];
    // Set once the thread's cache is gone: blocks freed later go straight back.
    bool closed_ = false;
};

thread_local TBlockCache cache;
}  // namespace

#if defined(__SANITIZE_ADDRESS__)
// Address checking sees every block freed.
void* AllocateObjectBlock(std::size_t size) { return ::operator new(size); }
void FreeObjectBlock(void* block, std::size_t size) noexcept { ::operator delete(block, size); }
#else
void* AllocateObjectBlock(std::size_t size) { return cache.Take(size); }

void FreeObjectBlock(void* block, std::size_t size) noexcept {
    if (block) cache.Give(block, size);
}
#endif
