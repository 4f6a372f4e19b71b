#pragma once
// Layer III Huffman tables: the decoding trees of the standard and fast
// lookup tables built from them once.
#include <cstdint>
#include <span>
#include <vector>

namespace mpeg {

struct HuffTable {
    const char* name;
    int xlen, ylen, linbits;
    std::span<const uint16_t> tree;  // empty for tables 0, 4 and 14
};
extern const HuffTable kHuffTables[34];

struct HuffCode {
    uint32_t code;  // the code's bits, right-aligned
    int length;
    uint8_t value;  // x in the high four bits, y in the low four
};
// Every code of a tree, walked from its root.
std::vector<HuffCode> TreeCodes(const HuffTable& table);

// Two-level lookup: 8 bits first, then the rest of a longer code.
class HuffLookup {
public:
    explicit HuffLookup(const HuffTable& table);
    // Decodes the code at the top of peek (32 bits, left-aligned): its length
    // (0 when the bits form no code) and value.
    int Decode(uint32_t peek, int& value) const {
        uint32_t e = Entry(peek);
        value = int(e & 0xFF);
        return int((e >> 8) & 0xFF);
    }
    // The code at the top of peek as value | length << 8 | bits << 16, where
    // bits adds a sign bit for each nonzero value (linbits not counted); 0
    // when the bits form no code.
    uint32_t Entry(uint32_t peek) const {
        uint32_t e = entries_[peek >> 24];
        if (e & 0x80000000u) {
            int bits = int((e >> 24) & 0x7F);
            e = entries_[(e & 0xFFFFFFu) + ((peek << 8) >> (32 - bits))];
        }
        return e;
    }
    bool Empty() const { return empty_; }

private:
    std::vector<uint32_t> entries_;
    bool empty_ = true;
};

// The lookup of table 0 to 33 (built on first use, thread-safe).
const HuffLookup& HuffLookupFor(int table);

}  // namespace mpeg
