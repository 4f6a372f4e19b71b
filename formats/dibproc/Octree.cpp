/*
 * Builds a palette for a true-colour picture by dropping its pixels one at a time into a colour
 * tree. The branch taken at a tree level comes from one bit of red, green and blue, so similar
 * colours share the upper part of their path. When the leaves outnumber the allowed colours, a
 * deepest inner node absorbs its children, which keeps the tree small while the picture is still
 * being read. At the end each leaf gives one palette entry, the average of the pixels it gathered.
 */
#include "dibproc/Quantize.h"

#include "bytes/ByteReader.h"

#include <bit>
#include <cstring>

namespace img {

// A zero mask is handled apart because countr_zero would return 32, and shifting a 32-bit value by
// that much is undefined.
int GetRightShiftCount(uint32_t mask) { return mask ? std::countr_zero(mask) : 0; }
// Widens a narrow channel to eight bits: a 5-bit mask gives 3, so the full value 31 becomes 248.
int GetLeftShiftCount(uint32_t mask) {
    const int bits = std::popcount(mask);
    return bits < 8 ? 8 - bits : 0;
}

namespace {

int gLeafPeak = 0;

// Links are pool indices, with -1 for none, because growing the pool would invalidate pointers.
struct TOctreeNode {
    bool leaf = false;
    uint32_t pixels = 0;
    uint32_t red = 0, green = 0, blue = 0;
    int child[8] = {-1, -1, -1, -1, -1, -1, -1, -1};
    int nextReducible = -1;
};

// Nodes live in a pool with a free list, so reductions reuse their memory.
class Octree {
public:
    explicit Octree(int colorBits) : bits_(colorBits), reducible_(size_t(colorBits) + 1, -1) {}

    void Add(uint8_t r, uint8_t g, uint8_t b) {
        if (root_ < 0) root_ = Create(0);
        int id = root_;
        for (int level = 0;; ++level) {
            if (nodes_[size_t(id)].leaf) {
                TOctreeNode& n = nodes_[size_t(id)];
                ++n.pixels;
                n.red += r, n.green += g, n.blue += b;
                return;
            }
            // Level 0 reads the top bit. For (200, 100, 50) the bits are 1, 0, 0, so child 4 is
            // taken; the next level reads 1, 1, 0 and takes child 6.
            const int shift = 7 - level;
            const int i = ((r >> shift) & 1) << 2 | ((g >> shift) & 1) << 1 | ((b >> shift) & 1);
            if (nodes_[size_t(id)].child[i] < 0) {
                const int made = Create(level + 1);  // may move the pool
                nodes_[size_t(id)].child[i] = made;
            }
            id = nodes_[size_t(id)].child[i];
        }
    }

    // False when no node is left to reduce.
    bool Reduce() {
        // Starting from the deepest level that has inner nodes guarantees that the chosen node's
        // children are leaves, so their sums can be merged without visiting a subtree.
        int level = bits_ - 1;
        while (level > 0 && reducible_[size_t(level)] < 0) --level;
        if (level < 0 || reducible_[size_t(level)] < 0) return false;
        const int id = reducible_[size_t(level)];
        reducible_[size_t(level)] = nodes_[size_t(id)].nextReducible;
        int children = 0;
        for (int& c : nodes_[size_t(id)].child) {
            if (c < 0) continue;
            TOctreeNode& ch = nodes_[size_t(c)];
            TOctreeNode& n = nodes_[size_t(id)];
            n.pixels += ch.pixels;
            n.red += ch.red, n.green += ch.green, n.blue += ch.blue;
            free_.push_back(c);
            c = -1;
            ++children;
        }
        nodes_[size_t(id)].leaf = true;
        // The children vanish and the node itself becomes a leaf. Merging an only child therefore
        // leaves the count unchanged.
        leaves_ -= children - 1;
        return true;
    }

    int Leaves() const { return leaves_; }

    void Collect(int id, std::vector<PALETTEENTRY>& out) const {
        if (id < 0) return;
        const TOctreeNode& n = nodes_[size_t(id)];
        if (n.leaf) {
            const uint32_t c = n.pixels ? n.pixels : 1;
            out.push_back({uint8_t(n.red / c), uint8_t(n.green / c), uint8_t(n.blue / c), 0});
            return;
        }
        for (int c : n.child) Collect(c, out);
    }
    int Root() const { return root_; }

private:
    int Create(int level) {
        int id;
        if (!free_.empty()) {
            id = free_.back();
            free_.pop_back();
            // A freed node still holds its old sums and leaf flag, so it must be reset.
            nodes_[size_t(id)] = TOctreeNode{};
        } else {
            id = int(nodes_.size());
            nodes_.emplace_back();
        }
        if (level == bits_) {
            nodes_[size_t(id)].leaf = true;
            ++leaves_;
        } else {
            // Inner nodes are pushed at the head of their level's list, where Reduce takes them
            // off.
            nodes_[size_t(id)].nextReducible = reducible_[size_t(level)];
            reducible_[size_t(level)] = id;
        }
        return id;
    }

    int bits_;
    int root_ = -1;
    int leaves_ = 0;
    std::vector<TOctreeNode> nodes_;
    std::vector<int> free_;
    std::vector<int> reducible_;
};

}  // namespace

int LastOctreeLeafPeak() { return gLeafPeak; }

HPalette CreateOctreePalette(const plat::TDib& dib, int maxColors, int colorBits) {
    gLeafPeak = 0;
    if (colorBits < 0 || colorBits > 8 || maxColors < 1 || !dib.Valid()) return nullptr;
    const int depth = dib.BitsPixel();
    if (depth != 16 && depth != 24 && depth != 32) return nullptr;
    TDibBusy busy;
    uint32_t masks[3] = {0x7C00, 0x03E0, 0x001F};
    if (depth == 32) masks[0] = 0xFF0000, masks[1] = 0x00FF00, masks[2] = 0x0000FF;
    if (dib.Header().biCompression == plat::BI_BITFIELDS) plat::ReadDibMasks(*dib.Block(), masks);
    int rs[3], ls[3];
    for (int k = 0; k < 3; ++k) {
        rs[k] = GetRightShiftCount(masks[k]);
        ls[k] = depth == 16 ? GetLeftShiftCount(masks[k]) : 0;
    }
    auto channel = [&](uint32_t px, int k) { return uint8_t((((px & masks[k]) >> rs[k]) << ls[k]) & 0xFF); };
    Octree tree(colorBits);
    const int w = dib.Width(), h = dib.Height();
    for (int y = 0; y < h; ++y) {
        const uint8_t* p = dib.Row(y);
        for (int x = 0; x < w; ++x) {
            if (depth == 24) {
                tree.Add(p[2], p[1], p[0]);
                p += 3;
            } else {
                uint32_t px = depth == 16 ? plat::ByteReader::Le16(p) : plat::ByteReader::Le32(p);
                p += depth / 8;
                tree.Add(channel(px, 0), channel(px, 1), channel(px, 2));
            }
            // One merge may not lower the count, hence a loop. The peak is recorded after it and
            // so never exceeds maxColors.
            while (tree.Leaves() > maxColors)
                if (!tree.Reduce()) return nullptr;
            gLeafPeak = std::max(gLeafPeak, tree.Leaves());
        }
    }
    std::vector<PALETTEENTRY> e;
    tree.Collect(tree.Root(), e);
    if (e.empty()) return nullptr;
    return std::make_unique<TPalette>(std::move(e));
}

}  // namespace img
