// Slide overview: containers from our writer, the grid, frame styles, and two
// overviews that keep their own slides.
#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QScrollBar>

#include "core/DrawInfo.h"
#include "core/ObjectKind.h"
#include "foundation/File.h"
#include "gdi/Gdi.h"
#include "pictures/SlideOverview.h"
#include "drawing/tests/AnimTestUtil.h"
#include "objects/DocumentHost.h"

namespace {

// Besides acting as document host for its lifetime, it points drive T at the temporary folder, so
// the "T:\\" names used below lead to files the tests write there.
class Host : public TDocumentHost {
public:
    Host() {
        SetDocumentHost(this);
        RegisterSlideBitmaps();
        qputenv("QMV_DRIVE_T", QByteArray::fromStdString(TempDir()));
    }
    ~Host() override { SetDocumentHost(nullptr); }
    void ResolveMediaPath(std::string&) override {}
};

// A 24-bit thumbnail of one colour.
plat::HGlobal Thumb(int w, int h, uint8_t r, uint8_t g, uint8_t b) {
    plat::TDib d(w, h, 24);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            uint8_t* p = d.Row(y) + 3 * x;
            p[0] = b, p[1] = g, p[2] = r;
        }
    // Release hands the memory block over to the caller; the bitmap no longer owns it.
    return d.Release();
}

// Writes a container into the temporary folder and returns its name on drive T. Even slides are 60
// x 40, odd ones 30 x 40, and slide 2 has no thumbnail at all. The green part is 20 times the
// index, so a painted pixel shows which slide it came from.
std::string WriteContainer(const std::string& name, int slides, int style = 3, uint32_t flags = 1) {
    TBmpContainer c;
    c.FrameStyle = uint16_t(style);
    c.Flags = flags;
    for (int i = 0; i < slides; ++i)
        c.Add("T:\\slide" + std::to_string(i) + ".bmp", i == 2 ? nullptr : Thumb(i % 2 ? 30 : 60, 40, 200, uint8_t(20 * i), 0));
    TFile f;
    // EXPECT rather than ASSERT, because gtest's ASSERT macros return without a value and cannot
    // stand in a function that returns a string.
    EXPECT_TRUE(f.OpenNative(TempDir() + "/" + name, TFile::WriteOnly | TFile::Create | TFile::Truncate));
    EXPECT_TRUE(c.Write(f));
    return "T:\\" + name;
}

std::unique_ptr<TBmpContObject> Object(const std::string& file, int32_t flags = 0x1001) {
    auto* d = new TBmpContData();
    d->FileName = file;
    d->Flags = flags;
    TObjectInfo info;
    info.Header.Kind = ObjectKind::SlideOverview;
    // An empty rectangle at (5, 6): any size seen later must have been set by the object itself.
    info.Geometry.Rect = {5, 6, 5, 6};
    info.Style.Flags = kStyleScaleSize;
    return std::make_unique<TBmpContObject>(nullptr, info, d);
}

void CloseAll() {
    // Walks a copy of the list, since closing windows can change the live one.
    for (TOverViewWindow* w : std::vector<TOverViewWindow*>(TOverViewWindow::Live())) w->window()->close();
    QApplication::processEvents();
    // processEvents() does not carry out deferred deletes, so they are sent by hand; otherwise
    // closed windows could live on into the next test.
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

}  // namespace

TEST(BmpContainer, ReadsVersionOneAndStopsAtABadItem) {
    Host host;
    const std::string name = WriteContainer("five.cnt", 5);
    TFile f;
    ASSERT_TRUE(f.Open(name, TFile::ReadOnly));
    TBmpContainer c;
    ASSERT_TRUE(c.Read(f));
    ASSERT_EQ(c.Items.size(), 5u);
    EXPECT_EQ(c.FrameStyle, 3);
    EXPECT_EQ(c.Items[2].Thumb, nullptr);
    EXPECT_EQ(c.Items[1].FileName, "T:\\slide1.bmp");
    std::string bytes = ReadAll(TempDir() + "/five.cnt");
    // Version 2: nothing.
    std::string v2 = bytes;
    // The version sits at the start of the file, so changing its first byte is enough to make it
    // 2.
    v2[0] = 2;
    auto o2 = Object(WinTempFile("v2.cnt", v2));
    EXPECT_EQ(o2->OpenSlideOverview(), nullptr);
    // Third item's signature damaged: two slides.
    size_t third = 14;
    // Items begin after a 14-byte header and vary in length, so the third can only be found by
    // reading past the first two. Each round starts where the last one ended, and afterwards the
    // offset stands at slide 2.
    for (int i = 0; i < 2; ++i) {
        TFile g;
        g.OpenNative(TempDir() + "/five.cnt", TFile::ReadOnly);
        // Walk: name, signature, presence, thumbnail.
        g.Seek(int64_t(third));
        std::string nm;
        ReadString(nm, g);
        uint32_t sig;
        ReadLong(sig, g);
        uint16_t present = 0;
        g.Read(&present, 2);
        if (present) ReadDib(g);
        third = size_t(g.Position());
    }
    std::string bad = bytes;
    // The name is stored as two length bytes and 13 characters, so the signature follows 15 bytes
    // after the start of the item.
    const size_t sigAt = third + 2 + std::string("T:\\slide2.bmp").size();
    bad[sigAt] = 0;
    auto o3 = Object(WinTempFile("bad.cnt", bad));
    TOverViewWindow* w = o3->OpenSlideOverview();
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->Container()->Items.size(), 2u);
    // A thumbnail longer than the file: the slides before it stay.
    std::string cut = bytes.substr(0, bytes.size() - 10);
    TFile h;
    h.OpenNative(TempFile("cut.cnt", cut), TFile::ReadOnly);
    TBmpContainer c2;
    c2.Read(h, false);
    // The 10 missing bytes come off the end, in slide 4, the last of five; slides 0 to 3 remain.
    EXPECT_EQ(c2.Items.size(), 4u);
    // Header only.
    TBmpContainer head;
    EXPECT_TRUE(head.ReadHeader(name));
    EXPECT_EQ(head.FrameStyle, 3);
    EXPECT_FALSE(head.ReadHeader(WinTempFile("v2b.cnt", v2)));
    CloseAll();
}

TEST(OverViewWindow, GridStylesHitsAndThumbnails) {
    Host host;
    auto o = Object(WriteContainer("seven.cnt", 7, 12, 1));
    TOverViewWindow* w = o->OpenSlideOverview();
    ASSERT_NE(w, nullptr);
    int columns = 0, rows = 0;
    // Room for five cells with 10 pixels to spare gives five columns, and seven slides then need
    // two rows.
    w->Grid(5 * kOverviewCell + 10, columns, rows);
    EXPECT_EQ(columns, 5);
    EXPECT_EQ(rows, 2);
    // Style 12 is not in the table: the first pair, numbers on grey plates.
    const TDiaBitmap dia(12);
    EXPECT_EQ(dia.LandscapeId, DiaNormalId(1));
    EXPECT_EQ(dia.PortraitId, DiaNormalId(2));
    EXPECT_TRUE(dia.GreyPlate);
    EXPECT_EQ(TDiaBitmap(4).NumberColor, 0x0000FFFFu);
    EXPECT_EQ(TDiaBitmap(1).LandscapeNumber.y, 11);
    // Frames are 8-bit pictures of 120 × 120; the symbol 40 × 41.
    EXPECT_EQ(DrawDiaFrame(7).format(), QImage::Format_Indexed8);
    EXPECT_EQ(DrawDiaFrame(20).size(), QSize(120, 120));
    EXPECT_EQ(DrawBmpContSymbol().size(), QSize(40, 41));
    // Fixed window: three columns.
    w->window()->showNormal();
    w->window()->resize(3 * kOverviewCell + 20, 2 * kOverviewCell);
    QApplication::processEvents();
    // Worked out from the real viewport, because the frame or a scroll bar may take some of the
    // width; never less than 1.
    const int cols = std::max(1, w->viewport()->width() / kOverviewCell);
    const QImage img = w->Render();
    // Slide 0 is landscape (60 × 40): the box 96 × 64 at (12, 28); slide 1 portrait at (125 + 28, 12).
    EXPECT_EQ(img.pixel(60, 60) & 0xFFFFFF, 0xC80000u);
    // Slide 1 was made with red 200 and green 20 x 1, which is C8 and 14 in hex. Slide 0 has no
    // green, hence C80000 above.
    EXPECT_EQ(img.pixel(kOverviewCell + 60, 60) & 0xFFFFFF, 0xC81400u);
    EXPECT_EQ(img.pixel(122, 122) & 0xFFFFFF, 0xC0C0C0u);  // grey between cells
    // Hits: a cell, the strip right of the last column, past the last slide.
    EXPECT_EQ(w->HitTest({10, 10}), 0);
    // Second row, second column: one full row of cells plus one. With three columns this is slide
    // 4.
    EXPECT_EQ(w->HitTest({kOverviewCell + 10, kOverviewCell + 10}), cols + 1);
    EXPECT_EQ(w->HitTest({cols * kOverviewCell + 5, 10}), -1);
    CloseAll();
}

TEST(OverViewWindow, TwoOverviewsKeepTheirSlides) {
    Host host;
    auto a = Object(WriteContainer("a.cnt", 3));
    auto b = Object(WriteContainer("b.cnt", 6), 0x1000);  // no symbol, still opens
    TOverViewWindow* wa = a->OpenSlideOverview();
    TOverViewWindow* wb = b->OpenSlideOverview();
    ASSERT_TRUE(wa && wb);
    EXPECT_EQ(wa->Container()->Items.size(), 3u);
    EXPECT_EQ(wb->Container()->Items.size(), 6u);
    wa->window()->close();
    QApplication::processEvents();
    // The window leaves the live list only once it is really deleted, so the deferred delete has
    // to run before the count.
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_EQ(TOverViewWindow::Live().size(), 1u);
    EXPECT_EQ(TOverViewWindow::Live()[0]->Container()->Items.size(), 6u);
    // The object has the symbol's size and paints it only with flag 0x1.
    EXPECT_EQ(a->Info.Geometry.Rect.Width(), 40);
    EXPECT_EQ(a->Info.Geometry.Rect.Height(), 41);
    EXPECT_EQ(a->StyleFlags() & kStyleScaleSize, 0);
    for (auto* o : {a.get(), b.get()}) {
        QImage page(60, 60, QImage::Format_RGB32);
        page.fill(Qt::white);
        plat::TDC dc(page);
        TObjectDrawInfo info;
        info.Dc = &dc;
        o->Paint(info);
        // Brings any pending drawing into the image before its pixels are read.
        dc.Flush();
        bool drawn = false;
        // Exactly the symbol's area: 40 columns from x = 5 and 41 rows from y = 6.
        for (int y = 6; y < 47; ++y)
            for (int x = 5; x < 45; ++x) drawn |= (page.pixel(x, y) & 0xFFFFFF) != 0xFFFFFF;
        EXPECT_EQ(drawn, o == a.get());
    }
    // SetContent only changes the name.
    a->SetContent("T:\\other.cnt");
    EXPECT_EQ(a->GetData()->FileName, "T:\\other.cnt");
    // No file was written under the new name, so opening must fail; a window here would mean that
    // the old container was still in use.
    EXPECT_EQ(a->OpenSlideOverview(), nullptr);
    CloseAll();
}
