/*
 * Turns a runtime file into JSON by loading it through TBookStruct and reading the loaded fields
 * back. DumpBook takes the header, options and start block first, then the book-wide objects, then
 * loads the pages one after another into the book's one TObjectManager. Each page has to be turned
 * into JSON before the next replaces it. Page dumpers must be registered before DumpBook runs,
 * because they add their keys while a page is loaded.
 */
#include "BookDump.h"

#include <QJsonArray>

#include <set>

#include "bookdesc/RecordJson.h"
#include "core/BookStruct.h"
#include "core/ObjectManager.h"
#include "text/QtText.h"

namespace {
QJsonArray RectJson(const TRect& r) { return {r.left, r.top, r.right, r.bottom}; }

QString Text(const std::string& s) { return plat::FromCp1252(s); }

QJsonObject ObjectJson(const TObjectElement& o) {
    QJsonObject json{{"Kind", o.Info.Header.Kind},
                     {"Id", o.Info.Header.Id},
                     {"Name", Text(o.Info.Header.Name)},
                     {"Keyword", Text(o.Info.Header.Keyword)},
                     {"Rect", RectJson(o.Info.Geometry.Rect)},
                     {"Group", o.Info.Geometry.Group},
                     {"StyleFlags", o.Info.Style.Flags}};
    // An object without a data record gets no "data" key at all, rather than an empty one.
    if (o.Data) json["data"] = fields::DumpData(o.Info.Header.Kind, *o.Data);
    return json;
}

QJsonObject ActionJson(const TActionStruct& a) {
    return {{"Code", a.Code}, {"Flags", a.Flags}, {"StartDelay", a.StartDelay}};
}
}  // namespace

namespace {
// The list is built on the first call, so a registration made during static initialization already
// finds it.
std::vector<TPageDumper>& PageDumpers() {
    static std::vector<TPageDumper> dumpers;
    return dumpers;
}
}  // namespace

void RegisterPageDumper(TPageDumper dumper) { PageDumpers().push_back(dumper); }

const char* LoadRefusal(TBookLoadError e) {
    switch (e) {
    case TBookLoadError::None: return "";
    case TBookLoadError::CannotOpen: return "the file cannot be opened";
    case TBookLoadError::BadPageTableMagic:
    case TBookLoadError::NotRuntimeFile: return "not a ZQV runtime file";
    case TBookLoadError::PageTableCut: return "damaged: the page table does not fit into the file";
    case TBookLoadError::NoReadablePage: return "damaged: no page can be read";
    case TBookLoadError::NoPageArea: return "damaged: its page has no area (width or height 0 or less)";
    }
    // Reached just for a value outside the cases above, which gives the same empty text as None.
    return "";
}

QJsonObject DumpBook(const std::string& nativePath, bool& ok) {
    TBookStruct book;
    ok = book.OpenRuntimeFile(nativePath, true);
    if (!ok) return {{"error", LoadRefusal(book.LoadError)}};
    // Has to live until the last ObjectJson call: records are dumped in the forms of the book's
    // own version.
    const fields::TDumpedVersion forms(book.Options.Major, book.Options.Minor);

    const TBookStructOptions& o = book.Options;
    QJsonArray sequence;
    for (int32_t id : o.PageSequence.Items) sequence.append(id);
    QJsonObject dump;
    dump["header"] = QJsonObject{{"PageTableOffset", book.Header.PageTableOffset},
                                 {"StartBlockOffset", book.Header.StartBlockOffset},
                                 {"PageIdCounter", book.Header.PageIdCounter}};
    dump["options"] = QJsonObject{{"Major", o.Major},
                                  {"Minor", o.Minor},
                                  {"Release", o.Release},
                                  {"Build", o.Build},
                                  {"Flags", o.Flags},
                                  {"Title", Text(o.Title)},
                                  {"InfoText", Text(o.InfoText)},
                                  {"PathMode", o.PathMode},
                                  {"DataFolder", Text(o.DataFolder)},
                                  {"ExitKeys", o.ExitKeys},
                                  {"Rect", RectJson(o.Geometry.Rect)},
                                  {"PageSequence", sequence}};
    dump["start"] = QJsonObject{{"ObjectIdCounter", book.StartBlock.ObjectIdCounter},
                                {"GlobalObjectTableOffset", book.StartBlock.GlobalObjectTableOffset},
                                {"GlobalInfoTableOffset", book.StartBlock.GlobalInfoTableOffset}};

    TObjectManager& manager = *book.PageManager;
    QJsonArray global;
    std::set<const TObjectElement*> bookWide;
    // Has to run before the page loop, since loading a page puts its objects into this same list.
    for (const auto& obj : manager.Objects) {
        global.append(ObjectJson(*obj));
        bookWide.insert(obj.get());
    }

    QJsonArray pages;
    // Goes by the page table, not by PageSequence, so two entries leading to one record give two
    // pages.
    for (int n = 0; n < book.PageCount(); ++n) {
        std::set<const TObjectElement*> before;
        manager.ClearPage();
        // What is left after ClearPage is no part of the page. Taken before the clearing, the set
        // could hold a freed address that a new object gets again, and that object would be
        // missing from the page.
        for (const auto& obj : manager.Objects) before.insert(obj.get());
        const bool loaded = book.LoadPageRecord(n);
        QJsonArray objects;
        for (const auto& obj : manager.Objects)
            if (!before.count(obj.get())) objects.append(ObjectJson(*obj));
        QJsonArray actions;
        // Enter actions come first, then leave actions, in one array without a mark between them.
        for (const TActionStruct& a : manager.EnterActions) actions.append(ActionJson(a));
        for (const TActionStruct& a : manager.LeaveActions) actions.append(ActionJson(a));
        QJsonObject page{{"PageId", book.PageTable[size_t(n)].PageId},
                         {"Offset", book.PageTable[size_t(n)].Offset},
                         {"objects", objects},
                         {"actions", actions}};
        // A failed load does not end the dump: the objects and actions held by then stay listed
        // beside the error.
        if (!loaded) page["error"] = "the page record could not be read in full";
        for (TPageDumper dumper : PageDumpers()) dumper(manager, page);
        pages.append(page);
    }
    dump["pages"] = pages;
    dump["global"] = global;
    return dump;
}
