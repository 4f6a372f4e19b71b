// BT_FBASE: tree nodes as pages of an index file, behind a page cache.
#include <algorithm>
#include <cstring>
#include <new>

#include "BTree.h"
#include "bytes/ByteReader.h"
#include "bytes/ByteWriter.h"
#include "DbLog.h"
#include "foundation/File.h"

namespace {
// Stands at the start of each live buffer; IsNode compares against it and FreeBuffer clears it.
constexpr uint32_t kBufferGuard = 0x1F2E3C4B;
// Node size (2 bytes), free list head, root and record count (4 each); page 1 starts right behind.
constexpr int64_t kFileHeader = 14;
// Charged to BytesCached per buffer on top of NodeSize. GetBuffer and FreeBuffer must use the same
// sum, or the budget drifts.
constexpr int32_t kBufferOverhead = 21;
}  // namespace

// Between calls a buffer is either in held_, in use by the tree, or in ring_, free for reuse.
// cache_ finds it by page number in both states. Page 0 means it holds no page.
struct BT_FBASE::TBuffer {
    uint32_t Guard = kBufferGuard;
    uint32_t Page = 0;
    bool Changed = false;
    bool InRing = false;
    std::list<TBuffer*>::iterator RingPos;
    // The node in memory form, right behind the buffer's bookkeeping.
    TKeyNode* Node() { return reinterpret_cast<TKeyNode*>(this + 1); }
};

// Field order and widths must mirror WriteKeyNode, since nothing in the page marks where a field
// starts.
void ReadKeyNode(std::span<const uint8_t> page, TKeyNode& node) {
    plat::ByteReader r(page);
    node.Count = r.I16();
    for (TKeyEntry& k : node.Records) {
        std::memset(k.Name, 0, sizeof(k.Name));
        r.Read(k.Name, sizeof(k.Name));
        k.RecordRef = r.U32();
        k.Id = r.U32();
        k.Carry = r.U8();
        k.Loaded = r.U8();
    }
    for (TNodeLink& l : node.Links) {
        l.Handle = r.U32();
        l.Count = r.U32();
    }
}

// Serializes into a scratch vector, copies at most page.size() bytes and zeroes the rest, so no
// stale bytes reach the file.
void WriteKeyNode(const TKeyNode& node, std::span<uint8_t> page) {
    std::vector<uint8_t> bytes;
    bytes.reserve(kKeyNodeSize);
    plat::ByteWriter w(bytes);
    w.I16(node.Count);
    for (const TKeyEntry& k : node.Records)
        w.Bytes(std::string_view(k.Name, sizeof(k.Name))).U32(k.RecordRef).U32(k.Id).U8(k.Carry).U8(k.Loaded);
    for (const TNodeLink& l : node.Links) w.U32(l.Handle).U32(l.Count);
    const size_t n = std::min(page.size(), bytes.size());
    std::copy_n(bytes.begin(), n, page.begin());
    std::fill(page.begin() + ptrdiff_t(n), page.end(), uint8_t(0));
}

BT_FBASE::BT_FBASE(int16_t nodeSize, int32_t cacheBudget, int16_t pagesPerExtension, bool writeThrough)
    : NodeSize(nodeSize), CacheBudget(cacheBudget), PagesPerExtension(pagesPerExtension),
      WriteThrough(writeThrough) {}

// The result of Close is lost here; a caller that must know whether the last writes succeeded
// calls Close itself.
BT_FBASE::~BT_FBASE() { Close(); }

// Undoes TBuffer::Node(): the bookkeeping lies sizeof(TBuffer) bytes before the node.
BT_FBASE::TBuffer* BT_FBASE::FromData(const void* data) {
    return reinterpret_cast<TBuffer*>(const_cast<unsigned char*>(static_cast<const unsigned char*>(data)) -
                                      sizeof(TBuffer));
}

bool BT_FBASE::IsOpen() const { return file_ && file_->IsOpen(); }

// Derived from the file length, so writing a page past the end is what makes the count grow. An
// incomplete page at the end is not counted.
uint32_t BT_FBASE::PageCount() const {
    if (!IsOpen()) return 0;
    const int64_t len = file_->Length();
    return len < kFileHeader ? 0 : uint32_t((len - kFileHeader) / NodeSize);
}

bool BT_FBASE::WritePage(uint32_t page, const uint8_t* bytes) {
    // Pages count from 1: with a NodeSize of 100, page 3 starts at 2 * 100 + 14 = 214.
    const int64_t at = int64_t(page - 1) * NodeSize + kFileHeader;
    if (!IsOpen() || file_->Seek(at) != at) {
        DbFileError("SEEK_ERR", "fseek failed");
        return false;
    }
    if (readOnly_ || file_->Write(bytes, size_t(NodeSize)) != NodeSize) {
        DbFileError("WRITE_ERR", "fwrite failed");
        return false;
    }
    return true;
}

bool BT_FBASE::ReadPage(uint32_t page, uint8_t* bytes) {
    if (!IsOpen() || file_->ReadAt(int64_t(page - 1) * NodeSize + kFileHeader, bytes, size_t(NodeSize)) != NodeSize) {
        DbFileError("READ_ERR", "fread failed");
        return false;
    }
    return true;
}

bool BT_FBASE::WriteHeader() {
    std::vector<uint8_t> h;
    h.reserve(kFileHeader);
    // ReadHeader picks these fields up at offsets 0, 2, 6 and 10.
    plat::ByteWriter(h).I16(NodeSize).I32(FreeListHead).U32(Root).U32(RecordCount);
    if (!IsOpen() || file_->Seek(0) != 0) {
        DbFileError("SEEK_ERR", "fseek failed");
        return false;
    }
    if (readOnly_ || file_->Write(h.data(), h.size()) != kFileHeader) {
        DbFileError("WRITE_ERR", "fwrite failed");
        return false;
    }
    // Cleared only after a full write, so a failed header is tried again by the next Flush.
    headerChanged_ = false;
    return true;
}

bool BT_FBASE::ReadHeader() {
    unsigned char h[kFileHeader];
    if (file_->ReadAt(0, h, sizeof(h)) != kFileHeader) {
        DbFileError("READ_ERR", "fread failed");
        return false;
    }
    const plat::ByteReader r(h, sizeof h);
    const int16_t size = r.I16At(0);
    // Every page offset depends on NodeSize, so a file made with another size is refused before
    // its other fields are used.
    if (size != NodeSize) {
        DbError("SIZEINFO_ERR", "mismatched size-information in indexfile");
        return false;
    }
    FreeListHead = r.I32At(2);
    Root = r.U32At(6);
    RecordCount = r.U32At(10);
    headerChanged_ = false;
    return true;
}

// Modes: 0 opens an existing file, 1 also creates it, 2 starts it empty, 3 only reads. Any other
// mode leaves flags at 0 and fails as an open error.
bool BT_FBASE::Open(const std::string& nativePath, int mode) {
    if (file_) {
        DbError("STATUS_ERR", "indexfile already open");
        return false;
    }
    uint32_t flags = 0;
    switch (mode) {
    case 0: flags = TFile::ReadWrite; break;
    case 1: flags = TFile::ReadWrite | TFile::Create; break;
    case 2: flags = TFile::ReadWrite | TFile::Create | TFile::Truncate; break;
    case 3: flags = TFile::ReadOnly; break;
    default: break;
    }
    auto f = std::make_unique<TFile>();
    if (!flags || !f->OpenNative(nativePath, flags)) {
        DbError("OPEN_ERR", "open('" + nativePath + "'," + std::to_string(mode) + ") failed");
        return false;
    }
    file_ = std::move(f);
    name_ = nativePath;
    readOnly_ = mode == 3;
    FreeListHead = 0;
    Root = RecordCount = 0;
    // An empty file that may be written gets a fresh header. Opened with mode 3 it fails in
    // ReadHeader instead, as there is nothing to read.
    const bool ok = (mode != 3 && file_->Length() == 0) ? WriteHeader() : ReadHeader();
    if (!ok) {
        file_.reset();
        name_.clear();
        return false;
    }
    return true;
}

// Buffers are written and freed while the file is still open. Shrink(-1) takes held nodes too, so
// node pointers are invalid afterwards.
bool BT_FBASE::Close() {
    if (!file_) return true;
    bool ok = readOnly_ || Flush();
    ok = Shrink(-1) && ok;
    file_.reset();
    name_.clear();
    return ok;
}

// Writes without evicting: buffers stay cached or held. One failed page does not stop the others,
// and it stays marked as changed.
bool BT_FBASE::Flush() {
    if (!file_) return true;
    bool ok = !headerChanged_ || WriteHeader();
    for (auto& [page, b] : cache_)
        if (b->Changed && !WriteBuffer(b)) ok = false;
    return ok;
}

bool BT_FBASE::WriteBuffer(TBuffer* b) {
    // Without a page there is no place to write to, so the mark is just dropped.
    if (!b->Page) {
        b->Changed = false;
        return true;
    }
    std::vector<uint8_t> page(static_cast<size_t>(NodeSize));
    WriteKeyNode(*b->Node(), page);
    if (!WritePage(b->Page, page.data())) return false;
    b->Changed = false;
    return true;
}

// Takes the buffer out of ring_ and cache_ but not held_; callers pass buffers that are no longer
// in that list.
void BT_FBASE::FreeBuffer(TBuffer* b) {
    if (b->InRing) ring_.erase(b->RingPos);
    if (b->Page) {
        auto it = cache_.find(b->Page);
        if (it != cache_.end() && it->second == b) cache_.erase(it);
    }
    b->Guard = 0;
    // The buffer was built by placement new in raw memory, so destructor and release are separate
    // steps.
    b->~TBuffer();
    ::operator delete(b);
    BytesCached -= NodeSize + kBufferOverhead;
}

// Returns a buffer in neither list and with Page 0; the caller assigns a page or hands it back
// through PutBuffer.
BT_FBASE::TBuffer* BT_FBASE::GetBuffer() {
    auto reuse = [this]() -> TBuffer* {
        if (ring_.empty()) return nullptr;
        TBuffer* b = ring_.front();
        // If the write fails the buffer stays in the ring with its changes, and the caller gets
        // none.
        if (b->Changed && !WriteBuffer(b)) return nullptr;
        ring_.pop_front();
        b->InRing = false;
        if (b->Page) cache_.erase(b->Page);
        b->Page = 0;
        return b;
    };
    // With a budget of 1000 and a NodeSize of 200 each buffer costs 221: four make 884, a fifth
    // would make 1105, so the front of the ring is reused if there is one.
    if (BytesCached + NodeSize + kBufferOverhead > CacheBudget)
        if (TBuffer* b = reuse()) return b;
    // Beyond the budget only while every buffer is held by the tree.
    void* raw = ::operator new(sizeof(TBuffer) + sizeof(TKeyNode), std::nothrow);
    if (!raw) {
        DbError("NOMEM_ERR", "new char[" + std::to_string(NodeSize + kBufferOverhead) + "] failed");
        return reuse();
    }
    auto* b = new (raw) TBuffer;
    BytesCached += NodeSize + kBufferOverhead;
    return b;
}

// At or over budget the released buffer is freed at once, after writing its changes. If that write
// fails it goes into the ring still changed, and false is returned.
bool BT_FBASE::PutBuffer(TBuffer* b) {
    bool ok = true;
    if (BytesCached >= CacheBudget) {
        if (b->Changed) ok = WriteBuffer(b);
        if (ok) {
            FreeBuffer(b);
            return true;
        }
    } else if (b->Changed && WriteThrough) {
        ok = WriteBuffer(b);
    }
    // Buffers without a page go to the front and are reused first. The others queue at the back,
    // so the page released longest ago is evicted before newer ones.
    if (b->Page == 0) {
        ring_.push_front(b);
        b->RingPos = ring_.begin();
    } else {
        ring_.push_back(b);
        b->RingPos = std::prev(ring_.end());
    }
    b->InRing = true;
    return ok;
}

// A negative limit empties everything, held nodes included. Otherwise only ring buffers go, until
// BytesCached is below the limit.
bool BT_FBASE::Shrink(int32_t limit) {
    if (limit < 0) {
        for (TBuffer* b : held_) {
            ring_.push_back(b);
            b->RingPos = std::prev(ring_.end());
            b->InRing = true;
        }
        held_.clear();
        int failures = 0;
        while (!ring_.empty()) {
            TBuffer* b = ring_.front();
            // Counted but freed all the same, so the loop ends even when the file cannot be
            // written.
            if (b->Changed && !WriteBuffer(b)) ++failures;
            FreeBuffer(b);
        }
        return failures == 0;
    }
    while (BytesCached >= limit && !ring_.empty()) {
        TBuffer* b = ring_.front();
        // Here a failed write stops the shrinking and keeps the changed buffer.
        if (b->Changed && !WriteBuffer(b)) return false;
        FreeBuffer(b);
    }
    return true;
}

bool BT_FBASE::SetCacheSize(int32_t limit) {
    const bool ok = ShrinkTo(limit);
    // Stored even when shrinking failed; later GetBuffer and PutBuffer calls work to the new
    // budget.
    CacheBudget = limit;
    return ok;
}

bool BT_FBASE::SetHeader(uint32_t root, uint32_t count) {
    // Unchanged values cause no header write, which matters with WriteThrough.
    if (root == Root && count == RecordCount) return true;
    Root = root;
    RecordCount = count;
    headerChanged_ = true;
    return !WriteThrough || WriteHeader();
}

// Returns a page number, or 0 on failure; 0 is never a valid page.
uint32_t BT_FBASE::AllocPage() {
    if (!IsOpen() || readOnly_) return 0;
    // Free pages form a chain: the header names the first, and the first four bytes of each hold
    // the next, 0 ending it.
    if (FreeListHead != 0) {
        const uint32_t page = uint32_t(FreeListHead);
        // A head beyond the end of the file means a broken chain; following it would hand out a
        // page that does not exist.
        if (page > PageCount()) {
            DbError("INTERNAL_ERR", "damaged index-data in indexfile");
            return 0;
        }
        std::vector<uint8_t> bytes(static_cast<size_t>(NodeSize));
        if (!ReadPage(page, bytes.data())) return 0;
        FreeListHead = plat::ByteReader(bytes.data(), bytes.size()).I32At(0);
        headerChanged_ = true;
        if (WriteThrough && !WriteHeader()) return 0;
        return page;
    }
    const uint32_t n = PageCount();
    const int e = std::max<int>(1, PagesPerExtension);
    std::vector<uint8_t> page(size_t(NodeSize), 0);
    // Adds e pages, chains all but the last and returns the last. With n = 4 and e = 3, page 5
    // links to 0, page 6 links to 5 and becomes the head, and page 7 is returned.
    for (int k = 1; k < e; ++k) {
        plat::StoreLe32(page.data(), uint32_t(FreeListHead));
        if (!WritePage(n + uint32_t(k), page.data())) return 0;
        FreeListHead = int32_t(n + uint32_t(k));
        headerChanged_ = true;
    }
    std::fill(page.begin(), page.end(), 0);
    if (!WritePage(n + uint32_t(e), page.data())) return 0;
    if (WriteThrough && headerChanged_ && !WriteHeader()) return 0;
    return n + uint32_t(e);
}

// Pushes the page on the front of the free chain, so the page freed last is allocated first. Its
// old content is overwritten.
bool BT_FBASE::FreePage(uint32_t page) {
    std::vector<uint8_t> data(size_t(NodeSize), 0);
    plat::StoreLe32(data.data(), uint32_t(FreeListHead));
    if (!WritePage(page, data.data())) return false;
    FreeListHead = int32_t(page);
    headerChanged_ = true;
    return !WriteThrough || WriteHeader();
}

// The node starts out held; it stays in memory until ReleaseNode, FreeNode, Recover or a full
// Shrink.
void* BT_FBASE::NewNode(uint32_t& handle) {
    TBuffer* b = GetBuffer();
    if (!b) return nullptr;
    const uint32_t page = AllocPage();
    if (!page) {
        PutBuffer(b);
        return nullptr;
    }
    // A reused buffer still has the node of its former page.
    std::memset(static_cast<void*>(b->Node()), 0, sizeof(TKeyNode));
    b->Page = page;
    // The page on file is blank or holds a free-list link, so the node must be written even if the
    // caller changes nothing.
    b->Changed = true;
    cache_[page] = b;
    held_.push_back(b);
    handle = page;
    return b->Node();
}

// Takes only a held node; one already released is refused, as its buffer belongs to the ring.
bool BT_FBASE::FreeNode(void* data) {
    if (!IsNode(data)) return false;
    TBuffer* b = FromData(data);
    if (b->InRing) {
        DbError("INTERNAL_ERR", "node " + std::to_string(b->Page) + " already cached");
        return false;
    }
    held_.erase(std::remove(held_.begin(), held_.end(), b), held_.end());
    const uint32_t page = b->Page;
    cache_.erase(page);
    // Page and mark are cleared before PutBuffer, which could otherwise write the old node over
    // the free-list link FreePage puts there.
    b->Page = 0;
    b->Changed = false;
    const bool ok = FreePage(page);
    PutBuffer(b);
    return ok;
}

// Each page has at most one buffer, so repeated calls for a handle return the same memory while it
// is cached.
void* BT_FBASE::GetNode(uint32_t handle) {
    if (!IsOpen()) return nullptr;
    if (handle == 0 || handle > PageCount()) {
        DbError("INTERNAL_ERR", "damaged index-data in indexfile");
        return nullptr;
    }
    auto it = cache_.find(handle);
    if (it != cache_.end()) {
        TBuffer* b = it->second;
        // Holds are not counted: however often a node was fetched, a single ReleaseNode gives it
        // back.
        if (b->InRing) {
            ring_.erase(b->RingPos);
            b->InRing = false;
            held_.push_back(b);
        }
        return b->Node();
    }
    TBuffer* b = GetBuffer();
    if (!b) return nullptr;
    std::vector<uint8_t> page(static_cast<size_t>(NodeSize));
    // Read into a scratch page first, so a failed read leaves the buffer without a page and
    // PutBuffer offers it for reuse.
    if (!ReadPage(handle, page.data())) {
        PutBuffer(b);
        return nullptr;
    }
    ReadKeyNode(page, *b->Node());
    b->Page = handle;
    b->Changed = false;
    cache_[handle] = b;
    held_.push_back(b);
    return b->Node();
}

// The caller must not use the pointer afterwards: PutBuffer may free the buffer, and later calls
// may fill it with another page.
bool BT_FBASE::ReleaseNode(void* data, bool changed) {
    if (!IsNode(data)) return false;
    TBuffer* b = FromData(data);
    if (b->InRing) return true;
    if (changed) b->Changed = true;
    held_.erase(std::remove(held_.begin(), held_.end(), b), held_.end());
    return PutBuffer(b);
}

uint32_t BT_FBASE::NodeHandle(const void* data) const { return IsNode(data) ? FromData(data)->Page : 0; }

// Only sets the mark; the write follows at Flush, on release or on eviction.
void BT_FBASE::MarkDirty(void* data) {
    if (IsNode(data)) FromData(data)->Changed = true;
}

// Looks at the memory just before the node, so a non-null pointer must come from NewNode or
// GetNode and its buffer must still exist.
bool BT_FBASE::IsNode(const void* data) const { return data && FromData(data)->Guard == kBufferGuard; }

// Gives back every node the tree still holds and logs each one. False means there were such nodes
// or a write failed.
bool BT_FBASE::Recover() {
    bool ok = !headerChanged_ || readOnly_ || WriteHeader();
    const bool none = held_.empty();
    while (!held_.empty()) {
        TBuffer* b = held_.back();
        held_.pop_back();
        DbError("INTERNAL_ERR", "unreturned node " + std::to_string(b->Page));
        if (!PutBuffer(b)) ok = false;
    }
    return none && ok;
}
