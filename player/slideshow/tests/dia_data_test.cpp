// The slide-window record: its bytes, the module-wide thumbnail size, Assign,
// fonts, and damaged records.
#include <gtest/gtest.h>

#include "DiaFixture.h"
#include "slideshow/DiaData.h"

namespace {

class DiaData : public ::testing::Test {
protected:
    void SetUp() override {
        RegisterDiaStrings();
        DiaThumbSize() = {96, 96};
    }
    void TearDown() override { DiaThumbSize() = {96, 96}; }
};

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
    EXPECT_EQ(bytes, DiaRecord({}, "").str());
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
    ASSERT_TRUE(back->ListBrush);
    EXPECT_EQ(*back->ListBrush, plat::RGB(1, 2, 3));
}

TEST_F(DiaData, LastRecordReadSetsTheThumbnailSize) {
    auto a = ReadRecord(DiaRecord({}, "", 96, 96).str());
    auto b = ReadRecord(DiaRecord({}, "", 128, 64).str());
    EXPECT_EQ(DiaThumbSize().cx, 128);
    EXPECT_EQ(DiaThumbSize().cy, 64);
    // Sizes outside 1..1024 are ignored.
    ReadRecord(DiaRecord({}, "", 0, 64).str());
    ReadRecord(DiaRecord({}, "", 5000, 64).str());
    EXPECT_EQ(DiaThumbSize().cx, 128);
}

TEST_F(DiaData, LongerStoredLengthIsSkipped) {
    Bytes b = DiaRecord({"a.bmp"}, "X");
    b.raw("EXTRA!!");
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
    Bytes badMagic = DiaRecord({"a.bmp"}, "X", 200, 200);
    badMagic.patch32(16, 0x12345678);
    const std::string whole = DiaRecord({"a.bmp"}, "X", 200, 200).str();
    const Case cases[] = {
        {"bad magic", badMagic.str(), 0},
        {"negative count", DiaRecord({}, "X", 200, 200, -3).str(), 0},
        {"truncated", whole.substr(0, whole.size() - 10), 0},
        {"count beyond the bytes", DiaRecord({}, "X", 200, 200, 30000).str(), 0},
    };
    for (const Case& c : cases) {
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
    ReadRecord(badMagic.str() + "tail", &end);
    EXPECT_EQ(end, int64_t(badMagic.size()));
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
    EXPECT_NE(copy.Options.Pictures[0].get(), d.Options.Pictures[0].get());
}

TEST_F(DiaData, FontHeightFromPointSize) {
    const std::pair<int32_t, int32_t> cases[] = {{240, -24}, {140, -14}, {95, -9}, {-120, -12}, {0, 0}};
    for (auto [points, height] : cases) {
        TFontData f = DiaDefaultFont(-1, points);
        EXPECT_EQ(DiaFontHeight(f), height) << points;
    }
}

TEST_F(DiaData, EntriesAreFoundIgnoringCase) {
    TDiaOption o;
    o.Pictures.push_back(std::make_unique<TDiaFileInfo>("c:\\bilder\\a.jpg"));
    EXPECT_EQ(o.Find("C:\\Bilder\\A.JPG"), 0);
    EXPECT_EQ(o.Find("c:\\bilder\\b.jpg"), -1);
    EXPECT_EQ(o.HeaderText, "Diashow Modul Version 1.0");
    EXPECT_EQ(o.Background.Color1, 0u);
}

}  // namespace
