/*
 * Turns the JSON of a page description into the structures the book writer takes: pages, objects,
 * data records, backgrounds, print settings and options. ReadPage drives most of it: it settles
 * first how the page ends, then reads the parts in turn, and each object goes through ReadInfo for
 * its kind and then ReadData for the record of that kind. Describers registered in Describers()
 * read the fields of their kinds, so they have to be registered before a description is read. The
 * first fault stops the reading: a function returns false or null with the cause in error, the
 * levels above put their place before it with Within, and what was read until then stays in the
 * output.
 */
#include "bookdesc/DescInternal.h"

#include "bookdesc/RecordJson.h"
#include "core/ObjectFactory.h"
#include "text/QtText.h"

using namespace bookdesc_internal;

namespace {

// Keys every data record takes.
constexpr std::initializer_list<const char*> kDataBaseKeys = {"Flags", "Reserved1", "Reserved2"};

// Background kinds that store a picture in the record.
bool StoresPicture(int16_t kind) {
    return kind == BackgroundKind::Stretched || kind == BackgroundKind::Tiled;
}

// The plain fields come first, because the checks on a stored picture need Kind and Flags. The
// three picture keys are only allowed there and are read further down.
bool ReadBackground(const QJsonObject& o, TBackground& bg, const Context& ctx, std::string& error) {
    if (!fields::DescribeKnown(o, bg, error, {"PictureBmp", "PictureSize", "PictureHex"})) return false;
    const char* stored = o.contains("PictureBmp")    ? "PictureBmp"
                         : o.contains("PictureSize") ? "PictureSize"
                         : o.contains("PictureHex")  ? "PictureHex"
                                                     : nullptr;
    if (stored) {
        if (!StoresPicture(bg.Kind))
            return Fail(error, stored, "only a picture background (Kind 3 or 6) stores a picture");
        // A stored picture is what the record shows: not the file of FileName.
        if (!o.contains("Flags")) bg.Flags &= ~kBackgroundLinked;
        // Reached with the bit set only when the description gives Flags itself: Flags 3 beside
        // PictureHex is refused, while without Flags the bit was just cleared.
        if (bg.Flags & kBackgroundLinked)
            return Fail(error, stored, "a stored picture needs Flags without 0x1 (picture from FileName)");
    }
    // The branches test the keys in the order that chose the name in stored, so a message names
    // the key that is read. The last branch also runs for a background without any picture key.
    if (o.contains("PictureBmp")) {
        if (!DescBitmapField(o, "PictureBmp", ctx.baseDir, bg.Picture, error)) return false;
    } else if (o.contains("PictureSize")) {
        std::vector<int32_t> a;
        if (!DescIntList(o, "PictureSize", a, error)) return false;
        // The count is tested first, since the other tests index the list. [640, 480, 24] passes;
        // [640, 480, 16] fails on the bits and [0, 480, 24] on the width.
        if (a.size() != 3 || a[0] < 1 || a[1] < 1 || a[0] > 16384 || a[1] > 16384 ||
            (a[2] != 1 && a[2] != 4 && a[2] != 8 && a[2] != 24 && a[2] != 32))
            return Fail(error, "PictureSize", "[width, height, bits] expected (1 to 16384, bits 1, 4, 8, 24 or 32)");
        // Only size and depth come from the description here, no pixels.
        bg.Picture = std::make_unique<plat::TDib>(a[0], a[1], a[2]);
    } else if (!fields::DescribeDib(o, "PictureHex", bg.Picture, error)) {
        return false;
    }
    // Comes last, when Kind, Flags and the picture are all in place; a failed read returns before
    // it.
    bg.RebuildBrush();
    return true;
}

// TBookStructOptions has no field for "Flag": ReadPage stores it in PageOptionsFlag. The key is
// added here so that the key check of a page's options accepts it.
const std::vector<std::string>& PageOptionKeys() {
    static const std::vector<std::string> keys = [] {
        std::vector<std::string> k = fields::Keys<TBookStructOptions>();
        k.push_back("Flag");
        return k;
    }();
    return keys;
}

// "Text", "Grafik", ... with their numbers, for the message on an unknown name.
std::string KindNames() {
    std::string names;
    for (int i = 0; i < kObjectKindCount; ++i)
        names += (i ? ", " : "") + std::to_string(i) + " \"" + plat::FromCp1252(ObjectTypeName(i)).toStdString() + "\"";
    return names;
}

// Takes a number, a number as text, or a name. Base 0 follows the C prefixes, so "0x10" counts as
// the number 16 and goes on to DescInt; other text must equal a name of ObjectTypeName exactly,
// with no trimming. kind is set only on success.
bool ReadKind(const QJsonObject& o, int16_t& kind, std::string& error) {
    const QJsonValue k = o["Kind"];
    bool numeric = false;
    if (k.isString()) k.toString().trimmed().toLongLong(&numeric, 0);
    if (k.isString() && !numeric) {
        for (int i = 0; i < kObjectKindCount; ++i)
            if (k.toString() == plat::FromCp1252(ObjectTypeName(i))) {
                kind = int16_t(i);
                return true;
            }
        return Fail(error, "Kind", "unknown object kind " + k.toString().toStdString() + " (kinds: " + KindNames() + ")");
    }
    int64_t number = -1;
    if (!DescInt(o, "Kind", number, error)) return false;
    // The player makes no object of another kind: the page would not load.
    if (number < 0 || number >= kObjectKindCount)
        return Fail(error, "Kind", "no object kind " + std::to_string(number) + " (kinds: " + KindNames() + ")");
    kind = int16_t(number);
    return true;
}

// The keys of an object's or page's properties (a page's have no data record).
const std::vector<std::string>& InfoKeys(InfoRole role) {
    // The object list starts as a copy of the page list, so page has to be initialized before it.
    static const std::vector<std::string> page = fields::Keys<TObjectInfo>();
    static const std::vector<std::string> object = [] {
        std::vector<std::string> keys = page;
        keys.push_back("data");
        return keys;
    }();
    return role == InfoRole::Object ? object : page;
}

// The "data" object of an object or data entry, read as a record of kind.
bool ReadDataField(const QJsonObject& o, int kind, std::unique_ptr<TData>& data, std::string& error) {
    QJsonObject d;
    // Without the key this succeeds and leaves data as it was. The caller must have read the kind
    // already, because it decides which record is made.
    if (!o.contains("data")) return true;
    if (!DescObjectField(o, "data", d, error)) return false;
    data = ReadData(kind, d, error);
    return data ? true : Within(error, "data");
}

bool ReadActions(const QJsonObject& page, const char* key, std::array<TActionStruct, 4>& actionSlots, std::string& error) {
    QJsonArray list;
    if (!DescArrayField(page, key, list, error)) return false;
    // Has to come before the loop: the position in the list is the index into the four slots, and
    // a fifth action would write past the array. Two actions fill slots 0 and 1 and leave the
    // others untouched.
    if (list.size() > 4) return Fail(error, key, "at most four actions");
    return DescEachObject(page, key, error, [&](const QJsonObject& a, int i, std::string& e) {
        return DescAction(a, actionSlots[size_t(i)], e);
    });
}

bool ReadPageDatabase(const QJsonObject& d, TdBaseInfo& db, std::string& error) {
    return fields::DescribeKnown(d, db, error);
}

// The parts of a page record the player reads after its object table.
constexpr std::initializer_list<const char*> kPartsAfterObjects = {"data", "enter", "leave", "menu",
                                                                   "tabOrder", "options", "extension"};

// "endKind": an object-table entry of a kind the player makes no object of,
// after the objects; "readable": false, a page record the player cannot read.
bool ReadPageEnd(const QJsonObject& o, TWriterPage& page, std::string& error) {
    if (!DescBoolField(o, "readable", page.Readable, error)) return false;
    if (!page.Readable)
        for (const QString& key : o.keys())
            if (key != "PageId" && key != "readable")
                return Fail(error, key.toStdString(), "a page the player cannot read has no parts");
    if (!o.contains("endKind")) return true;
    int16_t kind = 0;
    if (!DescIntField(o, "endKind", kind, error)) return false;
    // Kinds from 0 to kObjectKindCount - 1 belong to objects; -1 or kObjectKindCount itself can
    // end a page.
    if (kind >= 0 && kind < kObjectKindCount)
        return Fail(error, "endKind", "the kind of an object (" + std::to_string(kind) + ") ends no page: " +
                                        std::to_string(kObjectKindCount) + " and up, or below 0");
    for (const char* key : kPartsAfterObjects)
        if (o.contains(key)) return Fail(error, key, "the player reads nothing of a page after its endKind entry");
    // The end entry takes a place in the object table too: 32766 objects and the entry make 32767,
    // or 0x7FFF.
    if (o["objects"].toArray().size() >= 0x7FFF) return Fail(error, "objects", "at most 32766 objects before endKind");
    page.EndKind = kind;
    // The loop above refused an "extension" key beside endKind, so ReadPage finds none later and
    // this value stands.
    page.HasExtension = false;
    return true;
}

bool ReadMenu(const QJsonObject& m, TWriterPage& page, std::string& error) {
    if (!KnownKeys(m, {"MenuBarOn", "items"}, error) || !DescIntField(m, "MenuBarOn", page.MenuBarOn, error) ||
        !CountFits(m, "items", error))
        return false;
    // Set by the presence of the menu, not by its items: an empty list still gives the page a
    // menu.
    page.HasMenu = true;
    return DescEachObject(m, "items", error, [&](const QJsonObject& i, int, std::string& e) {
        auto item = std::make_unique<TQMVMenuData>();
        if (!fields::DescribeKnown(i, *item, e)) return false;
        page.MenuItems.push_back(std::move(item));
        return true;
    });
}

}  // namespace

namespace bookdesc_internal {

bool ReadInfo(const QJsonObject& o, TObjectInfo& info, std::string& error, InfoRole role) {
    // The kind is read by name or number (ReadKind); the other keys by the list.
    QJsonObject rest = o;
    rest.remove("Kind");
    rest.remove("data");
    // Checks the whole object, not rest, so a misspelt "Kind" is reported as an unknown key rather
    // than a missing one, and "data" is refused in a page's info.
    if (!DescKeys(o, InfoKeys(role), "", error)) return false;
    if (role == InfoRole::Object && !o.contains("Kind"))
        return Fail(error, "Kind", "missing: every object names its kind (kinds: " + KindNames() + ")");
    if (o.contains("Kind") && !ReadKind(o, info.Header.Kind, error)) return false;
    return fields::Describe(rest, info, error);
}

// Returns the filled record, or null with the cause in error. The three base fields are read here
// for every kind; the rest is left to the kind's describer, or to TailHex for a placeholder.
std::unique_ptr<TData> ReadData(int kind, const QJsonObject& d, std::string& error) {
    std::unique_ptr<TData> data(CreateDataOfKind(kind));
    if (!data) data = std::make_unique<TPlaceholderData>();
    if (!DescIntField(d, "Flags", data->Flags, error) || !DescIntField(d, "Reserved1", data->Reserved1, error) ||
        !DescIntField(d, "Reserved2", data->Reserved2, error))
        return nullptr;
    // The range test guards the array index; a kind outside the table gets no describer.
    const TDescriberEntry* entry = kind >= 0 && kind < kObjectKindCount ? &Describers()[size_t(kind)] : nullptr;
    if (entry && entry->Fn) {
        // A strict describer has declared its keys, so unknown ones are refused here before it
        // runs. For the others no key check is made at this point.
        if (entry->Strict) {
            std::vector<std::string> keys(kDataBaseKeys.begin(), kDataBaseKeys.end());
            keys.insert(keys.end(), entry->Keys.begin(), entry->Keys.end());
            if (!DescKeys(d, keys, "", error)) return nullptr;
        }
        if (!entry->Fn(d, *data, error)) return nullptr;
    } else if (auto* p = dynamic_cast<TPlaceholderData*>(data.get())) {
        if (!KnownKeys(d, {"Flags", "Reserved1", "Reserved2", "TailHex"}, error) ||
            !HexField(d, "TailHex", p->Tail, error))
            return nullptr;
    } else if (!KnownKeys(d, kDataBaseKeys, error)) {
        return nullptr;
    }
    return data;
}

// The order matters: ReadInfo sets the kind that ReadDataField uses to choose the record.
bool ReadObject(const QJsonObject& o, TWriterObject& obj, std::string& error) {
    return ReadInfo(o, obj.Info, error, InfoRole::Object) && ReadDataField(o, obj.Info.Header.Kind, obj.Data, error);
}

bool ReadPrint(const QJsonObject& o, TBasePrintOutInfo& p, std::string& error) {
    if (!fields::DescribeKnown(o, p, error)) return false;
    // Follows the reading of the fields, so the fonts are rebuilt from the values just read.
    p.RebuildFonts();
    return true;
}

bool ReadOptions(const QJsonObject& o, TBookStructOptions& opt, const Context& ctx, std::string& error,
                 bool pageOptions) {
    // The background is read with its stored picture (ReadBackground); a
    // page's options have their flag besides.
    QJsonObject rest = o;
    rest.remove("Background");
    QJsonObject background;
    // Taken out of rest only for a page; in other options "Flag" stays and the key check on o
    // refuses it.
    if (pageOptions) rest.remove("Flag");
    if (!DescKeys(o, pageOptions ? PageOptionKeys() : fields::Keys<TBookStructOptions>(), "", error) ||
        !fields::Describe(rest, opt, error) || !DescObjectField(o, "Background", background, error))
        return false;
    if (o.contains("Background") && !ReadBackground(background, opt.Background, ctx, error))
        return Within(error, "Background");
    return true;
}

bool ReadPage(const QJsonObject& o, TWriterPage& page, int index, const Context& ctx, std::string& error) {
    if (!KnownKeys(o, {"PageId", "Name", "info", "background", "hidden", "database", "objects", "data", "enter",
                       "leave", "menu", "tabOrder", "options", "extension", "endKind", "readable"},
                   error) ||
        !ReadPageEnd(o, page, error))
        return false;
    // Parts a book of an older version does not store are refused, not dropped.
    struct StoredAbove { const char* key; uint8_t major, minor; };
    // The comparison is strict, so the version named is the last one without the part: a book
    // written as 3.1 still refuses "menu", "tabOrder" and "options".
    for (const StoredAbove& part : {StoredAbove{"database", 2, 7}, StoredAbove{"enter", 2, 6},
                                    StoredAbove{"leave", 2, 6}, StoredAbove{"menu", 3, 1},
                                    StoredAbove{"tabOrder", 3, 1}, StoredAbove{"options", 3, 1}})
        if (o.contains(part.key) && !(WritingVersion() > BookVersion(part.major, part.minor)))
            return error = fields::NotStoredIn(part.key), false;
    // Defaults from the position, set before the keys are read so that given values replace them.
    // They are independent: at index 2 with PageId 7, PageId becomes 7 while the header's Id stays
    // 3 unless "info" gives one.
    page.PageId = index + 1;
    page.Info.Header.Id = index + 1;
    QJsonObject info, background, database, menu, options;
    if (!DescIntField(o, "PageId", page.PageId, error) || !DescObjectField(o, "info", info, error) ||
        !DescObjectField(o, "background", background, error) || !DescObjectField(o, "database", database, error) ||
        !DescObjectField(o, "menu", menu, error) || !DescObjectField(o, "options", options, error) ||
        !DescBoolField(o, "extension", page.HasExtension, error))
        return false;
    if (o.contains("info") && !ReadInfo(info, page.Info, error, InfoRole::PageInfo)) return Within(error, "info");
    // Set after ReadInfo, because "info" may carry a Kind: it must name a valid object kind, but
    // the page's own kind replaces it.
    page.Info.Header.Kind = kPageKind;
    // Read after "info", so the page's own Name has the last word over one given there.
    if (!DescFixedText(o, "Name", page.Info.Header.Name, error)) return false;
    if (o.contains("background") && !ReadBackground(background, page.Background, ctx, error))
        return Within(error, "background");
    if (!IdList(o, "hidden", page.HiddenObjects, error)) return false;
    if (o.contains("database") && !ReadPageDatabase(database, page.DBInfo, error))
        return Within(error, "database");
    const bool objectsOk = DescEachObject(o, "objects", error, [&](const QJsonObject& v, int, std::string& e) {
        page.Objects.emplace_back();
        // Set before ReadObject, so the flag is already there when the object's own fields are
        // read.
        page.Objects.back().Info.Style.Flags |= kStylePageObject;
        return ReadObject(v, page.Objects.back(), e);
    });
    if (!objectsOk || !CountFits(o, "objects", error) || !CountFits(o, "data", error)) return false;
    // An entry names its object by Id and repeats the kind, which ReadDataField needs to make the
    // record. It joins the page only once it is read completely.
    const bool dataOk = DescEachObject(o, "data", error, [&](const QJsonObject& d, int, std::string& e) {
        TWriterDataEntry entry;
        if (!KnownKeys(d, {"Id", "Kind", "data"}, e) || !DescIntField(d, "Id", entry.ObjectId, e)) return false;
        if (!d.contains("Kind")) return Fail(e, "Kind", "missing: the kind of the object whose data this is");
        if (!ReadKind(d, entry.Kind, e) || !ReadDataField(d, entry.Kind, entry.Data, e)) return false;
        page.DataEntries.push_back(std::move(entry));
        return true;
    });
    if (!dataOk || !ReadActions(o, "enter", page.EnterActions, error) ||
        !ReadActions(o, "leave", page.LeaveActions, error))
        return false;
    if (o.contains("menu") && !ReadMenu(menu, page, error)) return Within(error, "menu");
    if (o.contains("tabOrder")) {
        // The key alone turns the tab order on, even with an empty list.
        page.HasTabOrder = true;
        if (!IdList(o, "tabOrder", page.TabOrder, error)) return false;
    }
    if (o.contains("options")) {
        page.HasPageOptions = true;
        // Flag is read here into the page; the true passed to ReadOptions makes it accept that key
        // and leave it alone.
        if (!DescIntField(options, "Flag", page.PageOptionsFlag, error) ||
            !ReadOptions(options, page.PageOptions, ctx, error, true))
            return Within(error, "options");
    }
    return true;
}

}  // namespace bookdesc_internal
