// The slide-window record: its bytes, the module-wide thumbnail size, Assign,
// fonts, and damaged records.
#include <gtest/gtest.h>

#include <cstdlib>

#include "DiaFixture.h"
#include "core/BookStruct.h"
#include "slideshow/DiaData.h"

namespace {

// The thumbnail size is shared by the whole module and reading a record changes it. It is set to
// 96 × 96 before and after each test so that no test sees the size left by another.
class DiaData : public ::testing::Test {
protected:
    void SetUp() override {
        RegisterDiaStrings();
        DiaThumbSize() = {96, 96};
    }
    void TearDown() override { DiaThumbSize() = {96, 96}; }
};

// Gives back the record whatever the bytes were. The end position lets a test check where the
// reader left the file, which is where the next record would begin.
std::unique_ptr<TDiaWindowData> ReadRecord(const std::string& bytes, int64_t* end = nullptr) {
    auto f = OpenBytes(bytes);
    auto d = std::make_unique<TDiaWindowData>();
    d->Read(*f);
    if (end) *end = f->Position();
    return d;
}

TEST_F(DiaData, FreshRecordWritesTheDefaultBytes) {
    TDiaWindowData d;
    EXPECT_EQ(d.Flags, 0xB);
    std::string path;
    auto f = NewFile(&path);
    d.Write(*f);
    const std::string bytes = ReadBack(*f);
    // The expected bytes are assembled by hand from the record's layout, so a mistake made alike
    // in reading and writing would still show here.
    EXPECT_EQ(bytes, DiaRecord({}, "").str());
    // The length counts the whole record, its own four bytes included.
    EXPECT_EQ(d.Length, int32_t(bytes.size()));
}

TEST_F(DiaData, RoundTripKeepsEntriesAndSettings) {
    TDiaWindowData d;
    d.PictureFolder = "C:\\Bilder";
    d.Options.Pictures.push_back(std::make_unique<TDiaFileInfo>("c:\\bilder\\a.jpg"));
    d.Options.Pictures[0]->HeaderText = "Eins";
    d.Options.Transition = 5;
    d.Options.PageTime = 3000;
    d.ListColor = plat::RGB(1, 2, 3);
    auto f = NewFile(nullptr);
    d.Write(*f);
    auto back = ReadRecord(ReadBack(*f));
    ASSERT_EQ(back->Options.Pictures.size(), 1u);
    EXPECT_EQ(back->Options.Pictures[0]->Path, "c:\\bilder\\a.jpg");
    EXPECT_EQ(back->Options.Pictures[0]->HeaderText, "Eins");
    EXPECT_EQ(back->Options.Transition, 5);
    EXPECT_EQ(back->Options.PageTime, 3000u);
    EXPECT_EQ(back->PictureFolder, "C:\\Bilder");
    EXPECT_EQ(back->ListColor, plat::RGB(1, 2, 3));
    // The brush is not stored in the file; reading has to make it from the list colour.
    ASSERT_TRUE(back->ListBrush);
    EXPECT_EQ(*back->ListBrush, plat::RGB(1, 2, 3));
}

TEST_F(DiaData, LastRecordReadSetsTheThumbnailSize) {
    auto a = ReadRecord(DiaRecord({}, "", 96, 96).str());
    // The first record is still alive, yet the size of the second applies to both.
    auto b = ReadRecord(DiaRecord({}, "", 128, 64).str());
    EXPECT_EQ(DiaThumbSize().cx, 128);
    EXPECT_EQ(DiaThumbSize().cy, 64);
    // Sizes outside 1..1024 are ignored.
    ReadRecord(DiaRecord({}, "", 0, 64).str());
    // The height is the one already in force, so only the width can show whether the size was
    // taken.
    ReadRecord(DiaRecord({}, "", 5000, 64).str());
    EXPECT_EQ(DiaThumbSize().cx, 128);
}

TEST_F(DiaData, LongerStoredLengthIsSkipped) {
    Bytes b = DiaRecord({"a.bmp"}, "X");
    b.raw("EXTRA!!");
    // The stored length now covers the seven extra bytes. The reader must end there and not after
    // the last field it knows, leaving "next" for whatever follows.
    b.patch32(0, int64_t(b.size()));
    int64_t end = 0;
    auto d = ReadRecord(b.str() + "next", &end);
    EXPECT_EQ(end, int64_t(b.size()));
    EXPECT_EQ(d->PictureFolder, "X");
    EXPECT_EQ(d->Options.Pictures.size(), 1u);
}

TEST_F(DiaData, DamagedRecordsKeepTheDefaults) {
    struct Case {
        const char* name;
        std::string bytes;
        size_t pictures;
    };
    // The size of 200 differs from the default 96, so a size taken over from a damaged record
    // would show.
    Bytes badMagic = DiaRecord({"a.bmp"}, "X", 200, 200);
    // The magic follows four 32-bit fields (length, flags and two more), hence offset 16.
    badMagic.patch32(16, 0x12345678);
    const std::string whole = DiaRecord({"a.bmp"}, "X", 200, 200).str();
    // The truncated record lacks only ten of the reserved bytes at its end, so its entry, folder
    // and thumbnail size are all there to be read. None may remain once the end is found missing,
    // so they can only be taken over after the whole record has been read. The last case announces
    // 30000 entries but stores none.
    const Case cases[] = {
        {"bad magic", badMagic.str(), 0},
        {"negative count", DiaRecord({}, "X", 200, 200, -3).str(), 0},
        {"truncated", whole.substr(0, whole.size() - 10), 0},
        {"count beyond the bytes", DiaRecord({}, "X", 200, 200, 30000).str(), 0},
    };
    for (const Case& c : cases) {
        // A record that reads whole sets the shared size to 200, which would spoil the next case's
        // check for 96.
        DiaThumbSize() = {96, 96};
        int64_t end = 0;
        auto d = ReadRecord(c.bytes, &end);
        EXPECT_EQ(d->Options.Pictures.size(), c.pictures) << c.name;
        if (std::string(c.name) == "negative count") {
            // A negative count reads no entries; the rest of the record is whole.
            EXPECT_EQ(d->PictureFolder, "X") << c.name;
            EXPECT_EQ(DiaThumbSize().cx, 200) << c.name;
            continue;
        }
        EXPECT_EQ(d->PictureFolder, "") << c.name;
        EXPECT_EQ(d->ThumbExtension, "bmp") << c.name;
        EXPECT_EQ(d->Options.PageTime, 10000u) << c.name;
        EXPECT_EQ(DiaThumbSize().cx, 96) << c.name;
        EXPECT_TRUE(d->ListBrush) << c.name;
    }
    // Without the magic the reader still ends at start + length.
    int64_t end = 0;
    // The stored length is enough to step over the record, so what follows it can still be read.
    ReadRecord(badMagic.str() + "tail", &end);
    EXPECT_EQ(end, int64_t(badMagic.size()));
}

// Records our writer never makes but the format allows: values no dialog
// stores, odd names, a font of its own, other flag bits, reserved bytes.
struct OddRecord {
    // With its initial values this describes the same settings as DiaRecord, apart from the header
    // font. A test changes only the fields it is about.
    int32_t flags = 0xB;
    std::vector<std::string> pictures;
    int16_t soundOn = 0, entryAlign = 1;
    int16_t endless = 1, transition = 0, pcdRes = 3, pcdDepth = 2, bgSoundOn = 0;
    std::string bgSound, header = "Diashow Modul Version 1.0";
    int32_t headerPoints = 240;
    std::string face = "Arial";
    int16_t headerAlign = 1, footerAlign = 1, next = 12, prev = 13, cancel = 10;
    uint8_t reserved = 0;
    std::string folder, thumbFolder, thumbExt = "bmp";
    int32_t thumbW = 96, thumbH = 96;

    // Must keep the field order of DiaRecord. Each entry gets a sound and a caption made from its
    // path, so the check can work out what to expect for every picture. The length at the start is
    // patched last, when the size is known.
    Bytes bytes() const {
        Bytes b;
        b.i32(0).i32(flags).i32(-1).i32(-1).i32(0x024DD1DD).i16(int32_t(pictures.size()));
        for (const auto& p : pictures) {
            b.str(p).str(p + ".wav").i16(soundOn).str("K " + p).str("");
            Font(b, -24, 240);
            DiaFont(b, -14, 140);
            b.i16(entryAlign).i16(entryAlign);
        }
        DiaBackground(b);
        b.i16(endless).i16(transition).i32(2000).i32(10000).i16(pcdRes).i16(pcdDepth).i16(bgSoundOn).str(bgSound)
            .str(header).str("");
        Font(b, -24, headerPoints);
        DiaFont(b, -14, 140);
        b.i16(headerAlign).i16(footerAlign).i16(next).i16(prev).i16(cancel);
        for (int i = 0; i < 32; ++i) b.u8(reserved);
        b.str(folder).str(thumbFolder).str(thumbExt).i32(thumbW).i32(thumbH).i32(0xC0C0C0).i32(0x0000FF).i32(0);
        for (int i = 0; i < 32; ++i) b.u8(reserved);
        b.patch32(0, int64_t(b.size()));
        return b;
    }
    // Unlike DiaFont it takes the face as an argument of the record and uses weight 700 and green.
    // Only the header fonts use it; the footers keep the default font.
    void Font(Bytes& b, int32_t height, int32_t points) const {
        b.i32(0x10103).i32(height).i32(0).i32(0).i32(0).i32(700).zeros(8).fixed(face, 32).i32(points).i32(0x00FF00)
            .i16(0x6000).i32(1).i32(0);
    }
};

TEST_F(DiaData, RecordsOurWriterNeverMakesReadAsStoredAndWriteBackTheSame) {
    struct Case {
        const char* name;
        OddRecord r;
    };
    OddRecord values;
    // The dialog's list has 24 transitions, so 30 matches no entry. Such values must come through
    // reading and writing as they are, neither limited nor replaced by a default.
    values.endless = 2, values.transition = 30, values.pcdRes = 9, values.pcdDepth = 7, values.bgSoundOn = 3;
    values.headerAlign = 7, values.footerAlign = -1, values.next = 99, values.prev = -5, values.cancel = 100;
    values.soundOn = 2, values.entryAlign = 5, values.pictures = {"a.bmp"};
    OddRecord names;
    // Bytes of code page 1252, an empty path, a "|" inside a name and a path of 304 characters.
    // The literal is split after \xFC because "b" is a hex digit.
    names.pictures = {"\xC4rger \xFC" "ber alles.JPG", "", "a|b.bmp", std::string(300, 'x') + ".bmp"};
    names.folder = "C:\\Bilder \xE4|x\\", names.thumbFolder = "|", names.thumbExt = " PNG ";
    names.bgSound = "\xDF.mid", names.header = "";
    OddRecord fonts;
    // The sign of the point size is dropped and the division truncates: -95 gives a height of -9.
    fonts.face = "Courier New", fonts.headerPoints = -95, fonts.pictures = {"a.bmp"};
    OddRecord bits;
    // 0x7FF4 has each bit of the default 0xB cleared and many others set. 1024 and 1 are the two
    // ends of the accepted thumbnail range.
    bits.flags = 0x7FF4, bits.reserved = 0xA5, bits.thumbW = 1024, bits.thumbH = 1;
    const Case cases[] = {{"values no dialog stores", values}, {"odd names", names}, {"own fonts", fonts},
                          {"other flag bits and reserved bytes", bits}};
    for (const Case& c : cases) {
        const std::string stored = c.r.bytes().str();
        int64_t end = 0;
        auto d = ReadRecord(stored, &end);
        EXPECT_EQ(end, int64_t(stored.size())) << c.name;
        ASSERT_EQ(d->Options.Pictures.size(), c.r.pictures.size()) << c.name;
        for (size_t i = 0; i < c.r.pictures.size(); ++i) {
            EXPECT_EQ(d->Options.Pictures[i]->Path, c.r.pictures[i]) << c.name;
            EXPECT_EQ(d->Options.Pictures[i]->HeaderText, "K " + c.r.pictures[i]) << c.name;
            EXPECT_EQ(d->Options.Pictures[i]->SoundOn, c.r.soundOn) << c.name;
        }
        EXPECT_EQ(d->Flags, c.r.flags) << c.name;
        EXPECT_EQ(d->PictureFolder, c.r.folder) << c.name;
        EXPECT_EQ(d->ThumbFolder, c.r.thumbFolder) << c.name;
        EXPECT_EQ(d->ThumbExtension, c.r.thumbExt) << c.name;
        EXPECT_EQ(d->Options.BackgroundSound, c.r.bgSound) << c.name;
        EXPECT_EQ(d->Options.HeaderText, c.r.header) << c.name;
        EXPECT_EQ(d->Options.Transition, c.r.transition) << c.name;
        EXPECT_EQ(d->Options.Endless, c.r.endless) << c.name;
        EXPECT_EQ(d->Options.HeaderAlign, c.r.headerAlign) << c.name;
        EXPECT_EQ(d->Options.FooterAlign, c.r.footerAlign) << c.name;
        EXPECT_EQ(d->Options.NextKey, c.r.next) << c.name;
        EXPECT_EQ(d->Options.PrevKey, c.r.prev) << c.name;
        EXPECT_EQ(d->Options.CancelKey, c.r.cancel) << c.name;
        EXPECT_EQ(d->Options.PcdResolution, c.r.pcdRes) << c.name;
        EXPECT_EQ(std::string(d->Options.HeaderFont.LogFont.lfFaceName), c.r.face) << c.name;
        EXPECT_EQ(DiaFontHeight(d->Options.HeaderFont), -std::abs(c.r.headerPoints) / 10) << c.name;
        EXPECT_EQ(DiaThumbSize().cx, c.r.thumbW) << c.name;
        EXPECT_EQ(DiaThumbSize().cy, c.r.thumbH) << c.name;
        // Other bits, odd values and the reserved bytes are written back unchanged.
        auto f = NewFile(nullptr);
        d->Write(*f);
        EXPECT_EQ(ReadBack(*f), stored) << c.name;
        // Reset last, so that the checks and the write above run with the size this record has
        // set.
        DiaThumbSize() = {96, 96};
    }
}

TEST_F(DiaData, NoFieldDependsOnTheBooksVersion) {
    OddRecord r;
    r.pictures = {"a.bmp", "b.jpg"};
    // Values other than the defaults, so that a field skipped for some version would change the
    // bytes written back.
    r.transition = 5, r.headerAlign = 2, r.next = 11, r.folder = "C:\\Bilder";
    const std::string stored = r.bytes().str();
    // The book is not passed to the reader or the writer; it only has to exist while its version
    // is varied around them.
    TBookStruct book(nullptr);
    book.KeepStoredPaths = true;
    const std::pair<uint8_t, uint8_t> versions[] = {{1, 0}, {2, 4}, {3, 0}, {3, 9}, {4, 0}};
    for (auto [major, minor] : versions) {
        book.Options.Major = major;
        book.Options.Minor = minor;
        int64_t end = 0;
        auto d = ReadRecord(stored, &end);
        EXPECT_EQ(end, int64_t(stored.size())) << int(major) << "." << int(minor);
        ASSERT_EQ(d->Options.Pictures.size(), 2u) << int(major) << "." << int(minor);
        auto f = NewFile(nullptr);
        d->Write(*f);
        EXPECT_EQ(ReadBack(*f), stored) << int(major) << "." << int(minor);
    }
}

TEST_F(DiaData, AssignFromAnotherKindResetsOwnFieldsAndKeepsOptions) {
    TDiaWindowData d;
    d.PictureFolder = "P";
    d.ThumbFolder = "T";
    d.ThumbExtension = "png";
    d.ListColor = 1;
    d.SelectionColor = 2;
    d.ViewerColor = 3;
    d.Reserved[0] = 9;
    d.Flags = 0x77;
    d.Length = 1234;
    d.Options.Pictures.push_back(std::make_unique<TDiaFileInfo>("a"));
    // Another kind has none of the slide window's fields to copy, so these return to their
    // defaults. The flags become 0xB, neither the old 0x77 nor the source's 0x55, while the length
    // and the options with their picture stay.
    TPlaceholderData other;
    other.Flags = 0x55;
    d.Assign(&other);
    EXPECT_EQ(d.PictureFolder, "");
    EXPECT_EQ(d.ThumbFolder, "");
    EXPECT_EQ(d.ThumbExtension, "bmp");
    EXPECT_EQ(d.ListColor, plat::RGB(192, 192, 192));
    EXPECT_EQ(d.SelectionColor, plat::RGB(255, 0, 0));
    EXPECT_EQ(d.ViewerColor, 0u);
    EXPECT_EQ(d.Reserved[0], 0);
    EXPECT_EQ(d.Flags, 0xB);
    EXPECT_EQ(d.Length, 1234);
    EXPECT_EQ(d.Options.Pictures.size(), 1u);

    TDiaWindowData copy;
    d.ThumbFolder = "T2";
    copy.Assign(&d);
    EXPECT_EQ(copy.ThumbFolder, "T2");
    ASSERT_EQ(copy.Options.Pictures.size(), 1u);
    // Between two slide windows the entries are copied, not shared, so changing one window's
    // picture leaves the other's alone.
    EXPECT_NE(copy.Options.Pictures[0].get(), d.Options.Pictures[0].get());
}

TEST_F(DiaData, FontHeightFromPointSize) {
    // The point size is in tenths and the height is its whole part, made negative: 95 gives -9,
    // and -120 gives -12 just as 120 would.
    const std::pair<int32_t, int32_t> cases[] = {{240, -24}, {140, -14}, {95, -9}, {-120, -12}, {0, 0}};
    for (auto [points, height] : cases) {
        // The height passed here is -1 and must not affect the result.
        TFontData f = DiaDefaultFont(-1, points);
        EXPECT_EQ(DiaFontHeight(f), height) << points;
    }
}

TEST_F(DiaData, EntriesAreFoundIgnoringCase) {
    TDiaOption o;
    o.Pictures.push_back(std::make_unique<TDiaFileInfo>("c:\\bilder\\a.jpg"));
    // Find gives the entry's index, or -1 when there is none, so 0 is a hit and must not be tested
    // as false.
    EXPECT_EQ(o.Find("C:\\Bilder\\A.JPG"), 0);
    EXPECT_EQ(o.Find("c:\\bilder\\b.jpg"), -1);
    EXPECT_EQ(o.HeaderText, "Diashow Modul Version 1.0");
    EXPECT_EQ(o.Background.Color1, 0u);
}

}  // namespace
