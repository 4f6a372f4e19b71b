#include "bookdesc/BookDescription.h"

#include <QJsonArray>
#include <QJsonDocument>

#include <algorithm>
#include <array>
#include <initializer_list>
#include <cstring>
#include <stdexcept>

#include "core/ObjectFactory.h"
#include "fs/FileOps.h"
#include "text/QtText.h"

namespace {

struct TDescriberEntry {
    TDataDescriber Fn = nullptr;
    std::vector<std::string> Keys;
    bool Strict = false;  // keys declared: any other key is an error
};

std::array<TDescriberEntry, kObjectKindCount>& Describers() {
    static std::array<TDescriberEntry, kObjectKindCount> table{};
    return table;
}

bool KnownKeys(const QJsonObject& o, std::initializer_list<const char*> known, const char* record, std::string& error) {
    return DescKeys(o, std::vector<std::string>(known.begin(), known.end()), record, error);
}

// Keys every data record takes.
constexpr std::initializer_list<const char*> kDataBaseKeys = {"Flags", "Reserved1", "Reserved2"};

// Integer fields of an object, assigned when present.
template <class T>
bool Field(const QJsonObject& o, const char* key, T& target, std::string& error) {
    if (!o.contains(key)) return true;
    int64_t v = 0;
    if (!DescInt(o, key, v, error)) return false;
    target = static_cast<T>(v);
    return true;
}

bool TextField(const QJsonObject& o, const char* key, std::string& target) {
    if (o.contains(key)) target = DescText(o[key]);
    return true;
}

template <size_t N>
void FixedField(const QJsonObject& o, const char* key, char (&target)[N]) {
    if (!o.contains(key)) return;
    std::memset(target, 0, N);
    const std::string t = DescText(o[key]);
    std::memcpy(target, t.data(), std::min(t.size(), N - 1));
}

bool RectField(const QJsonObject& o, const char* key, TRect& r, std::string& error) {
    if (!o.contains(key)) return true;
    const QJsonArray a = o[key].toArray();
    if (a.size() != 4) {
        error = std::string(key) + ": four numbers expected";
        return false;
    }
    r = {a[0].toInt(), a[1].toInt(), a[2].toInt(), a[3].toInt()};
    return true;
}

bool IdList(const QJsonObject& o, const char* key, TLongArray& list) {
    list.Clear();
    for (const QJsonValue& v : o[key].toArray()) list.Items.push_back(v.toInt());
    return true;
}

std::string HexBytes(const QString& hex, std::string& error) {
    const QByteArray b = QByteArray::fromHex(hex.toLatin1());
    return std::string(b.constData(), size_t(b.size()));
}

// The whole file; on failure "path: cause" in error.
bool ReadFileBytes(const std::string& path, std::string& bytes, std::string& error) {
    std::string cause;
    auto read = plat::ReadWholeFileNative(path, &cause);
    if (!read) {
        error = path + ": " + cause;
        return false;
    }
    bytes = std::move(*read);
    return true;
}

struct Context {
    std::string baseDir;  // relative file names in the description start here
    std::string Resolve(const std::string& p) const {
        return (p.empty() || p[0] == '/') ? p : baseDir + "/" + p;
    }
};

bool ReadBackground(const QJsonObject& o, TBackground& bg, const Context& ctx, std::string& error) {
    if (!KnownKeys(o, {"Kind", "Flags", "Color1", "Color2", "Pattern", "FileName", "PictureBmp", "PictureSize"},
                   "background", error))
        return false;
    if (!Field(o, "Kind", bg.Kind, error) || !Field(o, "Flags", bg.Flags, error) ||
        !Field(o, "Color1", bg.Color1, error) || !Field(o, "Color2", bg.Color2, error) ||
        !Field(o, "Pattern", bg.Pattern, error))
        return false;
    TextField(o, "FileName", bg.FileName);
    if (o.contains("PictureBmp")) {
        std::string bytes, why;
        const std::string path = ctx.Resolve(o["PictureBmp"].toString().toStdString());
        if (!ReadFileBytes(path, bytes, why)) {
            error = "PictureBmp: no bitmap file " + why;
            return false;
        }
        if (bytes.size() < 54 || bytes[0] != 'B' || bytes[1] != 'M') {
            error = "PictureBmp: no bitmap file " + path;
            return false;
        }
        auto block = std::make_unique<plat::GlobalBlock>();
        block->bytes.assign(bytes.begin() + 14, bytes.end());
        bg.Picture = std::make_unique<plat::TDib>(std::move(block));
    } else if (o.contains("PictureSize")) {
        const QJsonArray a = o["PictureSize"].toArray();
        if (a.size() != 3) {
            error = "PictureSize: [width, height, bits] expected";
            return false;
        }
        bg.Picture = std::make_unique<plat::TDib>(a[0].toInt(), a[1].toInt(), a[2].toInt());
    }
    bg.RebuildBrush();
    return true;
}

bool ReadFont(const QJsonObject& o, TFontData& font, std::string& error) {
    if (!KnownKeys(o, {"Face", "Height", "Weight", "PointSize", "Color"}, "font", error)) return false;
    int64_t height = font.LogFont.lfHeight;
    if (!DescInt(o, "Height", height, error)) return false;
    if (o.contains("Face")) {
        std::memset(font.LogFont.lfFaceName, 0, sizeof(font.LogFont.lfFaceName));
        const std::string face = DescText(o["Face"]);
        std::memcpy(font.LogFont.lfFaceName, face.data(), std::min<size_t>(face.size(), 31));
    }
    font.LogFont.lfHeight = int32_t(height);
    return Field(o, "Weight", font.LogFont.lfWeight, error) && Field(o, "PointSize", font.PointSize, error) &&
           Field(o, "Color", font.Color, error);
}

bool ReadInfo(const QJsonObject& o, TObjectInfo& info, std::string& error, bool withData) {
    if (!KnownKeys(o, {"Kind", "Name", "Keyword", "Id", "Reference", "Tail", "Rect", "Group", "StyleFlags", "Border",
                       "Color", "Effect", "Transition", "Option", "ToolTip", "Timing", "DataFieldName", "data"},
                   "object", error))
        return false;
    if (!withData && o.contains("data")) {
        error = "object: unknown key \"data\"";
        return false;
    }
    if (o.contains("Kind")) {
        const QJsonValue k = o["Kind"];
        if (k.isString() && !k.toString().startsWith("0")) {
            const std::string name = DescText(k);
            int kind = -1;
            for (int i = 0; i < kObjectKindCount; ++i)
                if (name == ObjectTypeName(i)) kind = i;
            if (kind < 0) {
                error = "unknown object kind " + k.toString().toStdString();
                return false;
            }
            info.Header.Kind = int16_t(kind);
        } else if (!Field(o, "Kind", info.Header.Kind, error)) {
            return false;
        }
    }
    FixedField(o, "Name", info.Header.Name);
    FixedField(o, "Keyword", info.Header.Keyword);
    FixedField(o, "DataFieldName", info.Style.DataFieldName);
    if (!Field(o, "Id", info.Header.Id, error) || !Field(o, "Reference", info.Header.Reference, error) ||
        !Field(o, "Tail", info.Header.Tail, error) || !RectField(o, "Rect", info.Geometry.Rect, error) ||
        !Field(o, "Group", info.Geometry.Group, error) || !Field(o, "StyleFlags", info.Style.Flags, error) ||
        !Field(o, "Border", info.Style.Border, error) || !Field(o, "Color", info.Style.Color, error) ||
        !Field(o, "Effect", info.Style.Effect, error) || !Field(o, "Transition", info.Style.Transition, error) ||
        !Field(o, "Option", info.Style.Option, error))
        return false;
    if (o.contains("ToolTip")) {
        const QJsonObject t = o["ToolTip"].toObject();
        TToolTipInfo& tip = info.Style.ToolTip;
        if (!KnownKeys(t, {"Kind", "Color", "Flags", "Text", "PictureFile", "Font"}, "ToolTip", error)) return false;
        if (!Field(t, "Kind", tip.Kind, error) || !Field(t, "Color", tip.Color, error) ||
            !Field(t, "Flags", tip.Flags, error))
            return false;
        TextField(t, "Text", tip.Text);
        TextField(t, "PictureFile", tip.PictureFile);
        if (t.contains("Font") && !ReadFont(t["Font"].toObject(), tip.Font, error)) return false;
    }
    if (o.contains("Timing")) {
        const QJsonObject t = o["Timing"].toObject();
        if (!KnownKeys(t, {"Flags", "TimeBase", "Phases"}, "Timing", error)) return false;
        if (!Field(t, "Flags", info.Timing.Flags, error) || !Field(t, "TimeBase", info.Timing.TimeBase, error))
            return false;
        const QJsonArray p = t["Phases"].toArray();
        int32_t* phases[4] = {&info.Timing.Phase1, &info.Timing.Phase2, &info.Timing.Phase3, &info.Timing.Phase4};
        for (int i = 0; i < 4 && i < p.size(); ++i) *phases[i] = p[i].toInt();
    }
    return true;
}

std::unique_ptr<TData> ReadData(int kind, const QJsonObject& d, std::string& error) {
    std::unique_ptr<TData> data(CreateDataOfKind(kind));
    if (!data) data = std::make_unique<TPlaceholderData>();
    if (!Field(d, "Flags", data->Flags, error) || !Field(d, "Reserved1", data->Reserved1, error) ||
        !Field(d, "Reserved2", data->Reserved2, error))
        return nullptr;
    const TDescriberEntry* entry = kind >= 0 && kind < kObjectKindCount ? &Describers()[size_t(kind)] : nullptr;
    if (entry && entry->Fn) {
        if (entry->Strict) {
            std::vector<std::string> keys(kDataBaseKeys.begin(), kDataBaseKeys.end());
            keys.insert(keys.end(), entry->Keys.begin(), entry->Keys.end());
            if (!DescKeys(d, keys, "data", error)) return nullptr;
        }
        if (!entry->Fn(d, *data, error)) return nullptr;
    } else if (auto* p = dynamic_cast<TPlaceholderData*>(data.get())) {
        if (!KnownKeys(d, {"Flags", "Reserved1", "Reserved2", "TailHex"}, "data", error)) return nullptr;
        if (d.contains("TailHex")) p->Tail = HexBytes(d["TailHex"].toString(), error);
    } else if (!KnownKeys(d, kDataBaseKeys, "data", error)) {
        return nullptr;
    }
    return data;
}

bool ReadObject(const QJsonObject& o, TWriterObject& obj, std::string& error) {
    if (!ReadInfo(o, obj.Info, error, true)) return false;
    if (o.contains("data")) {
        obj.Data = ReadData(obj.Info.Header.Kind, o["data"].toObject(), error);
        if (!obj.Data) return false;
    }
    return true;
}

bool ReadPrint(const QJsonObject& o, TBasePrintOutInfo& p, std::string& error) {
    if (!KnownKeys(o, {"ShowPageNumber", "ShowTitle", "PageTitle", "MarginLeft", "MarginTop", "MarginRight",
                       "MarginBottom", "PictureWidth", "PictureHeight", "TitleAlign", "PageNumberAlign",
                       "PictureFlags", "Landscape"},
                   "Print", error))
        return false;
    p.ShowPageNumber = o["ShowPageNumber"].toBool();
    p.ShowTitle = o["ShowTitle"].toBool();
    TextField(o, "PageTitle", p.PageTitle);
    p.MarginLeft = o["MarginLeft"].toDouble(p.MarginLeft);
    p.MarginTop = o["MarginTop"].toDouble(p.MarginTop);
    p.MarginRight = o["MarginRight"].toDouble(p.MarginRight);
    p.MarginBottom = o["MarginBottom"].toDouble(p.MarginBottom);
    p.PictureWidth = o["PictureWidth"].toDouble(p.PictureWidth);
    p.PictureHeight = o["PictureHeight"].toDouble(p.PictureHeight);
    return Field(o, "TitleAlign", p.TitleAlign, error) && Field(o, "PageNumberAlign", p.PageNumberAlign, error) &&
           Field(o, "PictureFlags", p.PictureFlags, error) && Field(o, "Landscape", p.Landscape, error);
}

bool ReadActions(const QJsonObject& page, const char* key, std::array<TActionStruct, 4>& actionSlots, std::string& error) {
    const QJsonArray list = page[key].toArray();
    if (list.size() > 4) {
        error = std::string(key) + ": at most four actions";
        return false;
    }
    for (int i = 0; i < list.size(); ++i)
        if (!DescAction(list[i].toObject(), actionSlots[size_t(i)], error)) return false;
    return true;
}

bool ReadOptions(const QJsonObject& o, TBookStructOptions& opt, const Context& ctx, std::string& error,
                 bool pageOptions = false) {
    if (!KnownKeys(o, {"Flags", "Release", "Build", "PathMode", "ExitKeys", "Rect", "Group", "Major", "Minor", "Title",
                       "InfoText", "DataFolder", "ContourFile", "PageSequence", "Background", "Flag"},
                   "options", error))
        return false;
    if (!pageOptions && o.contains("Flag")) {
        error = "options: unknown key \"Flag\"";
        return false;
    }
    if (!Field(o, "Flags", opt.Flags, error) || !Field(o, "Release", opt.Release, error) ||
        !Field(o, "Build", opt.Build, error) || !Field(o, "PathMode", opt.PathMode, error) ||
        !Field(o, "ExitKeys", opt.ExitKeys, error) || !RectField(o, "Rect", opt.Geometry.Rect, error) ||
        !Field(o, "Group", opt.Geometry.Group, error) || !Field(o, "Major", opt.Major, error) ||
        !Field(o, "Minor", opt.Minor, error))
        return false;
    FixedField(o, "Title", opt.Title);
    FixedField(o, "InfoText", opt.InfoText);
    TextField(o, "DataFolder", opt.DataFolder);
    TextField(o, "ContourFile", opt.ContourFile);
    if (o.contains("PageSequence")) IdList(o, "PageSequence", opt.PageSequence);
    if (o.contains("Background") && !ReadBackground(o["Background"].toObject(), opt.Background, ctx, error))
        return false;
    return true;
}

bool ReadPage(const QJsonObject& o, TWriterPage& page, int index, const Context& ctx, std::string& error) {
    if (!KnownKeys(o, {"PageId", "Name", "info", "background", "hidden", "database", "objects", "data", "enter",
                       "leave", "menu", "tabOrder", "options", "extension"},
                   "page", error))
        return false;
    page.PageId = index + 1;
    page.Info.Header.Id = index + 1;
    if (!Field(o, "PageId", page.PageId, error)) return false;
    if (o.contains("info") && !ReadInfo(o["info"].toObject(), page.Info, error, false)) return false;
    page.Info.Header.Kind = kPageKind;
    FixedField(o, "Name", page.Info.Header.Name);
    if (o.contains("background") && !ReadBackground(o["background"].toObject(), page.Background, ctx, error))
        return false;
    IdList(o, "hidden", page.HiddenObjects);
    if (o.contains("database")) {
        const QJsonObject d = o["database"].toObject();
        if (!KnownKeys(d, {"Name", "Flags", "Columns"}, "database", error)) return false;
        TextField(d, "Name", page.DBInfo.Name);
        if (!Field(d, "Flags", page.DBInfo.DbFlags, error)) return false;
        const QJsonArray cols = d["Columns"].toArray();
        for (int i = 0; i < cols.size() && i < 33; ++i) {
            std::memset(page.DBInfo.Columns[i], 0, 11);
            const std::string c = DescText(cols[i]);
            std::memcpy(page.DBInfo.Columns[i], c.data(), std::min<size_t>(c.size(), 10));
        }
    }
    for (const QJsonValue& v : o["objects"].toArray()) {
        page.Objects.emplace_back();
        page.Objects.back().Info.Style.Flags |= kStylePageObject;
        if (!ReadObject(v.toObject(), page.Objects.back(), error)) return false;
    }
    for (const QJsonValue& v : o["data"].toArray()) {
        const QJsonObject d = v.toObject();
        TWriterDataEntry entry;
        if (!KnownKeys(d, {"Id", "Kind", "data"}, "data entry", error)) return false;
        if (!Field(d, "Id", entry.ObjectId, error) || !Field(d, "Kind", entry.Kind, error)) return false;
        if (d.contains("data")) {
            entry.Data = ReadData(entry.Kind, d["data"].toObject(), error);
            if (!entry.Data) return false;
        }
        page.DataEntries.push_back(std::move(entry));
    }
    page.HasExtension = o["extension"].toBool(true);
    if (!ReadActions(o, "enter", page.EnterActions, error) || !ReadActions(o, "leave", page.LeaveActions, error))
        return false;
    if (o.contains("menu")) {
        const QJsonObject m = o["menu"].toObject();
        if (!KnownKeys(m, {"MenuBarOn", "items"}, "menu", error)) return false;
        page.HasMenu = true;
        if (!Field(m, "MenuBarOn", page.MenuBarOn, error)) return false;
        for (const QJsonValue& v : m["items"].toArray()) {
            const QJsonObject i = v.toObject();
            if (!KnownKeys(i, {"Title", "MenuGroup", "TargetId", "Flags", "actions"}, "menu item", error)) return false;
            auto item = std::make_unique<TQMVMenuData>();
            TextField(i, "Title", item->Title);
            TextField(i, "MenuGroup", item->MenuGroup);
            if (!Field(i, "TargetId", item->TargetId, error) || !Field(i, "Flags", item->Flags, error)) return false;
            for (const QJsonValue& a : i["actions"].toArray()) {
                auto action = std::make_unique<TActionStruct>();
                if (!DescAction(a.toObject(), *action, error)) return false;
                InsertByStartDelay(item->Actions, std::move(action));
            }
            page.MenuItems.push_back(std::move(item));
        }
    }
    if (o.contains("tabOrder")) {
        page.HasTabOrder = true;
        IdList(o, "tabOrder", page.TabOrder);
    }
    if (o.contains("options")) {
        const QJsonObject p = o["options"].toObject();
        page.HasPageOptions = true;
        if (!Field(p, "Flag", page.PageOptionsFlag, error)) return false;
        if (!ReadOptions(p, page.PageOptions, ctx, error, true)) return false;
    }
    return true;
}

bool ParseVersion(const QJsonValue& v, uint8_t& major, uint8_t& minor, std::string& error) {
    const QString s = v.toVariant().toString();
    const QStringList parts = s.split('.');
    bool ok1 = false, ok2 = false;
    const int ma = parts.value(0).toInt(&ok1), mi = parts.value(1).toInt(&ok2);
    if (parts.size() != 2 || !ok1 || !ok2 || ma < 0 || ma > 255 || mi < 0 || mi > 255) {
        error = "version: \"MAJOR.MINOR\" expected, got \"" + s.toStdString() + "\"";
        return false;
    }
    major = uint8_t(ma);
    minor = uint8_t(mi);
    return true;
}

}  // namespace

namespace {
void CheckDescriberKind(int kind) {
    if (kind < 0 || kind >= kObjectKindCount)
        throw std::out_of_range("describer of object kind " + std::to_string(kind) + " registered, outside the kinds");
}
}  // namespace

void RegisterDataDescriber(int kind, TDataDescriber describer) {
    CheckDescriberKind(kind);
    Describers()[size_t(kind)] = TDescriberEntry{describer, {}, false};
}

void RegisterDataDescriber(int kind, TDataDescriber describer, std::vector<std::string> keys) {
    CheckDescriberKind(kind);
    Describers()[size_t(kind)] = TDescriberEntry{describer, std::move(keys), true};
}

bool DescKeys(const QJsonObject& o, const std::vector<std::string>& known, const char* record, std::string& error) {
    for (auto it = o.begin(); it != o.end(); ++it) {
        const std::string key = it.key().toStdString();
        if (std::find(known.begin(), known.end(), key) == known.end()) {
            error = std::string(record) + ": unknown key \"" + key + "\"";
            return false;
        }
    }
    return true;
}

bool DescInt(const QJsonObject& o, const char* key, int64_t& value, std::string& error) {
    if (!o.contains(key)) return true;
    const QJsonValue v = o[key];
    if (v.isDouble()) {
        value = int64_t(v.toDouble());
        return true;
    }
    if (v.isBool()) {
        value = v.toBool() ? 1 : 0;
        return true;
    }
    bool ok = false;
    const qlonglong n = v.toString().toLongLong(&ok, 0);
    if (!ok) {
        error = std::string(key) + ": number expected";
        return false;
    }
    value = n;
    return true;
}

std::string DescText(const QJsonValue& v) { return plat::ToCp1252(v.toString()); }

bool DescAction(const QJsonObject& o, TActionStruct& a, std::string& error) {
    if (!KnownKeys(o, {"Code", "TargetId", "Flags", "Enabled", "Param", "MaxPage", "MinPage", "Ids", "PathMode1",
                       "PathMode2", "Text1", "Text2", "Folder1", "Folder2", "WaitForPrevious", "StartDelay",
                       "RepeatDelay", "Strings", "Separator", "ExtraText", "SearchOptions", "Print"},
                   "action", error))
        return false;
    if (!Field(o, "Code", a.Code, error) || !Field(o, "TargetId", a.TargetId, error) ||
        !Field(o, "Flags", a.Flags, error) || !Field(o, "Param", a.Param, error) ||
        !Field(o, "MaxPage", a.MaxPage, error) || !Field(o, "MinPage", a.MinPage, error) ||
        !Field(o, "PathMode1", a.PathMode1, error) || !Field(o, "PathMode2", a.PathMode2, error) ||
        !Field(o, "WaitForPrevious", a.WaitForPrevious, error) || !Field(o, "StartDelay", a.StartDelay, error) ||
        !Field(o, "RepeatDelay", a.RepeatDelay, error) || !Field(o, "SearchOptions", a.SearchOptions, error) ||
        !Field(o, "Separator", a.Separator, error))
        return false;
    if (o["Enabled"].toBool()) a.Flags |= kActionEnabled;
    for (const QJsonValue& v : o["Ids"].toArray()) a.IdList.push_back(v.toInt());
    a.IdCount = int16_t(a.IdList.size());
    TextField(o, "Text1", a.Text1);
    TextField(o, "Text2", a.Text2);
    TextField(o, "Folder1", a.Folder1);
    TextField(o, "Folder2", a.Folder2);
    TextField(o, "ExtraText", a.ExtraText);
    for (const QJsonValue& v : o["Strings"].toArray()) a.Strings.Add(DescText(v));
    if (o.contains("Print") && !ReadPrint(o["Print"].toObject(), a.GetPrintOutInfo(), error)) return false;
    return true;
}

std::vector<std::pair<std::string, TBookFilesWriter>>& BookFilesWriters() {
    static std::vector<std::pair<std::string, TBookFilesWriter>> writers;
    return writers;
}

// "include": files of further pages ({"pages": [...]}), appended in order.
static bool AppendIncludedPages(const QJsonObject& desc, const Context& ctx, QJsonArray& pages, std::string& error) {
    for (const QJsonValue& v : desc["include"].toArray()) {
        const std::string path = ctx.Resolve(v.toString().toStdString());
        std::string bytes, why;
        if (!ReadFileBytes(path, bytes, why)) {
            error = "include: cannot read " + why;
            return false;
        }
        QJsonParseError parseError;
        const QJsonDocument doc = QJsonDocument::fromJson(QByteArray::fromStdString(bytes), &parseError);
        if (!doc.isObject()) {
            error = path + ": " + parseError.errorString().toStdString() + " at offset " +
                    std::to_string(parseError.offset);
            return false;
        }
        std::vector<std::string> keys = {"pages"};
        for (const auto& w : BookFilesWriters()) keys.push_back(w.first);
        if (!DescKeys(doc.object(), keys, path.c_str(), error)) return false;
        for (const QJsonValue& page : doc.object()["pages"].toArray()) pages.append(page);
    }
    return true;
}


void RegisterBookFilesWriter(const std::string& key, TBookFilesWriter writer) {
    for (auto& w : BookFilesWriters())
        if (w.first == key) {
            w.second = writer;
            return;
        }
    BookFilesWriters().push_back({key, writer});
}

bool ReadBookDescription(const QJsonObject& desc, TDescribedBook& out, std::string& error) {
    std::vector<std::string> bookKeys = {"version", "options",  "header", "start", "tableShift", "globalTables", "pages",
                                         "include", "global", "pageData", "fonts", "baseDir"};
    for (const auto& w : BookFilesWriters()) bookKeys.push_back(w.first);
    if (!DescKeys(desc, bookKeys, "book", error)) return false;
    Context ctx;
    ctx.baseDir = desc["baseDir"].toString(".").toStdString();
    TWriterBook& book = out.Book;
    if (desc.contains("version") && !ParseVersion(desc["version"], out.Major, out.Minor, error)) return false;
    book.Options.Flags |= kOptRuntimeFile;
    if (desc.contains("options") && !ReadOptions(desc["options"].toObject(), book.Options, ctx, error)) return false;
    const QJsonObject header = desc["header"].toObject();
    if (!KnownKeys(header, {"PageIdCounter", "HeaderReserved"}, "header", error)) return false;
    if (!Field(header, "PageIdCounter", book.Header.PageIdCounter, error) ||
        !Field(header, "HeaderReserved", book.Header.HeaderReserved, error))
        return false;
    book.StartBlock.ObjectIdCounter = 0;
    const QJsonObject start = desc["start"].toObject();
    if (!KnownKeys(start, {"ObjectIdCounter"}, "start", error)) return false;
    if (!Field(start, "ObjectIdCounter", book.StartBlock.ObjectIdCounter, error)) return false;
    if (!Field(desc, "tableShift", book.TableShift, error)) return false;
    book.WriteGlobalTables = desc["globalTables"].toBool(true);
    QJsonArray pages = desc["pages"].toArray();
    if (!AppendIncludedPages(desc, ctx, pages, error)) return false;
    book.Pages.resize(size_t(pages.size()));
    for (int i = 0; i < pages.size(); ++i)
        if (!ReadPage(pages[i].toObject(), book.Pages[size_t(i)], i, ctx, error)) {
            error = "pages[" + std::to_string(i) + "]: " + error;
            return false;
        }
    if (!desc.contains("header") || !header.contains("PageIdCounter")) book.Header.PageIdCounter = int32_t(pages.size());
    for (const QJsonValue& v : desc["global"].toArray()) {
        book.GlobalObjects.emplace_back();
        book.GlobalObjects.back().Info.Style.Flags = (book.GlobalObjects.back().Info.Style.Flags & ~kStylePageObject) | kStyleGlobalOwnData;
        if (!ReadObject(v.toObject(), book.GlobalObjects.back(), error)) return false;
    }
    for (const QJsonValue& v : desc["pageData"].toArray()) {
        TObjectInfo info;
        info.Style.Flags = (info.Style.Flags & ~kStylePageObject) | kStyleGlobalPageData;
        if (!ReadInfo(v.toObject(), info, error, false)) return false;
        book.PageDataObjects.push_back(info);
    }
    for (const QJsonValue& v : desc["fonts"].toArray()) {
        const QJsonObject f = v.toObject();
        if (!KnownKeys(f, {"Face", "Text", "File", "DataHex"}, "font entry", error)) return false;
        TFontManager::TSaveEntry e;
        e.FirstText = DescText(f["Text"]);
        e.FaceName = DescText(f["Face"]);
        if (f.contains("File")) {
            const std::string path = ctx.Resolve(f["File"].toString().toStdString());
            std::string why;
            if (!ReadFileBytes(path, e.Data, why)) {
                error = "fonts: cannot read " + why;
                return false;
            }
        } else {
            e.Data = HexBytes(f["DataHex"].toString(), error);
        }
        book.Fonts.push_back(std::move(e));
    }
    return true;
}

bool MakeBookFromJson(const std::string& json, const std::string& outPath, std::string& error,
                      const std::string& baseDir) {
    QJsonParseError parseError;
    const QJsonDocument doc = QJsonDocument::fromJson(QByteArray::fromStdString(json), &parseError);
    if (!doc.isObject()) {
        error = parseError.errorString().toStdString() + " at offset " + std::to_string(parseError.offset);
        return false;
    }
    QJsonObject desc = doc.object();
    if (!desc.contains("baseDir")) desc["baseDir"] = QString::fromStdString(baseDir);
    // Included files may carry entries of the registered book keys too.
    const Context ctx{desc["baseDir"].toString(".").toStdString()};
    for (const auto& [key, writer] : BookFilesWriters()) {
        QJsonArray merged = desc[QString::fromStdString(key)].toArray();
        for (const QJsonValue& v : desc["include"].toArray()) {
            std::string bytes, why;
            if (!ReadFileBytes(ctx.Resolve(v.toString().toStdString()), bytes, why)) continue;
            for (const QJsonValue& e :
                 QJsonDocument::fromJson(QByteArray::fromStdString(bytes)).object()[QString::fromStdString(key)].toArray())
                merged.append(e);
        }
        if (!merged.isEmpty()) desc[QString::fromStdString(key)] = merged;
    }
    TDescribedBook described;
    if (!ReadBookDescription(desc, described, error)) return false;
    if (!WriteBookFiles(described.Book, outPath, described.Major, described.Minor, &error)) return false;
    for (const auto& [key, writer] : BookFilesWriters())
        if (desc.contains(QString::fromStdString(key)) && !writer(desc[QString::fromStdString(key)], outPath, desc["baseDir"].toString(".").toStdString(), error))
            return false;
    return true;
}

bool MakeBook(const std::string& descPath, const std::string& outPath, std::string& error) {
    std::string text, why;
    if (!ReadFileBytes(descPath, text, why)) {
        error = "cannot read " + why;
        return false;
    }
    const size_t slash = descPath.find_last_of('/');
    const bool ok = MakeBookFromJson(text, outPath, error,
                                     slash == std::string::npos ? "." : descPath.substr(0, slash));
    if (!ok && error.find(" at offset ") != std::string::npos) error = descPath + ": " + error;
    return ok;
}
