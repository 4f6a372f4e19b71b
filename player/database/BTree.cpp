/*
 * Keeps records sorted by name in a B-tree whose links also carry the number of records below
 * them, so a record can be reached by name or by position. Nodes come from a TNodeStore, either
 * the in-memory BT_MBASE or one handed in by the caller. An operation turns a name into a rank,
 * walks down to that rank while noting the steps in path_, changes the nodes on the path and
 * writes the header. Nodes fetched on the way collect in held_ until ReleaseAll gives them back,
 * and a failed step goes through Fail, which also lets the store recover.
 */
#include "BTree.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "DbLog.h"
#include "text/Collate.h"

// The order of every tree rests on this comparison. A change to it makes the searches miss records
// in trees that were sorted under the old order.
int CompareKeyNames(std::string_view a, std::string_view b) { return plat::CompareGerman(a, b); }

// ---- BT_MBASE ---------------------------------------------------------------

namespace {
constexpr uint32_t kMemGuard = 0x1F2E3C5B;
constexpr size_t kMemHeader = 12;  // guard, handle, spare
}  // namespace

// Handles are slot index plus one, so 0 can mean "no node", and freed slots are used again first.
// The block is zero-filled, which the tree relies on for an empty count and empty links. FailAfter
// limits the allocations: with 2, two succeed and the third fails; a negative value sets no limit.
void* BT_MBASE::NewNode(uint32_t& handle) {
    unsigned char* block = nullptr;
    if (FailAfter != 0) block = new (std::nothrow) unsigned char[size_t(NodeSize) + kMemHeader]();
    if (FailAfter > 0) --FailAfter;
    if (!block) {
        DbError("NOMEM_ERR", "new char[" + std::to_string(NodeSize + kMemHeader) + "] failed");
        return nullptr;
    }
    uint32_t slot;
    if (!free_.empty()) {
        slot = free_.back();
        free_.pop_back();
        slots_[slot] = block;
    } else {
        slot = uint32_t(slots_.size());
        slots_.push_back(block);
    }
    handle = slot + 1;
    std::memcpy(block, &kMemGuard, 4);
    std::memcpy(block + 4, &handle, 4);
    // Only the node size is counted, not the 12 header bytes; FreeNode subtracts the same amount.
    BytesInUse += NodeSize;
    return block + kMemHeader;
}

// The slot is emptied and its index goes to free_, so GetNode returns null for the handle until
// NewNode hands it out again.
bool BT_MBASE::FreeNode(void* data) {
    if (!IsNode(data)) return false;
    unsigned char* block = static_cast<unsigned char*>(data) - kMemHeader;
    const uint32_t handle = NodeHandle(data);
    slots_[handle - 1] = nullptr;
    free_.push_back(handle - 1);
    std::memset(static_cast<void*>(block), 0, 4);
    delete[] block;
    BytesInUse -= NodeSize;
    return true;
}

void* BT_MBASE::GetNode(uint32_t handle) {
    if (handle == 0 || handle > slots_.size() || !slots_[handle - 1]) return nullptr;
    return slots_[handle - 1] + kMemHeader;
}

// Reads the handle that NewNode stored 4 bytes into the header. The guard is not looked at here,
// so data must be null, which gives 0, or a node of this store.
uint32_t BT_MBASE::NodeHandle(const void* data) const {
    uint32_t handle = 0;
    if (data) std::memcpy(&handle, static_cast<const unsigned char*>(data) - kMemHeader + 4, 4);
    return handle;
}

// Tells a node by the guard in front of it, so the 12 bytes before a non-null pointer must be
// readable.
bool BT_MBASE::IsNode(const void* data) const {
    if (!data) return false;
    uint32_t guard = 0;
    std::memcpy(&guard, static_cast<const unsigned char*>(data) - kMemHeader, 4);
    return guard == kMemGuard;
}

// Freed slots hold null, which delete[] accepts. Handles start again from 1 afterwards, so handles
// and node pointers from before must not be kept.
void BT_MBASE::FreeAll() {
    for (unsigned char* block : slots_) delete[] block;
    slots_.clear();
    free_.clear();
    BytesInUse = 0;
    Root = RecordCount = 0;
}

// ---- MTREE ------------------------------------------------------------------

namespace {
void DamagedIndex() { DbError("INTERNAL_ERR", "damaged index-data in indexfile"); }
void TooDeep() { DbError("DEEP_ERR", "tree too deep"); }
}  // namespace

// The node size is passed as int16_t, so a TNode must not grow beyond 32767 bytes.
template <class R>
MTREE<R>::MTREE() : own_(std::make_unique<BT_MBASE>(int16_t(sizeof(TNode)))), store_(own_.get()) {}

// The store is not owned and must outlive the tree, whose destructor still gives nodes back to it.
template <class R>
MTREE<R>::MTREE(TNodeStore& store) : store_(&store) {
    store.GetHeader(RootHandle, RecordCount);
}

// Nodes are released before FreeAll, because held_ points into the blocks that FreeAll deletes.
template <class R>
MTREE<R>::~MTREE() {
    ReleaseAll(true);
    if (own_) own_->FreeAll();
}

template <class R>
typename MTREE<R>::TNode* MTREE<R>::Fetch(uint32_t handle) {
    auto* n = static_cast<TNode*>(store_->GetNode(handle));
    if (!n) return nullptr;
    // A node fetched twice is listed once, so it is released once. It is listed before its count
    // is checked, so a damaged node is given back too.
    if (std::find(held_.begin(), held_.end(), n) == held_.end()) held_.push_back(n);
    if (n->Count < 0 || n->Count > kNodeRecords) {
        DamagedIndex();
        return nullptr;
    }
    return n;
}

// Callers fill in only the parts they use, so the store has to hand out zeroed nodes.
template <class R>
typename MTREE<R>::TNode* MTREE<R>::Create(uint32_t& handle) {
    auto* n = static_cast<TNode*>(store_->NewNode(handle));
    if (n) held_.push_back(n);
    return n;
}

template <class R>
void MTREE<R>::Drop(TNode* node) {
    // The node leaves held_ first, or ReleaseAll would later give back a freed node.
    held_.erase(std::remove(held_.begin(), held_.end(), node), held_.end());
    store_->FreeNode(node);
}

// Gives back every held node even after one release fails, and returns false if ok was false or a
// release failed. Node pointers and path_ are void after this call, so records have to be copied
// out before it.
template <class R>
bool MTREE<R>::ReleaseAll(bool ok) {
    for (TNode* n : held_)
        if (!store_->ReleaseNode(n, false)) ok = false;
    held_.clear();
    path_.clear();
    return ok;
}

// Returns false in every case, so that callers can write "return Fail()". A name that is not found
// ends here as well, not only a store error.
template <class R>
bool MTREE<R>::Fail() {
    ReleaseAll(false);
    store_->Recover();
    return false;
}

// A leaf has zero link counts and gives just its own records. An inner node with 2 records and
// links of 4, 5 and 4 gives 15.
template <class R>
uint32_t MTREE<R>::SubtreeCount(const TNode& node) {
    uint32_t n = uint32_t(node.Count);
    for (int i = 0; i <= node.Count; ++i) n += node.Links[i].Count;
    return n;
}

// Records before the first record named `name` (upper: up to the last one);
// firstMet: the position of the first record named so met on the way down.
template <class R>
bool MTREE<R>::Bound(std::string_view name, bool upper, uint32_t& rank, int64_t* firstMet) {
    rank = 0;
    if (firstMet) *firstMet = -1;
    uint32_t h = RootHandle;
    for (int depth = 0; h; ++depth) {
        // The depth limit also ends the walk when damaged links form a circle.
        if (depth >= kMaxTreePath) {
            TooDeep();
            return false;
        }
        TNode* n = Fetch(h);
        if (!n) return false;
        // The lower search stops at the first record not before name, the upper one at the first
        // record after it. For A, B, B, C and the name B the ranks are 1 and 3, and their
        // difference is the number of matches.
        int lo = 0, hi = n->Count;
        while (lo < hi) {
            const int mid = (lo + hi) / 2;
            const int c = CompareKeyNames(n->Records[mid].GetName(), name);
            if (upper ? c <= 0 : c < 0)
                lo = mid + 1;
            else
                hi = mid;
        }
        const int p = lo;
        const bool leaf = n->Links[0].Handle == 0;
        // The p records left of the position and the subtrees between them all come before it.
        // With links of 4, 5 and 4 and p = 1 that makes 1 + 4 = 5. Record 1 itself stands behind
        // subtree 1, at 5 + 5 = 10, which is what firstMet gets.
        uint32_t before = uint32_t(p);
        if (!leaf)
            for (int j = 0; j < p; ++j) before += n->Links[j].Count;
        if (firstMet && *firstMet < 0 && !upper && p < n->Count &&
            CompareKeyNames(n->Records[p].GetName(), name) == 0)
            *firstMet = int64_t(rank) + before + (leaf ? 0 : n->Links[p].Count);
        rank += before;
        h = leaf ? 0 : n->Links[p].Handle;
    }
    return true;
}

// Turns a name and a mode into a rank by way of both bounds. It returns false when no record fits
// as well as when the tree can't be read, and rank may have been written even then, so callers
// must not use it after a false.
template <class R>
bool MTREE<R>::Select(std::string_view name, int mode, uint32_t& rank) {
    uint32_t lower = 0, upper = 0;
    int64_t first = -1;
    if (!Bound(name, false, lower, &first)) return false;
    ReleaseAll(true);
    if (!Bound(name, true, upper, nullptr)) return false;
    ReleaseAll(true);
    const bool named = upper > lower;
    // In A, B, B, D the name B has lower 1 and upper 3: first is 1, last 2, before 0 and after 3.
    // The missing name C has both bounds at 3, so kFindFirstOrBefore gives 2 and kFindLastOrAfter
    // gives 3.
    switch (mode) {
    // This is the match nearest the root, which need not be the first of several equal names.
    case kFindAny:
        if (!named || first < 0) return false;
        rank = uint32_t(first);
        return true;
    case kFindFirst:
        rank = lower;
        return named;
    case kFindLast:
        rank = upper - 1;
        return named;
    case kFindFirstOrBefore:
        if (named) rank = lower;
        else if (lower > 0) rank = lower - 1;
        else return false;
        return true;
    case kFindLastOrAfter:
        if (named) rank = upper - 1;
        else if (upper < RecordCount) rank = upper;
        else return false;
        return true;
    case kFindBefore:
        if (lower == 0) return false;
        rank = lower - 1;
        return true;
    case kFindAfter:
        if (upper >= RecordCount) return false;
        rank = upper;
        return true;
    default:
        return false;
    }
}

// Fills path_ from the root down to record i. The last step's Pos is the record's index in its
// node; in the steps above, Pos is the link that was taken. On success the nodes stay held for the
// caller.
template <class R>
bool MTREE<R>::SeekIndex(uint32_t i) {
    if (i >= RecordCount) {
        DbError("PARA_ERR", "index-parameter '" + std::to_string(i) + "' out of range");
        return false;
    }
    path_.clear();
    uint32_t h = RootHandle;
    while (h) {
        if (path_.size() >= size_t(kMaxTreePath)) {
            TooDeep();
            return false;
        }
        TNode* n = Fetch(h);
        if (!n) return false;
        if (n->Links[0].Handle == 0) {
            if (i < uint32_t(n->Count)) {
                path_.push_back({n, int(i)});
                return true;
            }
            break;
        }
        h = 0;
        for (int j = 0; j <= n->Count; ++j) {
            const uint32_t c = n->Links[j].Count;
            if (i < c) {
                path_.push_back({n, j});
                h = n->Links[j].Handle;
                break;
            }
            // Record j stands right behind subtree j. With links of 4, 5 and 4, i = 10 becomes 5
            // after the first link and its record, which equals the second count, so record 1 is
            // meant. Behind the last link there is no record, so an equal index there means
            // damaged counts.
            if (i == c) {
                if (j < n->Count) {
                    path_.push_back({n, j});
                    return true;
                }
                break;
            }
            i -= c + 1;
        }
    }
    DamagedIndex();
    return false;
}

// Accepts ranks from 0 to RecordCount and ends in a leaf, since new records enter only there.
template <class R>
bool MTREE<R>::DescendForInsert(uint32_t rank) {
    path_.clear();
    uint32_t h = RootHandle;
    while (h) {
        if (path_.size() >= size_t(kMaxTreePath)) {
            TooDeep();
            return false;
        }
        TNode* n = Fetch(h);
        if (!n) return false;
        if (n->Links[0].Handle == 0) {
            if (rank > uint32_t(n->Count)) break;
            path_.push_back({n, int(rank)});
            return true;
        }
        h = 0;
        for (int j = 0; j <= n->Count; ++j) {
            const uint32_t c = n->Links[j].Count;
            // An equal rank goes to the end of this subtree, where SeekIndex would stop at the
            // inner record. With links of 4, 5 and 4, rank 4 lands behind the first subtree's last
            // record and rank 5 at the start of the second.
            if (rank <= c) {
                path_.push_back({n, j});
                h = n->Links[j].Handle;
                break;
            }
            rank -= c + 1;
        }
    }
    DamagedIndex();
    return false;
}

template <class R>
bool MTREE<R>::InsertAtPath(const R& record) {
    // Every node a split needs is taken first, so a failure changes nothing.
    size_t splits = 0;
    // Counts the full nodes from the leaf upwards without a gap. If the whole path is full, the
    // root splits too and one more node is needed for the new root: three full levels take four
    // nodes.
    for (size_t k = path_.size(); k > 0 && path_[k - 1].Node->Count >= kNodeRecords; --k) ++splits;
    const size_t need = splits + (splits == path_.size() ? 1 : 0);
    std::vector<std::pair<TNode*, uint32_t>> fresh;
    for (size_t k = 0; k < need; ++k) {
        uint32_t h = 0;
        TNode* n = Create(h);
        if (!n) {
            for (auto& f : fresh) Drop(f.first);
            return false;
        }
        fresh.push_back({n, h});
    }
    size_t nextFresh = 0;
    // At each level item goes in at p and right becomes the link behind it. In the leaf right is
    // empty; higher up they are the middle record and the new right half from the split below.
    R item = record;
    TNodeLink right{};
    uint32_t leftCount = 0;
    bool split = false;
    for (int level = int(path_.size()) - 1; level >= 0; --level) {
        TNode* n = path_[size_t(level)].Node;
        const int p = path_[size_t(level)].Pos;
        // Link p still leads to the node that was split, which now holds only the left half.
        if (split) n->Links[p].Count = leftCount;
        store_->MarkDirty(n);
        if (n->Count < kNodeRecords) {
            std::memmove(&n->Records[p + 1], &n->Records[p], size_t(n->Count - p) * sizeof(R));
            std::memmove(&n->Links[p + 2], &n->Links[p + 1], size_t(n->Count - p) * sizeof(TNodeLink));
            n->Records[p] = item;
            n->Links[p + 1] = right;
            ++n->Count;
            // No node above gains a record of its own, so the link counts on the path just grow by
            // one.
            for (int up = level - 1; up >= 0; --up) {
                TStep& s = path_[size_t(up)];
                s.Node->Links[s.Pos].Count += 1;
                store_->MarkDirty(s.Node);
            }
            split = false;
            break;
        }
        // The full node and the new item are laid out in order, one record and one link more than
        // a node can hold. The first kNodeMinimum records stay, the next moves up and the last
        // kNodeMinimum go to the new node, so kNodeRecords has to be twice kNodeMinimum. With 2
        // and 4, five records split into 2, 1 and 2.
        R recs[kNodeRecords + 1];
        TNodeLink links[kNodeRecords + 2];
        std::memcpy(recs, n->Records, size_t(p) * sizeof(R));
        recs[p] = item;
        std::memcpy(&recs[p + 1], &n->Records[p], size_t(kNodeRecords - p) * sizeof(R));
        std::memcpy(links, n->Links, size_t(p + 1) * sizeof(TNodeLink));
        links[p + 1] = right;
        std::memcpy(&links[p + 2], &n->Links[p + 1], size_t(kNodeRecords - p) * sizeof(TNodeLink));
        auto [y, yh] = fresh[nextFresh++];
        // Unused slots must be zero, as CheckNode reports a leaf with leftovers in its links.
        std::memset(static_cast<void*>(n->Records), 0, sizeof(n->Records));
        std::memset(static_cast<void*>(n->Links), 0, sizeof(n->Links));
        n->Count = kNodeMinimum;
        std::memcpy(n->Records, recs, kNodeMinimum * sizeof(R));
        std::memcpy(n->Links, links, (kNodeMinimum + 1) * sizeof(TNodeLink));
        y->Count = kNodeMinimum;
        std::memcpy(y->Records, &recs[kNodeMinimum + 1], kNodeMinimum * sizeof(R));
        std::memcpy(y->Links, &links[kNodeMinimum + 1], (kNodeMinimum + 1) * sizeof(TNodeLink));
        store_->MarkDirty(y);
        item = recs[kNodeMinimum];
        leftCount = SubtreeCount(*n);
        right = {yh, SubtreeCount(*y)};
        split = true;
    }
    // Still split after the top level means that the root was divided. The old root stays as the
    // left half under a new root with one record, the only way the tree gains a level.
    if (split) {
        auto [r, rh] = fresh[nextFresh++];
        r->Count = 1;
        r->Records[0] = item;
        r->Links[0] = {RootHandle, leftCount};
        r->Links[1] = right;
        RootHandle = rh;
        store_->MarkDirty(r);
    }
    ++RecordCount;
    return true;
}

// Removes the record that SeekIndex left at the end of path_. The counts along the path are
// lowered first, then nodes that became too small are filled up from the leaf towards the root.
template <class R>
bool MTREE<R>::DeleteAtPath() {
    // This is a copy because the push_back calls below may move the vector's elements.
    TStep at = path_.back();
    if (at.Node->Links[0].Handle != 0) {
        // An inner record gives way to the last record of its left subtree.
        uint32_t h = at.Node->Links[at.Pos].Handle;
        for (;;) {
            if (path_.size() >= size_t(kMaxTreePath)) {
                TooDeep();
                return false;
            }
            TNode* c = Fetch(h);
            if (!c) return false;
            if (c->Count <= 0) {
                DamagedIndex();
                return false;
            }
            if (c->Links[0].Handle == 0) {
                path_.push_back({c, c->Count - 1});
                break;
            }
            path_.push_back({c, c->Count});
            h = c->Links[c->Count].Handle;
        }
        // The predecessor stands directly before the record it replaces, so the order holds, and
        // the actual removal then happens in a leaf.
        at.Node->Records[at.Pos] = path_.back().Node->Records[path_.back().Pos];
        store_->MarkDirty(at.Node);
    }
    for (size_t k = 0; k + 1 < path_.size(); ++k) {
        TStep& s = path_[k];
        // A zero count on the way to an existing record is damage; lowering it would wrap around.
        if (s.Node->Links[s.Pos].Count == 0) {
            DamagedIndex();
            return false;
        }
        s.Node->Links[s.Pos].Count -= 1;
        store_->MarkDirty(s.Node);
    }
    TNode* node = path_.back().Node;
    const int q = path_.back().Pos;
    std::memmove(&node->Records[q], &node->Records[q + 1], size_t(node->Count - q - 1) * sizeof(R));
    --node->Count;
    std::memset(static_cast<void*>(&node->Records[node->Count]), 0, sizeof(R));
    store_->MarkDirty(node);

    // The root is exempt from the minimum, so the loop ends at level 0.
    for (int level = int(path_.size()) - 1; level > 0 && node->Count < kNodeMinimum; --level) {
        TNode* parent = path_[size_t(level - 1)].Node;
        const int c = path_[size_t(level - 1)].Pos;
        // The right sibling is used wherever there is one; only the last child turns to its left
        // one.
        const bool rightSibling = c < parent->Count;
        const int s = rightSibling ? c + 1 : c - 1;
        if (s < 0) {
            DamagedIndex();
            return false;
        }
        TNode* sib = Fetch(parent->Links[s].Handle);
        if (!sib) return false;
        store_->MarkDirty(sib);
        store_->MarkDirty(parent);
        // A sibling with a record to spare lends one through the parent: the parent's separating
        // record comes down and the sibling's nearest record replaces it. The sibling's outer link
        // changes over with its whole subtree, so a link of 6 records shifts the two parent counts
        // by 7.
        if (sib->Count > kNodeMinimum) {
            if (rightSibling) {
                const TNodeLink moved = sib->Links[0];
                node->Records[node->Count] = parent->Records[c];
                node->Links[node->Count + 1] = moved;
                ++node->Count;
                parent->Records[c] = sib->Records[0];
                std::memmove(&sib->Records[0], &sib->Records[1], size_t(sib->Count - 1) * sizeof(R));
                std::memmove(&sib->Links[0], &sib->Links[1], size_t(sib->Count) * sizeof(TNodeLink));
                --sib->Count;
                std::memset(static_cast<void*>(&sib->Records[sib->Count]), 0, sizeof(R));
                sib->Links[sib->Count + 1] = {};
                parent->Links[c].Count += 1 + moved.Count;
                parent->Links[s].Count -= 1 + moved.Count;
            } else {
                const TNodeLink moved = sib->Links[sib->Count];
                std::memmove(&node->Records[1], &node->Records[0], size_t(node->Count) * sizeof(R));
                std::memmove(&node->Links[1], &node->Links[0], size_t(node->Count + 1) * sizeof(TNodeLink));
                node->Records[0] = parent->Records[s];
                node->Links[0] = moved;
                ++node->Count;
                parent->Records[s] = sib->Records[sib->Count - 1];
                sib->Links[sib->Count] = {};
                --sib->Count;
                std::memset(static_cast<void*>(&sib->Records[sib->Count]), 0, sizeof(R));
                parent->Links[c].Count += 1 + moved.Count;
                parent->Links[s].Count -= 1 + moved.Count;
            }
            // The parent has as many records as before, so no level above can fall short.
            break;
        }
        // From here the two nodes and the parent record between them become one node. li is the
        // index of both that record and the link to the left node.
        const int li = rightSibling ? c : s;
        TNode* left = rightSibling ? node : sib;
        TNode* rightNode = rightSibling ? sib : node;
        if (left->Count + 1 + rightNode->Count > kNodeRecords) {
            DamagedIndex();
            return false;
        }
        left->Records[left->Count] = parent->Records[li];
        std::memcpy(&left->Records[left->Count + 1], rightNode->Records, size_t(rightNode->Count) * sizeof(R));
        std::memcpy(&left->Links[left->Count + 1], rightNode->Links, size_t(rightNode->Count + 1) * sizeof(TNodeLink));
        left->Count = int16_t(left->Count + 1 + rightNode->Count);
        // This has to come before the links are moved up, which overwrites the right node's count.
        parent->Links[li].Count += 1 + parent->Links[li + 1].Count;
        std::memmove(&parent->Records[li], &parent->Records[li + 1], size_t(parent->Count - li - 1) * sizeof(R));
        std::memmove(&parent->Links[li + 1], &parent->Links[li + 2], size_t(parent->Count - li - 1) * sizeof(TNodeLink));
        --parent->Count;
        std::memset(static_cast<void*>(&parent->Records[parent->Count]), 0, sizeof(R));
        parent->Links[parent->Count + 1] = {};
        Drop(rightNode);
        // The parent lost a record and may now be too small itself.
        node = parent;
    }
    TNode* root = path_.front().Node;
    // A root without records passes the tree to its only child, which takes away one level. For an
    // empty leaf that link is 0, and so the tree becomes empty.
    if (root->Count == 0) {
        const uint32_t next = root->Links[0].Handle;
        Drop(root);
        RootHandle = next;
    }
    --RecordCount;
    return true;
}

template <class R>
void MTREE<R>::Clear() {
    ReleaseAll(true);
    if (own_) {
        own_->FreeAll();
    } else {
        // A shared store may hold other nodes, so the tree is walked and its nodes dropped one by
        // one. Nodes that can't be read are skipped, and the depth limit ends a circle of links.
        std::vector<std::pair<uint32_t, int>> todo;
        if (RootHandle) todo.push_back({RootHandle, 0});
        while (!todo.empty()) {
            auto [h, depth] = todo.back();
            todo.pop_back();
            TNode* n = depth < kMaxTreePath ? Fetch(h) : nullptr;
            if (!n) continue;
            // The children are noted before the drop, as the node can't be read afterwards.
            if (n->Links[0].Handle)
                for (int j = 0; j <= n->Count; ++j)
                    if (n->Links[j].Handle) todo.push_back({uint32_t(n->Links[j].Handle), depth + 1});
            Drop(n);
        }
        ReleaseAll(true);
    }
    RootHandle = RecordCount = 0;
    store_->SetHeader(0, 0);
}

template <class R>
bool MTREE<R>::GetKeyEntry(int64_t i, R& out) {
    if (i < 0 || i >= int64_t(RecordCount)) {
        DbError("PARA_ERR", "index-parameter '" + std::to_string(i) + "' out of range");
        return false;
    }
    if (!SeekIndex(uint32_t(i))) return Fail();
    out = path_.back().Node->Records[path_.back().Pos];
    return ReleaseAll(true) || Fail();
}

// Overwrites the record in place and does not sort it in again. The new name must fit between its
// neighbours, or later searches by name go wrong.
template <class R>
bool MTREE<R>::SetKeyEntry(int64_t i, const R& record) {
    if (i < 0 || i >= int64_t(RecordCount)) {
        DbError("PARA_ERR", "index-parameter '" + std::to_string(i) + "' out of range");
        return false;
    }
    if (!SeekIndex(uint32_t(i))) return Fail();
    path_.back().Node->Records[path_.back().Pos] = record;
    store_->MarkDirty(path_.back().Node);
    return ReleaseAll(true) || Fail();
}

// The last record's name, from the rightmost path.
template <class R>
bool MTREE<R>::LastName(std::string& name) {
    uint32_t h = RootHandle;
    for (int depth = 0; h; ++depth) {
        if (depth >= kMaxTreePath) {
            TooDeep();
            return false;
        }
        TNode* n = Fetch(h);
        // A failure here is no error for Insert, which then searches from the root in the usual
        // way.
        if (!n || n->Count <= 0) return false;
        if (n->Links[0].Handle == 0) {
            name = std::string(n->Records[n->Count - 1].GetName());
            return true;
        }
        h = n->Links[n->Count].Handle;
    }
    return false;
}

// A positive mode puts the record behind those of equal name, other modes put it before them. The
// position returned is its zero-based rank.
template <class R>
bool MTREE<R>::Insert(const R& record, int mode, uint32_t* position) {
    if (RecordCount == UINT32_MAX) return false;
    uint32_t rank = 0;
    // Records that arrive in order (an index read from its file) go behind
    // the last one after one comparison, not one per level and step.
    std::string last;
    const bool hasLast = RecordCount > 0 && LastName(last);
    ReleaseAll(true);
    const int c = hasLast ? CompareKeyNames(last, record.GetName()) : 1;
    // If the last name is M, a new M with a positive mode goes straight to the end. With mode 0 it
    // has to stand before the first M, so the search is needed.
    if (hasLast && (mode > 0 ? c <= 0 : c < 0)) rank = RecordCount;
    else if (!Bound(record.GetName(), mode > 0, rank, nullptr)) return Fail();
    ReleaseAll(true);
    if (RootHandle == 0) {
        uint32_t h = 0;
        TNode* n = Create(h);
        if (!n) return Fail();
        n->Count = 1;
        n->Records[0] = record;
        store_->MarkDirty(n);
        RootHandle = h;
        RecordCount = 1;
    } else if (!DescendForInsert(rank) || !InsertAtPath(record)) {
        return Fail();
    }
    const bool headerOk = store_->SetHeader(RootHandle, RecordCount);
    // The header result is passed along, so the nodes are released even if writing the header
    // failed.
    if (!ReleaseAll(headerOk)) return Fail();
    if (position) *position = rank;
    return true;
}

template <class R>
bool MTREE<R>::Find(std::string_view name, int mode, R* out, uint32_t* position) {
    uint32_t rank = 0;
    if (!Select(name, mode, rank)) return Fail();
    if (out && !SeekIndex(rank)) return Fail();
    // path_ is filled only if SeekIndex ran, so nothing is read from it when the caller wants just
    // the position.
    if (out) *out = path_.back().Node->Records[path_.back().Pos];
    if (position) *position = rank;
    return ReleaseAll(true) || Fail();
}

template <class R>
bool MTREE<R>::RemoveAt(int64_t i, R* out) {
    // On an empty tree -1 stays -1 and is turned down by the range check.
    if (i == -1) i = int64_t(RecordCount) - 1;
    if (i < 0 || i >= int64_t(RecordCount)) {
        DbError("PARA_ERR", "index-parameter '" + std::to_string(i) + "' out of range");
        return false;
    }
    if (!SeekIndex(uint32_t(i))) return Fail();
    // The copy is taken first, as the deletion overwrites this place.
    if (out) *out = path_.back().Node->Records[path_.back().Pos];
    if (!DeleteAtPath()) return Fail();
    const bool headerOk = store_->SetHeader(RootHandle, RecordCount);
    return ReleaseAll(headerOk) || Fail();
}

// The position is the rank the record had before its removal. RemoveAt walks down again from that
// rank.
template <class R>
bool MTREE<R>::Extract(std::string_view name, int mode, R* out, uint32_t* position) {
    uint32_t rank = 0;
    if (!Select(name, mode, rank)) return Fail();
    if (position) *position = rank;
    return RemoveAt(rank, out);
}

template <class R>
bool MTREE<R>::CheckNode(uint32_t handle, int depth, int& leafDepth, uint32_t& count, bool root,
                         std::string& fault) {
    if (depth >= kMaxTreePath) {
        fault = "too deep";
        return false;
    }
    TNode* n = Fetch(handle);
    if (!n) {
        fault = "node " + std::to_string(handle) + " missing";
        return false;
    }
    // Working on a copy lets the node go back before the recursion, so the check doesn't hold a
    // whole path at once.
    TNode copy = *n;
    store_->ReleaseNode(n, false);
    held_.erase(std::remove(held_.begin(), held_.end(), n), held_.end());
    // The root may hold a single record, other nodes need at least kNodeMinimum.
    if (copy.Count < (root ? 1 : kNodeMinimum)) {
        fault = "node " + std::to_string(handle) + " holds " + std::to_string(copy.Count);
        return false;
    }
    for (int i = 1; i < copy.Count; ++i)
        if (CompareKeyNames(copy.Records[i - 1].GetName(), copy.Records[i].GetName()) > 0) {
            fault = "order broken in node " + std::to_string(handle);
            return false;
        }
    count = uint32_t(copy.Count);
    if (copy.Links[0].Handle == 0) {
        for (int j = 0; j <= kNodeRecords; ++j)
            if (copy.Links[j].Handle || copy.Links[j].Count) {
                fault = "leaf with a link";
                return false;
            }
        // The first leaf reached sets the depth that the others must share; -1 means none has been
        // seen.
        if (leafDepth < 0) leafDepth = depth;
        if (leafDepth != depth) {
            fault = "leaves at different depths";
            return false;
        }
        return true;
    }
    for (int j = 0; j <= copy.Count; ++j) {
        uint32_t sub = 0;
        if (!CheckNode(copy.Links[j].Handle, depth + 1, leafDepth, sub, false, fault)) return false;
        // Seeks by position trust these counts, so each one must match what its subtree really
        // holds.
        if (sub != copy.Links[j].Count) {
            fault = "link count " + std::to_string(copy.Links[j].Count) + " for " + std::to_string(sub) + " records";
            return false;
        }
        count += sub;
    }
    return true;
}

template <class R>
bool MTREE<R>::Check(std::string* fault) {
    std::string f;
    uint32_t count = 0;
    int leafDepth = -1;
    bool ok = RootHandle == 0 ? RecordCount == 0 : CheckNode(RootHandle, 0, leafDepth, count, true, f);
    if (ok && RootHandle && count != RecordCount) {
        f = "tree holds " + std::to_string(count) + ", count says " + std::to_string(RecordCount);
        ok = false;
    }
    if (RootHandle == 0 && RecordCount) f = "empty tree with a count";
    ReleaseAll(true);
    if (fault) *fault = f;
    return ok;
}

// The member bodies are visible only in this file, so a tree over another record type needs its
// own line here to link.
template class MTREE<TKeyEntry>;
