/*
 * Moves fields between records and JSON in both directions. The describe functions check a JSON
 * value and store it, giving false with a message in error on a refusal; the dump functions print
 * stored fields. Describing goes by the version being written, dumping by the version set on the
 * current thread, so the two can differ. A table of dumpers by object kind serves DumpData, with
 * the base fields as the fallback.
 */
#include "bookdesc/RecordJson.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "core/ObjectKind.h"
#include "text/QtText.h"

namespace fields {

namespace {
// Minus one means none is set, and DumpedVersionCode then gives the writer's own; a code from 0 up
// counts as set.
thread_local int gDumpedVersion = -1;
}
int DumpedVersionCode() { return gDumpedVersion >= 0 ? gDumpedVersion : VersionCode(kWriterMajor, kWriterMinor); }
// Keeps the code it replaces, so a scope inside another gives the outer version back when it ends.
TDumpedVersion::TDumpedVersion(int code) : previous_(gDumpedVersion) { gDumpedVersion = code; }
TDumpedVersion::~TDumpedVersion() { gDumpedVersion = previous_; }

namespace {

// Calls fn(key, value, bits, set) for every integer of the font record's
// list (FontRecordFields) that a form stores; Face is the describers' own
// (Face, FaceHex).
template <class F>
struct TFontKeyWalk {
    const TFontData& Font;
    F Fn;
    int Form;
    bool Since(uint8_t major, uint8_t minor) const { return Form >= FontForm(major, minor); }
    // Hands Fn the value, the member's width in bits and a setter for whichever font it is given.
    // The setter casts unchecked, so the caller must test the range first, as ReadFontKeys does.
    template <class O, class T, class D>
    void Int(const char* key, T O::*m, D) {
        Fn(key, int64_t(fontrec::Part<O>(Font).*m), int(sizeof(T) * 8), [m](TFontData& f, int64_t v) {
            fontrec::Part<O>(f).*m = static_cast<T>(v);
        });
    }
    void Face(const char*, const char*) {}
};
template <class F>
void ForEachFontKey(const TFontData& font, F fn, int form) {
    TFontKeyWalk<F> v{font, fn, form};
    FontRecordFields(v);
}
// The forms of the book written (descriptions) and of the book read (dumps).
int DescribedForm() { return VersionCodeOf(WritingVersion()); }
int DumpedForm() { return DumpedVersionCode(); }

std::string FaceOf(const TFontData& f) {
    return std::string(f.LogFont.lfFaceName, strnlen(f.LogFont.lfFaceName, sizeof f.LogFont.lfFaceName));
}

// Every key a font object takes, in any form.
std::vector<std::string> FontKeyNames(int form = kEveryFontField) {
    std::vector<std::string> known = {"Face", "FaceHex"};
    ForEachFontKey(TFontData(), [&](const char* key, int64_t, int, auto) { known.push_back(key); }, form);
    return known;
}

// The numbered keys of a font object f given under key; one the book
// written does not store is refused with its name.
bool ReadFontKeys(const QJsonObject& f, const char* key, TFontData& font, std::string& error) {
    // The callers' DescKeys has already refused unknown names. What is left to find is a key that
    // some form has but the written one lacks, hence the two lists.
    const std::vector<std::string> stored = FontKeyNames(DescribedForm());
    for (const std::string& name : FontKeyNames())
        if (f.contains(QString::fromStdString(name)) && std::find(stored.begin(), stored.end(), name) == stored.end()) {
            error = DescAt(key, NotStoredIn(QString::fromStdString(name)));
            return false;
        }
    bool ok = true;
    ForEachFontKey(font, [&](const char* name, int64_t, int bits, auto set) {
        int64_t v = 0;
        // The walk has no way to stop early, so after a refusal this skips the remaining keys and
        // keeps the first message.
        if (!ok || !f.contains(name)) return;
        if (!DescInt(f, name, v, error)) {
            error = DescAt(key, error);
            ok = false;
        } else if (!DescFits(v, bits)) {
            // With 8 bits a value of 300 ends here; the setter's cast would store 44.
            error = DescAt(key, std::string(name) + ": " + std::to_string(v) + " does not fit in " +
                                    std::to_string(bits) + " bits");
            ok = false;
        } else {
            set(font, v);
        }
    }, DescribedForm());
    return ok;
}

}  // namespace

bool DescribeFont(const QJsonObject& d, const char* key, TFontData& font, std::string& error) {
    if (!d.contains(key)) return true;
    QJsonObject f;
    if (!DescObjectField(d, key, f, error)) return false;
    const std::vector<std::string> known = FontKeyNames();
    // Copies, because InitFontRecord rewrites the font they come from; a refusal in the checks
    // below also leaves the font untouched.
    int32_t height = font.LogFont.lfHeight;
    std::string face = FaceOf(font);
    if (!DescKeys(f, known, "", error) || !DescIntField(f, "Height", height, error) ||
        !DescTextField(f, "Face", face, error, 31)) {
        error = DescAt(key, error);
        return false;
    }
    // Must come before ReadFontKeys and FaceHex, whose values it would otherwise overwrite.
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
    // Made by the same call as in DescribeFont, so a value equal to this font's can be left out:
    // reading the dump makes it again.
    InitFontRecord(fresh, int(font.LogFont.lfHeight), false, face.c_str());
    QJsonObject o{{"Face", plat::FromCp1252(face)}, {"Height", qint64(font.LogFont.lfHeight)}};
    // Weight, Italic and Color always; the others where they differ.
    std::vector<int64_t> defaults;
    // Both walks take the same form, so the defaults line up with the keys by position.
    ForEachFontKey(fresh, [&](const char*, int64_t v, int, auto) { defaults.push_back(v); }, DumpedForm());
    size_t at = 0;
    ForEachFontKey(font, [&](const char* key, int64_t v, int, auto) {
        // The increment stands first because it must run for every key; behind a || test it could
        // be skipped, and later keys would meet the wrong default.
        if (v != defaults[at++] || std::strcmp(key, "Weight") == 0 || std::strcmp(key, "Italic") == 0 ||
            std::strcmp(key, "Color") == 0)
            o[key] = qint64(v);
    }, DumpedForm());
    const char* name = font.LogFont.lfFaceName;
    // Face alone would lose nonzero bytes after the name, so the whole field is added. For a
    // five-letter name the test starts at byte 5, the NUL itself.
    if (std::any_of(name + face.size(), name + sizeof font.LogFont.lfFaceName, [](char c) { return c != 0; }))
        o["FaceHex"] = HexText(reinterpret_cast<const uint8_t*>(name), sizeof font.LogFont.lfFaceName);
    return o;
}

bool DescribeFontChanges(const QJsonObject& d, const char* key, TFontData& font, std::string& error) {
    if (!d.contains(key)) return true;
    QJsonObject f;
    if (!DescObjectField(d, key, f, error)) return false;
    const std::vector<std::string> known = FontKeyNames();
    // Unlike DescribeFont this makes no new record: Face and Height go straight into the font and
    // can stay changed when a later key is refused.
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
    // No comparison with defaults: DescribeFontChanges keeps the font's value for an absent key,
    // so a key left out here would not be restored by reading.
    ForEachFontKey(font, [&](const char* key, int64_t v, int, auto) { o[key] = qint64(v); }, DumpedForm());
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
    // The length is checked by now, so a refusal leaves the members as they were. Without exact,
    // two values for four members set the first two and the others keep theirs.
    for (size_t i = 0; i < values.size(); ++i) *members[i] = values[i];
    return true;
}

bool DescribeFixedList(const QJsonObject& d, const char* key, char* rows, size_t n, size_t width, std::string& error) {
    std::vector<std::string> texts;
    if (!d.contains(key)) return true;
    // Keeps one byte of each row for the NUL, so a width of 32 takes 31 bytes; the memcpy below
    // relies on this limit.
    if (!DescTextList(d, key, texts, error, width - 1)) return false;
    if (texts.size() > n) {
        error = std::string(key) + ": at most " + std::to_string(n) + " texts";
        return false;
    }
    for (size_t i = 0; i < texts.size(); ++i) {
        // Clearing the whole row ends the text with a NUL and removes the tail of a longer old
        // one. Rows beyond the given texts keep theirs.
        std::memset(rows + i * width, 0, width);
        std::memcpy(rows + i * width, texts[i].data(), texts[i].size());
    }
    return true;
}

bool DescribeActionList(const QJsonObject& d, const char* key, TActionList& list, std::string& error) {
    // The list is not emptied first: new actions join those in it, and the ones read before a
    // refusal remain.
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
    // fromHex skips characters that are no digits, so its result is held against the text. For
    // 1g23 it gives the two bytes 01 23, whose size matches the four characters; only turning them
    // back into digits shows the difference.
    if (!v.isString() || text.size() != 2 * raw.size() || size_t(raw.size()) > n ||
        raw.toHex().compare(text, Qt::CaseInsensitive) != 0) {
        error = std::string(key) + ": at most " + std::to_string(n) + " hexadecimal bytes expected";
        return false;
    }
    // A shorter text replaces the first bytes and leaves the rest as they were.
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
    // Replaced only after the checks, so a refusal keeps the old picture; here the old one is
    // destroyed.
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
    // Checked before anything is filled, as the callback below uses the position as an index: with
    // n at 4 a fifth entry would write past the array.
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
    // The count has 16 bits with a sign, so 32768 entries would be stored as -32768.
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
    // The smaller of the count and the list's length decides, so a count of 3 over two ids prints
    // two. A negative count becomes 0 before the cast, which would make it huge.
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
    // The print settings by their list.
    if (a.PrintInfo) o["Print"] = DumpFields(*a.PrintInfo);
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
    // A kind outside the table is passed over in silence, where RegisterDataDescriber throws.
    if (kind >= 0 && kind < kObjectKindCount) Dumpers()[size_t(kind)] = dumper;
}

bool HasDataDumper(int kind) { return kind >= 0 && kind < kObjectKindCount && Dumpers()[size_t(kind)]; }

QJsonObject DumpData(int kind, TData& data) {
    // DumpAs passes -1 when the record is not of its type; that fails the range test and gives the
    // base fields instead of calling a dumper again.
    if (kind >= 0 && kind < kObjectKindCount && Dumpers()[size_t(kind)]) return Dumpers()[size_t(kind)](data);
    return {{"Flags", qint64(data.Flags)}, {"Reserved1", qint64(data.Reserved1)}, {"Reserved2", qint64(data.Reserved2)}};
}

}  // namespace fields
