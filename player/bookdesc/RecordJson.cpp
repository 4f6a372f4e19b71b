#include "bookdesc/RecordJson.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "core/ObjectKind.h"
#include "text/QtText.h"

namespace fields {

namespace {

// The font keys besides Face and Height, each with its place in the record.
struct TFontKey {
    const char* Key;
    int64_t (*Get)(const TFontData&);
    void (*Set)(TFontData&, int64_t);
    int Bits;
};

#define QMV_FONT_KEY(name, member, type)                                                  \
    TFontKey {                                                                            \
        name, [](const TFontData& f) { return int64_t(f.member); },                      \
            [](TFontData& f, int64_t v) { f.member = static_cast<type>(v); }, int(sizeof(type) * 8) \
    }

const std::array<TFontKey, 18> kFontKeys = {
    QMV_FONT_KEY("Weight", LogFont.lfWeight, int32_t),
    QMV_FONT_KEY("Italic", LogFont.lfItalic, uint8_t),
    QMV_FONT_KEY("Color", Color, plat::COLORREF),
    QMV_FONT_KEY("Flags", Flags, uint32_t),
    QMV_FONT_KEY("PointSize", PointSize, int32_t),
    QMV_FONT_KEY("Width", LogFont.lfWidth, int32_t),
    QMV_FONT_KEY("Escapement", LogFont.lfEscapement, int32_t),
    QMV_FONT_KEY("Orientation", LogFont.lfOrientation, int32_t),
    QMV_FONT_KEY("Underline", LogFont.lfUnderline, uint8_t),
    QMV_FONT_KEY("StrikeOut", LogFont.lfStrikeOut, uint8_t),
    QMV_FONT_KEY("CharSet", LogFont.lfCharSet, uint8_t),
    QMV_FONT_KEY("OutPrecision", LogFont.lfOutPrecision, uint8_t),
    QMV_FONT_KEY("ClipPrecision", LogFont.lfClipPrecision, uint8_t),
    QMV_FONT_KEY("Quality", LogFont.lfQuality, uint8_t),
    QMV_FONT_KEY("PitchAndFamily", LogFont.lfPitchAndFamily, uint8_t),
    QMV_FONT_KEY("FontType", FontType, uint16_t),
    QMV_FONT_KEY("SizeMin", SizeMin, int32_t),
    QMV_FONT_KEY("SizeMax", SizeMax, int32_t),
};
#undef QMV_FONT_KEY

std::string FaceOf(const TFontData& f) {
    return std::string(f.LogFont.lfFaceName, strnlen(f.LogFont.lfFaceName, sizeof f.LogFont.lfFaceName));
}

// Every key a font object takes.
std::vector<std::string> FontKeyNames() {
    std::vector<std::string> known = {"Face", "Height", "FaceHex"};
    for (const TFontKey& k : kFontKeys) known.push_back(k.Key);
    return known;
}

// The numbered keys of a font object f given under key.
bool ReadFontKeys(const QJsonObject& f, const char* key, TFontData& font, std::string& error) {
    for (const TFontKey& k : kFontKeys) {
        int64_t v = 0;
        if (!f.contains(k.Key)) continue;
        if (!DescInt(f, k.Key, v, error)) {
            error = DescAt(key, error);
            return false;
        }
        if (!DescFits(v, k.Bits)) {
            error = DescAt(key, std::string(k.Key) + ": " + std::to_string(v) + " does not fit in " +
                                   std::to_string(k.Bits) + " bits");
            return false;
        }
        k.Set(font, v);
    }
    return true;
}

}  // namespace

bool DescribeFont(const QJsonObject& d, const char* key, TFontData& font, std::string& error) {
    if (!d.contains(key)) return true;
    QJsonObject f;
    if (!DescObjectField(d, key, f, error)) return false;
    const std::vector<std::string> known = FontKeyNames();
    int32_t height = font.LogFont.lfHeight;
    std::string face = FaceOf(font);
    if (!DescKeys(f, known, "", error) || !DescIntField(f, "Height", height, error) ||
        !DescTextField(f, "Face", face, error, 31)) {
        error = DescAt(key, error);
        return false;
    }
    InitFontRecord(font, int(height), false, face.c_str());
    if (!ReadFontKeys(f, key, font, error)) return false;
    // The face field whole, bytes after its end included.
    return DescribeRaw(f, "FaceHex", reinterpret_cast<uint8_t*>(font.LogFont.lfFaceName), sizeof font.LogFont.lfFaceName,
                       error) ||
           (error = DescAt(key, error), false);
}

QJsonObject DumpFont(const TFontData& font) {
    TFontData fresh;
    const std::string face = FaceOf(font);
    InitFontRecord(fresh, int(font.LogFont.lfHeight), false, face.c_str());
    QJsonObject o{{"Face", plat::FromCp1252(face)}, {"Height", qint64(font.LogFont.lfHeight)}};
    for (const TFontKey& k : kFontKeys)
        if (k.Get(font) != k.Get(fresh) || std::strcmp(k.Key, "Weight") == 0 || std::strcmp(k.Key, "Italic") == 0 ||
            std::strcmp(k.Key, "Color") == 0)
            o[k.Key] = qint64(k.Get(font));
    const char* name = font.LogFont.lfFaceName;
    if (std::any_of(name + face.size(), name + sizeof font.LogFont.lfFaceName, [](char c) { return c != 0; }))
        o["FaceHex"] = HexText(reinterpret_cast<const uint8_t*>(name), sizeof font.LogFont.lfFaceName);
    return o;
}

bool DescribeFontChanges(const QJsonObject& d, const char* key, TFontData& font, std::string& error) {
    if (!d.contains(key)) return true;
    QJsonObject f;
    if (!DescObjectField(d, key, f, error)) return false;
    const std::vector<std::string> known = FontKeyNames();
    if (!DescKeys(f, known, "", error) || !DescFixedText(f, "Face", font.LogFont.lfFaceName, error) ||
        !DescIntField(f, "Height", font.LogFont.lfHeight, error)) {
        error = DescAt(key, error);
        return false;
    }
    if (!ReadFontKeys(f, key, font, error)) return false;
    return DescribeRaw(f, "FaceHex", reinterpret_cast<uint8_t*>(font.LogFont.lfFaceName), sizeof font.LogFont.lfFaceName,
                       error) ||
           (error = DescAt(key, error), false);
}

QJsonObject DumpWholeFont(const TFontData& font) {
    QJsonObject o{{"Face", plat::FromCp1252(FaceOf(font))}, {"Height", qint64(font.LogFont.lfHeight)}};
    for (const TFontKey& k : kFontKeys) o[k.Key] = qint64(k.Get(font));
    const char* name = font.LogFont.lfFaceName;
    if (std::any_of(name + FaceOf(font).size(), name + sizeof font.LogFont.lfFaceName, [](char c) { return c != 0; }))
        o["FaceHex"] = HexText(reinterpret_cast<const uint8_t*>(name), sizeof font.LogFont.lfFaceName);
    return o;
}

bool DescribeMembers(const QJsonObject& d, const char* key, int32_t* const* members, size_t n, bool exact,
                     std::string& error) {
    std::vector<int32_t> values;
    if (!d.contains(key)) return true;
    if (!DescIntList(d, key, values, error)) return false;
    static const char* const kWords[] = {"no", "one", "two", "three", "four"};
    const std::string count = n < 5 ? kWords[n] : std::to_string(n);
    if (exact && values.size() != n) {
        error = std::string(key) + ": " + count + " numbers expected";
        return false;
    }
    if (values.size() > n) {
        error = std::string(key) + ": at most " + count + " numbers";
        return false;
    }
    for (size_t i = 0; i < values.size(); ++i) *members[i] = values[i];
    return true;
}

bool DescribeFixedList(const QJsonObject& d, const char* key, char* rows, size_t n, size_t width, std::string& error) {
    std::vector<std::string> texts;
    if (!d.contains(key)) return true;
    if (!DescTextList(d, key, texts, error, width - 1)) return false;
    if (texts.size() > n) {
        error = std::string(key) + ": at most " + std::to_string(n) + " texts";
        return false;
    }
    for (size_t i = 0; i < texts.size(); ++i) {
        std::memset(rows + i * width, 0, width);
        std::memcpy(rows + i * width, texts[i].data(), texts[i].size());
    }
    return true;
}

bool DescribeActionList(const QJsonObject& d, const char* key, TActionList& list, std::string& error) {
    return DescEachObject(d, key, error, [&](const QJsonObject& a, int, std::string& e) {
        auto action = std::make_unique<TActionStruct>();
        if (!DescAction(a, *action, e)) return false;
        InsertByStartDelay(list, std::move(action));
        return true;
    });
}

std::string NotStoredIn(const QString& key) {
    return key.toStdString() + ": a book of version " + QString::number(double(WritingVersion()), 'f', 1).toStdString() +
           " does not store it";
}

QString FixedText(const char* f, size_t n) { return plat::FromCp1252(std::string(f, strnlen(f, n))); }

bool DescribeRaw(const QJsonObject& d, const char* key, uint8_t* bytes, size_t n, std::string& error) {
    if (!d.contains(key)) return true;
    const QJsonValue v = d[key];
    const QByteArray text = v.toString().toLatin1();
    const QByteArray raw = QByteArray::fromHex(text);
    if (!v.isString() || text.size() != 2 * raw.size() || size_t(raw.size()) > n ||
        raw.toHex().compare(text, Qt::CaseInsensitive) != 0) {
        error = std::string(key) + ": at most " + std::to_string(n) + " hexadecimal bytes expected";
        return false;
    }
    std::memcpy(bytes, raw.constData(), size_t(raw.size()));
    return true;
}

bool DescribeDib(const QJsonObject& d, const char* key, std::unique_ptr<plat::TDib>& dib, std::string& error) {
    if (!d.contains(key)) return true;
    const QByteArray text = d[key].toString().toLatin1();
    const QByteArray raw = QByteArray::fromHex(text);
    plat::HGlobal block = raw.isEmpty() ? nullptr : plat::GlobalAlloc(size_t(raw.size()));
    if (!d[key].isString() || text.size() != 2 * raw.size() || !block) {
        error = std::string(key) + ": the hexadecimal bytes of a bitmap expected";
        return false;
    }
    std::memcpy(block->Lock(), raw.constData(), size_t(raw.size()));
    dib = std::make_unique<plat::TDib>(std::move(block));
    return true;
}

QJsonValue DumpDib(const plat::TDib* dib) {
    if (!dib || !dib->HasBlock()) return QJsonValue();
    return HexText(dib->Block()->Lock(), dib->Block()->Size());
}

QString HexText(const uint8_t* bytes, size_t n) {
    return QString::fromLatin1(QByteArray(reinterpret_cast<const char*>(bytes), qsizetype(n)).toHex());
}

bool DescribeActions(const QJsonObject& d, const char* key, TActionStruct* actions, size_t n, std::string& error) {
    QJsonArray list;
    if (!DescArrayField(d, key, list, error)) return false;
    if (size_t(list.size()) > n) {
        error = std::string(key) + ": at most " + (n == 4 ? std::string("four") : std::to_string(n)) + " actions";
        return false;
    }
    return DescEachObject(d, key, error, [&](const QJsonObject& a, int i, std::string& e) {
        return DescAction(a, actions[size_t(i)], e);
    });
}

bool DescribeCounted(const QJsonObject& d, const char* key, std::vector<int32_t>& list, int16_t& count,
                     std::string& error) {
    if (!d.contains(key)) return true;
    std::vector<int32_t> values;
    if (!DescIntList(d, key, values, error)) return false;
    if (values.size() > 0x7FFF) {
        error = std::string(key) + ": at most 32767";
        return false;
    }
    list = std::move(values);
    count = int16_t(list.size());
    return true;
}

QJsonObject DumpAction(const TActionStruct& a) {
    QJsonArray ids, strings;
    for (size_t i = 0; i < size_t(std::max<int16_t>(a.IdCount, 0)) && i < a.IdList.size(); ++i) ids.append(a.IdList[i]);
    for (const std::string& s : a.Strings) strings.append(plat::FromCp1252(s));
    QJsonObject o{{"Code", a.Code},
                  {"TargetId", a.TargetId},
                  {"Flags", a.Flags},
                  {"Param", a.Param},
                  {"MaxPage", a.MaxPage},
                  {"MinPage", a.MinPage},
                  {"Ids", ids},
                  {"PathMode1", a.PathMode1},
                  {"PathMode2", a.PathMode2},
                  {"Text1", plat::FromCp1252(a.Text1)},
                  {"Text2", plat::FromCp1252(a.Text2)},
                  {"Folder1", plat::FromCp1252(a.Folder1)},
                  {"Folder2", plat::FromCp1252(a.Folder2)},
                  {"WaitForPrevious", a.WaitForPrevious},
                  {"StartDelay", a.StartDelay},
                  {"RepeatDelay", a.RepeatDelay},
                  {"Strings", strings},
                  {"Separator", a.Separator},
                  {"ExtraText", plat::FromCp1252(a.ExtraText)},
                  {"SearchOptions", a.SearchOptions}};
    if (const TBasePrintOutInfo* p = a.PrintInfo.get())
        o["Print"] = QJsonObject{{"ShowPageNumber", p->ShowPageNumber},
                                 {"ShowTitle", p->ShowTitle},
                                 {"PageTitle", plat::FromCp1252(p->PageTitle)},
                                 {"MarginLeft", p->MarginLeft},
                                 {"MarginTop", p->MarginTop},
                                 {"MarginRight", p->MarginRight},
                                 {"MarginBottom", p->MarginBottom},
                                 {"PictureWidth", p->PictureWidth},
                                 {"PictureHeight", p->PictureHeight},
                                 {"TitleAlign", p->TitleAlign},
                                 {"PageNumberAlign", p->PageNumberAlign},
                                 {"PictureFlags", p->PictureFlags},
                                 {"Landscape", p->Landscape}};
    return o;
}

void TDump::Text(const char* key, std::string& f, const char*, size_t) { Json[key] = plat::FromCp1252(f); }

namespace {
std::array<TDataDumper, kObjectKindCount>& Dumpers() {
    static std::array<TDataDumper, kObjectKindCount> table{};
    return table;
}
}  // namespace

void RegisterDataDumper(int kind, TDataDumper dumper) {
    if (kind >= 0 && kind < kObjectKindCount) Dumpers()[size_t(kind)] = dumper;
}

bool HasDataDumper(int kind) { return kind >= 0 && kind < kObjectKindCount && Dumpers()[size_t(kind)]; }

QJsonObject DumpData(int kind, TData& data) {
    if (kind >= 0 && kind < kObjectKindCount && Dumpers()[size_t(kind)]) return Dumpers()[size_t(kind)](data);
    return {{"Flags", qint64(data.Flags)}, {"Reserved1", qint64(data.Reserved1)}, {"Reserved2", qint64(data.Reserved2)}};
}

}  // namespace fields
