/*
 * Compares search records by their text in German collation without regard to case, or by their
 * running number. TextOrder sorts a whole list of texts at once, while SortsBefore and SameKey
 * decide between two records.
 */
#include "SearchRecords.h"

#include <algorithm>


#include "text/Collate.h"

int32_t NextSequenceNumber() {
    static int32_t counter = 0;
    return counter++;
}

// Builds each sort key once instead of at every comparison. "Katze", "hund", "Hund" give 1, 2, 0:
// the equal keys keep their order.
std::vector<uint32_t> TextOrder(size_t count, const std::function<std::string_view(size_t)>& text) {
    // The keys one after the other in one block: key i ends where key i + 1 starts.
    std::string block;
    block.reserve(count * 32);  // pages never written are never touched
    std::vector<uint32_t> starts(count + 1);
    for (size_t i = 0; i < count; ++i) {
        starts[i] = uint32_t(block.size());
        plat::AppendGermanSortKeyNoCase(block, text(i));
    }
    // The extra entry ends the last key. Offsets have 32 bits, so the block must stay below 4 GiB.
    starts[count] = uint32_t(block.size());
    auto key = [&](size_t i) { return std::string_view(block).substr(starts[i], starts[i + 1] - starts[i]); };
    std::vector<uint32_t> order(count);
    for (size_t i = 0; i < count; ++i) order[i] = uint32_t(i);
    // Equal keys in their given order.
    std::sort(order.begin(), order.end(), [&key](uint32_t a, uint32_t b) {
        const int c = key(a).compare(key(b));
        return c != 0 ? c < 0 : a < b;
    });
    return order;
}

std::vector<uint32_t> TextOrder(const std::vector<std::string_view>& texts) {
    return TextOrder(texts.size(), [&texts](size_t i) { return texts[i]; });
}

bool TSearchTripelWord::SortsBefore(const TSearchTripelWord& other) const {
    // This record's flag decides for both, so records compared with each other need the same
    // setting.
    if (SortByText) return plat::CompareGermanNoCase(Text, other.Text) < 0;
    return Sequence < other.Sequence;
}

bool TSearchTripelWord::SameKey(const TSearchTripelWord& other) const {
    if (SortByText) return plat::CompareGermanNoCase(Text, other.Text) == 0;
    return Sequence == other.Sequence;
}

TSearchTripelWord2::TSearchTripelWord2(const TSearchTripelWord2& other)
    : TSearchTripelWord(other), Occurrences(6) {
    // The occurrences are cloned, so both records own their places separately.
    for (const auto& o : other.Occurrences) Occurrences.Insert(std::make_unique<TSearchTripelWord>(*o));
}
