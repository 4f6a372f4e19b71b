#pragma once
// MTREE: a B-tree of key records ordered by name that counts the records below
// every link, so a record is reached by position as fast as by name. Nodes live
// in a node store: BT_MBASE in memory (handles are slot numbers) or BT_FBASE,
// fixed-size pages of an index file behind a page cache (handles are page numbers).
#include <cstdint>
#include <list>
#include <span>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "KeyEntry.h"

class TFile;

constexpr int kNodeRecords = 64;
constexpr int kNodeMinimum = 32;
constexpr int kMaxTreePath = 64;

#pragma pack(push, 1)
struct TNodeLink {
    uint32_t Handle = 0;  // 0: no child
    uint32_t Count = 0;   // records in that child's subtree
};
template <class Record>
struct TTreeNode {
    int16_t Count;
    Record Records[kNodeRecords];
    TNodeLink Links[kNodeRecords + 1];
};
#pragma pack(pop)
using TKeyNode = TTreeNode<TKeyEntry>;
// Bytes of a key node on file: count, the records, the links.
inline constexpr size_t kKeyNodeSize = 2 + kNodeRecords * kKeyEntrySize + (kNodeRecords + 1) * 8;
static_assert(kKeyNodeSize == 5258 && sizeof(TKeyNode) == kKeyNodeSize);

// A key node from the bytes of an index-file page and back, field by field
// (little-endian); bytes past a short page read as zero, a short page gets
// what fits.
void ReadKeyNode(std::span<const uint8_t> page, TKeyNode& node);
void WriteKeyNode(const TKeyNode& node, std::span<uint8_t> page);

// What a tree asks of the place that keeps its nodes.
class TNodeStore {
public:
    virtual ~TNodeStore() = default;
    virtual void GetHeader(uint32_t& root, uint32_t& count) = 0;
    virtual bool SetHeader(uint32_t root, uint32_t count) = 0;
    // A new zeroed node, held; null on failure.
    virtual void* NewNode(uint32_t& handle) = 0;
    // Gives a held node back for good.
    virtual bool FreeNode(void* data) = 0;
    // The node of a handle, held; null on failure.
    virtual void* GetNode(uint32_t handle) = 0;
    // Gives a held node back; false when writing it failed.
    virtual bool ReleaseNode(void* data, bool changed) = 0;
    virtual uint32_t NodeHandle(const void* data) const = 0;
    virtual void MarkDirty(void* data) = 0;
    virtual bool IsNode(const void* data) const = 0;
    // After a failed tree operation: takes back every node still held.
    virtual bool Recover() = 0;
};

// In-memory node store: a guard and the slot number before each node.
class BT_MBASE : public TNodeStore {
public:
    explicit BT_MBASE(int16_t nodeSize = int16_t(sizeof(TKeyNode))) : NodeSize(nodeSize) {}
    ~BT_MBASE() override { FreeAll(); }
    BT_MBASE(const BT_MBASE&) = delete;
    BT_MBASE& operator=(const BT_MBASE&) = delete;

    void GetHeader(uint32_t& root, uint32_t& count) override { root = Root, count = RecordCount; }
    bool SetHeader(uint32_t root, uint32_t count) override {
        Root = root, RecordCount = count;
        return true;
    }
    void* NewNode(uint32_t& handle) override;
    bool FreeNode(void* data) override;
    void* GetNode(uint32_t handle) override;
    bool ReleaseNode(void*, bool) override { return true; }
    uint32_t NodeHandle(const void* data) const override;
    void MarkDirty(void*) override {}
    bool IsNode(const void* data) const override;
    bool Recover() override { return true; }
    void FreeAll();

    int16_t NodeSize;
    int64_t BytesInUse = 0;
    uint32_t Root = 0, RecordCount = 0;
    // Set to make the next allocations fail (tests of the failure paths).
    int FailAfter = -1;

private:
    std::vector<unsigned char*> slots_;  // slot i holds handle i + 1
    std::vector<uint32_t> free_;
};

// Index-file node store of key nodes: a 14-byte header (node size, free-list
// head, root, record count), then pages of the node size from page 1 on. The
// cache holds nodes in memory form; pages are converted on reading and writing.
class BT_FBASE : public TNodeStore {
public:
    BT_FBASE(int16_t nodeSize = int16_t(sizeof(TKeyNode)), int32_t cacheBudget = 64 * 5279,
             int16_t pagesPerExtension = 1, bool writeThrough = false);
    ~BT_FBASE() override;
    BT_FBASE(const BT_FBASE&) = delete;
    BT_FBASE& operator=(const BT_FBASE&) = delete;

    // 0 update existing, 1 update or create, 2 create (empty), 3 read-only.
    bool Open(const std::string& nativePath, int mode);
    bool Close();
    bool Flush();
    bool Shrink(int32_t limit);
    bool ShrinkTo(int32_t limit) { return Shrink(limit < 0 ? 0 : limit); }
    bool SetCacheSize(int32_t limit);
    bool IsOpen() const;
    uint32_t PageCount() const;

    void GetHeader(uint32_t& root, uint32_t& count) override { root = Root, count = RecordCount; }
    bool SetHeader(uint32_t root, uint32_t count) override;
    void* NewNode(uint32_t& handle) override;
    bool FreeNode(void* data) override;
    void* GetNode(uint32_t handle) override;
    bool ReleaseNode(void* data, bool changed) override;
    uint32_t NodeHandle(const void* data) const override;
    void MarkDirty(void* data) override;
    bool IsNode(const void* data) const override;
    bool Recover() override;

    // The page allocator and its free list (page numbers from 1; 0 = failure).
    uint32_t AllocPage();
    bool FreePage(uint32_t page);
    int32_t FreeHead() const { return FreeListHead; }

    int16_t NodeSize;
    int32_t CacheBudget;
    int32_t BytesCached = 0;
    int16_t PagesPerExtension;
    bool WriteThrough;

private:
    struct TBuffer;
    TBuffer* GetBuffer();
    bool PutBuffer(TBuffer* b);
    bool WriteBuffer(TBuffer* b);
    bool WriteHeader();
    bool ReadHeader();
    bool WritePage(uint32_t page, const uint8_t* bytes);
    bool ReadPage(uint32_t page, uint8_t* bytes);
    void FreeBuffer(TBuffer* b);
    static TBuffer* FromData(const void* data);

    std::unique_ptr<TFile> file_;
    std::string name_;
    bool readOnly_ = false;
    bool headerChanged_ = false;
    int32_t FreeListHead = 0;
    uint32_t Root = 0, RecordCount = 0;
    std::unordered_map<uint32_t, TBuffer*> cache_;
    std::list<TBuffer*> ring_;  // released buffers, least recently used first
    std::vector<TBuffer*> held_;
};

// Search modes of Find and Insert.
enum : int {
    kFindAny = 0,
    kFindFirst = -1,
    kFindLast = 1,
    kFindFirstOrBefore = -2,
    kFindLastOrAfter = 2,
    kFindBefore = -3,
    kFindAfter = 3,
};

template <class Record>
class MTREE {
public:
    // An empty tree in its own in-memory store.
    MTREE();
    // A tree over another store (its header gives root and record count).
    explicit MTREE(TNodeStore& store);
    ~MTREE();
    MTREE(const MTREE&) = delete;
    MTREE& operator=(const MTREE&) = delete;

    void Clear();
    uint32_t Count() const { return RecordCount; }
    bool GetKeyEntry(int64_t i, Record& out);
    bool SetKeyEntry(int64_t i, const Record& record);
    // Positive modes place after the last equal name, the others before the first.
    bool Insert(const Record& record, int mode, uint32_t* position = nullptr);
    bool Find(std::string_view name, int mode, Record* out = nullptr, uint32_t* position = nullptr);
    bool Extract(std::string_view name, int mode, Record* out = nullptr, uint32_t* position = nullptr);
    // -1: the last record.
    bool RemoveAt(int64_t i, Record* out = nullptr);

    // Shape checks for tests: every node's count and subtree counts; false
    // (with the first fault in `fault`) when a rule of the tree is broken.
    bool Check(std::string* fault = nullptr);
    uint32_t Root() const { return RootHandle; }
    TNodeStore& Store() { return *store_; }

private:
    using TNode = TTreeNode<Record>;
    struct TStep {
        TNode* Node;
        int Pos;
    };
    TNode* Fetch(uint32_t handle);
    TNode* Create(uint32_t& handle);
    void Drop(TNode* node);
    bool ReleaseAll(bool ok);
    bool Fail();
    bool Bound(std::string_view name, bool upper, uint32_t& rank, int64_t* firstMet);
    bool LastName(std::string& name);
    bool SeekIndex(uint32_t i);
    bool DescendForInsert(uint32_t rank);
    bool InsertAtPath(const Record& record);
    bool DeleteAtPath();
    bool Select(std::string_view name, int mode, uint32_t& rank);
    static uint32_t SubtreeCount(const TNode& node);
    bool CheckNode(uint32_t handle, int depth, int& leafDepth, uint32_t& count, bool root, std::string& fault);

    std::unique_ptr<BT_MBASE> own_;
    TNodeStore* store_;
    uint32_t RootHandle = 0;
    uint32_t RecordCount = 0;
    std::vector<TStep> path_;
    std::vector<TNode*> held_;
};

extern template class MTREE<TKeyEntry>;
