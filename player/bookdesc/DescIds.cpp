// Identifiers the player looks up by value: page identifiers among pages, and
// object identifiers among the objects one page holds (its own and the
// book-wide ones, which share one list where the first of a value wins).
#include "bookdesc/DescInternal.h"

#include <unordered_map>

using namespace bookdesc_internal;

namespace {

struct TIdHolder {
    int64_t Id = 0;
    bool Given = false;   // the description gives the key
    std::string Place;    // "pages[0].objects[1]"
    const char* Key = "Id";
    const char* Default = "0";  // the value when not given, in words
    std::string File;     // "" the description itself, else an included file
};

// The first holders of each value: any, and the first that gives it.
struct TIdIndex {
    std::unordered_map<int64_t, TIdHolder> First, FirstGiven;
    void Add(const TIdHolder& h) {
        First.try_emplace(h.Id, h);
        if (h.Given) FirstGiven.try_emplace(h.Id, h);
    }
    // An earlier holder of h's value; two holders that give none share the default.
    const TIdHolder* Clash(const TIdHolder& h) const {
        const auto& from = h.Given ? First : FirstGiven;
        const auto it = from.find(h.Id);
        return it == from.end() ? nullptr : &it->second;
    }
};

std::string IdShown(const TIdHolder& h, const std::string& inFile) {
    std::string s = h.Place + "." + h.Key;
    if (!h.Given) s += std::string(" (not given: ") + h.Default + ")";
    if (h.File != inFile) s += " of " + (h.File.empty() ? std::string("the description") : h.File);
    return s;
}

// False with "PLACE.Id: 7 is also OTHER.Id" when an index holds h's value.
bool IdApart(const TIdHolder& h, std::initializer_list<const TIdIndex*> indexes, std::string& error,
           std::string& file) {
    for (const TIdIndex* index : indexes)
        if (const TIdHolder* other = index->Clash(h)) {
            error = h.Place + "." + h.Key + ": " + std::to_string(h.Id) + (h.Given ? "" : " (not given)") +
                    " is also " + IdShown(*other, h.File);
            file = h.File;
            return false;
        }
    return true;
}

bool GivesId(const QJsonArray& list, size_t i, const char* key = "Id") {
    return list.at(qsizetype(i)).toObject().contains(key);
}

}  // namespace

namespace bookdesc_internal {

bool IdentifiersApart(const QJsonObject& desc, const std::vector<TPageSource>& pages, const TWriterBook& book,
                      std::string& error, std::string& file, std::vector<TDescWarning>& warnings) {
    TIdIndex bookWide, pageIds;
    const QJsonArray global = desc["global"].toArray(), pageData = desc["pageData"].toArray();
    for (size_t i = 0; i < book.GlobalObjects.size(); ++i) {
        const TIdHolder h{book.GlobalObjects[i].Info.Header.Id, GivesId(global, i), "global" + Index(i), "Id", "0", ""};
        if (!IdApart(h, {&bookWide}, error, file)) return false;
        bookWide.Add(h);
    }
    for (size_t i = 0; i < book.PageDataObjects.size(); ++i) {
        const TIdHolder h{book.PageDataObjects[i].Header.Id, GivesId(pageData, i), "pageData" + Index(i), "Id", "0", ""};
        if (!IdApart(h, {&bookWide}, error, file)) return false;
        bookWide.Add(h);
    }
    for (size_t p = 0; p < pages.size() && p < book.Pages.size(); ++p) {
        const TPageSource& source = pages[p];
        const TWriterPage& page = book.Pages[p];
        const std::string place = "pages" + Index(size_t(source.Index));
        const TIdHolder pageId{page.PageId, source.Page.contains("PageId"), place, "PageId", "place + 1", source.File};
        // Another writer's books may repeat a PageId; a jump by it shows the first.
        std::string repeated, inFile;
        if (!IdApart(pageId, {&pageIds}, repeated, inFile))
            warnings.push_back({inFile, repeated + "; written, the player finds the first"});
        pageIds.Add(pageId);
        TIdIndex objects;
        const QJsonArray list = source.Page["objects"].toArray();
        for (size_t i = 0; i < page.Objects.size(); ++i) {
            const TIdHolder h{page.Objects[i].Info.Header.Id, GivesId(list, i), place + ".objects" + Index(i), "Id", "0",
                              source.File};
            if (!IdApart(h, {&objects, &bookWide}, error, file)) return false;
            objects.Add(h);
        }
    }
    return true;
}

}  // namespace bookdesc_internal
