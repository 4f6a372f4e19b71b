#include "bookdesc/BookDescription.h"

#include <QJsonDocument>

#include <algorithm>
#include <array>
#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <initializer_list>
#include <set>
#include <unordered_map>
#include <stdexcept>

#include "bookdesc/RecordJson.h"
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

std::vector<std::pair<std::string, TBookFilesWriter>>& BookFilesWriters() {
    static std::vector<std::pair<std::string, TBookFilesWriter>> writers;
    return writers;
}

bool KnownKeys(const QJsonObject& o, std::initializer_list<const char*> known, std::string& error) {
    return DescKeys(o, std::vector<std::string>(known.begin(), known.end()), "", error);
}

// Keys every data record takes.
constexpr std::initializer_list<const char*> kDataBaseKeys = {"Flags", "Reserved1", "Reserved2"};

// The number literals of the descriptions read, by the bits of their value, so
// that messages give a number as written and integers beyond a double's 53
// bits keep their value. An empty text marks two literals of one value.
std::unordered_map<uint64_t, std::string>& NumberLiterals() {
    static std::unordered_map<uint64_t, std::string> literals;
    return literals;
}

uint64_t ValueBits(double d) {
    uint64_t bits = 0;
    std::memcpy(&bits, &d, sizeof bits);
    return bits;
}

// The literal a number was written as, or "" when unknown.
std::string LiteralOf(const QJsonValue& v) {
    if (!v.isDouble()) return {};
    const auto it = NumberLiterals().find(ValueBits(v.toDouble()));
    return it == NumberLiterals().end() ? std::string() : it->second;
}

}  // namespace

std::string DescShown(const QJsonValue& v) {
    if (v.isObject()) return "an object";
    if (v.isArray()) return "an array";
    if (const std::string literal = LiteralOf(v); !literal.empty()) return literal;
    // Numbers, texts (escaped, so the message stays one line), true, false, null as JSON.
    const QJsonValue shown = v.isString() ? QJsonValue(v.toString().left(40)) : v;
    return QJsonDocument(QJsonArray{shown}).toJson(QJsonDocument::Compact).mid(1).chopped(1).toStdString();
}

namespace {

std::string Index(size_t i) { return "[" + std::to_string(i) + "]"; }

// A cause at a place: "place: cause" (": cause" for the object itself).
bool Fail(std::string& error, const std::string& place, const std::string& cause) {
    error = place + ": " + cause;
    return false;
}

// The message of a part of place: "place.part: cause".
bool Within(std::string& error, const std::string& place) {
    error = DescAt(place, error);
    return false;
}

// Lists whose count is stored in 16 bits.
bool CountFits(const QJsonObject& o, const char* key, std::string& error) {
    return o[key].toArray().size() <= 0x7FFF || Fail(error, key, "at most 32767 entries");
}

bool IdList(const QJsonObject& o, const char* key, TLongArray& list, std::string& error) {
    if (!o.contains(key)) return true;
    std::vector<int32_t> v;
    if (!DescIntList(o, key, v, error)) return false;
    if (v.size() > 0x7FFF) return Fail(error, key, "at most 32767 identifiers");
    list.Items = std::move(v);
    return true;
}

bool HexField(const QJsonObject& o, const char* key, std::string& bytes, std::string& error) {
    if (!o.contains(key)) return true;
    const QJsonValue v = o[key];
    const QByteArray text = v.toString().toLatin1();
    const bool hex = std::all_of(text.begin(), text.end(), [](char c) { return std::isxdigit(uint8_t(c)) != 0; });
    if (!v.isString() || text.size() % 2 != 0 || !hex)
        return Fail(error, key, "hexadecimal bytes expected, got " + DescShown(v));
    const QByteArray b = QByteArray::fromHex(text);
    bytes.assign(b.constData(), size_t(b.size()));
    return true;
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

// ": line L, column C: " of a byte offset (columns count characters).
std::string LineColumn(const std::string& text, size_t at) {
    at = std::min(at, text.size());
    size_t line = 1, column = 1;
    for (size_t i = 0; i < at; ++i) {
        if (text[i] == '\n') {
            ++line;
            column = 1;
        } else if ((uint8_t(text[i]) & 0xC0) != 0x80) {
            ++column;
        }
    }
    return ": line " + std::to_string(line) + ", column " + std::to_string(column) + ": ";
}

// The JSON string starting at text[i] (a quote), decoded; i ends past it.
QString JsonString(const std::string& text, size_t& i) {
    QString out;
    size_t run = ++i;
    auto flush = [&] { out += QString::fromUtf8(text.data() + run, qsizetype(i - run)); };
    while (i < text.size() && text[i] != '"') {
        if (text[i] != '\\') {
            ++i;
            continue;
        }
        flush();
        const char e = i + 1 < text.size() ? text[i + 1] : '\0';
        if (e == 'u' && i + 6 <= text.size()) {
            out += QChar(char16_t(std::stoul(text.substr(i + 2, 4), nullptr, 16)));
            i += 6;
        } else {
            const char* from = "bfnrt";
            const char* to = "\b\f\n\r\t";
            const char* at = std::strchr(from, e);
            out += QChar(at && e ? to[at - from] : e);
            i += 2;
        }
        run = i;
    }
    flush();
    ++i;
    return out;
}

// What the JSON reader takes silently: a key given twice in one object (the
// reader keeps the last) is refused with its place; number literals are noted.
bool CheckJsonText(const std::string& text, std::string& error) {
    struct Frame {
        bool Object = false;
        bool ExpectKey = false;
        std::set<QString> Keys;
    };
    std::vector<Frame> stack;
    for (size_t i = 0; i < text.size();) {
        const char c = text[i];
        if (c == '"') {
            const size_t start = i;
            const QString s = JsonString(text, i);
            if (!stack.empty() && stack.back().Object && stack.back().ExpectKey) {
                stack.back().ExpectKey = false;
                if (!stack.back().Keys.insert(s).second) {
                    error = LineColumn(text, start) + "key \"" + s.toStdString() + "\" given twice in one object";
                    return false;
                }
            }
            continue;
        }
        if (c == '-' || std::isdigit(uint8_t(c))) {
            const size_t start = i;
            while (i < text.size() && std::strchr("+-.eE0123456789", text[i]) && text[i] != '\0') ++i;
            const std::string literal = text.substr(start, i - start);
            const auto [it, added] = NumberLiterals().emplace(ValueBits(std::strtod(literal.c_str(), nullptr)), literal);
            if (!added && it->second != literal) it->second.clear();
            continue;
        }
        if (c == '{' || c == '[') stack.push_back({c == '{', c == '{', {}});
        else if ((c == '}' || c == ']') && !stack.empty()) stack.pop_back();
        else if (c == ',' && !stack.empty() && stack.back().Object) stack.back().ExpectKey = true;
        ++i;
    }
    return true;
}

// A JSON object from text; the reason with line and column when it is none.
bool ParseJsonObject(const std::string& text, QJsonObject& out, std::string& error) {
    QJsonParseError parseError;
    const QJsonDocument doc = QJsonDocument::fromJson(QByteArray::fromStdString(text), &parseError);
    if (parseError.error != QJsonParseError::NoError) {
        error = LineColumn(text, size_t(std::max(parseError.offset, 0))) + parseError.errorString().toStdString();
        return false;
    }
    if (!CheckJsonText(text, error)) return false;
    if (!doc.isObject()) {
        error = std::string(": a JSON object expected, got ") + (doc.isArray() ? "an array" : "a single value");
        return false;
    }
    out = doc.object();
    return true;
}

struct Context {
    std::string baseDir;  // relative file names in the description start here
    std::string Resolve(const std::string& p) const {
        return (p.empty() || p[0] == '/' || baseDir == ".") ? p : baseDir + "/" + p;
    }
};

// A file name of the description (native, UTF-8).
bool PathField(const QJsonObject& o, const char* key, std::string& path, std::string& error) {
    const QJsonValue v = o[key];
    if (!v.isString() || v.toString().isEmpty()) return Fail(error, key, "file name expected, got " + DescShown(v));
    path = v.toString().toStdString();
    return true;
}

// Background kinds that store a picture in the record.
bool StoresPicture(int16_t kind) {
    return kind == BackgroundKind::Stretched || kind == BackgroundKind::Tiled;
}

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
        if (bg.Flags & kBackgroundLinked)
            return Fail(error, stored, "a stored picture needs Flags without 0x1 (picture from FileName)");
    }
    if (o.contains("PictureBmp")) {
        if (!DescBitmapField(o, "PictureBmp", ctx.baseDir, bg.Picture, error)) return false;
    } else if (o.contains("PictureSize")) {
        std::vector<int32_t> a;
        if (!DescIntList(o, "PictureSize", a, error)) return false;
        if (a.size() != 3 || a[0] < 1 || a[1] < 1 || a[0] > 16384 || a[1] > 16384 ||
            (a[2] != 1 && a[2] != 4 && a[2] != 8 && a[2] != 24 && a[2] != 32))
            return Fail(error, "PictureSize", "[width, height, bits] expected (1 to 16384, bits 1, 4, 8, 24 or 32)");
        bg.Picture = std::make_unique<plat::TDib>(a[0], a[1], a[2]);
    } else if (!fields::DescribeDib(o, "PictureHex", bg.Picture, error)) {
        return false;
    }
    bg.RebuildBrush();
    return true;
}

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

enum class InfoRole { Object, PageInfo };

// The keys of an object's or page's properties (a page's have no data record).
const std::vector<std::string>& InfoKeys(InfoRole role) {
    static const std::vector<std::string> page = fields::Keys<TObjectInfo>();
    static const std::vector<std::string> object = [] {
        std::vector<std::string> keys = page;
        keys.push_back("data");
        return keys;
    }();
    return role == InfoRole::Object ? object : page;
}

bool ReadInfo(const QJsonObject& o, TObjectInfo& info, std::string& error, InfoRole role) {
    // The kind is read by name or number (ReadKind); the other keys by the list.
    QJsonObject rest = o;
    rest.remove("Kind");
    rest.remove("data");
    if (!DescKeys(o, InfoKeys(role), "", error)) return false;
    if (role == InfoRole::Object && !o.contains("Kind"))
        return Fail(error, "Kind", "missing: every object names its kind (kinds: " + KindNames() + ")");
    if (o.contains("Kind") && !ReadKind(o, info.Header.Kind, error)) return false;
    return fields::Describe(rest, info, error);
}

std::unique_ptr<TData> ReadData(int kind, const QJsonObject& d, std::string& error) {
    std::unique_ptr<TData> data(CreateDataOfKind(kind));
    if (!data) data = std::make_unique<TPlaceholderData>();
    if (!DescIntField(d, "Flags", data->Flags, error) || !DescIntField(d, "Reserved1", data->Reserved1, error) ||
        !DescIntField(d, "Reserved2", data->Reserved2, error))
        return nullptr;
    const TDescriberEntry* entry = kind >= 0 && kind < kObjectKindCount ? &Describers()[size_t(kind)] : nullptr;
    if (entry && entry->Fn) {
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

// The "data" object of an object or data entry, read as a record of kind.
bool ReadDataField(const QJsonObject& o, int kind, std::unique_ptr<TData>& data, std::string& error) {
    QJsonObject d;
    if (!o.contains("data")) return true;
    if (!DescObjectField(o, "data", d, error)) return false;
    data = ReadData(kind, d, error);
    return data ? true : Within(error, "data");
}

bool ReadObject(const QJsonObject& o, TWriterObject& obj, std::string& error) {
    return ReadInfo(o, obj.Info, error, InfoRole::Object) && ReadDataField(o, obj.Info.Header.Kind, obj.Data, error);
}

bool ReadPrint(const QJsonObject& o, TBasePrintOutInfo& p, std::string& error) {
    if (!fields::DescribeKnown(o, p, error)) return false;
    p.RebuildFonts();
    return true;
}

bool ReadActions(const QJsonObject& page, const char* key, std::array<TActionStruct, 4>& actionSlots, std::string& error) {
    QJsonArray list;
    if (!DescArrayField(page, key, list, error)) return false;
    if (list.size() > 4) return Fail(error, key, "at most four actions");
    return DescEachObject(page, key, error, [&](const QJsonObject& a, int i, std::string& e) {
        return DescAction(a, actionSlots[size_t(i)], e);
    });
}

bool ReadOptions(const QJsonObject& o, TBookStructOptions& opt, const Context& ctx, std::string& error,
                 bool pageOptions = false) {
    // The background is read with its stored picture (ReadBackground); a
    // page's options have their flag besides.
    QJsonObject rest = o;
    rest.remove("Background");
    QJsonObject background;
    if (pageOptions) rest.remove("Flag");
    if (!DescKeys(o, pageOptions ? PageOptionKeys() : fields::Keys<TBookStructOptions>(), "", error) ||
        !fields::Describe(rest, opt, error) || !DescObjectField(o, "Background", background, error))
        return false;
    if (o.contains("Background") && !ReadBackground(background, opt.Background, ctx, error))
        return Within(error, "Background");
    return true;
}

bool ReadPageDatabase(const QJsonObject& d, TdBaseInfo& db, std::string& error) {
    return fields::DescribeKnown(d, db, error);
}

bool ReadMenu(const QJsonObject& m, TWriterPage& page, std::string& error) {
    if (!KnownKeys(m, {"MenuBarOn", "items"}, error) || !DescIntField(m, "MenuBarOn", page.MenuBarOn, error) ||
        !CountFits(m, "items", error))
        return false;
    page.HasMenu = true;
    return DescEachObject(m, "items", error, [&](const QJsonObject& i, int, std::string& e) {
        auto item = std::make_unique<TQMVMenuData>();
        if (!fields::DescribeKnown(i, *item, e)) return false;
        page.MenuItems.push_back(std::move(item));
        return true;
    });
}

bool ReadPage(const QJsonObject& o, TWriterPage& page, int index, const Context& ctx, std::string& error) {
    if (!KnownKeys(o, {"PageId", "Name", "info", "background", "hidden", "database", "objects", "data", "enter",
                       "leave", "menu", "tabOrder", "options", "extension"},
                   error))
        return false;
    page.PageId = index + 1;
    page.Info.Header.Id = index + 1;
    QJsonObject info, background, database, menu, options;
    if (!DescIntField(o, "PageId", page.PageId, error) || !DescObjectField(o, "info", info, error) ||
        !DescObjectField(o, "background", background, error) || !DescObjectField(o, "database", database, error) ||
        !DescObjectField(o, "menu", menu, error) || !DescObjectField(o, "options", options, error) ||
        !DescBoolField(o, "extension", page.HasExtension, error))
        return false;
    if (o.contains("info") && !ReadInfo(info, page.Info, error, InfoRole::PageInfo)) return Within(error, "info");
    page.Info.Header.Kind = kPageKind;
    if (!DescFixedText(o, "Name", page.Info.Header.Name, error)) return false;
    if (o.contains("background") && !ReadBackground(background, page.Background, ctx, error))
        return Within(error, "background");
    if (!IdList(o, "hidden", page.HiddenObjects, error)) return false;
    if (o.contains("database") && !ReadPageDatabase(database, page.DBInfo, error))
        return Within(error, "database");
    const bool objectsOk = DescEachObject(o, "objects", error, [&](const QJsonObject& v, int, std::string& e) {
        page.Objects.emplace_back();
        page.Objects.back().Info.Style.Flags |= kStylePageObject;
        return ReadObject(v, page.Objects.back(), e);
    });
    if (!objectsOk || !CountFits(o, "objects", error) || !CountFits(o, "data", error)) return false;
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
        page.HasTabOrder = true;
        if (!IdList(o, "tabOrder", page.TabOrder, error)) return false;
    }
    if (o.contains("options")) {
        page.HasPageOptions = true;
        if (!DescIntField(options, "Flag", page.PageOptionsFlag, error) ||
            !ReadOptions(options, page.PageOptions, ctx, error, true))
            return Within(error, "options");
    }
    return true;
}

bool ParseVersion(const QJsonValue& v, uint8_t& major, uint8_t& minor, std::string& error) {
    // A number would lose its digits (3.10 is 3.1): the version is a text.
    if (!v.isString()) return Fail(error, "version", "\"MAJOR.MINOR\" as a text expected, got " + DescShown(v));
    const QString s = v.toString();
    const QStringList parts = s.split('.');
    bool ok1 = false, ok2 = false;
    const int ma = parts.value(0).toInt(&ok1), mi = parts.value(1).toInt(&ok2);
    if (parts.size() != 2 || !ok1 || !ok2 || ma < 0 || ma > 255 || mi < 0 || mi > 255)
        return Fail(error, "version", "\"MAJOR.MINOR\" expected, got " + DescShown(v));
    major = uint8_t(ma);
    minor = uint8_t(mi);
    return true;
}

// A message of a description file: "FILE: place: cause" (no FILE for an unnamed description).
std::string InFile(const std::string& file, const std::string& message) {
    if (file.empty()) return message.rfind(": ", 0) == 0 ? "book" + message : message;
    return message.rfind(": ", 0) == 0 ? file + message : file + ": " + message;
}

// An included file of further pages: its native path and its object.
struct TIncluded {
    std::string Path;
    QJsonObject Desc;
};

// Reads the files of "include"; errors name the description's place or the file.
bool LoadIncludes(const QJsonObject& desc, const Context& ctx, std::vector<TIncluded>& out, std::string& error) {
    QJsonArray list;
    if (!DescArrayField(desc, "include", list, error)) return false;
    std::vector<std::string> keys = {"pages"};
    for (const auto& w : BookFilesWriters()) keys.push_back(w.first);
    for (int i = 0; i < list.size(); ++i) {
        const std::string place = "include" + Index(size_t(i));
        if (!list[i].isString() || list[i].toString().isEmpty())
            return Fail(error, place, "file name expected, got " + DescShown(list[i]));
        TIncluded inc;
        inc.Path = ctx.Resolve(list[i].toString().toStdString());
        std::string bytes, why;
        if (!ReadFileBytes(inc.Path, bytes, why)) return Fail(error, place, "cannot read " + why);
        if (!ParseJsonObject(bytes, inc.Desc, error) || !DescKeys(inc.Desc, keys, "", error)) {
            error = InFile(inc.Path, error);
            return false;
        }
        out.push_back(std::move(inc));
    }
    return true;
}

bool ReadDescription(const QJsonObject& desc, const std::vector<TIncluded>& includes, TDescribedBook& out,
                     std::string& error) {
    std::vector<std::string> bookKeys = {"version", "options",  "header", "start", "tableShift", "globalTables", "pages",
                                         "include", "global", "pageData", "fonts", "baseDir"};
    for (const auto& w : BookFilesWriters()) bookKeys.push_back(w.first);
    if (!DescKeys(desc, bookKeys, "", error)) return false;
    Context ctx;
    if (desc.contains("baseDir") && !PathField(desc, "baseDir", ctx.baseDir, error)) return false;
    if (!desc.contains("baseDir")) ctx.baseDir = ".";
    TWriterBook& book = out.Book;
    if (desc.contains("version") && !ParseVersion(desc["version"], out.Major, out.Minor, error)) return false;
    QJsonObject options, header, start;
    if (!DescObjectField(desc, "options", options, error) || !DescObjectField(desc, "header", header, error) ||
        !DescObjectField(desc, "start", start, error))
        return false;
    if (desc.contains("options") && !ReadOptions(options, book.Options, ctx, error)) return Within(error, "options");
    // The runtime-file marker: without it the player refuses the book.
    book.Options.Flags |= kOptRuntimeFile;
    if (!KnownKeys(header, {"PageIdCounter", "HeaderReserved"}, error) ||
        !DescIntField(header, "PageIdCounter", book.Header.PageIdCounter, error) ||
        !DescIntField(header, "HeaderReserved", book.Header.HeaderReserved, error))
        return Within(error, "header");
    book.StartBlock.ObjectIdCounter = 0;
    if (!KnownKeys(start, {"ObjectIdCounter"}, error) ||
        !DescIntField(start, "ObjectIdCounter", book.StartBlock.ObjectIdCounter, error))
        return Within(error, "start");
    if (!DescIntField(desc, "tableShift", book.TableShift, error) ||
        !DescBoolField(desc, "globalTables", book.WriteGlobalTables, error))
        return false;
    // The description's pages, then each included file's, in one list.
    int index = 0;
    auto readPages = [&](const QJsonObject& from, std::string& e) {
        return DescEachObject(from, "pages", e, [&](const QJsonObject& p, int, std::string& e2) {
            book.Pages.emplace_back();
            return ReadPage(p, book.Pages.back(), index++, ctx, e2);
        });
    };
    if (!readPages(desc, error)) return false;
    for (const TIncluded& inc : includes)
        if (!readPages(inc.Desc, error)) {
            error = InFile(inc.Path, error);
            return false;
        }
    if (book.Pages.size() > 0x7FFF) return Fail(error, "pages", "at most 32767 pages");
    if (!header.contains("PageIdCounter")) book.Header.PageIdCounter = int32_t(book.Pages.size());
    if (!CountFits(desc, "global", error) || !CountFits(desc, "pageData", error)) return false;
    const bool globalsOk = DescEachObject(desc, "global", error, [&](const QJsonObject& v, int, std::string& e) {
        book.GlobalObjects.emplace_back();
        TObjectInfo& info = book.GlobalObjects.back().Info;
        info.Style.Flags = (info.Style.Flags & ~kStylePageObject) | kStyleGlobalOwnData;
        return ReadObject(v, book.GlobalObjects.back(), e);
    });
    if (!globalsOk) return false;
    const bool pageDataOk = DescEachObject(desc, "pageData", error, [&](const QJsonObject& v, int, std::string& e) {
        TObjectInfo info;
        info.Style.Flags = (info.Style.Flags & ~kStylePageObject) | kStyleGlobalPageData;
        if (v.contains("data")) return Fail(e, "", "unknown key \"data\"");
        if (!ReadInfo(v, info, e, InfoRole::Object)) return false;
        book.PageDataObjects.push_back(info);
        return true;
    });
    if (!pageDataOk) return false;
    return DescEachObject(desc, "fonts", error, [&](const QJsonObject& f, int, std::string& e) {
        TFontManager::TSaveEntry entry;
        if (!KnownKeys(f, {"Face", "Text", "File", "DataHex"}, e) || !DescTextField(f, "Text", entry.FirstText, e) ||
            !DescTextField(f, "Face", entry.FaceName, e, 31))
            return false;
        if (f.contains("File")) {
            std::string rel, why;
            if (!PathField(f, "File", rel, e)) return false;
            if (!ReadFileBytes(ctx.Resolve(rel), entry.Data, why)) return Fail(e, "File", "cannot read " + why);
        } else if (!HexField(f, "DataHex", entry.Data, e)) {
            return false;
        }
        book.Fonts.push_back(std::move(entry));
        return true;
    });
}

// Reads, checks and writes a whole book; messages name descName's places.
bool MakeBookFrom(const std::string& json, const std::string& descName, const std::string& outPath,
                  const std::string& baseDir, std::string& error) {
    NumberLiterals().clear();
    QJsonObject desc;
    if (!ParseJsonObject(json, desc, error)) {
        error = InFile(descName, error);
        return false;
    }
    if (!desc.contains("baseDir")) desc["baseDir"] = QString::fromStdString(baseDir);
    Context ctx;
    std::vector<TIncluded> includes;
    TDescribedBook described;
    if (!PathField(desc, "baseDir", ctx.baseDir, error) || !LoadIncludes(desc, ctx, includes, error) ||
        !ReadDescription(desc, includes, described, error)) {
        // Messages about an included file name it already.
        bool named = false;
        for (const QJsonValue& v : desc["include"].toArray())
            named = named || (v.isString() && error.rfind(ctx.Resolve(v.toString().toStdString()) + ":", 0) == 0);
        if (!named) error = InFile(descName, error);
        return false;
    }
    plat::StagedFiles files;
    if (!WriteBookFiles(described.Book, outPath, described.Major, described.Minor, files, &error)) return false;
    // Files of the registered keys: the description's own entries, then each included file's.
    for (const auto& [key, writer] : BookFilesWriters()) {
        const QString k = QString::fromStdString(key);
        if (desc.contains(k) && !writer(desc[k], outPath, ctx.baseDir, files, error)) {
            error = InFile(descName, DescAt(key, error));
            return false;
        }
        for (const TIncluded& inc : includes)
            if (inc.Desc.contains(k) && !writer(inc.Desc[k], outPath, ctx.baseDir, files, error)) {
                error = InFile(inc.Path, DescAt(key, error));
                return false;
            }
    }
    std::string message;
    if (!files.CommitAll(message)) {
        error = "write failed: " + message;
        return false;
    }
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

void RegisterBookFilesWriter(const std::string& key, TBookFilesWriter writer) {
    for (auto& w : BookFilesWriters())
        if (w.first == key) {
            w.second = writer;
            return;
        }
    BookFilesWriters().push_back({key, writer});
}

std::string DescAt(const std::string& place, const std::string& message) {
    if (place.empty()) return message;
    if (message.empty()) return place;
    if (message[0] == '[' || message.rfind(": ", 0) == 0) return place + message;
    return place + "." + message;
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

bool DescIntValue(const QJsonValue& v, int64_t& value, std::string& error) {
    // An integer written in digits is taken as written, beyond 53 bits too.
    const std::string literal = LiteralOf(v);
    if (!literal.empty() && literal.find_first_not_of("-0123456789") == std::string::npos) {
        errno = 0;
        const long long n = std::strtoll(literal.c_str(), nullptr, 10);
        if (errno == ERANGE) {
            error = literal + " does not fit in 64 bits";
            return false;
        }
        value = n;
        return true;
    }
    if (v.isDouble()) {
        const double d = v.toDouble();
        // Integers only, and only those a double holds exactly.
        if (std::trunc(d) != d || std::fabs(d) > 9007199254740992.0) {
            error = "integer expected, got " + DescShown(v);
            return false;
        }
        value = int64_t(d);
        return true;
    }
    if (v.isBool()) {
        value = v.toBool() ? 1 : 0;
        return true;
    }
    bool ok = false;
    const qlonglong n = v.isString() ? v.toString().trimmed().toLongLong(&ok, 0) : 0;
    if (!ok) {
        error = "integer expected, got " + DescShown(v);
        return false;
    }
    value = n;
    return true;
}

bool DescInt(const QJsonObject& o, const char* key, int64_t& value, std::string& error) {
    if (!o.contains(key)) return true;
    return DescIntValue(o[key], value, error) || Fail(error, key, error);
}

bool DescFits(int64_t v, int bits) {
    if (bits >= 64) return true;
    return v >= -(int64_t(1) << (bits - 1)) && v <= (int64_t(1) << bits) - 1;
}

bool DescTextValue(const QJsonValue& v, std::string& text, std::string& error, size_t maxBytes) {
    if (!v.isString()) {
        error = "text expected, got " + DescShown(v);
        return false;
    }
    const QString s = v.toString();
    std::string bytes = plat::ToCp1252(s);
    if (plat::FromCp1252(bytes) != s) {
        for (const char32_t c : s.toUcs4()) {
            const QString one = QString::fromUcs4(&c, 1);
            if (plat::FromCp1252(plat::ToCp1252(one)) != one) {
                char code[16];
                std::snprintf(code, sizeof code, "U+%04X", unsigned(c));
                error = std::string("character ") + code + " is not in Windows-1252";
                return false;
            }
        }
        error = "text not in Windows-1252";
        return false;
    }
    if (bytes.find('\0') != std::string::npos) {
        error = "text with a NUL character";
        return false;
    }
    if (bytes.size() > maxBytes) {
        error = "at most " + std::to_string(maxBytes) + " characters, got " + std::to_string(bytes.size());
        return false;
    }
    text = std::move(bytes);
    return true;
}

bool DescTextField(const QJsonObject& o, const char* key, std::string& target, std::string& error, size_t maxBytes) {
    if (!o.contains(key)) return true;
    return DescTextValue(o[key], target, error, maxBytes) || Fail(error, key, error);
}

bool DescBoolField(const QJsonObject& o, const char* key, bool& target, std::string& error) {
    if (!o.contains(key)) return true;
    const QJsonValue v = o[key];
    if (v.isBool()) target = v.toBool();
    else if (v.isDouble() && (v.toDouble() == 0 || v.toDouble() == 1)) target = v.toDouble() != 0;
    else return Fail(error, key, "true or false expected, got " + DescShown(v));
    return true;
}

bool DescNumberField(const QJsonObject& o, const char* key, double& target, std::string& error) {
    if (!o.contains(key)) return true;
    if (!o[key].isDouble()) return Fail(error, key, "number expected, got " + DescShown(o[key]));
    target = o[key].toDouble();
    return true;
}

bool DescBitmapField(const QJsonObject& o, const char* key, const std::string& baseDir,
                     std::unique_ptr<plat::TDib>& picture, std::string& error) {
    std::string path, bytes, why;
    if (!o.contains(key)) return true;
    if (!PathField(o, key, path, error)) return false;
    if (!baseDir.empty()) path = Context{baseDir}.Resolve(path);
    if (!ReadFileBytes(path, bytes, why)) return Fail(error, key, "no bitmap file " + why);
    if (bytes.size() < 54 || bytes[0] != 'B' || bytes[1] != 'M') return Fail(error, key, "no bitmap file " + path);
    // The stored form is the file without its 14-byte file header.
    auto block = std::make_unique<plat::GlobalBlock>();
    block->bytes.assign(bytes.begin() + 14, bytes.end());
    auto dib = std::make_unique<plat::TDib>(std::move(block));
    if (!dib->Valid()) return Fail(error, key, "damaged bitmap " + path);
    picture = std::move(dib);
    return true;
}

bool DescObjectField(const QJsonObject& o, const char* key, QJsonObject& target, std::string& error) {
    if (!o.contains(key)) return true;
    if (!o[key].isObject()) return Fail(error, key, "an object expected, got " + DescShown(o[key]));
    target = o[key].toObject();
    return true;
}

bool DescArrayField(const QJsonObject& o, const char* key, QJsonArray& target, std::string& error) {
    if (!o.contains(key)) return true;
    if (!o[key].isArray()) return Fail(error, key, "a list expected, got " + DescShown(o[key]));
    target = o[key].toArray();
    return true;
}

bool DescTextList(const QJsonObject& o, const char* key, std::vector<std::string>& target, std::string& error,
                  size_t maxBytes) {
    QJsonArray list;
    if (!o.contains(key)) return true;
    if (!DescArrayField(o, key, list, error)) return false;
    std::vector<std::string> texts(size_t(list.size()));
    for (int i = 0; i < list.size(); ++i)
        if (!DescTextValue(list[i], texts[size_t(i)], error, maxBytes))
            return Fail(error, key + Index(size_t(i)), error);
    target = std::move(texts);
    return true;
}

bool DescIntList(const QJsonObject& o, const char* key, std::vector<int32_t>& target, std::string& error) {
    QJsonArray list;
    if (!o.contains(key)) return true;
    if (!DescArrayField(o, key, list, error)) return false;
    std::vector<int32_t> values;
    for (int i = 0; i < list.size(); ++i) {
        int64_t v = 0;
        if (!DescIntValue(list[i], v, error)) return Fail(error, key + Index(size_t(i)), error);
        if (!DescFits(v, 32)) return Fail(error, key + Index(size_t(i)), DescShown(list[i]) + " does not fit in 32 bits");
        values.push_back(int32_t(v));
    }
    target = std::move(values);
    return true;
}

bool DescAction(const QJsonObject& o, TActionStruct& a, std::string& error) {
    if (!KnownKeys(o, {"Code", "TargetId", "Flags", "Enabled", "Param", "MaxPage", "MinPage", "Ids", "PathMode1",
                       "PathMode2", "Text1", "Text2", "Folder1", "Folder2", "WaitForPrevious", "StartDelay",
                       "RepeatDelay", "Strings", "Separator", "ExtraText", "SearchOptions", "Print"},
                   error))
        return false;
    bool enabled = false;
    std::vector<std::string> strings;
    QJsonObject print;
    if (!DescIntField(o, "Code", a.Code, error) || !DescIntField(o, "TargetId", a.TargetId, error) ||
        !DescIntField(o, "Flags", a.Flags, error) || !DescIntField(o, "Param", a.Param, error) ||
        !DescIntField(o, "MaxPage", a.MaxPage, error) || !DescIntField(o, "MinPage", a.MinPage, error) ||
        !DescIntField(o, "PathMode1", a.PathMode1, error) || !DescIntField(o, "PathMode2", a.PathMode2, error) ||
        !DescIntField(o, "WaitForPrevious", a.WaitForPrevious, error) ||
        !DescIntField(o, "StartDelay", a.StartDelay, error) || !DescIntField(o, "RepeatDelay", a.RepeatDelay, error) ||
        !DescIntField(o, "SearchOptions", a.SearchOptions, error) || !DescIntField(o, "Separator", a.Separator, error) ||
        !DescBoolField(o, "Enabled", enabled, error) || !DescIntList(o, "Ids", a.IdList, error) ||
        !DescTextField(o, "Text1", a.Text1, error) || !DescTextField(o, "Text2", a.Text2, error) ||
        !DescTextField(o, "Folder1", a.Folder1, error) || !DescTextField(o, "Folder2", a.Folder2, error) ||
        !DescTextField(o, "ExtraText", a.ExtraText, error) || !DescTextList(o, "Strings", strings, error) ||
        !DescObjectField(o, "Print", print, error))
        return false;
    if (a.IdList.size() > 0x7FFF) return Fail(error, "Ids", "at most 32767 identifiers");
    if (strings.size() > 0x7FFF) return Fail(error, "Strings", "at most 32767 texts");
    // The stored list holds each text once: a repeated one would be lost.
    for (size_t i = 1; i < strings.size(); ++i)
        for (size_t j = 0; j < i; ++j)
            if (strings[i] == strings[j])
                return Fail(error, "Strings" + Index(i), "the text of Strings" + Index(j) + " again (each text once)");
    if (enabled) a.Flags |= kActionEnabled;
    a.IdCount = int16_t(a.IdList.size());
    for (const std::string& s : strings) a.Strings.Add(s);
    if (o.contains("Print") && !ReadPrint(print, a.GetPrintOutInfo(), error)) return Within(error, "Print");
    return true;
}

bool ReadBookDescription(const QJsonObject& desc, TDescribedBook& out, std::string& error) {
    NumberLiterals().clear();  // no text: numbers are shown as their values
    Context ctx{"."};
    std::vector<TIncluded> includes;
    if (desc.contains("baseDir") && !PathField(desc, "baseDir", ctx.baseDir, error)) return false;
    if (!LoadIncludes(desc, ctx, includes, error) || !ReadDescription(desc, includes, out, error)) {
        error = InFile("", error);
        return false;
    }
    return true;
}

std::unique_ptr<TData> DescribeDataRecord(int kind, const QJsonObject& data, std::string& error) {
    return ReadData(kind, data, error);
}

bool MakeBookFromJson(const std::string& json, const std::string& outPath, std::string& error,
                      const std::string& baseDir) {
    return MakeBookFrom(json, "", outPath, baseDir, error);
}

bool MakeBook(const std::string& descPath, const std::string& outPath, std::string& error) {
    std::string text, why;
    if (!ReadFileBytes(descPath, text, why)) {
        error = "cannot read " + why;
        return false;
    }
    const size_t slash = descPath.find_last_of('/');
    return MakeBookFrom(text, descPath, outPath, slash == std::string::npos ? "." : descPath.substr(0, slash), error);
}
