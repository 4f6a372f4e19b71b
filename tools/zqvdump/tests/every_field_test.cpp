// Every field of every record list through a book and back: a description
// made from the lists themselves, every field given a value other than its
// default (nested records, fonts, tool tips, actions with their print
// settings, menus, page options, database settings and stored pictures
// included, and every registered kind's record in each form its list
// branches into), written, described (zqvdump --description) and written
// again, in each version's forms and through the shipped programs. Both
// books have the same bytes, and every value given is described as given: a
// field a describer or a writer leaves out is named with its place.
// QMV_EVERY_FIELD_ALL=1 lists every fault found, not the first 40.
#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <typeinfo>
#include <vector>

#include "BookDump.h"
#include "bookdesc/BookDescription.h"
#include "bookdesc/RecordJson.h"
#include "core/ObjectFactory.h"
#include "core/ObjectKind.h"
#include "kinds/KindLibraries.h"
#include "text/QtText.h"
#include "RecordTypes.h"
#include "testing/RunProgram.h"
#include "ToolRecords.h"
#include "testing/TestEnv.h"

namespace {

namespace fs = std::filesystem;

std::string Shown(const QJsonValue& v) {
    if (v.isObject()) return QJsonDocument(v.toObject()).toJson(QJsonDocument::Compact).toStdString();
    if (v.isArray()) return QJsonDocument(v.toArray()).toJson(QJsonDocument::Compact).toStdString();
    if (v.isUndefined()) return "nothing";
    return QJsonDocument(QJsonArray{v}).toJson(QJsonDocument::Compact).toStdString();
}

// ---- values of their own ----

// The values a field takes where the player keeps only some (an enumeration,
// bits that say what else is stored) or where the book's shape needs one:
// "RECORD.KEY" (a nested record's keys under its key: "object.ToolTip.Kind").
// Each form a record's list branches into is one of these values: a record
// is generated once per value, so every branch is given values.
const std::map<std::string, std::vector<int64_t>>& Rules() {
    static const std::map<std::string, std::vector<int64_t>> rules = {
        // The book's version and its runtime-file marker.
        {"book options.Flags", {kOptRuntimeFile | kOptCaption | kOptTransitions | kOptLoop}},
        {"page options.Flags", {kOptRuntimeFile | kOptSizingFrame | kOptAutoAdvance}},
        {"book options.Background.Kind", {BackgroundKind::Pattern, BackgroundKind::GradientDown}},
        {"page options.Background.Kind", {BackgroundKind::GradientUp}},
        // The page's background a stored picture (given as PictureHex).
        {"background.Kind", {BackgroundKind::Stretched}},
        // The writer sets 0x4 of a background (a presence byte before a stored picture).
        {"background.Flags", {kBackgroundPresenceByte | 0x10}},
        {"book options.Background.Flags", {kBackgroundLinked | kBackgroundPresenceByte | 0x20}},
        {"page options.Background.Flags", {kBackgroundLinked | kBackgroundPresenceByte | 0x40}},
        {"slide window.Background.Flags", {kBackgroundLinked | kBackgroundPresenceByte | 0x80}},
        // Neither bound nor read: no database files beside the book.
        {"database.Flags", {0x4, 0x14}},
        // A text tip and a picture tip.
        {"object.ToolTip.Kind", {kToolTipText, kToolTipPicture}},
        // A font a kind draws with is antialiased when read: bit 2 of its quality set, bits 0 and 1 clear.
        {"font.Quality", {0x24}},
        {"text.Alignment", {kTextAlignRight}},
        // Each look of a button; the writer sets 0x4 of its flags and 0x10 of
        // ExtFlags (caption, font and frame pair whatever the style).
        {"button.Style", {kButtonText, kButtonPicture, kButtonSystemIcon, kButtonHotSpot, kButtonTwoPictures,
                          kButtonIconFile, kButtonThreePictures}},
        {"button.Flags", {kButtonPresenceBytes | 0x10}},
        {"button.ExtFlags", {kButtonExtCaption | 0x20}},
        {"button.FrameCount", {7}},
        {"button.FrameIndex", {3}},
        {"button.IconIndex", {3}},
        {"button.CursorIndex", {4}},
        // The writer stores the scroll-bar settings of a document and a control bar.
        {"document.Flags", {kDocHasScrollSettings | 0x80}},
        {"control bar.Flags", {kBarScrollSettingsStored | 0x10}},
        // A picture stored in the book (given as PictureHex); the writer sets its presence byte's bit.
        {"picture.Flags", {kPicPresenceByte | kPicViewerOnDblClick}},
        {"media.DeviceType", {kMciAvi, kMciCdAudio}},
        // The folder pictures stored in the record (neither built in nor files).
        {"tree.Flags", {kTreePresenceBytes | kTreeStoredTextGap | kTreeLines | kTreeEntries}},
        {"slide window.ThumbWidth", {160}},
        {"slide window.ThumbHeight", {120}},
    };
    return rules;
}

// What one generation shares: the version written, the running number that
// keeps values apart, the form chosen, and the keys given for each record.
struct TGenContext {
    uint8_t Major = kWriterMajor, Minor = kWriterMinor;
    int N = 0;
    size_t Variant = 0;
    size_t Variants = 1;  // the most values a rule met in this walk offers
    std::map<std::string, std::set<std::string>> Given;  // record -> keys given (nested: "ToolTip.Kind")
    std::vector<std::string> Faults;

    int Code() const { return VersionCode(Major, Minor); }
    // A value of a field of `bits` bits other than def, or the rule's.
    int64_t IntValue(const std::string& scope, const char* key, int64_t def, int bits) {
        const auto it = Rules().find(scope + "." + key);
        if (it != Rules().end()) {
            Variants = std::max(Variants, it->second.size());
            return it->second[Variant % it->second.size()];
        }
        int64_t v = 1 + (++N * 37) % 120;
        if (bits > 8) v = v * 256 + N % 200 + 1;
        if (bits > 16) v = v * 256 + 17;
        if (v == def) ++v;
        return v;
    }
    // A text with umlauts (Windows-1252), at most maxBytes long.
    std::string TextValue(size_t maxBytes) {
        std::string s = "\xC4rger \xFC" "ber Gr\xF6\xDF" "e " + std::to_string(++N);
        if (s.size() > maxBytes) s = "\xE4" + std::to_string(N % 100);
        if (s.size() > maxBytes) s.resize(maxBytes);
        return s;
    }
    QJsonObject FontJson(const std::string& scope, const TFontData* whole);
    QJsonObject ActionJson(const std::string& scope, int32_t startDelay);
};

template <class T>
constexpr int Bits() {
    return int(sizeof(T) * 8);
}

// Gives every field of a list a value and writes it under its key: the
// description of a record made from its list. Conditions are taken as the
// list states them, from the values given before (as a writer stores them).
struct TGen {
    TGenContext& C;
    std::string Scope;  // the rules' name of the record
    std::string Owner;  // the record the keys are counted for, and the path to this level in it
    std::string Rel;
    QJsonObject Json;

    void Give(const char* key, const QJsonValue& v) {
        Json[key] = v;
        C.Given[Owner].insert(Rel + key);
    }
    bool Reading() const { return false; }
    bool Stored(bool condition) const { return condition; }
    bool Since(uint8_t major, uint8_t minor) const { return C.Code() >= VersionCode(major, minor); }
    template <fields::IntField T, class D>
    void Int(const char* key, T& f, D def) {
        f = T(C.IntValue(Scope, key, int64_t(T(def)), Bits<T>()));
        Give(key, qint64(f));
    }
    template <fields::IntField T, size_t N>
    void Ints(const char* key, T (&f)[N], T def) {
        QJsonArray a;
        for (T& x : f) a.append(qint64(x = T(C.IntValue(Scope, "", int64_t(def), Bits<T>()))));
        Give(key, a);
    }
    template <class S, fields::IntField T, size_t N>
    void IntsAs(const char* key, T (&f)[N], T def) {
        QJsonArray a;
        for (T& x : f) a.append(qint64(x = T(C.IntValue(Scope, "", int64_t(def), Bits<S>()))));
        Give(key, a);
    }
    void Text(const char* key, std::string& f, const char*, size_t maxBytes = 0xFFFF) {
        f = C.TextValue(maxBytes);
        Give(key, plat::FromCp1252(f));
    }
    template <class IO>
    void TextWith(const char* key, std::string& f, const char* def, IO&&) {
        Text(key, f, def);
    }
    template <size_t N>
    void Raw(const char* key, uint8_t (&f)[N]) {
        for (size_t i = 0; i < N; ++i) f[i] = uint8_t(1 + (++C.N * 7 + i) % 250);
        Give(key, fields::HexText(f, N));
    }
    template <size_t N>
    void Fixed(const char* key, char (&f)[N], const char*) {
        const std::string s = C.TextValue(N - 1);
        std::memset(f, 0, N);
        std::memcpy(f, s.data(), s.size());
        Give(key, plat::FromCp1252(s));
    }
    template <size_t N, size_t M>
    void FixedList(const char* key, char (&f)[N][M], const char* const (&)[N]) {
        QJsonArray a;
        for (auto& row : f) {
            const std::string s = C.TextValue(M - 1);
            std::memset(row, 0, M);
            std::memcpy(row, s.data(), s.size());
            a.append(plat::FromCp1252(s));
        }
        Give(key, a);
    }
    void Rect(const char* key, TRect& f, bool, TRect) {
        const int32_t x = 10 + (++C.N % 50), y = 20 + (C.N % 40);
        f = {x, y, x + 100 + C.N % 300, y + 80 + C.N % 200};
        Give(key, QJsonArray{f.left, f.top, f.right, f.bottom});
    }
    template <size_t N>
    void Members(const char* key, const std::array<int32_t*, N>& m, int32_t def, bool) {
        QJsonArray a;
        for (int32_t* x : m) a.append(*x = int32_t(C.IntValue(Scope, "", def, 16)));
        Give(key, a);
    }
    void Double(const char* key, double& f, double def) {
        f = 3 + (++C.N % 40) + 0.25;
        if (f == def) f += 1;
        Give(key, f);
    }
    void Flag16(const char* key, bool& f, bool def) {
        f = !def;
        Give(key, f);
    }
    void Short32(const char* key, int32_t& f, int32_t def) {
        f = int32_t(C.IntValue(Scope, key, def, 16));
        Give(key, f);
    }
    void Font(const char* key, TFontData&, int, bool, const char*) { Give(key, C.FontJson(Scope, nullptr)); }
    void FontRecord(const char* key, TFontData&, fields::FontDefault def) { Give(key, C.FontJson(Scope, &def())); }
    template <size_t N>
    bool Actions(const char* key, std::array<TActionStruct, N>&) {
        QJsonArray a;
        for (size_t i = 0; i < N; ++i) a.append(C.ActionJson(Scope + "." + key, int32_t(100 * i + 7)));
        Give(key, a);
        return true;
    }
    bool ActionList(const char* key, TActionList&) {
        Give(key, QJsonArray{C.ActionJson(Scope + "." + key, 50), C.ActionJson(Scope + "." + key, 900)});
        return true;
    }
    void Counted(const char* key, std::vector<int32_t>& list, int16_t& count) {
        list = {++C.N * 3, ++C.N * 3};
        count = 2;
        Give(key, QJsonArray{list[0], list[1]});
    }
    void Ids(const char* key, TLongArray& f) {
        f.Items = {++C.N * 5, ++C.N * 5};
        Give(key, QJsonArray{f.Items[0], f.Items[1]});
    }
    template <class IO>
    void Block(IO&&) {}
    template <fields::IntField T, class D>
    void Dropped(T&, D) {}
    bool Magic(uint32_t) { return true; }
    template <class Rec>
    void Record(const char* key, Rec& r) {
        if (!key) {
            r.Fields(*this);
            return;
        }
        TGen inner{C, Scope + "." + key, Owner, Rel + key + ".", {}};
        r.Fields(inner);
        Give(key, inner.Json);
    }
    template <class T>
    bool Records(const char* key, std::vector<std::unique_ptr<T>>&, int64_t) {
        QJsonArray a;
        for (int i = 0; i < 2; ++i) {
            T r;
            TGen inner{C, Scope + "." + key, Owner, Rel + key + "[].", {}};
            r.Fields(inner);
            a.append(inner.Json);
        }
        Give(key, a);
        return true;
    }
};

// Gives every key of the font list a value other than the font's it starts from.
struct TFontGen {
    TGenContext& C;
    const TFontData& Start;
    const std::string& Scope;
    QJsonObject& Json;
    int Form;
    bool Since(uint8_t major, uint8_t minor) const { return Form >= FontForm(major, minor); }
    template <class O, class T, class D>
    void Int(const char* key, T O::*m, D) {
        Json[key] = qint64(T(C.IntValue(Scope, key, int64_t(fontrec::Part<O>(Start).*m), Bits<T>())));
    }
    void Face(const char*, const char*) {}
};

// A font with every key of the form written other than the font it starts
// from: for a whole font (FontRecord) its default, else the font a
// description makes anew from its face and height (DescribeFont).
QJsonObject TGenContext::FontJson(const std::string& scope, const TFontData* whole) {
    const std::string face = "Schrift \xC4" + std::to_string(++N % 100);
    const int height = 11 + N % 30;
    TFontData start;
    if (whole) start = *whole;
    else InitFontRecord(start, height, false, face.c_str());
    QJsonObject o;
    // A kind's font (Font) and a font kept as stored (FontRecord) have rules of their own.
    const std::string rules = whole ? scope + ".Font" : "font";
    TFontGen w{*this, start, rules, o, FontForm(Major, Minor)};
    FontRecordFields(w);
    o["Face"] = plat::FromCp1252(face);
    if (!whole) o["Height"] = height;
    return o;
}

// An action with every key DescAction reads ("Enabled" is a bit of Flags)
// given a value of its own; its print settings from their list.
QJsonObject TGenContext::ActionJson(const std::string& scope, int32_t startDelay) {
    const std::string at = scope + ".action";
    auto number = [&](const char* key, int64_t def, int bits) { return qint64(IntValue(at, key, def, bits)); };
    auto text = [&] { return plat::FromCp1252(TextValue(200)); };
    const std::map<std::string, std::function<QJsonValue()>> values = {
        {"Code", [&] { return number("Code", ActionCode::ShowInfoText, 16); }},
        {"TargetId", [&] { return number("TargetId", 0, 32); }},
        // The bits the writer sets (print settings and extra text follow) are given.
        {"Flags", [&] { return qint64(kActionHasPrintInfo | kActionHasExtraText | kActionEnabled | kActionRepeat |
                                      (++N % 2 ? kActionCategory : kActionEntry)); }},
        {"Param", [&] { return number("Param", 0, 32); }},
        {"MaxPage", [&] { return number("MaxPage", -1, 32); }},
        {"MinPage", [&] { return number("MinPage", -1, 32); }},
        {"Ids", [&] { return QJsonArray{++N * 11, ++N * 11, ++N * 11}; }},
        {"PathMode1", [&] { return number("PathMode1", 1, 16); }},
        {"PathMode2", [&] { return number("PathMode2", 1, 16); }},
        {"Text1", text},
        {"Text2", text},
        {"Folder1", text},
        {"Folder2", text},
        {"WaitForPrevious", [&] { return number("WaitForPrevious", 0, 8); }},
        {"StartDelay", [&] { return qint64(startDelay); }},
        {"RepeatDelay", [&] { return number("RepeatDelay", 1000, 32); }},
        {"Strings", [&] { return QJsonArray{text(), text()}; }},
        {"Separator", [&] { return number("Separator", 44, 8); }},
        {"ExtraText", text},
        {"SearchOptions", [&] { return number("SearchOptions", kSearchDefaultOptions, 32); }},
        {"Print", [&] {
             TBasePrintOutInfo p;
             TGen g{*this, "print", "print settings", "", {}};
             p.Fields(g);
             return QJsonValue(g.Json);
         }},
    };
    QJsonObject o;
    for (const std::string& key : DescActionKeys()) {
        if (key == "Enabled") continue;
        if (key == "Strings" && Code() < VersionCode(3, 3)) continue;
        const auto it = values.find(key);
        if (it == values.end()) {
            Faults.push_back("action key " + key + ": no value is given to it here");
            continue;
        }
        o[QString::fromStdString(key)] = it->second();
    }
    return o;
}

// ---- every record list ----

// Every key of a list, nested records' keys under theirs ("ToolTip.Kind").
struct TKeyPaths : fields::TKeys {
    std::string Rel;
    std::vector<std::string>* Out = nullptr;
    void Take() {
        for (const std::string& k : Keys) Out->push_back(Rel + k);
        Keys.clear();
    }
    template <class Rec>
    void Record(const char* key, Rec& r) {
        if (!key) r.Fields(*this);
        else Nested(key, ".", r);
    }
    template <class T>
    bool Records(const char* key, std::vector<std::unique_ptr<T>>&, int64_t) {
        T r;
        Nested(key, "[].", r);
        return true;
    }
    template <class Rec>
    void Nested(const char* key, const char* join, Rec& r) {
        Keys.push_back(key);
        TKeyPaths inner;
        inner.Version = Version;
        inner.Rel = Rel + key + join;
        inner.Out = Out;
        r.Fields(inner);
        inner.Take();
    }
};

// The keys a book of the version stores.
template <class R>
std::vector<std::string> KeyPaths(float version) {
    R r;
    std::vector<std::string> out;
    TKeyPaths v;
    v.Version = version;
    v.Out = &out;
    r.Fields(v);
    v.Take();
    return out;
}

// A record's description in one of its forms.
template <class R>
QJsonObject Generate(TGenContext& c, const std::string& scope, const std::string& record, size_t variant) {
    c.Variant = variant;
    R r;
    TGen g{c, scope, record, "", {}};
    // A data record's base fields first: its list may branch on its flags.
    if constexpr (std::is_base_of_v<TData, R>) {
        g.Int("Flags", r.Flags, kDataFileFlag);
        g.Int("Reserved1", r.Reserved1, -1);
        g.Int("Reserved2", r.Reserved2, -1);
    }
    r.Fields(g);
    return g.Json;
}

// One record type of the kinds: its rules' name, its descriptions (every
// form its rules offer) and every key of its list.
struct TKindRecord {
    const std::type_info* Type;
    const char* Name;
    std::function<std::vector<QJsonObject>(TGenContext&)> Forms;
    std::function<std::vector<std::string>(float version)> Keys;
};

template <class R>
TKindRecord KindRecord(const char* name) {
    return {&typeid(R), name,
            [name](TGenContext& c) {
                std::vector<QJsonObject> forms;
                c.Variants = 1;
                for (size_t v = 0; v < c.Variants; ++v) forms.push_back(Generate<R>(c, name, name, v));
                return forms;
            },
            [](float version) {
                std::vector<std::string> k = KeyPaths<R>(version);
                k.insert(k.end(), {"Flags", "Reserved1", "Reserved2"});
                return k;
            }};
}

// The record types of the kinds (RecordTypes.h); a kind whose record is none of these fails.
const std::vector<TKindRecord>& KindRecords() {
    static const std::vector<TKindRecord> records = [] {
        std::vector<TKindRecord> out;
        ForEachKindRecordType([&]<class R>(const char* name) { out.push_back(KindRecord<R>(name)); });
        return out;
    }();
    return records;
}

const TKindRecord* RecordOfKind(int kind) {
    std::unique_ptr<TData> data(CreateDataOfKind(kind));
    if (!data) return nullptr;
    for (const TKindRecord& r : KindRecords())
        if (*r.Type == typeid(*data)) return &r;
    return nullptr;
}

// Keys a kind's describer takes besides its list's: the stored pictures and a
// CD's tracks get values here, in the forms that store them; the others are another form of a key (a file
// read into a stored picture, quadrants drawn into one, the background's colour).
QJsonValue ExtraValue(const std::string& key, const QJsonObject& data, TGenContext& c, bool& known) {
    known = true;
    if (key == "PictureHex" || key == "ClosedBmpHex" || key == "OpenBmpHex") {
        const plat::TDib dib(3 + ++c.N % 5, 2, 24);
        return fields::DumpDib(&dib);
    }
    // A button's pictures where its style stores them (an icon file is named alone).
    if (key.size() == 11 && key.rfind("Picture", 0) == 0 && key.substr(8) == "Hex") {
        if (!data.contains(QString::fromStdString(key.substr(0, 8))) || data["Style"].toInt() == kButtonIconFile)
            return QJsonValue::Undefined;
        const plat::TDib dib(2 + ++c.N % 6, 3, 24);
        return fields::DumpDib(&dib);
    }
    if (key == "Tracks") {
        if (data["DeviceType"].toInt() != kMciCdAudio) return QJsonValue::Undefined;
        return QJsonArray{2, 5, 11};
    }
    known = key == "Embed" || key == "ClosedBmp" || key == "OpenBmp" || key == "BackgroundColor";
    return QJsonValue::Undefined;
}

// The keys each kind registers with its describer.
std::map<int, std::vector<std::string>> RegisteredKeys() {
    std::map<int, std::vector<std::string>> keys;
    for (const TKindLibrary& library : KindLibraries())
        for (const TKindRegistration& k : library.Kinds) keys[k.Kind] = k.Keys;
    return keys;
}

// ---- the book ----

// Object properties of a role: the style flags a page object, a book-wide
// object and one whose data each page supplies carry.
QJsonObject ObjectJson(TGenContext& c, int kind, int32_t id, int32_t role) {
    QJsonObject o = Generate<TObjectInfo>(c, "object", "object", c.Variant);
    o["Kind"] = kind;
    o["Id"] = id;
    o["StyleFlags"] = qint64(role | kStyleFillColor | kStyleScaleSize | kStyleToolTip | kStyleFocusFrame);
    return o;
}

struct TMadeBook {
    QJsonObject Desc;
    std::vector<std::string> Faults;  // kinds and lists the book does not cover
};

TMadeBook EveryFieldBook(uint8_t major, uint8_t minor) {
    TGenContext c;
    c.Major = major;
    c.Minor = minor;
    TMadeBook out;
    const auto above = [&](uint8_t a, uint8_t b) { return c.Code() > VersionCode(a, b); };
    QJsonArray objects, global, pageData, dataEntries;
    int32_t id = 100;
    std::map<int, std::vector<std::string>> registered = RegisteredKeys();
    for (int kind = 0; kind < kObjectKindCount; ++kind) {
        const TKindRecord* r = RecordOfKind(kind);
        if (!r) {
            out.Faults.push_back("kind " + std::to_string(kind) + " (" + plat::FromCp1252(ObjectTypeName(kind)).toStdString() +
                                 "): its record is none of the record types here");
            continue;
        }
        const std::vector<std::string> listed = r->Keys(0);  // of every version
        for (QJsonObject data : r->Forms(c)) {
            for (const std::string& key : registered[kind]) {
                if (std::find(listed.begin(), listed.end(), key) != listed.end()) continue;
                bool known = false;
                const QJsonValue v = ExtraValue(key, data, c, known);
                if (!known)
                    out.Faults.push_back("kind " + std::to_string(kind) + ": its describer's key " + key +
                                         " is given no value");
                if (!v.isUndefined()) data[QString::fromStdString(key)] = v;
            }
            QJsonObject o = ObjectJson(c, kind, ++id, kStylePageObject);
            o["data"] = data;
            objects.append(o);
        }
    }
    // A book-wide object, and one whose data the page supplies.
    QJsonObject g = ObjectJson(c, ObjectKind::Text, ++id, kStyleGlobalOwnData);
    g["data"] = RecordOfKind(ObjectKind::Text)->Forms(c).front();
    global.append(g);
    pageData.append(ObjectJson(c, ObjectKind::Button, ++id, kStyleGlobalPageData));
    dataEntries.append(QJsonObject{{"Id", id}, {"Kind", ObjectKind::Button},
                                   {"data", RecordOfKind(ObjectKind::Button)->Forms(c).front()}});
    // Both tool-tip forms for the page's own properties.
    QJsonObject info = Generate<TObjectInfo>(c, "object", "object", 1);
    info.remove("Kind");
    info.remove("Id");
    QJsonObject background = Generate<TBackground>(c, "background", "background", 0);
    bool known = false;
    background["PictureHex"] = ExtraValue("PictureHex", background, c, known);
    QJsonObject page{{"PageId", 3},
                     {"info", info},
                     {"background", background},
                     {"hidden", QJsonArray{101, 103}},
                     {"objects", objects},
                     {"data", dataEntries}};
    if (above(2, 7)) page["database"] = Generate<TdBaseInfo>(c, "database", "database", 0);
    if (above(2, 6)) {
        QJsonArray enter, leave;
        for (int i = 0; i < 4; ++i) {
            enter.append(c.ActionJson("enter", 10 * i));
            leave.append(c.ActionJson("leave", 10 * i));
        }
        page["enter"] = enter;
        page["leave"] = leave;
    }
    if (above(3, 1)) {
        page["menu"] = QJsonObject{{"MenuBarOn", 1},
                                   {"items", QJsonArray{Generate<TQMVMenuData>(c, "menu item", "menu item", 0),
                                                        Generate<TQMVMenuData>(c, "menu item", "menu item", 0)}}};
        page["tabOrder"] = QJsonArray{104, 102};
        QJsonObject options = Generate<TBookStructOptions>(c, "page options", "page options", 0);
        options["Major"] = major;
        options["Minor"] = minor;
        options["Flag"] = 1;
        page["options"] = options;
    }
    QJsonObject second{{"PageId", 5}, {"objects", QJsonArray{ObjectJson(c, ObjectKind::Text, ++id, kStylePageObject)}}};
    QJsonObject options = Generate<TBookStructOptions>(c, "book options", "book options", 0);
    options["Major"] = major;
    options["Minor"] = minor;
    options["PageSequence"] = QJsonArray{5, 3};
    out.Desc = {{"version", QString("%1.%2").arg(major).arg(minor)},
                {"header", QJsonObject{{"PageIdCounter", 9}, {"HeaderReserved", 0x1234}}},
                {"options", options},
                {"start", QJsonObject{{"ObjectIdCounter", id + 50}}},
                {"pages", QJsonArray{page, second}},
                {"global", global},
                {"pageData", pageData},
                {"fonts", QJsonArray{QJsonObject{{"Face", "Schrift \xC3\x84"}, {"Text", "Gr\xC3\xB6\xC3\x9F" "e"},
                                                 {"DataHex", "00010203fe"}}}}};
    // Every key of every list was given a value in some form.
    const float version = BookVersion(major, minor);
    std::map<std::string, std::vector<std::string>> lists = {
        {"object", KeyPaths<TObjectInfo>(version)},
        {"background", KeyPaths<TBackground>(version)},
        {"book options", KeyPaths<TBookStructOptions>(version)},
        {"print settings", KeyPaths<TBasePrintOutInfo>(version)},
    };
    if (above(2, 7)) lists["database"] = KeyPaths<TdBaseInfo>(version);
    if (above(3, 1)) {
        lists["menu item"] = KeyPaths<TQMVMenuData>(version);
        lists["page options"] = KeyPaths<TBookStructOptions>(version);
    }
    for (const TKindRecord& r : KindRecords()) lists[r.Name] = r.Keys(version);
    for (const auto& [record, keys] : lists)
        for (const std::string& key : keys)
            if (!c.Given[record].count(key))
                out.Faults.push_back(record + ": " + key + " is given no value (no form reaches it)");
    for (const std::string& f : c.Faults) out.Faults.push_back(f);
    return out;
}

// ---- the round trip ----

std::string FileBytes(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Every value given, against the same place of the description.
void CompareGiven(const QJsonValue& given, const QJsonValue& described, const std::string& at,
                  std::vector<std::string>& faults) {
    if (given.isObject()) {
        const QJsonObject g = given.toObject(), d = described.toObject();
        for (auto it = g.begin(); it != g.end(); ++it) {
            const std::string place = at + (at.empty() ? "" : ".") + it.key().toStdString();
            if (!described.isObject() || !d.contains(it.key()))
                faults.push_back(place + ": given " + Shown(it.value()) + ", not described");
            else CompareGiven(it.value(), d[it.key()], place, faults);
        }
        return;
    }
    if (given.isArray()) {
        const QJsonArray g = given.toArray(), d = described.toArray();
        if (!described.isArray() || g.size() != d.size()) {
            faults.push_back(at + ": given " + std::to_string(g.size()) + " entries, described " + Shown(described));
            return;
        }
        for (qsizetype i = 0; i < g.size(); ++i) CompareGiven(g[i], d[i], at + "[" + std::to_string(i) + "]", faults);
        return;
    }
    if (given != described) faults.push_back(at + ": given " + Shown(given) + ", described " + Shown(described));
}

// Writing a book from a description ("" when written, else why not) and
// describing a book (ok false: the player refuses it).
using TWriter = std::function<std::string(const QJsonObject& desc, const fs::path& book)>;
using TDescriber = std::function<QJsonObject(const fs::path& book, bool& ok)>;

std::string LibraryWriter(const QJsonObject& desc, const fs::path& book) {
    std::string error;
    MakeBookFromJson(QJsonDocument(desc).toJson().toStdString(), book.string(), error, book.parent_path().string());
    return error;
}
QJsonObject LibraryDescription(const fs::path& book, bool& ok) { return DescribeStoredBook(book.string(), ok); }

// The shipped programs.
const std::string kZqvmake = QMV_BINARY_DIR "/bin/zqvmake/zqvmake";
const std::string kZqvdump = QMV_BINARY_DIR "/bin/zqvdump/zqvdump";

std::string ShippedWriter(const QJsonObject& desc, const fs::path& book) {
    const fs::path json = book.parent_path() / "d.json";
    std::ofstream(json, std::ios::binary) << QJsonDocument(desc).toJson().toStdString();
    const testenv::ProgramOutcome made =
        testenv::RunProgram(kZqvmake, {"d.json", QString::fromStdString(book.filename().string())}, book.parent_path());
    return made.code == 0 ? "" : "zqvmake exits " + std::to_string(made.code) + ": " + made.err;
}
QJsonObject ShippedDescription(const fs::path& book, bool& ok) {
    const testenv::ProgramOutcome d = testenv::RunProgram(
        kZqvdump, {"--description", QString::fromStdString(book.filename().string())}, book.parent_path());
    ok = d.code == 0;
    return QJsonDocument::fromJson(QByteArray::fromStdString(d.out)).object();
}

// Writes the description, describes the book, writes that description again
// and compares: the faults found, each naming its place.
std::vector<std::string> RoundTrip(const QJsonObject& desc, const fs::path& dir, const TDescriber& describe,
                                   const TWriter& write = LibraryWriter) {
    fs::create_directories(dir / "a");
    fs::create_directories(dir / "b");
    const fs::path a = dir / "a" / "book.zqv", b = dir / "b" / "book.zqv";
    if (const std::string why = write(desc, a); !why.empty()) return {"the description is not written: " + why};
    bool ok = false;
    const QJsonObject described = describe(a, ok);
    if (!ok) return {"the book is not described: " + Shown(described)};
    std::vector<std::string> faults;
    CompareGiven(desc, described, "", faults);
    if (const std::string why = write(described, b); !why.empty()) return {"its description is not written: " + why};
    const std::string x = FileBytes(a), y = FileBytes(b);
    if (x != y) {
        size_t at = 0;
        while (at < x.size() && at < y.size() && x[at] == y[at]) ++at;
        faults.push_back("the book written from its description differs from offset " + std::to_string(at) + " (" +
                         std::to_string(x.size()) + " and " + std::to_string(y.size()) + " bytes)");
    }
    if (FileBytes(dir / "a" / "book.fdt") != FileBytes(dir / "b" / "book.fdt")) faults.push_back("another font file");
    return faults;
}

std::string Listed(const std::vector<std::string>& faults) {
    const size_t kListed = std::getenv("QMV_EVERY_FIELD_ALL") ? faults.size() : 40;
    std::string s;
    for (size_t i = 0; i < faults.size() && i < kListed; ++i) s += "\n  " + faults[i];
    if (faults.size() > kListed) s += "\n  ... " + std::to_string(faults.size() - kListed) + " more";
    return s;
}

class EveryField : public ::testing::Test {
protected:
    void SetUp() override { RegisterToolRecords(); }
};

// The description covers every kind and reaches every key of every list.
TEST_F(EveryField, TheBookGivesEveryKeyOfEveryListAValue) {
    const TMadeBook book = EveryFieldBook(kWriterMajor, kWriterMinor);
    EXPECT_TRUE(book.Faults.empty()) << Listed(book.Faults);
}

TEST_F(EveryField, EveryValueComesBackAndTheBookIsWrittenAgainFromItsDescription) {
    const TMadeBook book = EveryFieldBook(kWriterMajor, kWriterMinor);
    const std::vector<std::string> faults = RoundTrip(book.Desc, testenv::MakeDir("every_field"), LibraryDescription);
    EXPECT_TRUE(faults.empty()) << faults.size() << " faults:" << Listed(faults);
}

// The same through the shipped zqvmake and zqvdump --description.
TEST_F(EveryField, TheShippedToolsWriteTheBookAgainFromItsDescription) {
    const TMadeBook book = EveryFieldBook(kWriterMajor, kWriterMinor);
    const std::vector<std::string> faults =
        RoundTrip(book.Desc, testenv::MakeDir("every_field_shipped"), ShippedDescription, ShippedWriter);
    EXPECT_TRUE(faults.empty()) << faults.size() << " faults:" << Listed(faults);
}

// A picture a button keeps in the book, read from a file when the book was
// written, is described with the book: the file is gone when it is written again.
TEST_F(EveryField, AButtonsStoredPictureIsDescribedWithTheBook) {
    const fs::path dir = testenv::MakeDir("every_field_button_picture");
    const plat::TDib dib(5, 3, 24);
    const std::string bits(reinterpret_cast<const char*>(dib.Block()->Lock()), dib.Block()->Size());
    std::string file = "BM" + std::string(12, '\0') + bits;
    const uint32_t size = uint32_t(file.size()), offset = 14 + 40;
    std::memcpy(file.data() + 2, &size, 4);
    std::memcpy(file.data() + 10, &offset, 4);
    const fs::path bmp = dir / "knopf.bmp";
    std::ofstream(bmp, std::ios::binary) << file;
    const QJsonObject button{{"Kind", ObjectKind::Button},
                             {"Id", 7},
                             {"data", QJsonObject{{"Flags", kButtonPresenceBytes},
                                                  {"Style", kButtonPicture},
                                                  {"Picture1", QString::fromStdString(bmp.string())}}}};
    const QJsonObject desc{{"pages", QJsonArray{QJsonObject{{"PageId", 1}, {"objects", QJsonArray{button}}}}}};
    const TWriter writeThenLose = [&](const QJsonObject& d, const fs::path& book) {
        const std::string why = LibraryWriter(d, book);
        fs::remove(bmp);
        return why;
    };
    const std::vector<std::string> faults = RoundTrip(desc, dir, LibraryDescription, writeThenLose);
    EXPECT_TRUE(faults.empty()) << faults.size() << " faults:" << Listed(faults);
}

// The same in the forms of every older version zqvmake writes.
TEST_F(EveryField, EveryVersionsBookIsWrittenAgainFromItsDescription) {
    struct Version {
        uint8_t Major, Minor;
    };
    const fs::path dir = testenv::MakeDir("every_field_versions");
    for (const Version v : {Version{1, 5}, Version{2, 4}, Version{2, 5}, Version{2, 7}, Version{2, 8}, Version{3, 1},
                            Version{3, 2}, Version{3, 3}, Version{3, 10}}) {
        const std::string name = std::to_string(v.Major) + "." + std::to_string(v.Minor);
        SCOPED_TRACE(name);
        const TMadeBook book = EveryFieldBook(v.Major, v.Minor);
        EXPECT_TRUE(book.Faults.empty()) << Listed(book.Faults);
        const std::vector<std::string> faults = RoundTrip(book.Desc, dir / name, LibraryDescription);
        EXPECT_TRUE(faults.empty()) << faults.size() << " faults:" << Listed(faults);
    }
}

// A place without its indices: "pages.enter.Print.TitleFont".
std::string Unindexed(const std::string& place) {
    std::string s;
    bool inIndex = false;
    for (char ch : place) {
        if (ch == '[') inIndex = true;
        else if (ch == ']') inIndex = false;
        else if (!inIndex) s += ch;
    }
    return s;
}

// Removes the key a place names (without indices) wherever it stands.
QJsonValue WithoutKey(const QJsonValue& v, const std::string& at, const std::string& place) {
    if (v.isArray()) {
        QJsonArray a = v.toArray();
        for (QJsonValueRef x : a) x = WithoutKey(x, at, place);
        return a;
    }
    if (!v.isObject()) return v;
    QJsonObject o = v.toObject();
    for (const QString& key : o.keys()) {
        const std::string inner = at + (at.empty() ? "" : ".") + key.toStdString();
        if (inner == place) o.remove(key);
        else o[key] = WithoutKey(o[key], inner, place);
    }
    return o;
}

// A describer that leaves out one field of one list fails the round trip,
// which names that field at each of its places.
TEST_F(EveryField, AFieldADescriberLeavesOutIsNamed) {
    const TMadeBook book = EveryFieldBook(kWriterMajor, kWriterMinor);
    const char* const left[] = {
        "pages.enter.Print.TitleFont",               // an action's print settings
        "pages.leave.Print.PageNumberFont.Weight",   // one key of a font
        "pages.objects.ToolTip.Font",                // the object properties' tool tip
        "pages.objects.Timing.Phases",
        "pages.info.Extent",
        "pages.menu.items.MenuGroup",                // a menu item
        "pages.menu.items.actions.Folder2",
        "pages.options.ExitKeys",                    // page options
        "pages.options.Background.Color2",
        "pages.database.Columns",                    // database settings
        "options.ContourFile",                       // book options
        "pages.background.FileName",
        "pages.background.PictureHex",               // a stored picture
        "pages.objects.data.ScrollBar.ThumbStyle",   // a kind's record and its nested records
        "pages.objects.data.actions.SearchOptions",
        "pages.objects.data.Pictures.HeaderAlign",
        "pages.data.data.KeyColor1",
        "pages.objects.data.Picture2Hex",            // a stored picture a kind describes besides its list
        "global.data.ShadowColor",
    };
    const fs::path dir = testenv::MakeDir("every_field_left_out");
    int n = 0;
    for (const std::string place : left) {
        SCOPED_TRACE(place);
        const TDescriber leavesOut = [&](const fs::path& path, bool& ok) {
            return WithoutKey(LibraryDescription(path, ok), "", place).toObject();
        };
        const std::vector<std::string> faults = RoundTrip(book.Desc, dir / std::to_string(++n), leavesOut);
        const bool named = std::any_of(faults.begin(), faults.end(), [&](const std::string& f) {
            return Unindexed(f.substr(0, f.find(':'))) == place && f.find("not described") != std::string::npos;
        });
        EXPECT_TRUE(named) << "not named:" << Listed(faults);
        EXPECT_TRUE(std::all_of(faults.begin(), faults.end(), [&](const std::string& f) {
            return Unindexed(f.substr(0, f.find(':'))) == place || f.rfind("the book written", 0) == 0;
        })) << "more than the field left out:" << Listed(faults);
    }
}

}  // namespace
