/*
 * Turns the packed Huffman trees into lookup tables, so that a decoder can resolve a code by
 * indexing instead of walking bit by bit. TreeCodes lists the codes of a tree, and HuffLookup
 * spreads them over a 256-entry table for the first 8 bits, with subtables for longer codes.
 */
#include <algorithm>
#include <bit>
#include <memory>

#include "HuffmanTables.h"

namespace mpeg {
namespace {

// The high byte is the step for bit 0, the low byte for bit 1. A step of 250 or more is only a
// hop: the same bit is looked up again at the new place. Running off the tree returns its size,
// which Walk rejects.
int Step(std::span<const uint16_t> tree, size_t pos, int bit) {
    while (pos < tree.size()) {
        int s = bit ? (tree[pos] & 0xFF) : (tree[pos] >> 8);
        if (s < 250) return int(pos) + s;
        pos += size_t(s);
    }
    return int(tree.size());
}

void Walk(std::span<const uint16_t> tree, size_t pos, uint32_t code, int len, std::vector<HuffCode>& out) {
    if (pos >= tree.size() || len > 24) return;
    uint16_t node = tree[pos];
    if ((node >> 8) == 0) {
        out.push_back({code, len, uint8_t(node & 0xFF)});
        return;
    }
    for (int bit = 0; bit < 2; ++bit) Walk(tree, size_t(Step(tree, pos, bit)), (code << 1) | uint32_t(bit), len + 1, out);
}

}  // namespace

std::vector<HuffCode> TreeCodes(const HuffTable& table) {
    std::vector<HuffCode> codes;
    if (!table.tree.empty()) Walk(table.tree, 0, 0, 0, codes);
    return codes;
}

HuffLookup::HuffLookup(const HuffTable& table) {
    std::vector<HuffCode> codes = TreeCodes(table);
    entries_.assign(256, 0);
    empty_ = codes.empty();
    int subBits[256] = {};
    for (const HuffCode& c : codes) {
        // Each 8-bit prefix gets one subtable, sized for the longest code that starts with it.
        if (c.length > 8) {
            int prefix = int(c.code >> (c.length - 8));
            subBits[prefix] = std::max(subBits[prefix], c.length - 8);
        }
    }
    for (int p = 0; p < 256; ++p) {
        if (!subBits[p]) continue;
        uint32_t offset = uint32_t(entries_.size());
        entries_.resize(entries_.size() + (size_t(1) << subBits[p]), 0);
        // Bit 31 marks a link, bits 24 to 30 hold the subtable's index width and the low 24 bits
        // its offset.
        entries_[size_t(p)] = 0x80000000u | (uint32_t(subBits[p]) << 24) | offset;
    }
    bool quads = table.xlen == 1;
    for (const HuffCode& c : codes) {
        // Each nonzero value is followed by a sign bit, so the leaf stores the length with signs
        // as well as without.
        int signs = quads ? std::popcount(unsigned(c.value & 15)) : (c.value >> 4 != 0) + ((c.value & 15) != 0);
        uint32_t leaf = (uint32_t(c.length + signs) << 16) | (uint32_t(c.length) << 8) | c.value;
        if (c.length <= 8) {
            // A short code fills every slot it begins: 101 covers entries 160 to 191.
            uint32_t first = c.code << (8 - c.length);
            for (uint32_t i = 0; i < (1u << (8 - c.length)); ++i) entries_[first + i] = leaf;
        } else {
            int prefix = int(c.code >> (c.length - 8));
            int bits = subBits[prefix];
            int rest = c.length - 8;
            uint32_t offset = entries_[size_t(prefix)] & 0xFFFFFFu;
            uint32_t first = (c.code & ((1u << rest) - 1)) << (bits - rest);
            for (uint32_t i = 0; i < (1u << (bits - rest)); ++i) entries_[offset + first + i] = leaf;
        }
    }
}

const HuffLookup& HuffLookupFor(int table) {
    struct All {
        std::vector<std::unique_ptr<HuffLookup>> v;
        All() {
            for (const HuffTable& t : kHuffTables) v.push_back(std::make_unique<HuffLookup>(t));
        }
    };
    // Built once, on the first call; the returned references stay valid afterwards.
    static const All all;
    return *all.v[size_t(table) % 34];
}

}  // namespace mpeg
