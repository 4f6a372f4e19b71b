#include "SearchRecords.h"

#include <numeric>

#include "text/Collate.h"

int32_t NextSequenceNumber() {
    static int32_t counter = 0;
    return counter++;
}

std::vector<size_t> TextOrder(const std::vector<std::string_view>& texts) {
    std::vector<std::string> keys;
    keys.reserve(texts.size());
    for (std::string_view t : texts) keys.push_back(plat::GermanSortKeyNoCase(t));
    std::vector<size_t> order(texts.size());
    std::iota(order.begin(), order.end(), size_t(0));
    std::stable_sort(order.begin(), order.end(), [&keys](size_t a, size_t b) { return keys[a] < keys[b]; });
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
