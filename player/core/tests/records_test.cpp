// Book options, object records, backgrounds, identifier lists and the data
// base record against byte fixtures assembled from their on-file tables.
#include <gtest/gtest.h>

#include <cstring>

#include "ByteFixture.h"
#include "core/ObjectKind.h"
#include "RecordBytes.h"
#include "core/BookOptions.h"
#include "core/BookStruct.h"
#include "core/Data.h"
#include "core/ObjectInfo.h"
#include "core/RecordFields.h"

namespace {

// A current book of the given version, for the version-dependent readers.
struct BookOfVersion {
    TBookStruct book;
    // Only the version numbers are set; everything else in the book stays as its constructor left
    // it.
    BookOfVersion(uint8_t major, uint8_t minor) {
        book.Options.Major = major;
        book.Options.Minor = minor;
    }
};

// Builds one options record with fixed contents. Version and geometry form are chosen separately,
// so the caller has to pair them as the reader expects. `trailing` adds zero bytes that count
// towards the record's length.
Bytes OptionsBytes(uint8_t major, uint8_t minor, bool longGeometry, size_t trailing = 0) {
    Bytes b;
    b.i32(0).i32(0x1002).u8(32).i16(1).u8(major).u8(minor);
    b.fixed("Info", 80).fixed("Titel", 64);
    // The two forms differ in order as well as width: the long one stores group 2 before the
    // rectangle, the short one stores four 16-bit edges and then the group.
    if (longGeometry) b.i16(2).rect(-5, 0, 640, 480);
    else b.i16(-5).i16(0).i16(640).i16(480).i16(2);
    b.i16(2).str("\\MEDIA\\");
    AppendBackground(b, 2, 0x112233);
    b.i16(2).i32(11).i32(12).i32(5).str("").zeros(10).zeros(trailing);
    // The length at offset 0 can only be filled in once everything is appended. It covers the
    // whole record, its own four bytes and the trailing zeros included.
    b.patch32(0, int64_t(b.size()));
    return b;
}

TEST(BookOptions, ReadsEachVersionForm) {
    struct Case {
        // Within majors 1 and 2 the geometry form changes at minor 5: 1.4 and 2.4 are short, 1.5
        // and 2.5 are long.
        uint8_t major, minor;
        bool longGeometry;
    } cases[] = {{3, 9, true}, {2, 5, true}, {1, 5, true}, {2, 4, false}, {1, 4, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.major) + "." + std::to_string(c.minor));
        auto f = OpenBytes(OptionsBytes(c.major, c.minor, c.longGeometry).str());
        TBookStructOptions o;
        o.Read(*f);
        EXPECT_EQ(o.Flags, kOptDefault | kOptRuntimeFile);
        EXPECT_EQ(o.Release, 32);
        EXPECT_EQ(o.Build, 1);
        EXPECT_EQ(o.Major, c.major);
        EXPECT_EQ(o.Minor, c.minor);
        EXPECT_STREQ(o.InfoText, "Info");
        EXPECT_STREQ(o.Title, "Titel");
        EXPECT_EQ(o.Geometry.Group, 2);
        EXPECT_EQ(o.Geometry.Rect, (TRect{-5, 0, 640, 480}));
        EXPECT_EQ(o.PathMode, 2);
        EXPECT_EQ(o.DataFolder, "\\MEDIA\\");
        EXPECT_EQ(o.Background.Kind, 2);
        EXPECT_EQ(o.Background.Color1, 0x112233u);
        ASSERT_EQ(o.PageSequence.Count(), 2);
        EXPECT_EQ(o.PageSequence.Items[1], 12);
        EXPECT_EQ(o.ExitKeys, 5);
        EXPECT_EQ(f->Position(), f->Length());
    }
}

TEST(BookOptions, WriterMatchesNewestFixture) {
    const Bytes expected = OptionsBytes(kWriterMajor, kWriterMinor, true);
    TBookStructOptions o;
    o.Flags = kOptDefault | kOptRuntimeFile;
    // The comparison below covers all 80 bytes of the field, but strcpy sets only the four letters
    // and a terminator, so whatever the constructor put behind them must be cleared first.
    std::memset(o.InfoText, 0, sizeof(o.InfoText));
    std::strcpy(o.InfoText, "Info");
    std::strcpy(o.Title, "Titel");
    // The struct takes the rectangle before the group, the reverse of the long form in the file.
    o.Geometry = {{-5, 0, 640, 480}, 2};
    o.PathMode = 2;
    o.DataFolder = "\\MEDIA\\";
    o.Background.Kind = 2;
    o.Background.Flags = 1;
    o.Background.Color1 = 0x112233;
    o.PageSequence.Add(11);
    o.PageSequence.Add(12);
    o.ExitKeys = 5;
    o.Major = 2;  // the writer stamps its own version
    std::string path;
    auto f = NewFile(&path);
    o.Write(*f);
    EXPECT_EQ(ReadBack(*f), expected.str());
    // Write changes the object too: the 2 set above is gone from memory, not just from the file.
    EXPECT_EQ(o.Major, kWriterMajor);
    EXPECT_EQ(o.Minor, kWriterMinor);
}

TEST(BookOptions, LongerRecordIsSkippedByLength) {
    Bytes b = OptionsBytes(3, 9, true, 6);
    // The length was patched before this marker was added, so it counts the six extra zeros but
    // not the marker. A reader that stopped before those zeros would get 0 here instead.
    b.i32(0x5A5A5A5A);
    auto f = OpenBytes(b.str());
    TBookStructOptions o;
    o.Read(*f);
    int32_t marker = 0;
    ReadLong(marker, *f);
    EXPECT_EQ(marker, 0x5A5A5A5A);
}

TEST(BookOptions, TextFieldsAlwaysEndInTerminator) {
    Bytes b = OptionsBytes(3, 9, true);
    std::string bytes = b.str();
    std::memset(&bytes[12], 'x', 80 + 64);  // InfoText and Title without terminator
    auto f = OpenBytes(bytes);
    TBookStructOptions o;
    o.Read(*f);
    EXPECT_EQ(std::strlen(o.InfoText), 79u);
    EXPECT_EQ(std::strlen(o.Title), 63u);
}

TEST(BookOptions, Defaults) {
    // The page size is kept outside the object and picked up by the constructor, so it has to be
    // set before `o` is built. Nothing here sets it back afterwards.
    SetDefaultPageSize(800, 600);
    TBookStructOptions o;
    EXPECT_EQ(o.Geometry.Rect, (TRect{0, 0, 800, 600}));
    EXPECT_EQ(o.PathMode, 1);
    EXPECT_EQ(o.DataFolder, "\\DATA\\");
    EXPECT_EQ(o.ExitKeys, 3);
    EXPECT_EQ(o.Flags, kOptDefault);
    EXPECT_EQ(o.Background.Kind, 0);
    EXPECT_FALSE(o.Flags & kOptRuntimeFile);
}

TEST(BookVersion, Comparisons) {
    // Minors are compared only within the same major: 3.10 against 4.0 is neither above nor below,
    // and so is 2.10 against 3.0. A caller must therefore not take "not below" to mean "at least",
    // and has to test the major itself.
    struct Case {
        uint8_t major, minor, withMajor, withMinor;
        bool above, below;
    } cases[] = {
        {3, 2, 3, 2, false, false}, {3, 10, 4, 0, false, false}, {3, 3, 3, 2, true, false},
        {3, 1, 3, 2, false, true},  {2, 4, 2, 5, false, true},   {2, 10, 3, 0, false, false},
        {3, 9, 3, 2, true, false},  {2, 7, 2, 6, true, false},
    };
    for (const Case& c : cases) {
        BookOfVersion v(c.major, c.minor);
        SCOPED_TRACE(std::to_string(c.major) + "." + std::to_string(c.minor));
        EXPECT_EQ(v.book.VersionAbove(c.withMajor, c.withMinor), c.above);
        EXPECT_EQ(v.book.VersionBelow(c.withMajor, c.withMinor), c.below);
    }
}

TEST(ObjectInfo, ReadsWithAndWithoutToolTip) {
    for (bool newer : {true, false}) {
        BookOfVersion v(3, newer ? 2 : 1);
        InfoSpec s;
        s.kind = 6;
        s.id = 41;
        s.name = "Knopf";
        s.keyword = "Stichwort";
        s.group = 3;
        s.l = 10, s.t = 20, s.r = 110, s.b = 70;
        s.styleFlags = 0x404;
        s.toolTip = newer;
        s.tipText = "Hilfe";
        // The fixture counts phases from 0 and the record from 1, so index 1 comes back as Phase2.
        s.phases[1] = 8;
        Bytes b;
        AppendInfo(b, s);
        auto f = OpenBytes(b.str());
        TObjectInfo info;
        info.Read(*f);
        EXPECT_EQ(f->Position(), f->Length());
        EXPECT_EQ(info.Header.Kind, ObjectKind::Button);
        EXPECT_EQ(info.Header.Id, 41);
        EXPECT_EQ(info.Header.Reference, -1);
        EXPECT_STREQ(info.Header.Name, "Knopf");
        EXPECT_STREQ(info.Header.Keyword, "Stichwort");
        EXPECT_EQ(info.Geometry.Group, 3);
        EXPECT_EQ(info.Geometry.Rect, (TRect{10, 20, 110, 70}));
        EXPECT_EQ(info.Style.Flags, 0x404);
        EXPECT_EQ(info.Style.Extent, (TSize{1, 1}));
        EXPECT_EQ(info.Style.Anchor, (TPoint{-1, -1}));
        // Without tool tip bytes the text keeps the constructor's "ToolTip". The font checks below
        // hold in both runs, so the stored font and the default one have to agree.
        EXPECT_EQ(info.Style.ToolTip.Text, newer ? "Hilfe" : "ToolTip");
        EXPECT_STREQ(info.Style.ToolTip.Font.LogFont.lfFaceName, "Arial");
        EXPECT_EQ(info.Style.ToolTip.Font.LogFont.lfHeight, 17);
        EXPECT_EQ(info.Timing.TimeBase, 125);
        EXPECT_EQ(info.Timing.Phase2, 8);
    }
}

TEST(ObjectInfo, WriterMatchesNewestFixture) {
    InfoSpec s;
    s.kind = 1;
    s.id = 3;
    s.name = "Bild";
    Bytes expected;
    AppendInfo(expected, s);
    // Only kind, id and name are set on either side, so the byte comparison also ties the
    // constructor's defaults for all other fields to those of the fixture.
    TObjectInfo info;
    info.Header.Kind = ObjectKind::Picture;
    info.Header.Id = 3;
    std::strcpy(info.Header.Name, "Bild");
    std::string path;
    auto f = NewFile(&path);
    info.Write(*f);
    EXPECT_EQ(ReadBack(*f), expected.str());
}

TEST(ObjectInfo, NameFieldsEndInTerminator) {
    Bytes b;
    AppendInfo(b, InfoSpec{});
    std::string bytes = b.str();
    // Name starts at byte 10 with 32 bytes and Keyword follows with 30, so neither has a
    // terminator left in the file. The expected 31 and 29 are what fits when the last byte of each
    // is kept for one.
    std::memset(&bytes[10], 'N', 32 + 30);
    auto f = OpenBytes(bytes);
    TObjectInfo info;
    info.Read(*f);
    EXPECT_EQ(std::strlen(info.Header.Name), 31u);
    EXPECT_EQ(std::strlen(info.Header.Keyword), 29u);
}

TEST(ObjectInfo, GeneratedNames) {
    struct Case {
        int16_t kind;
        int32_t id;
        // The literal with \xFC is split because the letters "be" after it are hex digits and
        // would be taken into the escape.
        const char* name;
    } cases[] = {{0, 4, "Text5"}, {kPageKind, 0, "Seite1"}, {25, 9, "???10"}, {-1, 0, "???1"}, {13, 1, "Dia\xFC" "bersicht2"},
                   {0, 8, "Text9"}, {0, 9, "Text10"}, {0, 98, "Text99"}, {0, 99, "Text100"}, {0, -1, "Text0"},
                   {0, -6, "Text-5"}, {18, INT32_MAX, "HTML-Fenster2147483648"}, {6, INT32_MIN, "Schalter-2147483647"}};
    for (const Case& c : cases) {
        TObjectInfo info;
        info.Header.Kind = c.kind;
        info.Header.Id = c.id;
        EXPECT_STREQ(info.GetName(), c.name);
        // An object needs its final id before the first GetName call: here the name made from the
        // first id survives the change to 99, which would give "Text100" on a new text object.
        info.Header.Id = 99;
        EXPECT_STREQ(info.GetName(), c.name) << "stored on first use";
    }
}

TEST(ObjectInfo, EqualityComparesIdentifiersAndGeometry) {
    TObjectInfo a, b;
    a.Header.Id = b.Header.Id = 5;
    std::strcpy(a.Header.Name, "A");
    std::strcpy(b.Header.Name, "B");
    EXPECT_TRUE(a == b);
    // The differences pile up: names and tip text still differ when the group is changed, so the
    // last check fails on the geometry alone.
    b.Style.ToolTip.Text = "other";
    EXPECT_TRUE(a == b);
    b.Geometry.Group = 1;
    EXPECT_FALSE(a == b);
}

TEST(LongArray, CountsAreCheckedAgainstTheFile) {
    // A negative count is read as an empty list and succeeds. A count of 30000 would need 120000
    // bytes where only four follow, so that read fails and leaves the list empty.
    struct Case {
        std::string bytes;
        bool ok;
        int count;
    } cases[] = {
        {Bytes().i16(2).i32(7).i32(8).str(), true, 2},
        {Bytes().i16(-3).i32(7).str(), true, 0},
        {Bytes().i16(0).str(), true, 0},
        {Bytes().i16(30000).i32(7).str(), false, 0},
    };
    for (const Case& c : cases) {
        auto f = OpenBytes(c.bytes);
        TLongArray a;
        // An entry from before the read shows that old contents are dropped in every case, the
        // failing one included.
        a.Add(99);
        EXPECT_EQ(a.Read(*f), c.ok);
        EXPECT_EQ(a.Count(), c.count);
    }
}

TEST(LongArray, Operations) {
    TLongArray a;
    EXPECT_TRUE(a.Add(1));
    EXPECT_TRUE(a.Add(2));
    // The list holds each value once: a second 1 is refused and the count stays 2.
    EXPECT_FALSE(a.Add(1));
    EXPECT_EQ(a.Count(), 2);
    EXPECT_FALSE(a.Remove(5));
    EXPECT_TRUE(a.Swap(0, 1));
    int32_t v = 0;
    EXPECT_TRUE(a.Get(0, v));
    EXPECT_EQ(v, 2);
    EXPECT_FALSE(a.Get(2, v));
    // Remove takes a value, not an index. After the swap the list is {2, 1}, so removing 2 leaves
    // {1}, while index 2 would be out of range.
    EXPECT_TRUE(a.Remove(2));
    EXPECT_EQ(a.Items, std::vector<int32_t>{1});
}

TEST(Background, ReadsStoredPictureForms) {
    // A 1x1 24-bit packed bitmap: header + one padded row.
    plat::TDib dib(1, 1, 24);
    const std::string block(reinterpret_cast<const char*>(dib.Block()->Lock()), dib.Block()->Size());
    // A stored picture is a 14-byte bitmap file header followed by the packed block. The 54 is the
    // offset of the pixels: these 14 bytes plus the 40 of the bitmap info header.
    auto stored = [&](Bytes& b) { b.u8('B').u8('M').i32(int64_t(block.size() + 40)).i16(0).i16(0).i32(54).raw(block); };
    // Flag 0x4 says that a presence byte comes before the picture: 1 means a picture follows, 0
    // means none. Without the flag the picture follows directly.
    struct Case {
        int32_t flags;
        bool presenceByte;
        bool hasPicture;
    } cases[] = {{0x4, true, true}, {0x0, false, true}, {0x4, false, false}};
    for (const Case& c : cases) {
        Bytes b;
        b.i32(0).i32(c.flags).i16(3).i16(0).i32(0).i32(0).str("").zeros(16);
        if (c.presenceByte) b.u8(1);
        if (c.hasPicture || !c.presenceByte) stored(b);
        // The third case lands here with a picture already appended above, so the record is built
        // anew with a presence byte of 0 at its end.
        if (!c.presenceByte && !c.hasPicture) {
            // presence byte 0: no picture follows
            b = Bytes();
            b.i32(0).i32(c.flags).i16(3).i16(0).i32(0).i32(0).str("").zeros(16).u8(0);
        }
        b.patch32(0, int64_t(b.size()));
        auto f = OpenBytes(b.str());
        TBackground bg;
        bg.Read(*f);
        EXPECT_EQ(bg.Kind, 3);
        EXPECT_EQ(bg.Picture != nullptr, c.hasPicture);
        EXPECT_EQ(f->Position(), f->Length());
    }
}

TEST(Background, WriterMatchesFixtureAndRoundTripsPicture) {
    Bytes expected;
    AppendBackground(expected, 4, 0x000080);
    TBackground bg;
    bg.Kind = 4;
    bg.Color1 = 0x000080;
    std::string path;
    auto f = NewFile(&path);
    bg.Write(*f);
    EXPECT_EQ(ReadBack(*f), expected.str());

    TBackground pic;
    pic.Kind = 6;
    // Flags start at 0 and come back as 0x4: Write uses the form with the presence byte and marks
    // it in the file by itself.
    pic.Flags = 0;
    pic.Picture = std::make_unique<plat::TDib>(2, 2, 8);
    auto g = NewFile(&path);
    pic.Write(*g);
    g->Seek(0);
    TBackground back;
    back.Read(*g);
    ASSERT_TRUE(back.Picture);
    EXPECT_EQ(back.Picture->Width(), 2);
    EXPECT_EQ(back.Flags, 0x4);
}

TEST(Background, BrushesAndGradients) {
    TBackground bg;
    bg.Kind = 1;
    // Patterns 0 to 11 have a brush. The order matters: 12 comes right after 11, so the check also
    // shows that RebuildBrush drops the brush it made before.
    for (int pattern : {0, 11, 12, -1}) {
        bg.Pattern = int16_t(pattern);
        bg.RebuildBrush();
        EXPECT_EQ(bg.Brush.has_value(), pattern >= 0 && pattern <= 11) << pattern;
    }
    EXPECT_EQ(TBackground::GradientBands(20), 3);
    EXPECT_EQ(TBackground::GradientBands(8), 1);
    bg.Kind = 4;
    bg.Color1 = 0x000000;
    bg.Color2 = 0xFFFFFF;
    // Five bands have four steps, and 255 / 4 is cut to 63 before it is multiplied by the band.
    // The last band is thus 252 and not quite Color2; multiplying first would give 127 for band 2
    // and 255 at the end.
    const uint32_t expected[] = {0, 63, 126, 189, 252};
    for (int i = 0; i < 5; ++i) EXPECT_EQ(bg.GradientColor(i, 5), expected[i] * 0x010101u) << i;
    // With a single band there are no steps to divide by, and the result is plain Color1.
    EXPECT_EQ(bg.GradientColor(0, 1), 0u);
    bg.Kind = 5;
    // Kind 5 runs the other way, so its first band is exactly Color2.
    EXPECT_EQ(bg.GradientColor(0, 5), 0xFFFFFFu);
}

TEST(Data, BaseRecordAndPlaceholder) {
    Bytes b;
    AppendData(b, std::string(8, 'x'), 0x1004);
    b.i32(0x77);
    auto f = OpenBytes(b.str());
    TPlaceholderData d;
    d.Read(*f);
    // The length counts the base record as well: 16 bytes of its own plus the 8 of payload.
    EXPECT_EQ(d.Length, 24);
    EXPECT_EQ(d.Flags, 0x1004);
    EXPECT_EQ(d.Reserved1, -1);
    int32_t marker = 0;
    ReadLong(marker, *f);
    EXPECT_EQ(marker, 0x77) << "the placeholder skips the record by its length";

    Bytes expected;
    AppendData(expected);
    std::string path;
    auto g = NewFile(&path);
    TPlaceholderData w;
    w.Write(*g);
    EXPECT_EQ(ReadBack(*g), expected.str());

    d.SetDefaults();
    EXPECT_EQ(d.Flags, 0x1000);
    EXPECT_EQ(d.Length, 0);
}

// A record as books wrote it, and the same record after fields were appended
// to its list; the older bytes are followed by bytes of something else.
struct TOlderRecord : TData {
    int32_t A = 0;
    std::string T;
    template <class V>
    void Fields(V& v) {
        v.Int("A", A, 0);
        v.Text("T", T, "");
    }
};
struct TAppendedRecord : TOlderRecord {
    int16_t B = 0;
    std::string U;
    uint8_t R[4] = {};
    int32_t P[2] = {};
    template <class V>
    void Fields(V& v) {
        // The older fields must come first and keep their order, because the file holds no names:
        // a field placed before them would shift every older record.
        TOlderRecord::Fields(v);
        // The list's defaults 7, "neu" and 3 differ from the member initialisers, so a test can
        // tell which of the two a value came from. Raw takes no default and falls back to zeros.
        v.Int("B", B, 7);
        v.Text("U", U, "neu");
        v.Raw("R", R);
        v.Ints("P", P, 3);
    }
};

TEST(RecordFields, AppendedFieldsOfOlderRecordsTakeTheirDefaults) {
    for (const bool appended : {false, true}) {
        SCOPED_TRACE(appended);
        auto f = NewFile(nullptr);
        TAppendedRecord written;
        written.A = 11;
        written.T = "alt";
        written.B = 2;
        written.U = "da";
        written.R[0] = 9;
        written.P[1] = 5;
        // Fields is a template and so not virtual; the static type picks the list. The cast to
        // TOlderRecord in the other branch therefore writes A and T only.
        if (appended) fields::WriteRecord(written, *f);
        else fields::WriteRecord(static_cast<TOlderRecord&>(written), *f);
        const int64_t end = f->Position();
        // With 64 more bytes behind the record, a read past its end would succeed and bring in
        // 0xAB values instead of stopping at the end of the file.
        const std::string other(64, '\xAB');
        WriteBytes(other.data(), int64_t(other.size()), *f);
        f->Seek(0);
        TAppendedRecord r;
        // These values are neither stored nor defaults, so a field that the reader merely skipped
        // would show up as -1, "vorher" or 1.
        r.B = -1;
        r.U = "vorher";
        r.R[1] = 1;
        fields::ReadRecord(r, *f);
        EXPECT_EQ(f->Position(), end);
        EXPECT_EQ(r.A, 11);
        EXPECT_EQ(r.T, "alt");
        EXPECT_EQ(r.B, appended ? 2 : 7);
        EXPECT_EQ(r.U, appended ? "da" : "neu");
        EXPECT_EQ(r.R[0], appended ? 9 : 0);
        EXPECT_EQ(r.R[1], 0);
        // The default fills every element: an older record gives {3, 3}, the newer one its stored
        // {0, 5}.
        EXPECT_EQ(r.P[0], appended ? 0 : 3);
        EXPECT_EQ(r.P[1], appended ? 5 : 3);
    }
}

// A record cut inside a field: the field and those after it keep their defaults.
TEST(RecordFields, AFieldCutByTheRecordsLengthIsNotRead) {
    Bytes b;
    AppendData(b, "");
    b.i32(11).str("alt").u8(0x22);  // one byte of B
    // The length ends the record after one of B's two bytes. The filler comes after the patch and
    // is not counted, so reading B whole would join 0x22 with a foreign 0x5A.
    b.patch32(0, int64_t(b.size()));
    b.raw(std::string(16, '\x5A'));
    auto f = OpenBytes(b.str());
    TAppendedRecord r;
    fields::ReadRecord(r, *f);
    EXPECT_EQ(r.T, "alt");
    EXPECT_EQ(r.B, 7);
    EXPECT_EQ(r.U, "neu");
    // The odd byte of B is stepped over: reading ends at the record's length, not at the last
    // whole field.
    EXPECT_EQ(f->Position(), int64_t(b.size()) - 16);
}

}  // namespace

#include "core/DBaseInfo.h"

namespace {

TEST(LongArray, WriterMatchesFixture) {
    TLongArray a;
    a.Add(5);
    a.Add(-1);
    std::string path;
    auto f = NewFile(&path);
    a.Write(*f);
    EXPECT_EQ(ReadBack(*f), Bytes().i16(2).i32(5).i32(-1).str());
}

TEST(DBaseInfo, RecordAndDefaults) {
    Bytes b;
    b.str("BUCH.DBD").u8(3);
    for (int i = 0; i < 33; ++i) b.fixed(i == 0 ? "KATEGORIE" : "Spalte" + std::to_string(i), 11);
    std::string bytes = b.str();
    // The offset adds up to 22: two bytes of string length, eight of "BUCH.DBD", one flag byte and
    // the eleven of column 0. Only this copy is changed; `b` still holds "Spalte1".
    std::memset(&bytes[2 + 8 + 1 + 11], 'z', 11);  // column 1 without terminator
    auto f = OpenBytes(bytes);
    TdBaseInfo info;
    EXPECT_STREQ(info.Columns[2], "DATA");
    EXPECT_STREQ(info.Columns[32], "Memo06");
    info.Read(*f, nullptr);
    EXPECT_EQ(info.Name, "BUCH.DBD");
    EXPECT_TRUE(info.IsBound());
    EXPECT_STREQ(info.Columns[0], "KATEGORIE");
    EXPECT_EQ(std::strlen(info.Columns[1]), 10u);
    EXPECT_EQ(f->Position(), f->Length());

    std::string path;
    auto g = NewFile(&path);
    TdBaseInfo fresh;
    fresh.Name = "BUCH.DBD";
    fresh.DbFlags = 3;
    // strncpy pads the rest of the 11 bytes with zeros, which the byte comparison below relies on.
    // The names read have at most 10 characters, so a terminator is copied too.
    for (int i = 0; i < 33; ++i) std::strncpy(fresh.Columns[i], info.Columns[i], 11);
    fresh.Write(*g);
    std::string expected = b.str();
    // Column 1 was cut to ten letters when read, so the file written from it holds ten 'z' and a
    // terminator, not the eleven of the input.
    std::memcpy(&expected[2 + 8 + 1 + 11], info.Columns[1], 11);
    EXPECT_EQ(ReadBack(*g), expected);
}

}  // namespace
