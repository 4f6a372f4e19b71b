#include "BookDump.h"

#include <QJsonArray>

#include <algorithm>
#include <map>
#include <set>
#include <vector>

#include "bookdesc/RecordJson.h"
#include "core/BookStruct.h"
#include "core/ObjectFactory.h"
#include "core/ObjectManager.h"
#include "core/RecordFields.h"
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
    if (o.Data) json["data"] = fields::DumpData(o.Info.Header.Kind, *o.Data);
    return json;
}

QJsonObject ActionJson(const TActionStruct& a) {
    return {{"Code", a.Code}, {"Flags", a.Flags}, {"StartDelay", a.StartDelay}};
}
}  // namespace

namespace {
std::vector<TPageDumper>& PageDumpers() {
    static std::vector<TPageDumper> dumpers;
    return dumpers;
}
}  // namespace

void RegisterPageDumper(TPageDumper dumper) { PageDumpers().push_back(dumper); }

QJsonObject DumpBook(const std::string& nativePath, bool& ok) {
    TBookStruct book;
    ok = book.OpenRuntimeFile(nativePath, true);
    if (!ok) return {{"error", QString::fromStdString(BookLoadErrorText(book.LoadError))}};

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
    for (const auto& obj : manager.Objects) {
        global.append(ObjectJson(*obj));
        bookWide.insert(obj.get());
    }

    QJsonArray pages;
    for (int n = 0; n < book.PageCount(); ++n) {
        std::set<const TObjectElement*> before;
        manager.ClearPage();
        for (const auto& obj : manager.Objects) before.insert(obj.get());
        const bool loaded = book.LoadPageRecord(n);
        QJsonArray objects;
        for (const auto& obj : manager.Objects)
            if (!before.count(obj.get())) objects.append(ObjectJson(*obj));
        QJsonArray actions;
        for (const TActionStruct& a : manager.EnterActions) actions.append(ActionJson(a));
        for (const TActionStruct& a : manager.LeaveActions) actions.append(ActionJson(a));
        QJsonObject page{{"PageId", book.PageTable[size_t(n)].PageId},
                         {"Offset", book.PageTable[size_t(n)].Offset},
                         {"objects", objects},
                         {"actions", actions}};
        if (!loaded) page["error"] = "the page record could not be read in full";
        for (TPageDumper dumper : PageDumpers()) dumper(manager, page);
        pages.append(page);
    }
    dump["pages"] = pages;
    dump["global"] = global;
    return dump;
}

namespace {

// A background with its stored picture.
QJsonObject BackgroundJson(TBackground& bg) {
    QJsonObject o = fields::DumpFields(bg);
    if (bg.HasPictureKind() && !(bg.Flags & kBackgroundLinked) && bg.Picture && bg.Picture->HasBlock())
        o["PictureHex"] = fields::DumpDib(bg.Picture.get());
    return o;
}

QJsonObject OptionsJson(TBookStructOptions& options) {
    QJsonObject o = fields::DumpFields(options);
    o["Background"] = BackgroundJson(options.Background);
    return o;
}

QJsonArray IdsJson(const TLongArray& list) {
    QJsonArray a;
    for (int32_t id : list.Items) a.append(id);
    return a;
}

class TStoredBook {
public:
    TStoredBook(TBookStruct& book, TFile& file) : book_(book), file_(file) {}

    QJsonObject Describe();

private:
    // A data record of a kind at the file's position, as zqvmake's "data".
    QJsonObject Data(int kind) {
        const int64_t start = file_.Position();
        std::unique_ptr<TData> data(CreateDataOfKind(kind));
        if (!data) {
            TPlaceholderData placeholder;
            placeholder.Read(file_);
            QJsonObject o = fields::DumpData(-1, placeholder);
            const int64_t tail = int64_t(placeholder.Length) - 16;
            if (tail > 0 && SeekTo(file_, start + 16)) {
                std::string bytes(size_t(std::min<int64_t>(tail, BytesLeft(file_))), '\0');
                ReadBytes(bytes.data(), int64_t(bytes.size()), file_);
                o["TailHex"] = fields::HexText(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
            }
            return o;
        }
        data->Read(file_);
        return fields::DumpData(kind, *data);
    }

    QJsonObject Info(TObjectInfo& info) { return fields::DumpFields(info); }

    // The record offsets of a table at offset (its stored position first);
    // the stored position is that of start, where the table's head begins.
    std::vector<int64_t> Table(int32_t offset, int count, int32_t start) {
        std::vector<int64_t> out;
        int32_t stored = 0;
        if (!SeekTo(file_, offset) || !ReadLong(stored, file_)) return out;
        if (!shiftKnown_) {
            shift_ = start - stored;
            shiftKnown_ = true;
        }
        std::vector<int32_t> raw(size_t(std::max(count, 0)));
        if (count > 0 && !ReadLongs(raw.data(), raw.size(), file_)) return out;
        for (int32_t r : raw) out.push_back(int64_t(r) + shift_);
        return out;
    }

    QJsonObject Object(int64_t at) {
        TObjectInfo info;
        if (!SeekTo(file_, at)) return {};
        info.Read(file_);
        QJsonObject o = Info(info);
        o["data"] = Data(info.Header.Kind);
        return o;
    }

    QJsonArray Actions(int64_t at) {
        QJsonArray list;
        if (!SeekTo(file_, at)) return list;
        for (int i = 0; i < 4; ++i) {
            TActionStruct a;
            a.Read(file_);
            list.append(fields::DumpAction(a));
        }
        return list;
    }

    QJsonObject Page(const TPagePointer& entry);

    TBookStruct& book_;
    TFile& file_;
    int32_t shift_ = 0;
    bool shiftKnown_ = false;
    std::map<int32_t, int16_t> pageDataKinds_;
};

QJsonObject TStoredBook::Page(const TPagePointer& entry) {
    QJsonObject page{{"PageId", entry.PageId}};
    TPageHeader h;
    if (!SeekTo(file_, entry.Offset) || !ReadPageHeader(h, file_)) return page;
    TBackground bg;
    if (SeekTo(file_, h.BackgroundOffset)) bg.Read(file_);
    page["background"] = BackgroundJson(bg);
    TLongArray hidden;
    if (SeekTo(file_, h.HiddenListOffset)) hidden.Read(file_);
    page["hidden"] = IdsJson(hidden);
    TObjectInfo info;
    TdBaseInfo db;
    if (SeekTo(file_, h.PageInfoOffset)) {
        info.Read(file_);
        if (book_.VersionAbove(2, 7)) fields::Read(db, file_);
    }
    QJsonObject infoJson = Info(info);
    infoJson.remove("Kind");
    page["info"] = infoJson;
    page["database"] = fields::DumpFields(db);
    QJsonArray objects, data;
    for (int64_t at : Table(h.ObjectTableOffset, h.ObjectCount, h.ObjectTableOffset)) objects.append(Object(at));
    for (int64_t at : Table(h.DataTableOffset, h.DataCount, h.DataTableOffset)) {
        int32_t id = 0;
        if (!SeekTo(file_, at) || !ReadLong(id, file_)) continue;
        const auto kind = pageDataKinds_.find(id);
        const int16_t k = kind == pageDataKinds_.end() ? int16_t(-1) : kind->second;
        data.append(QJsonObject{{"Id", id}, {"Kind", k}, {"data", Data(k)}});
    }
    page["objects"] = objects;
    page["data"] = data;
    if (!book_.VersionAbove(2, 6)) return page;
    int32_t ext[6] = {-1, -1, -1, -1, -1, -1};
    if (h.ExtensionOffset <= 0 || !SeekTo(file_, h.ExtensionOffset) || !ReadLongs(ext, 6, file_)) {
        page["extension"] = false;
        return page;
    }
    const int64_t block = h.ExtensionOffset;
    if (ext[0] != -1) page["enter"] = Actions(block + ext[0]);
    if (ext[1] != -1) page["leave"] = Actions(block + ext[1]);
    if (ext[2] != -1 && SeekTo(file_, block + ext[2])) {
        int16_t barOn = 0, count = 0;
        ReadShort(barOn, file_);
        ReadShort(count, file_);
        QJsonArray items;
        for (int i = 0; i < count; ++i) {
            TQMVMenuData item;
            if (!item.Read(file_)) break;
            items.append(fields::DumpFields(item));
        }
        page["menu"] = QJsonObject{{"MenuBarOn", barOn}, {"items", items}};
    }
    if (ext[3] != -1 && SeekTo(file_, block + ext[3])) {
        TLongArray order;
        order.Read(file_);
        page["tabOrder"] = IdsJson(order);
    }
    if (ext[4] != -1 && SeekTo(file_, block + ext[4])) {
        int16_t flag = 0;
        ReadShort(flag, file_);
        QJsonObject options{{"Flag", flag}};
        if (flag) {
            TBookStructOptions own;
            own.Read(file_);
            options = OptionsJson(own);
            options["Flag"] = flag;
        }
        page["options"] = options;
    }
    return page;
}

QJsonObject TStoredBook::Describe() {
    TBookStructOptions& o = book_.Options;
    QJsonObject out;
    out["version"] = QString("%1.%2").arg(o.Major).arg(o.Minor);
    out["header"] = QJsonObject{{"PageIdCounter", book_.Header.PageIdCounter},
                                {"HeaderReserved", book_.Header.HeaderReserved}};
    TBookStructOptions options;
    if (SeekTo(file_, 16)) options.Read(file_);
    out["options"] = OptionsJson(options);
    out["start"] = QJsonObject{{"ObjectIdCounter", book_.StartBlock.ObjectIdCounter}};
    // The book-wide tables: magic, count, then the offset table.
    auto table = [&](int32_t offset) {
        int32_t magic = 0;
        int16_t count = 0;
        if (offset < 0 || !SeekTo(file_, offset) || !ReadLong(magic, file_) || !ReadShort(count, file_))
            return std::vector<int64_t>{};
        return Table(offset + 6, count, offset);
    };
    const bool tables = book_.StartBlock.GlobalObjectTableOffset != -1;
    QJsonArray global, pageData;
    for (int64_t at : table(book_.StartBlock.GlobalInfoTableOffset)) {
        TObjectInfo info;
        if (!SeekTo(file_, at)) continue;
        info.Read(file_);
        pageDataKinds_[info.Header.Id] = info.Header.Kind;
        pageData.append(Info(info));
    }
    for (int64_t at : table(book_.StartBlock.GlobalObjectTableOffset)) global.append(Object(at));
    QJsonArray pages;
    for (const TPagePointer& entry : book_.PageTable) pages.append(Page(entry));
    out["pages"] = pages;
    out["global"] = global;
    out["pageData"] = pageData;
    if (!tables) out["globalTables"] = false;
    if (shift_ != 0) out["tableShift"] = shift_;
    return out;
}

// The entries of the font file beside the book (none without one).
QJsonArray StoredFonts(const std::string& nativePath) {
    QJsonArray fonts;
    const size_t slash = nativePath.find_last_of('/');
    const size_t dot = nativePath.find_last_of('.');
    const std::string stem =
        (dot != std::string::npos && (slash == std::string::npos || dot > slash)) ? nativePath.substr(0, dot) : nativePath;
    TFile file;
    int32_t magic = 0, count = 0;
    if (!file.OpenNative(stem + ".fdt", TFile::ReadOnly) || !ReadLong(magic, file) || !ReadLong(count, file))
        return fonts;
    for (int32_t i = 0; i < count && file.Good(); ++i) {
        std::string text, temp, face, data;
        int32_t size = 0;
        ReadString(text, file);
        ReadString(temp, file);
        ReadString(face, file);
        if (!ReadLong(size, file) || size < 0 || !FitsInFile(file, size, 1)) break;
        data.resize(size_t(size));
        ReadBytes(data.data(), size, file);
        fonts.append(QJsonObject{{"Face", Text(face)},
                                 {"Text", Text(text)},
                                 {"DataHex", fields::HexText(reinterpret_cast<const uint8_t*>(data.data()), data.size())}});
    }
    return fonts;
}

}  // namespace

QJsonObject DescribeStoredBook(const std::string& nativePath, bool& ok) {
    TBookStruct book;
    book.KeepStoredPaths = true;
    ok = book.OpenRuntimeFile(nativePath, true);
    if (!ok) return {{"error", QString::fromStdString(BookLoadErrorText(book.LoadError))}};
    TFile file;
    if (!file.OpenNative(nativePath, TFile::ReadOnly)) {
        ok = false;
        return {{"error", "cannot open the book again"}};
    }
    QJsonObject out = TStoredBook(book, file).Describe();
    const QJsonArray fonts = StoredFonts(nativePath);
    if (!fonts.isEmpty()) out["fonts"] = fonts;
    return out;
}
