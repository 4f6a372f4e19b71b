/*
 * Tests the picture object and the data record behind it. Records are built byte by byte or
 * written by the code under test and then read back, which covers the older form and the one with
 * a presence byte. The object is painted onto a white page and judged by the red pixels it leaves.
 * Other tests cover double clicks, new content and reloading from files. Each test first puts up a
 * small document host, which must live as long as the objects that may ask it for paths.
 */
#include <gtest/gtest.h>

#include <QDialog>

#include "core/DrawInfo.h"
#include "core/ObjectKind.h"
#include "core/tests/ByteFixture.h"
#include "controls/DialogSupport.h"
#include "fs/Path.h"
#include "gdi/Gdi.h"
#include "pictures/PictureKinds.h"
#include "pictures/PictureObject.h"
#include "objects/DocumentHost.h"

namespace {

// Makes itself the current document host for its own lifetime and clears that again at the end, so
// it is meant to be a local at the top of a test. Media paths pass through it unchanged.
class NoBookHost : public TDocumentHost {
public:
    NoBookHost() { SetDocumentHost(this); }
    ~NoBookHost() override { SetDocumentHost(nullptr); }
    void ResolveMediaPath(std::string&) override {}
};

TObjectInfo PicInfo(TRect r, int32_t style) {
    TObjectInfo info;
    info.Header.Kind = ObjectKind::Picture;
    info.Geometry.Rect = r;
    info.Style.Flags = style;
    return info;
}

// A 24-bit bitmap filled with one colour. Its pixels are stored in the order blue, green, red,
// which is why the components are written back to front.
std::unique_ptr<plat::TDib> Solid(int w, int h, plat::COLORREF c) {
    auto dib = std::make_unique<plat::TDib>(w, h, 24);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            uint8_t* p = dib->Row(y) + 3 * x;
            p[0] = plat::GetBValue(c);
            p[1] = plat::GetGValue(c);
            p[2] = plat::GetRValue(c);
        }
    return dib;
}

QImage PaintOn(TPicObject& o, int w = 300, int h = 300) {
    QImage page(w, h, QImage::Format_RGB32);
    page.fill(Qt::white);
    {
        // The inner block ends the device context before the page is returned, so nothing is still
        // drawing on the image when the caller reads it.
        plat::TDC dc(page);
        TObjectDrawInfo info;
        info.Dc = info.FrameDc = &dc;
        info.UpdateRect = {0, 0, w, h};
        o.Paint(info);
    }
    return page;
}

bool Red(QRgb p) { return QColor(p) == QColor(255, 0, 0); }

// Bounding box of the red pixels.
QRect RedBox(const QImage& img) {
    // Starts as a null rectangle, which Qt ignores when uniting, so a page without red gives a
    // null box.
    QRect box;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            if (Red(img.pixel(x, y))) box |= QRect(x, y, 1, 1);
    return box;
}

std::string DibBytes(const plat::TDib& dib) {
    auto f = NewFile(nullptr);
    WriteDib(*f, &dib);
    return ReadBack(*f);
}

// The fixed part of a picture record. Its first field is the length, left at 0 for ReadRecord to
// fill in. With an empty name it takes 16 + 2 + 1 + 8 + 2 + 5 = 34 bytes, so a presence byte would
// stand at offset 34.
Bytes Record(int32_t flags, const std::string& name) {
    Bytes b;
    b.i32(0).i32(flags).i32(-1).i32(-1).str(name).u8(0).i32(0).i32(0x00FF00).u8(3).u8(2).zeros(5);
    return b;
}

// Adds "TAIL" inside the record and "next" behind it, then sets the length to the end of "TAIL".
// Wherever parsing stops, the reader must end up exactly at that length: it has to skip bytes it
// has no use for and must not touch the data that follows.
std::unique_ptr<TPictureData> ReadRecord(Bytes b) {
    b.raw("TAIL");
    b.patch32(0, int64_t(b.size()));
    auto f = OpenBytes(b.str() + "next");
    auto d = std::make_unique<TPictureData>();
    d->Read(*f);
    EXPECT_EQ(f->Position(), int64_t(b.size()));
    return d;
}

}  // namespace

TEST(PictureRecord, FormsOfTheRecord) {
    NoBookHost host;
    auto pic = Solid(7, 5, plat::RGB(1, 2, 3));
    {
        auto d = ReadRecord(Record(0x1000, ""));  // from a file without a name: no picture
        EXPECT_FALSE(d->Picture);
        EXPECT_EQ(d->ViewerColor, 0x00FF00u);
    }
    {
        auto d = ReadRecord(Record(0x0, "alt.bmp"));  // old record, "TAIL" is no bitmap
        EXPECT_FALSE(d->Picture);
        EXPECT_EQ(d->FileName, "alt.bmp");
    }
    {
        auto d = ReadRecord(Record(0x0, "alt.bmp").raw(DibBytes(*pic)));  // old record with a picture
        ASSERT_TRUE(d->Picture);
        EXPECT_EQ(d->Picture->Width(), 7);
    }
    {
        // With flag 0x4 a byte behind the fixed part tells whether a bitmap follows: 0 here, 1 in
        // the next block.
        auto d = ReadRecord(Record(0x4, "").u8(0));
        EXPECT_FALSE(d->Picture);
    }
    {
        auto d = ReadRecord(Record(0x4, "").u8(1).raw(DibBytes(*pic)));
        ASSERT_TRUE(d->Picture);
        EXPECT_EQ(d->Picture->Height(), 5);
    }
}

TEST(PictureRecord, WriteSetsThePresenceByteAndRoundTrips) {
    NoBookHost host;
    TPictureData d;
    // Starts without any flag, so the presence flag checked below can only have been set by Write.
    d.Flags = 0;
    d.Picture = Solid(3, 2, plat::RGB(9, 8, 7));
    d.Transparent = 1;
    d.KeyColor = plat::RGB(9, 8, 7);
    d.PcdResolution = 5;
    auto f = NewFile(nullptr);
    d.Write(*f);
    const std::string bytes = ReadBack(*f);
    EXPECT_EQ(d.Flags, kPicPresenceByte);
    int32_t length = 0;
    std::memcpy(&length, bytes.data(), 4);
    // The stored length counts the whole record, its own four bytes included.
    EXPECT_EQ(size_t(length), bytes.size());
    EXPECT_EQ(bytes[34], 1);  // the marker after the 34 bytes of an empty name's record
    auto g = OpenBytes(bytes);
    TPictureData back;
    back.Read(*g);
    ASSERT_TRUE(back.Picture);
    EXPECT_EQ(back.Transparent, 1);
    EXPECT_EQ(back.PcdResolution, 5);
    TPictureData copy;
    copy.Assign(&back);
    ASSERT_TRUE(copy.Picture);
    // Assign must give the copy a bitmap of its own; two records sharing one pointer would both
    // own it.
    EXPECT_NE(copy.Picture.get(), back.Picture.get());
}

TEST(PictureObject, NaturalStretchedAndProportional) {
    NoBookHost host;
    struct Case {
        int32_t style;
        int picW, picH;
        QRect expected;
    };
    // The rectangle is 100 x 100 at (10, 10). Keeping proportions, a 200 x 100 picture shrinks to
    // 100 x 50 and the 50 spare rows are halved, so it starts at 10 + 25 = 35. The 50 x 100
    // picture is moved in the same way from left to right.
    const Case cases[] = {
        {0, 200, 100, QRect(10, 10, 200, 100)},                          // natural size, whatever the rectangle
        {kPicStretch, 200, 100, QRect(10, 10, 100, 100)},                // stretched
        {kPicStretch | kPicKeepAspect, 200, 100, QRect(10, 35, 100, 50)},  // 25 below the top
        {kPicStretch | kPicKeepAspect, 50, 100, QRect(35, 10, 50, 100)},
        {kPicKeepAspect, 40, 20, QRect(10, 10, 40, 20)},                 // proportions need stretching
    };
    for (const Case& c : cases) {
        TPicObject o(nullptr, PicInfo({10, 10, 110, 110}, c.style), nullptr);
        o.GetData()->Picture = Solid(c.picW, c.picH, plat::RGB(255, 0, 0));
        EXPECT_EQ(RedBox(PaintOn(o)), c.expected) << std::hex << c.style << std::dec << " " << c.picW;
    }
}

TEST(PictureObject, TransparentPictureIsAlwaysStretched) {
    NoBookHost host;
    // Style 0 would normally mean natural size. Here the 10 x 10 picture must fill 100 x 100, so
    // its top row covers page rows 0 to 9, where (50, 5) lies, and (95, 95) is red only if the
    // picture was stretched.
    TPicObject o(nullptr, PicInfo({0, 0, 100, 100}, 0), nullptr);
    auto pic = Solid(10, 10, plat::RGB(255, 0, 0));
    for (int x = 0; x < 10; ++x) std::memset(pic->Row(0) + 3 * x, 0, 3);  // top row black = key
    o.GetData()->Picture = std::move(pic);
    o.GetData()->Transparent = 1;
    EXPECT_TRUE(o.IsTransparent());
    const QImage page = PaintOn(o);
    EXPECT_EQ(QColor(page.pixel(50, 5)), QColor(Qt::white));  // the key colour lets the page show
    EXPECT_TRUE(Red(page.pixel(95, 95)));
}

TEST(PictureObject, NoPictureDrawsNothingAndIgnoresDoubleClicks) {
    NoBookHost host;
    RegisterPictureKinds();
    TPicObject o(nullptr, PicInfo({0, 0, 50, 50}, 0), nullptr);
    EXPECT_EQ(o.Name, "Graphik-Objekt");
    EXPECT_EQ(o.GetFileCount(), 1);
    int runs = 0;
    // Counts the dialogs that open and rejects each one, so a modal viewer cannot block the test.
    ScopedDialogDriver driver([&](QDialog& d) {
        ++runs;
        return QDialog::Rejected;
    });
    // The viewer needs both a picture and its flag. The first double click lacks both, the second
    // only the flag, and the third has everything and must open exactly one dialog.
    o.LButtonDblClk(0, {5, 5});
    o.GetData()->Picture = Solid(10, 10, plat::RGB(255, 0, 0));
    o.LButtonDblClk(0, {5, 5});  // flag 0x1 clear
    EXPECT_EQ(runs, 0);
    o.GetData()->Flags |= kPicViewerOnDblClick;
    o.LButtonDblClk(0, {5, 5});
    EXPECT_EQ(runs, 1);
}

TEST(PictureObject, SetContentResizesToTheNewPicture) {
    NoBookHost host;
    const QImage img = [] {
        QImage i(320, 240, QImage::Format_RGB32);
        i.fill(Qt::blue);
        return i;
    }();
    // WriteFile supplies the path with an empty file, which save() then overwrites with a real
    // bitmap.
    const auto path = testenv::WriteFile("pics/neu.bmp", "");
    ASSERT_TRUE(img.save(QString::fromStdString(path.string()), "BMP"));
    TPicObject o(nullptr, PicInfo({30, 40, 50, 60}, 0), nullptr);
    o.SetContent(plat::ToWindowsPath(path));
    ASSERT_TRUE(o.GetData()->Picture);
    // The top left corner stays and the size follows the picture: 30 + 320 = 350 and 40 + 240 =
    // 280. A stretched object keeps its rectangle, as does one whose file cannot be loaded.
    EXPECT_EQ(o.Info.Geometry.Rect, (TRect{30, 40, 350, 280}));
    TPicObject stretched(nullptr, PicInfo({30, 40, 50, 60}, kPicStretch), nullptr);
    stretched.SetContent(plat::ToWindowsPath(path));
    EXPECT_EQ(stretched.Info.Geometry.Rect, (TRect{30, 40, 50, 60}));
    TPicObject missing(nullptr, PicInfo({30, 40, 50, 60}, 0), nullptr);
    missing.SetContent("C:\\nirgends.bmp");
    EXPECT_FALSE(missing.GetData()->Picture);
    EXPECT_EQ(missing.Info.Geometry.Rect, (TRect{30, 40, 50, 60}));
}

TEST(PictureRecord, LoadResourcesReloadsFromAnExistingFileOrByName) {
    NoBookHost host;
    QImage img(6, 4, QImage::Format_RGB32);
    img.fill(Qt::blue);
    const auto path = testenv::WriteFile("pics/lade.bmp", "");
    ASSERT_TRUE(img.save(QString::fromStdString(path.string()), "BMP"));
    struct Case {
        const char* name;
        int32_t flags;
        std::string file;
        int width;  // of the picture afterwards; 0: none
    };
    // The file's picture is 6 wide and the one already in the record 3, so the width alone tells
    // which of them is left, or 0 for none. Flag 0x1000 marks a picture held by name only, which
    // is dropped when its file cannot be found.
    const Case cases[] = {
        {"stored, its file exists: the file's picture", 0x4, plat::ToWindowsPath(path), 6},
        {"stored, file missing: kept", 0x4, "C:\\nirgends.bmp", 3},
        {"stored, no name: kept", 0x4, "", 3},
        {"by name, file missing: none", 0x1004, "C:\\nirgends.bmp", 0},
        {"by name, no name: none", 0x1004, "", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TPictureData d;
        d.Flags = c.flags;
        d.FileName = c.file;
        d.Picture = Solid(3, 2, plat::RGB(9, 8, 7));
        d.LoadResources();
        EXPECT_EQ(d.Picture ? d.Picture->Width() : 0, c.width);
    }
}
