// Every record's field list against itself: each field given a distinct value
// comes back through the file, a default-made record equals one the list
// defaults, a copy takes every field whatever the list branches on, and no
// key repeats at a level of descriptions and dumps. Planted fields appended
// to the scroll-bar and the font lists show what an added field gets.
#include <gtest/gtest.h>

#include <QJsonDocument>
#include <QJsonObject>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <typeinfo>
#include <vector>

#include "bookdesc/RecordJson.h"
#include "controls/ScrollBarFields.h"
#include "core/ObjectFactory.h"
#include "core/ObjectKind.h"
#include "foundation/File.h"
#include "foundation/Persist.h"
#include "kinds/KindLibraries.h"
#include "RecordTypes.h"
#include "text/QtText.h"
#include "testing/TestEnv.h"

namespace {

// ---- distinct values ----

// Gives every field of a font record a value of its own, through the font list.
struct TFontScramble {
    TFontData& D;
    int& N;
    bool Since(uint8_t, uint8_t) const { return true; }
    template <class O, class T, class Def>
    void Int(const char*, T O::*m, Def def) {
        T x = T(++N * 7 + 3);
        if (x == T(def)) x = T(x + 1);
        fontrec::Part<O>(D).*m = x;
    }
    void Face(const char*, const char*) {
        std::memset(D.LogFont.lfFaceName, 0, sizeof D.LogFont.lfFaceName);
        const std::string face = "Face" + std::to_string(++N);
        std::memcpy(D.LogFont.lfFaceName, face.data(), face.size());
    }
};

// Gives every listed field a value of its own (none its default). A nested
// record that codes its own block keeps what its owner gave it, as with the
// defaults (it is checked as a record of its own).
struct TScramble {
    int N = 100;
    bool Reading() const { return false; }
    bool Stored(bool) const { return true; }
    bool Since(uint8_t, uint8_t) const { return true; }
    template <class T, class D>
    T Next(D def) {
        T x = T(++N * 7 + 3);
        if (x == T(def)) x = T(x + 1);
        return x;
    }
    std::string Word() { return "w" + std::to_string(++N); }
    template <fields::IntField T, class D>
    void Int(const char*, T& f, D def) {
        f = Next<T>(def);
    }
    template <fields::IntField T, size_t N2>
    void Ints(const char*, T (&f)[N2], T def) {
        for (T& x : f) x = Next<T>(def);
    }
    void Text(const char*, std::string& f, const char*, size_t = 0xFFFF) { f = Word(); }
    template <size_t N2>
    void Raw(const char*, uint8_t (&f)[N2]) {
        for (uint8_t& b : f) b = uint8_t(++N);
    }
    void Font(const char*, TFontData& f, int, bool, const char*) { ScrambleFont(f); }
    void ScrambleFont(TFontData& f) {
        TFontScramble v{f, N};
        FontRecordFields(v);
    }
    template <size_t N2>
    bool Actions(const char*, std::array<TActionStruct, N2>&) {
        return true;
    }
    template <class IO>
    void TextWith(const char*, std::string& f, const char*, IO&&) {
        f = Word();
    }
    void Counted(const char*, std::vector<int32_t>& list, int16_t& count) {
        list = {++N, ++N};
        count = 2;
    }
    template <class IO>
    void Block(IO&&) {}
    template <class Rec>
    void Record(const char*, Rec& r) {
        if constexpr (!requires(TFile& f) { r.ReadBlock(f); }) r.Fields(*this);
    }
    template <fields::IntField T, class D>
    void Dropped(T&, D) {}
    template <class S, fields::IntField T, size_t N2>
    void IntsAs(const char*, T (&f)[N2], T def) {
        for (T& x : f) x = Next<T>(def);
    }
    template <size_t N2>
    void Fixed(const char*, char (&f)[N2], const char*) {
        std::memset(f, 0, N2);
        const std::string w = Word().substr(0, N2 - 1);
        std::memcpy(f, w.data(), w.size());
    }
    template <size_t N2, size_t M>
    void FixedList(const char*, char (&f)[N2][M], const char* const (&)[N2]) {
        for (auto& row : f) Fixed(nullptr, row, "");
    }
    void Rect(const char*, TRect& f, bool, TRect) { f = {++N, ++N, ++N, ++N}; }
    template <size_t N2>
    void Members(const char*, const std::array<int32_t*, N2>& m, int32_t, bool) {
        for (int32_t* x : m) *x = ++N;
    }
    void Double(const char*, double& f, double) { f = ++N + 0.5; }
    void Flag16(const char*, bool& f, bool def) { f = !def; }
    void Short32(const char*, int32_t& f, int32_t) { f = ++N; }
    void FontRecord(const char*, TFontData& f, fields::FontDefault) { ScrambleFont(f); }
    void Ids(const char*, TLongArray& f) {
        f.Clear();
        f.Add(++N);
        f.Add(++N);
    }
    bool ActionList(const char*, TActionList& f) {
        f.clear();
        f.push_back(std::make_unique<TActionStruct>());
        f.back()->TargetId = ++N;
        f.back()->StartDelay = ++N;
        return true;
    }
    bool Magic(uint32_t) { return true; }
    template <class T>
    bool Records(const char*, std::vector<std::unique_ptr<T>>& f, int64_t) {
        f.clear();
        f.push_back(std::make_unique<T>());
        f.back()->Fields(*this);
        return true;
    }
};

template <class R>
QJsonObject Dump(R& r) {
    fields::TDump v;
    r.Fields(v);
    return v.Json;
}

std::string Text(const QJsonValue& v) {
    if (v.isObject()) return QJsonDocument(v.toObject()).toJson(QJsonDocument::Compact).toStdString();
    if (v.isArray()) return QJsonDocument(v.toArray()).toJson(QJsonDocument::Compact).toStdString();
    return QJsonDocument(QJsonArray{v}).toJson(QJsonDocument::Compact).toStdString();
}

// Field by field: the keys whose values differ.
std::vector<std::string> Differing(const QJsonObject& a, const QJsonObject& b) {
    std::vector<std::string> keys;
    for (auto it = a.begin(); it != a.end(); ++it)
        if (!b.contains(it.key()) || b[it.key()] != it.value())
            keys.push_back(it.key().toStdString() + ": " + Text(it.value()) + " against " + Text(b[it.key()]));
    for (auto it = b.begin(); it != b.end(); ++it)
        if (!a.contains(it.key())) keys.push_back(it.key().toStdString() + ": missing");
    return keys;
}

std::string Joined(const std::vector<std::string>& list) {
    std::string s;
    for (const std::string& x : list) s += "\n  " + x;
    return s;
}

std::unique_ptr<TFile> NewFile(const std::string& name) {
    const auto path = testenv::WriteFile("lists/" + name, "");
    auto f = std::make_unique<TFile>();
    EXPECT_TRUE(f->OpenNative(path.string(), TFile::ReadWrite));
    return f;
}

// The scroll-bar settings and the font record as records of their own.
struct TBarRecord {
    TBitmapScrollBar Bar;
    template <class V>
    void Fields(V& v) {
        TScrollBarSettings s{Bar};
        s.Fields(v);
    }
};
struct TFontHolder {
    TFontData Font;
    TFontHolder() { fields::SetDefaults(*this); }
    static const TFontData& Default() {
        static const TFontData f = [] {
            TFontData d;
            InitFontRecord(d, 17, false, "Arial");
            return d;
        }();
        return f;
    }
    template <class V>
    void Fields(V& v) {
        v.FontRecord("Font", Font, Default);
    }
};

// One record type of the table: what the cases below do with it.
struct TRecordCase {
    const char* Name;
    // Scrambles a fresh record, writes it, reads it into another through the
    // list, and gives both dumps and the dump of a default-made record.
    std::function<void(QJsonObject& written, QJsonObject& read, QJsonObject& fresh)> RoundTrip;
    // The dump of a default-made record and of a scrambled one the list defaulted.
    std::function<void(QJsonObject& made, QJsonObject& defaulted)> Defaults;
    // The dumps of a scrambled record and of a default-made one it was copied into.
    std::function<void(QJsonObject& source, QJsonObject& copy)> Copy;
};

template <class R>
TRecordCase Case(const char* name) {
    TRecordCase c;
    c.Name = name;
    c.RoundTrip = [name](QJsonObject& written, QJsonObject& read, QJsonObject& fresh) {
        R a;
        TScramble s;
        a.Fields(s);
        auto f = NewFile(std::string(name) + ".bin");
        fields::Write(a, *f);
        const int64_t end = f->Position();
        f->Seek(0);
        R b;
        fields::Read(b, *f);
        EXPECT_EQ(f->Position(), end) << name;
        written = Dump(a);
        read = Dump(b);
        R c;
        fresh = Dump(c);
    };
    c.Defaults = [](QJsonObject& made, QJsonObject& defaulted) {
        R a;
        TScramble s;
        a.Fields(s);
        fields::SetDefaults(a);
        R b;
        made = Dump(b);
        defaulted = Dump(a);
    };
    c.Copy = [](QJsonObject& source, QJsonObject& copy) {
        R a;
        TScramble s;
        a.Fields(s);
        R b;
        fields::Copy(b, a);
        source = Dump(a);
        copy = Dump(b);
    };
    return c;
}

const std::vector<TRecordCase>& Cases() {
    static const std::vector<TRecordCase> cases = {
        Case<TBarRecord>("scroll-bar settings"),
        Case<TFontHolder>("font record"),
        Case<TBackground>("background"),
        Case<TBookStructOptions>("book options"),
        Case<TQMVMenuData>("menu item"),
        Case<TDiaOption>("slide-show option"),
        Case<TDiaFileInfo>("file info"),
    };
    return cases;
}

// Every field written comes back; none kept its default on the way.
TEST(RecordLists, EveryFieldGivenADistinctValueComesBackThroughTheFile) {
    for (const TRecordCase& c : Cases()) {
        QJsonObject written, read, fresh;
        c.RoundTrip(written, read, fresh);
        EXPECT_EQ(Differing(written, read), std::vector<std::string>()) << c.Name << Joined(Differing(written, read));
        // A nested record that codes its own block is its owner's (and a case of its own).
        for (auto it = written.begin(); it != written.end(); ++it)
            if (it.key() != "Background" && fresh[it.key()] == it.value())
                ADD_FAILURE() << c.Name << ": " << it.key().toStdString() << " was not given a value of its own";
    }
}

TEST(RecordLists, ADefaultMadeRecordEqualsOneTheListDefaulted) {
    for (const TRecordCase& c : Cases()) {
        QJsonObject made, defaulted;
        c.Defaults(made, defaulted);
        EXPECT_EQ(Differing(made, defaulted), std::vector<std::string>()) << c.Name << Joined(Differing(made, defaulted));
    }
}

TEST(RecordLists, ACopyTakesEveryField) {
    for (const TRecordCase& c : Cases()) {
        QJsonObject source, copy;
        c.Copy(source, copy);
        EXPECT_EQ(Differing(source, copy), std::vector<std::string>()) << c.Name << Joined(Differing(source, copy));
    }
}

// The options' page rectangle is listed in two orders after the record's
// version: a copy between the two forms pairs each field with itself.
TEST(RecordLists, ACopyFollowsNoBranchOfTheValuesItCopies) {
    struct Form {
        uint8_t major, minor;
    };
    for (const Form source : {Form{2, 4}, Form{3, 9}})
        for (const Form target : {Form{2, 4}, Form{3, 9}}) {
            SCOPED_TRACE(std::to_string(source.minor) + " into " + std::to_string(target.minor));
            TBookStructOptions a, b;
            a.Major = source.major;
            a.Minor = source.minor;
            a.Geometry.Group = 7;
            a.Geometry.Rect = {1, 2, 303, 404};
            a.ExitKeys = 5;
            b.Major = target.major;
            b.Minor = target.minor;
            fields::Copy(b, a);
            EXPECT_EQ(b.Minor, source.minor);
            EXPECT_EQ(b.Geometry.Group, 7);
            EXPECT_EQ(b.Geometry.Rect, (TRect{1, 2, 303, 404}));
            EXPECT_EQ(b.ExitKeys, 5);
            EXPECT_EQ(Differing(Dump(a), Dump(b)), std::vector<std::string>());
        }
}

// Every data record's list copies each of its fields from the source's own
// place (every listed member lies in its record).
template <class R>
void CheckCopy(const char* name) {
    R a;
    TScramble s;
    a.Fields(s);
    R b;
    fields::Copy(b, a);
    const std::vector<std::string> differing = Differing(Dump(a), Dump(b));
    EXPECT_EQ(differing, std::vector<std::string>()) << name << Joined(differing);
}

TEST(RecordLists, EveryDataRecordsListCopiesEachField) {
    CheckCopy<TObjectInfo>("object info");
    CheckCopy<TdBaseInfo>("database settings");
    CheckCopy<TBasePrintOutInfo>("print settings");
    ForEachKindRecordType([]<class R>(const char* name) { CheckCopy<R>(name); });
}

// The versions a list's fields name (v.Since), nested lists and the font
// record's list included, each with the key of the field it guards.
struct TSinceWalk : fields::TKeys {
    std::vector<std::pair<int, size_t>> Rules;  // version code, index of the key it guards
    std::vector<std::pair<int, std::string>> FontRules;
    bool Since(uint8_t major, uint8_t minor) {
        Rules.push_back({VersionCode(major, minor), Keys.size()});
        return true;
    }
    template <class Rec>
    void Record(const char* key, Rec& r) {
        if (key) Keys.push_back(key);
        if constexpr (!requires(TFile& f) { r.ReadBlock(f); }) r.Fields(*this);
    }
    template <class T>
    bool Records(const char* key, std::vector<std::unique_ptr<T>>&, int64_t) {
        Keys.push_back(key);
        T r;
        r.Fields(*this);
        return true;
    }
    struct TFontWalk {
        TSinceWalk& Walk;
        int Pending = 0;
        bool Since(uint8_t major, uint8_t minor) {
            Pending = VersionCode(major, minor);
            return true;
        }
        template <class O, class T, class D>
        void Int(const char* key, T O::*, D) { Take(key); }
        void Face(const char* key, const char*) { Take(key); }
        void Take(const char* key) {
            if (Pending) Walk.FontRules.push_back({Pending, key});
            Pending = 0;
        }
    };
    void Font(const char* key, TFontData&, int, bool, const char*) { FontList(key); }
    void FontRecord(const char* key, TFontData&, fields::FontDefault) { FontList(key); }
    void FontList(const char* key) {
        Keys.push_back(key);
        TFontWalk v{*this};
        FontRecordFields(v);
    }
};

// Fields of versions newer than the writer's stamp: "KEY (M.N)".
template <class R>
std::vector<std::string> NewerThanTheWriter(R& r) {
    TSinceWalk v;
    r.Fields(v);
    std::vector<std::string> out;
    const int writer = VersionCode(kWriterMajor, kWriterMinor);
    auto name = [](int code) { return std::to_string(code / 10) + "." + std::to_string(code % 10); };
    for (const auto& [code, at] : v.Rules)
        if (code > writer) out.push_back((at < v.Keys.size() ? v.Keys[at] : "?") + " (" + name(code) + ")");
    for (const auto& [code, key] : v.FontRules)
        if (code > writer) out.push_back("the font record's " + key + " (" + name(code) + ")");
    return out;
}

template <class R>
void CheckWriterStamps(const char* name) {
    R r;
    const std::vector<std::string> newer = NewerThanTheWriter(r);
    EXPECT_TRUE(newer.empty()) << name << ": fields of a version the writer does not stamp ("
                               << int(kWriterMajor) << "." << int(kWriterMinor)
                               << "), raise kWriterMajor/kWriterMinor with them:" << Joined(newer);
}

// A field a version introduces is written only in books of that version: the
// writer's stamp (core/Version.h, zqvmake's default) is raised with it.
TEST(RecordLists, EveryVersionAFieldNamesIsOneTheWriterStamps) {
    CheckWriterStamps<TObjectInfo>("object info");
    CheckWriterStamps<TdBaseInfo>("database settings");
    CheckWriterStamps<TBasePrintOutInfo>("print settings");
    CheckWriterStamps<TBarRecord>("scroll-bar settings");
    CheckWriterStamps<TFontHolder>("font record");
    CheckWriterStamps<TBackground>("background");
    CheckWriterStamps<TBookStructOptions>("book options");
    CheckWriterStamps<TQMVMenuData>("menu item");
    CheckWriterStamps<TDiaOption>("slide-show option");
    CheckWriterStamps<TDiaFileInfo>("file info");
    ForEachKindRecordType([]<class R>(const char* name) { CheckWriterStamps<R>(name); });
}

// The walk sees a rule wherever a list has one: nested lists and the font record too.
struct TRuled {
    TObjectInfo Info;
    TFontData Font;
    int32_t Later = 0;
    template <class V>
    void Fields(V& v) {
        v.Record(nullptr, Info);
        v.Font("Font", Font, 17, false, "Arial");
        if (v.Since(9, 9)) v.Int("Later", Later, 0);
    }
};

TEST(RecordLists, TheVersionWalkSeesNestedListsAndFonts) {
    TRuled r;
    const std::vector<std::string> newer = NewerThanTheWriter(r);
    EXPECT_NE(std::find(newer.begin(), newer.end(), "Later (9.9)"), newer.end()) << Joined(newer);
    TSinceWalk v;
    r.Fields(v);
    // The tool tip (3.2) inside the object info's style.
    EXPECT_TRUE(std::any_of(v.Rules.begin(), v.Rules.end(), [&](const auto& rule) {
        return rule.first == VersionCode(3, 2) && rule.second < v.Keys.size() && v.Keys[rule.second] == "ToolTip";
    }));
}

// A list whose order follows a value the copy does not take (here a member
// of no list): each field is still taken from its own place.
struct TBranching {
    bool Swapped = false;
    int16_t A = 0;
    int32_t B = 0;
    std::string C;
    template <class V>
    void Fields(V& v) {
        if (Swapped) {
            v.Int("B", B, 0);
            v.Text("C", C, "");
            v.Int("A", A, 0);
        } else {
            v.Int("A", A, 0);
            v.Int("B", B, 0);
            v.Text("C", C, "");
        }
    }
};

TEST(RecordLists, ACopyPairsEachFieldWithItselfWhateverTheListBranchesOn) {
    for (const bool swapped : {false, true}) {
        TBranching a, b;
        a.Swapped = swapped;
        a.A = 7;
        a.B = 70000;
        a.C = "drei";
        b.Swapped = !swapped;
        fields::Copy(b, a);
        EXPECT_EQ(b.A, 7) << swapped;
        EXPECT_EQ(b.B, 70000) << swapped;
        EXPECT_EQ(b.C, "drei") << swapped;
    }
}

// The scroll-bar block keeps its bytes: the list writes what the hand-written
// block wrote, at the same places.
TEST(RecordLists, ScrollBarSettingsKeepTheirBytes) {
    TBarRecord a;
    a.Bar.BarColor = plat::RGB(1, 2, 3);
    a.Bar.BeforeColor = plat::RGB(4, 5, 6);
    a.Bar.AfterColor = plat::RGB(7, 8, 9);
    a.Bar.GrooveThickness = 11;
    a.Bar.RepeatInterval = 250;
    a.Bar.ThumbStyle = 5;
    a.Bar.ArrowStyle = 2;
    a.Bar.Vertical = 1;
    a.Bar.TickMarks = 1;
    a.Bar.Transparent = 1;
    a.Bar.FillGroove = 1;
    a.Bar.Border = 0;
    a.Bar.Reserved[31] = 0xAB;
    a.Bar.Position = 77;
    auto f = NewFile("bar.bin");
    fields::Write(a, *f);
    const int64_t size = fields::StoredSize(a);
    ASSERT_EQ(f->Position(), size);
    std::vector<uint8_t> block(size_t(size), 0);
    f->Seek(0);
    ASSERT_EQ(f->Read(block.data(), block.size()), size);
    // The head, then the 32 reserved bytes; a field appended to the list follows them.
    const uint8_t head[] = {1, 2, 3, 0, 4, 5, 6, 0, 7, 8, 9, 0, 11, 0, 0, 0, 250, 0, 0, 0, 5, 0, 0, 0, 2, 0, 0, 0,
                            1, 0, 1, 0, 1, 0, 1, 0, 0, 0, 0, 0};
    ASSERT_GE(block.size(), sizeof head + 32);
    EXPECT_EQ(0, std::memcmp(block.data(), head, sizeof head));
    EXPECT_EQ(block[sizeof head + 31], 0xAB);
    f->Seek(0);
    TBarRecord b;
    fields::Read(b, *f);
    EXPECT_EQ(b.Bar.Position, 0) << "the position is not stored";
    EXPECT_EQ(b.Bar.GrooveThickness, 11);
    EXPECT_EQ(b.Bar.Reserved[31], 0xAB);
}

// ---- keys ----

// The keys of one level of descriptions and dumps: a nested record with a
// null key adds its keys here, one with a key (and each entry of a list of
// records) is a level of its own.
struct TLevelKeys : fields::TKeys {
    std::string Where;
    std::vector<std::string>* Repeats = nullptr;
    template <class Rec>
    void Record(const char* key, Rec& r) {
        if (!key) {
            r.Fields(*this);
            return;
        }
        Keys.push_back(key);
        TLevelKeys inner;
        inner.Where = Where + "." + key;
        inner.Repeats = Repeats;
        r.Fields(inner);
        inner.Check();
    }
    template <class T>
    bool Records(const char* key, std::vector<std::unique_ptr<T>>&, int64_t) {
        Keys.push_back(key);
        T entry;
        TLevelKeys inner;
        inner.Where = Where + "." + key + "[]";
        inner.Repeats = Repeats;
        entry.Fields(inner);
        inner.Check();
        return true;
    }
    void Check() {
        std::vector<std::string> sorted = Keys;
        std::sort(sorted.begin(), sorted.end());
        for (size_t i = 1; i < sorted.size(); ++i)
            if (sorted[i] == sorted[i - 1] && (i < 2 || sorted[i - 2] != sorted[i]))
                Repeats->push_back(Where + ": " + sorted[i]);
    }
};

template <class R>
void CheckKeys(const char* name, R& r, std::vector<std::string>& repeats) {
    TLevelKeys v;
    v.Where = name;
    v.Repeats = &repeats;
    r.Fields(v);
    v.Check();
}

template <class R>
void CheckKeys(const char* name, std::vector<std::string>& repeats) {
    R r;
    CheckKeys(name, r, repeats);
}

TEST(RecordLists, NoKeyRepeatsAtALevel) {
    std::vector<std::string> repeats;
    CheckKeys<TObjectInfo>("object info", repeats);
    CheckKeys<TBookStructOptions>("book options", repeats);
    CheckKeys<TBackground>("background", repeats);
    CheckKeys<TQMVMenuData>("menu item", repeats);
    CheckKeys<TdBaseInfo>("database settings", repeats);
    CheckKeys<TBasePrintOutInfo>("print settings", repeats);
    CheckKeys<TBarRecord>("scroll-bar settings", repeats);
    ForEachKindRecordType([&]<class R>(const char* name) { CheckKeys<R>(name, repeats); });
    // Every form a button's style gives its list.
    for (int16_t style = 0; style <= kButtonThreePictures; ++style)
        for (const int32_t ext : {0, int32_t(kButtonExtCaption)}) {
            TButtonData b;
            b.Style = style;
            b.ExtFlags = ext;
            CheckKeys(("button style " + std::to_string(style) + " ext " + std::to_string(ext)).c_str(), b, repeats);
        }
    EXPECT_EQ(repeats, std::vector<std::string>()) << Joined(repeats);
}

// Every kind the libraries register has its record among the types the
// checks above walk (RecordTypes.h), so a new kind is never left out of them.
TEST(RecordLists, EveryKindsRecordIsOneTheChecksWalk) {
    RegisterKindLibraries(TKindParts::Records);
    std::vector<std::string> missing;
    for (int kind = 0; kind < kObjectKindCount; ++kind) {
        const std::unique_ptr<TData> data(CreateDataOfKind(kind));
        const TData* d = data.get();
        bool listed = false;
        ForEachKindRecordType([&]<class R>(const char*) { listed = listed || (d && typeid(*d) == typeid(R)); });
        if (!listed)
            missing.push_back("kind " + std::to_string(kind) + " (" + plat::FromCp1252(ObjectTypeName(kind)).toStdString() +
                              "): its record is none of the types in RecordTypes.h");
    }
    EXPECT_EQ(missing, std::vector<std::string>()) << Joined(missing);
}

// ---- planted fields ----

// The scroll bar with a field appended to its list and nothing else: a
// member and one line.
struct TPlantedBar : TBitmapScrollBar {
    int32_t Spacing = 0;
};
struct TPlantedSettings : TScrollBarSettings {
    template <class V>
    void Fields(V& v) {
        TScrollBarSettings::Fields(v);
        v.Int("Spacing", static_cast<TPlantedBar&>(Bar).Spacing, 9);
    }
};
// A data record holding scroll-bar settings last, as a document does, in the
// form before the field and with it.
template <class Settings>
struct TBarOwner : TData {
    TPlantedBar Bar;
    int32_t Before = 0;
    TBarOwner() { fields::SetDefaults(*this); }
    template <class V>
    void Fields(V& v) {
        v.Int("Before", Before, 3);
        Settings s{Bar};
        v.Record("ScrollBar", s);
    }
};

TEST(RecordLists, AFieldAppendedToTheScrollBarListNeedsNoOtherEdit) {
    using Old = TBarOwner<TScrollBarSettings>;
    using New = TBarOwner<TPlantedSettings>;
    // Defaulted, by the record visitors and where a bar is made.
    New n;
    EXPECT_EQ(n.Bar.Spacing, 9);
    TPlantedBar made;
    TScrollBarDefaults d;
    TPlantedSettings{made}.Fields(d);
    EXPECT_EQ(made.Spacing, 9);
    // Described and dumped.
    std::string error;
    const QJsonObject desc{{"Before", 4}, {"ScrollBar", QJsonObject{{"Spacing", 7}, {"ThumbStyle", 3}}}};
    ASSERT_TRUE(fields::Describe(desc, n, error)) << error;
    EXPECT_EQ(n.Bar.Spacing, 7);
    EXPECT_EQ(Dump(n)["ScrollBar"].toObject()["Spacing"].toInt(), 7);
    New unknown;
    EXPECT_FALSE(fields::Describe(QJsonObject{{"ScrollBar", QJsonObject{{"Spacings", 7}}}}, unknown, error));
    // Copied.
    New copy;
    fields::Copy(copy, n);
    EXPECT_EQ(copy.Bar.Spacing, 7);
    // Stored and read; a record written before the field reads its default.
    auto f = NewFile("planted-bar.bin");
    fields::WriteRecord(n, *f);
    const int64_t withField = f->Position();
    Old o;
    o.Bar.ThumbStyle = 3;
    fields::WriteRecord(o, *f);
    const int64_t end = f->Position();
    EXPECT_EQ(end - withField + 4, withField) << "the field takes its four bytes";
    f->Seek(0);
    New r1, r2;
    fields::ReadRecord(r1, *f);
    EXPECT_EQ(f->Position(), withField);
    r2.Bar.Spacing = -1;
    fields::ReadRecord(r2, *f);
    EXPECT_EQ(f->Position(), end);
    EXPECT_EQ(r1.Bar.Spacing, 7);
    EXPECT_EQ(r1.Bar.ThumbStyle, 3);
    EXPECT_EQ(r2.Bar.Spacing, 9);
    EXPECT_EQ(r2.Bar.ThumbStyle, 3);
}

// The font record with a field a later version adds: a member and one line
// under its version. A font sits inside other records, so the field is stored
// only in books of that version: older forms keep their bytes.
struct TPlantedFont : TFontData {
    int32_t Spacing = 0;
};
template <class V>
void PlantedFontFields(V& v, const TFontSpec& s = {}) {
    FontRecordFields<TPlantedFont>(v, s);
    if (v.Since(4, 1)) v.Int("Spacing", &TPlantedFont::Spacing, 5);
}

TEST(RecordLists, AFieldAppendedToTheFontListNeedsNoOtherEdit) {
    const int older = FontForm(3, 10), newer = FontForm(4, 1);
    fontrec::TSize size;
    PlantedFontFields(size);
    EXPECT_EQ(size.Bytes, kFontRecordSize + 4);
    fontrec::TSize olderSize{0, older};
    PlantedFontFields(olderSize);
    EXPECT_EQ(olderSize.Bytes, FontRecordSize(older)) << "an older form keeps its size";
    TPlantedFont a;
    fontrec::TDefaults<TPlantedFont> def{a};
    PlantedFontFields(def, {12, true, "Courier"});
    EXPECT_EQ(a.Spacing, 5);
    EXPECT_EQ(a.LogFont.lfHeight, 12);
    EXPECT_EQ(a.PointSize, 120);
    a.Spacing = -77;
    a.LogFont.lfWeight = 700;
    std::vector<uint8_t> bytes(size.Bytes, 0xEE);
    fontrec::TEncode<TPlantedFont> enc{a, bytes.data(), newer};
    PlantedFontFields(enc);
    EXPECT_EQ(bytes[FontRecordSize(newer)], uint8_t(-77));
    TPlantedFont b;
    fontrec::TDecode<TPlantedFont> dec{b, bytes.data(), newer};
    PlantedFontFields(dec);
    EXPECT_EQ(b.Spacing, -77);
    EXPECT_EQ(b.LogFont.lfWeight, 700);
    EXPECT_STREQ(b.LogFont.lfFaceName, "Courier");
    TPlantedFont c = b;
    EXPECT_EQ(c.Spacing, -77) << "copied with the record";
    // The older form neither writes nor reads it.
    std::vector<uint8_t> old(size.Bytes, 0xEE);
    fontrec::TEncode<TPlantedFont> oldEnc{a, old.data(), older};
    PlantedFontFields(oldEnc);
    EXPECT_EQ(old[FontRecordSize(older)], 0xEE);
    TPlantedFont d;
    d.Spacing = 5;
    fontrec::TDecode<TPlantedFont> oldDec{d, bytes.data(), older};
    PlantedFontFields(oldDec);
    EXPECT_EQ(d.Spacing, 5);
    EXPECT_EQ(d.LogFont.lfWeight, 700);
}

// The font list is the stored record: its encoder writes the bytes of the
// table, field by field, and the decoder reads each one back.
TEST(RecordLists, FontRecordKeepsItsBytes) {
    TFontData f;
    InitFontRecord(f, -13, true, "Tahoma");
    f.LogFont.lfWeight = 700;
    f.LogFont.lfItalic = 1;
    f.Color = 0x00123456;
    f.SizeMax = 72;
    // Books of every version up to 3.10 store these 82 bytes.
    const int form = FontForm(3, 10);
    uint8_t b[82];
    ASSERT_EQ(FontRecordSize(form), sizeof b);
    auto file = NewFile("font.bin");
    ASSERT_TRUE(WriteFontData(f, *file, form));
    ASSERT_EQ(file->Position(), int64_t(sizeof b));
    file->Seek(0);
    ASSERT_EQ(file->Read(b, sizeof b), int64_t(sizeof b));
    const uint8_t head[] = {0x03, 0x01, 0x05, 0x00, 0xF3, 0xFF, 0xFF, 0xFF};
    EXPECT_EQ(0, std::memcmp(b, head, sizeof head));
    EXPECT_EQ(b[20], 0xBC);  // weight 700
    EXPECT_EQ(b[24], 1);     // italic
    EXPECT_EQ(b[28], 7);     // TrueType only: out precision
    EXPECT_EQ(0, std::memcmp(b + 32, "Tahoma\0", 7));
    EXPECT_EQ(b[64], uint8_t(-130));  // point size
    EXPECT_EQ(b[68], 0x56);
    EXPECT_EQ(b[72], 0x00);
    EXPECT_EQ(b[73], 0x60);  // font type
    EXPECT_EQ(b[78], 72);
    file->Seek(0);
    TFontData r;
    ASSERT_TRUE(ReadFontData(r, *file, form));
    EXPECT_EQ(file->Position(), int64_t(sizeof b));
    EXPECT_EQ(std::memcmp(&r.LogFont, &f.LogFont, sizeof f.LogFont), 0);
    EXPECT_EQ(r.Flags, f.Flags);
    EXPECT_EQ(r.PointSize, f.PointSize);
    EXPECT_EQ(r.Color, f.Color);
    EXPECT_EQ(r.FontType, f.FontType);
    EXPECT_EQ(r.SizeMin, f.SizeMin);
    EXPECT_EQ(r.SizeMax, f.SizeMax);
}

}  // namespace

#include "slideshow/DiaDescribe.h"

namespace {

// The slide window's keys join its show's: the show's reserved bytes have a
// key of their own, and a description of "Reserved" alone gives both.
TEST(RecordLists, SlideWindowKeepsBothReservedBlocks) {
    TDiaWindowData a;
    a.Options.Reserved[0] = 1;
    a.Reserved[0] = 2;
    const QJsonObject dump = Dump(a);
    TDiaWindowData b;
    std::string error;
    ASSERT_TRUE(fields::Describe(dump, b, error)) << error;
    EXPECT_EQ(b.Options.Reserved[0], 1);
    EXPECT_EQ(b.Reserved[0], 2);
    TDiaWindowData c;
    ASSERT_TRUE(DescribeDiaWindow(QJsonObject{{"Reserved", dump["ShowReserved"]}}, c, error)) << error;
    EXPECT_EQ(c.Options.Reserved[0], 1);
    EXPECT_EQ(c.Reserved[0], 1);
}

}  // namespace
