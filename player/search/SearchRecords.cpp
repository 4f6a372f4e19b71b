#include "SearchRecords.h"

#include "text/Collate.h"

int32_t NextSequenceNumber() {
    static int32_t counter = 0;
    return counter++;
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
