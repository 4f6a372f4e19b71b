#pragma once
// What the search and keyword dialogs found: a text with its place in the
// book's databases, kept in lists sorted by text or by order of creation.
#include <algorithm>
#include <iterator>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

// Category, subcategory, entry and page index; -1 = none.
struct TSearchPos {
    int32_t Category = -1, Subcategory = -1, Entry = -1, Page = -1;
    bool operator==(const TSearchPos&) const = default;
};

// The process-wide order of creation of result records.
int32_t NextSequenceNumber();

// Indices of texts in the order of sort by text (ignoring case), equal texts
// in their given order: one sort key per text instead of a comparison per step.
std::vector<uint32_t> TextOrder(const std::vector<std::string_view>& texts);
// The same for count texts given one by one (no list of them is made).
std::vector<uint32_t> TextOrder(size_t count, const std::function<std::string_view(size_t)>& text);

class TSearchTripelWord {
public:
    TSearchTripelWord() = default;
    TSearchTripelWord(const TSearchPos& p, std::string text, bool sortByText, int32_t sequence)
        : Pos(p), Text(std::move(text)), SortByText(sortByText), Sequence(sequence) {}
    TSearchTripelWord(const TSearchTripelWord&) = default;
    TSearchTripelWord& operator=(const TSearchTripelWord&) = default;

    // By this record's own setting: text ignoring case, or sequence number.
    bool SortsBefore(const TSearchTripelWord& other) const;
    bool SameKey(const TSearchTripelWord& other) const;

    TSearchPos Pos;
    std::string Text;
    bool SortByText = false;
    int32_t Sequence = 0;
};

// A sorted list that owns its records. Equal records keep their order of insertion.
template <class T>
class TSearchRecordList {
public:
    explicit TSearchRecordList(size_t room = 101) { items_.reserve(room); }
    TSearchRecordList(const TSearchRecordList&) = delete;
    TSearchRecordList& operator=(const TSearchRecordList&) = delete;

    // From behind the last record towards the front, past every record it sorts before.
    // While every record sorts the way r does, the list is in that order and a binary
    // search finds the same place (keyword lists of many thousand words).
    size_t Insert(std::unique_ptr<T> r) {
        size_t i = items_.size();
        if (byText_ == (r->SortByText ? i : 0)) {
            i = size_t(std::upper_bound(items_.begin(), items_.end(), r,
                                        [](const std::unique_ptr<T>& a, const std::unique_ptr<T>& b) {
                                            return a->SortsBefore(*b);
                                        }) -
                       items_.begin());
        } else {
            while (i > 0 && r->SortsBefore(*items_[i - 1])) --i;
        }
        byText_ += r->SortByText ? 1 : 0;
        items_.insert(items_.begin() + std::ptrdiff_t(i), std::move(r));
        return i;
    }
    // Binary search for a record with the key of r; -1 when none.
    int Find(const T& r) const {
        int lo = 0, hi = int(items_.size()) - 1;
        while (lo <= hi) {
            const int mid = (lo + hi) / 2;
            const T& p = *items_[size_t(mid)];
            if (p.SameKey(r)) return mid;
            if (p.SortsBefore(r)) lo = mid + 1;
            else hi = mid - 1;
        }
        return -1;
    }
    // As Insert of each record in turn, sorted once when the list and every
    // record sort by text (a keyword list of many thousand words).
    void InsertAll(std::vector<std::unique_ptr<T>> batch) {
        const bool byText = byText_ == items_.size() &&
                            std::all_of(batch.begin(), batch.end(), [](const auto& r) { return r->SortByText; });
        if (!byText) {
            for (auto& r : batch) Insert(std::move(r));
            return;
        }
        // The batch put into that order where it stands, cycle by cycle.
        std::vector<uint32_t> order = TextOrder(batch.size(), [&batch](size_t i) { return std::string_view(batch[i]->Text); });
        for (uint32_t start = 0; start < order.size(); ++start) {
            if (order[start] == start) continue;
            std::unique_ptr<T> first = std::move(batch[start]);
            uint32_t at = start;
            while (order[at] != start) {
                const uint32_t from = order[at];
                batch[at] = std::move(batch[from]);
                order[at] = at;
                at = from;
            }
            batch[at] = std::move(first);
            order[at] = at;
        }
        byText_ += batch.size();
        if (items_.empty()) {
            items_ = std::move(batch);
            return;
        }
        // Records already listed stay before equal new ones, as Insert puts them.
        std::vector<std::unique_ptr<T>> merged;
        merged.reserve(items_.size() + batch.size());
        std::merge(std::make_move_iterator(items_.begin()), std::make_move_iterator(items_.end()),
                   std::make_move_iterator(batch.begin()), std::make_move_iterator(batch.end()),
                   std::back_inserter(merged),
                   [](const std::unique_ptr<T>& a, const std::unique_ptr<T>& b) { return a->SortsBefore(*b); });
        items_ = std::move(merged);
    }
    // Copies of other's records in its order, as Insert of each gives them
    // into an empty list of records sorted by text.
    void CopyFrom(const TSearchRecordList& other) {
        const bool inOrder = items_.empty() && other.byText_ == other.items_.size();
        for (const auto& r : other.items_) {
            if (inOrder) items_.push_back(std::make_unique<T>(*r));
            else Insert(std::make_unique<T>(*r));
        }
        if (inOrder) byText_ = items_.size();
    }
    size_t Count() const { return items_.size(); }
    T& At(size_t i) { return *items_[i]; }
    const T& At(size_t i) const { return *items_[i]; }
    void Clear() {
        items_.clear();
        byText_ = 0;
    }
    auto begin() const { return items_.begin(); }
    auto end() const { return items_.end(); }

private:
    std::vector<std::unique_ptr<T>> items_;
    size_t byText_ = 0;  // records sorted by text
};

class TSearchTripelWord2 : public TSearchTripelWord {
public:
    TSearchTripelWord2() : Occurrences(6) {}
    TSearchTripelWord2(const TSearchPos& p, std::string text, bool sortByText, int32_t sequence)
        : TSearchTripelWord(p, std::move(text), sortByText, sequence), Occurrences(6) {}
    TSearchTripelWord2(const TSearchTripelWord2& other);

    // The further places of the same text.
    TSearchRecordList<TSearchTripelWord> Occurrences;
};
