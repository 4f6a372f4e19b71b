/*
 * Keeps heap blocks on a singly linked list through a header in front of each, so that one call
 * can wipe and release them together. Callers get the address just behind the header.
 */
#include "memman.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <ios>
#include <ostream>

#include "qx_util.h"

MemBaseManager::~MemBaseManager() { FreeAll(); }

void* MemBaseManager::Alloc(size_t size) {
    QX_ASSERT(size > 0);
    // Without this test the sum below could wrap round and yield a block smaller than asked for.
    if (size > static_cast<size_t>(-1) - sizeof(Segment)) return nullptr;
    const size_t total = size + sizeof(Segment);
    auto* seg = static_cast<Segment*>(std::calloc(1, total));
    if (!seg) return nullptr;
    seg->size = total;
    seg->next = blocks_;
    blocks_ = seg;
    usedMem_ += total;
    return seg + 1;
}

void MemBaseManager::FreeAll() {
    while (blocks_) {
        Segment* seg = blocks_;
        blocks_ = seg->next;
        // The link was read before this, since the wipe also erases the header.
        std::memset(static_cast<void*>(seg), 0, seg->size);
        std::free(seg);
    }
    usedMem_ = 0;
}

int MemBaseManager::blockCount() const {
    int n = 0;
    for (const Segment* s = blocks_; s; s = s->next) ++n;
    return n;
}

void MemBaseManager::Dump(std::ostream& os) const {
    size_t siz = 0;
    int count = 0;
    os << "segmentlist:\n";
    for (const Segment* s = blocks_; s; s = s->next) {
        const auto start = reinterpret_cast<uintptr_t>(s);
        os << std::hex << "  0x" << start << " - 0x" << start + s->size << std::dec << "  " << s->size << '\n';
        siz += s->size;
        ++count;
    }
    os << "- " << siz << " bytes in " << count << " blocks\n";
    QX_ASSERT(siz == usedMem_);
}
