#include "SearchRecords.h"

#include <unordered_map>

#include "text/Collate.h"

int32_t NextSequenceNumber() {
    static int32_t counter = 0;
    return counter++;
}

std::vector<size_t> TextOrder(const std::vector<std::string_view>& texts) {
    // The keys in one block, one key per distinct text.
    std::string block;
    block.reserve(texts.size() * 24);
    std::vector<std::pair<size_t, size_t>> spans(texts.size());  // offset and length in block
    std::unordered_map<std::string_view, size_t> first;          // text -> its first index
    first.reserve(texts.size());
    for (size_t i = 0; i < texts.size(); ++i) {
        const auto [at, added] = first.try_emplace(texts[i], i);
        if (!added) {
            spans[i] = spans[at->second];
            continue;
        }
        const size_t start = block.size();
        plat::AppendGermanSortKeyNoCase(block, texts[i]);
        spans[i] = {start, block.size() - start};
    }
    struct TKeyed {
        std::string_view key;
        size_t index;
    };
    std::vector<TKeyed> keyed(texts.size());
    for (size_t i = 0; i < texts.size(); ++i) keyed[i] = {std::string_view(block).substr(spans[i].first, spans[i].second), i};
    // Equal keys in their given order.
    std::sort(keyed.begin(), keyed.end(), [](const TKeyed& a, const TKeyed& b) {
        const int c = a.key.compare(b.key);
        return c != 0 ? c < 0 : a.index < b.index;
    });
    std::vector<size_t> order(texts.size());
    for (size_t i = 0; i < keyed.size(); ++i) order[i] = keyed[i].index;
    return order;
}

bool TSearchTripelWord::SortsBefore(const TSearchTripelWord& other) const {
    if (SortByText) return plat::CompareGermanNoCase(Text, other.Text) < 0;
    return Sequence < other.Sequence;
}

bool TSearchTripelWord::SameKey(const TSearchTripelWord& other) const {
    if (SortByText) return plat::CompareGermanNoCase(Text, other.Text) == 0;
    return Sequence == other.Sequence;
}

TSearchTripelWord2::TSearchTripelWord2(const TSearchTripelWord2& other)
    : TSearchTripelWord(other), Occurrences(6) {
    for (const auto& o : other.Occurrences) Occurrences.Insert(std::make_unique<TSearchTripelWord>(*o));
}
