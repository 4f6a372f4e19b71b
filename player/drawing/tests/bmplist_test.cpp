// ABP and FLX bitmap lists: reading, composing over a saved background, stepping.
#include <gtest/gtest.h>

#include <QImage>
#include <cstring>

#include "AnimTestUtil.h"
#include "foundation/File.h"
#include "gdi/Gdi.h"
#include "drawing/AnimGifImport.h"
#include "drawing/AnimatedBmpList.h"
#include "images/BitmapBase.h"
#include "images/GifWriter.h"

namespace {

// A back buffer of known pixels: left half grey (80), right half blue.
class Surface : public TAnimWindow {
public:
    Surface() : image(40, 20, QImage::Format_RGB32) {
        image.fill(QColor(80, 80, 80));
        for (int y = 0; y < 20; ++y)
            for (int x = 20; x < 40; ++x) image.setPixel(x, y, qRgb(0, 0, 255));
    }
    std::unique_ptr<plat::TDC> ClientDC() override { return std::make_unique<plat::TDC>(image); }
    QImage image;
};

// Picture: entry 0 key (black), 1 red, 2 green, 3 white; pixels from f.
template <class F>
std::unique_ptr<plat::TDib> Pic(int w, int h, F f) {
    auto d = Picture256(w, h, f);
    d->Colors()[0] = {0, 0, 0, 0};
    d->Colors()[1] = {0, 0, 255, 0};
    d->Colors()[2] = {0, 255, 0, 0};
    d->Colors()[3] = {255, 255, 255, 0};
    return d;
}

TAnimatedBmpHeader Header(int w, int h, int32_t loop = -1) {
    TAnimatedBmpHeader hd;
    hd.Width = int16_t(w);
    hd.Height = int16_t(h);
    hd.LoopCount = loop;
    return hd;
}

TAnimatedBmpFrameInfo Rec(int x, int y, uint8_t transparent, int delay = 50) {
    TAnimatedBmpFrameInfo f;
    f.X = x;
    f.Y = y;
    f.Transparent = transparent;
    f.Delay = delay;
    return f;
}

std::string WriteList(const std::string& name, bool flx, TAnimatedBmpHeader h, const std::vector<TAnimFrameOut>& fr) {
    const std::string path = TempDir() + "/" + name;
    TFile f;
    EXPECT_TRUE(f.OpenNative(path, TFile::ReadWrite | TFile::Create | TFile::Truncate));
    EXPECT_TRUE(flx ? WriteFlxFile(f, h, fr, 40) : WriteAbpFile(f, h, fr));
    f.Close();
    return path;
}

std::unique_ptr<TAnimatedBmpList> Open(Surface& s, const std::string& path, plat::TPoint at = {0, 0}) {
    static std::vector<std::unique_ptr<TFile>> files;
    files.push_back(std::make_unique<TFile>());
    files.back()->OpenNative(path, TFile::ReadOnly);
    return std::make_unique<TAnimatedBmpList>(&s, *files.back(), at, true);
}

QRgb At(const QImage& i, int x, int y) { return i.pixel(x, y) & 0xFFFFFF; }
constexpr QRgb kRed = 0xFF0000, kGreen = 0x00FF00, kGrey = 0x505050, kBlue = 0x0000FF, kWhite = 0xFFFFFF;

}  // namespace

TEST(BitmapList, HeaderPairsAndDamagedEntries) {
    auto red = Pic(4, 4, [](int, int) { return 1; });
    // Accepted pairs only: ABP/0 and FLX/1.
    struct Case { const char* magic; uint8_t type; bool ok; };
    const Case cases[] = {{"ABP", 0, true}, {"ABP", 1, false}, {"FLX", 0, false}, {"XYZ", 0, false}};
    for (const auto& c : cases) {
        TAnimatedBmpHeader h = Header(4, 4);
        std::memcpy(h.Magic, c.magic, 3);
        h.Magic[3] = 'x';  // the terminator byte on file is not read
        h.StorageType = c.type;
        h.FrameCount = 0;
        const std::string path = TempFile(std::string("h") + c.magic + char('0' + c.type), std::string(
            reinterpret_cast<const char*>(&h), sizeof h));
        TFile f;
        f.OpenNative(path, TFile::ReadOnly);
        TAnimatedBmpList list(nullptr, plat::TPoint{0, 0});
        EXPECT_EQ(list.ReadHeader(f), c.ok) << c.magic << int(c.type);
        TAnimatedBmpHeader back;
        f.Seek(0);
        EXPECT_EQ(ReadAnimationFirstFrame(f, &back), nullptr);  // frame count 0
        EXPECT_EQ(back.Magic[3], 0);
        EXPECT_EQ(int(back.StorageType), c.type);
    }
    // A wrong entry length drops that frame and reading goes on at the declared end;
    // a length below 18 ends the reading.
    auto green = Pic(4, 4, [](int, int) { return 2; });
    std::string file = ReadAll(WriteList("three.abp", false, Header(4, 4),
                                         {{Rec(0, 0, 0), red.get()}, {Rec(0, 0, 0), green.get()}, {Rec(0, 0, 0), red.get()}}));
    const size_t entry1 = 30 + 72;
    uint32_t len = 0;
    std::memcpy(&len, file.data() + entry1, 4);
    const size_t entry2 = entry1 + len + 72;
    // Frame 2's length is one too small: it is dropped, frame 3 is read from its declared end.
    std::string mismatch = file;
    const uint32_t shortLen = len - 1;
    std::memcpy(mismatch.data() + entry2, &shortLen, 4);
    mismatch.erase(entry2 + shortLen - 1, 1);  // record 3 starts at the declared end
    Surface s;
    auto list = Open(s, TempFile("mismatch.abp", mismatch));
    EXPECT_EQ(list->NodeCount(), 2);
    EXPECT_EQ(int(list->Header.FrameCount), 3);
    std::string tiny = file;
    const uint32_t tinyLen = 10;
    std::memcpy(tiny.data() + entry1, &tinyLen, 4);
    EXPECT_EQ(Open(s, TempFile("tiny.abp", tiny))->NodeCount(), 0);
    // Frame counts beyond the bytes left read only what is there.
    std::string many = file;
    many[10] = char(0xFF), many[11] = 0x7F;
    EXPECT_EQ(Open(s, TempFile("many.abp", many))->NodeCount(), 3);
}

TEST(BitmapList, ComposesOverTheSavedBackground) {
    // A 4×4 frame at (2, 2) in a 10×8 area: transparent, key pixels (index 0) in its left half.
    auto pic = Pic(4, 4, [](int x, int) { return x < 2 ? 0 : 1; });
    const std::string path =
        WriteList("comp.abp", false, Header(10, 8), {{Rec(2, 2, 1), pic.get()}, {Rec(2, 2, 0), pic.get()}});
    Surface s;
    auto list = Open(s, path, {15, 5});  // straddles the grey/blue edge at x 20
    ASSERT_EQ(list->NodeCount(), 2);
    list->Prepare(nullptr, false);
    QImage out(40, 20, QImage::Format_RGB32);
    out.fill(Qt::white);
    plat::TDC dc(out);
    list->DrawFrameAt(dc, 0, {0, 0});
    dc.Flush();
    EXPECT_EQ(At(out, 0, 0), kGrey);    // area outside the frame: background at (15, 5)
    EXPECT_EQ(At(out, 9, 0), kBlue);    // background at (24, 5)
    EXPECT_EQ(At(out, 2, 2), kGrey);    // key colour: background shows
    EXPECT_EQ(At(out, 4, 2), kRed);
    EXPECT_EQ(At(out, 6, 6), kBlue);    // below the frame
    list->DrawFrameAt(dc, 1, {0, 0});
    dc.Flush();
    EXPECT_EQ(At(out, 2, 2), 0u);       // opaque: the key colour is drawn
    EXPECT_EQ(At(out, 10, 0), kWhite);  // nothing beyond the area
    // ShowFrame copies into the window at the list's position.
    list->ShowFrame(0);
    EXPECT_EQ(At(s.image, 15 + 4, 5 + 2), kRed);
    list->ShowFrame(7);  // out of range: nothing
    EXPECT_EQ(list->GetFrameInfo(7), nullptr);
}

TEST(BitmapList, FlxStepsTheFlicStream) {
    std::vector<std::unique_ptr<plat::TDib>> pics;
    for (int k = 0; k < 4; ++k) pics.push_back(Pic(6, 4, [k](int x, int) { return x == k ? 2 : 1; }));
    std::vector<TAnimFrameOut> fr;
    for (auto& p : pics) fr.push_back({Rec(0, 0, 0, 30), p.get()});
    fr[2].Info.Transparent = 1;
    const std::string path = WriteList("steps.flx", true, Header(6, 4), fr);
    Surface s;
    auto list = Open(s, path);
    ASSERT_EQ(list->NodeCount(), 4);
    ASSERT_TRUE(list->Flic);
    list->Prepare(nullptr, true);
    QImage out(6, 4, QImage::Format_RGB32);
    plat::TDC dc(out);
    for (int k : {0, 1, 3, 2, 0, 2}) {  // going back rewinds the stream
        list->DrawFrameAt(dc, k, {0, 0});
        dc.Flush();
        for (int x = 0; x < 6; ++x) {
            const QRgb want = x == k ? kGreen : kRed;
            EXPECT_EQ(At(out, x, 1), want) << k << " " << x;
        }
        EXPECT_EQ(list->Flic->CurrentFrame(), k);
    }
    // The transparent frame's copy leaves the reader's picture (the next delta's base) untouched.
    EXPECT_EQ(list->Flic->FrameDib()->Colors()[0].rgbRed, 0);
    auto first = LoadAnimationFirstFrame("", nullptr);
    EXPECT_EQ(first, nullptr);
    TFile f;
    f.OpenNative(path, TFile::ReadOnly);
    TAnimatedBmpHeader h;
    auto dib = ReadAnimationFirstFrame(f, &h);
    ASSERT_NE(dib, nullptr);
    EXPECT_EQ(dib->Row(1)[0], 2);
    EXPECT_EQ(int(h.FrameCount), 4);
}

TEST(BitmapList, GifImportKeepsLoopsAndCapsImages) {
    // Three 2×2 images on a 3×3 screen; the second at (1, 1); NETSCAPE loop 0.
    const std::string path = TempDir() + "/three.gif";
    std::FILE* f = std::fopen(path.c_str(), "wb");
    ASSERT_NE(f, nullptr);
    img::TGifWriter w;
    w.loopCount = 0;
    auto screen = Pic(3, 3, [](int, int) { return 3; });
    ASSERT_GE(w.WriteHeader(f, 3, 3, 8, screen.get()), 0);
    for (int k = 0; k < 3; ++k) {
        auto p = Pic(2, 2, [k](int, int) { return 1 + k % 2; });
        img::TGifFrame fr;
        fr.imageWidth = fr.imageHeight = 2;
        fr.imageLeft = fr.imageTop = k == 1 ? 1 : 0;
        fr.delay = 70;
        ASSERT_TRUE(w.WriteGraphicControl(f, fr, p.get()));
        ASSERT_TRUE(w.WriteImage(f, fr, p.get()));
    }
    ASSERT_TRUE(w.WriteTrailer(f));
    std::fclose(f);
    TAnimatedBmpList list(nullptr, plat::TPoint{0, 0});
    std::string data = ReadAll(path);
    img::TByteFile file(std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(data.data()), data.size()));
    EXPECT_EQ(ImportGifFrames(list, file), 3);
    EXPECT_EQ(int(list.Header.LoopCount), -1);
    EXPECT_EQ(int(list.Header.Width), 3);
    EXPECT_EQ(list.NodeCount(), 3);
    EXPECT_EQ(int(list.GetFrameInfo(1)->X), 1);
    EXPECT_EQ(int(list.GetFrameInfo(1)->Delay), 70);
    EXPECT_EQ(list.GetFrameDib(1)->Width(), 2);
    TAnimatedBmpList capped(nullptr, plat::TPoint{0, 0});
    EXPECT_EQ(ImportGifFrames(capped, file, 2), 2);
    EXPECT_EQ(int(capped.Header.FrameCount), 2);
}

// Each image is cut out of the screen-sized picture at its own place: rows from
// the top are red, then green; an image reaching past the screen's right edge
// keeps the part on the screen.
TEST(BitmapList, GifImportCutsEachImageOutOfTheScreen) {
    struct Case {
        const char* name;
        int left, top, width, height;
        int cutWidth;
    };
    const Case cases[] = {
        {"top left", 0, 0, 2, 2, 2},         {"bottom right", 2, 2, 2, 2, 2}, {"top rows", 1, 0, 2, 2, 2},
        {"bottom rows", 0, 2, 3, 2, 3},      {"middle", 1, 1, 2, 2, 2},       {"past the right edge", 3, 1, 2, 2, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = TempDir() + "/cut.gif";
        std::FILE* f = std::fopen(path.c_str(), "wb");
        ASSERT_NE(f, nullptr);
        img::TGifWriter w;
        auto screen = Pic(4, 4, [](int, int) { return 3; });
        ASSERT_GE(w.WriteHeader(f, 4, 4, 8, screen.get()), 0);
        auto p = Pic(c.width, c.height, [](int, int y) { return 1 + y; });
        img::TGifFrame fr;
        fr.imageWidth = c.width;
        fr.imageHeight = c.height;
        fr.imageLeft = c.left;
        fr.imageTop = c.top;
        fr.delay = 70;
        ASSERT_TRUE(w.WriteGraphicControl(f, fr, p.get()));
        ASSERT_TRUE(w.WriteImage(f, fr, p.get()));
        ASSERT_TRUE(w.WriteTrailer(f));
        std::fclose(f);
        std::string data = ReadAll(path);
        img::TByteFile file(std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(data.data()), data.size()));
        TAnimatedBmpList list(nullptr, plat::TPoint{0, 0});
        ASSERT_EQ(ImportGifFrames(list, file), 1);
        ASSERT_EQ(list.NodeCount(), 1);
        EXPECT_EQ(int(list.GetFrameInfo(0)->X), c.left);
        EXPECT_EQ(int(list.GetFrameInfo(0)->Y), c.top);
        const QImage cut = plat::DibToImage(*list.GetFrameDib(0));
        ASSERT_EQ(cut.width(), c.cutWidth);
        ASSERT_EQ(cut.height(), c.height);
        for (int y = 0; y < c.height; ++y)
            for (int x = 0; x < c.cutWidth; ++x)
                EXPECT_EQ(cut.pixel(x, y) & 0xFFFFFF, y == 0 ? 0xFF0000u : 0x00FF00u) << x << "," << y;
    }
}

// A GIF whose logical screen is past the reader's limit gives no frame and the
// reader's "too large" code, before any picture of the screen's size exists;
// one within it but past 32767 pixels a side is read whole.
TEST(BitmapList, GifImportRefusesAHugeScreenAtOnce) {
    // Header, two-entry global table, then per frame a graphic control block and
    // a 1 x 1 image (LZW minimum 2: clear, 0, end), and the trailer.
    auto gif = [](uint16_t w, uint16_t h) {
        std::string b = "GIF89a";
        for (uint16_t v : {w, h}) b += {char(v & 0xFF), char(v >> 8)};
        b += std::string("\x80\0\0", 3) + std::string("\0\0\0\xFF\xFF\xFF", 6);
        for (int k = 0; k < 3; ++k) {
            b += std::string("\x21\xF9\x04\0\x0A\0\0\0", 8);
            b += std::string("\x2C\0\0\0\0\x01\0\x01\0\0", 10) + std::string("\x02\x02\x44\x01\0", 5);
        }
        return b + "\x3B";
    };
    struct Case { uint16_t w, h; int frames; int error; };
    const Case cases[] = {{20000, 20000, 0, img::kErrMemory}, {65535, 65535, 0, img::kErrMemory}, {64, 48, 3, 0},
                          {40000, 10, 3, 0}};
    for (const Case& c : cases) {
        const std::string data = gif(c.w, c.h);
        img::TByteFile file(std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(data.data()), data.size()));
        TAnimatedBmpList list(nullptr, plat::TPoint{0, 0});
        int error = -1;
        EXPECT_EQ(ImportGifFrames(list, file, kMaxGifImportImages, &error), c.frames) << c.w;
        EXPECT_EQ(error, c.error) << c.w;
        EXPECT_EQ(list.NodeCount(), c.frames) << c.w;
        if (!c.frames) continue;
        // A screen wider than the header's 16-bit field keeps its width in the area.
        EXPECT_EQ(list.Area.Width(), c.w);
        EXPECT_EQ(int(list.Header.Width), std::min<int>(c.w, 0x7FFF));
    }
}

// The budget's two kinds of bitmaps: kept frames fill at most half of it and
// leave room for one more bitmap of their size; needed ones take any part.
TEST(ComposeBudget, KeptFramesLeaveRoomForTheShownOnes) {
    struct Step { bool kept; size_t bytes; bool taken; size_t used; };
    const Step steps[] = {
        {true, 30, true, 30},    {true, 20, true, 50},  // kept: 50 of 100
        {true, 1, false, 50},                           // past half the budget
        {false, 40, true, 90},   {false, 11, false, 90}, {false, 10, true, 100},
    };
    TComposeBudget b(100);
    for (const Step& s : steps) {
        EXPECT_EQ(s.kept ? b.TakeKept(s.bytes) : b.TakeNeeded(s.bytes), s.taken) << s.bytes;
        EXPECT_EQ(b.Used(), s.used) << s.bytes;
    }
    b.Give(30, true);
    EXPECT_EQ(b.Kept(), 20u);
    // A kept frame must leave the room of one more: 70 used, 30 free.
    EXPECT_FALSE(b.TakeKept(16));
    EXPECT_TRUE(b.TakeKept(15));
    {
        TComposeBudget small(1000);
        TChargedBitmap bmp(&small);
        EXPECT_EQ(bmp.Make(20, 10, QImage::Format_RGB32, false), TComposeShortage::None);
        EXPECT_EQ(small.Used(), 800u);
        EXPECT_EQ(TChargedBitmap(&small).Make(20, 10, QImage::Format_RGB32, false), TComposeShortage::Budget);
        bmp.Reset();
        EXPECT_EQ(small.Used(), 0u);
    }
}

// Six 2 x 2 frames side by side in a 12 x 4 area over grey: each frame's left
// column is the key colour (black), its right one red; odd frames are
// transparent. The frames kept depend on the budget; the others are composed
// when shown, and every frame shows as often as it is shown, without the
// budget ever passing its limit. Too small a budget draws nothing.
TEST(BitmapList, FramesBeyondTheBudgetAreComposedWhenShown) {
    auto pic = Pic(2, 2, [](int x, int) { return x == 0 ? 0 : 1; });
    std::vector<TAnimFrameOut> fr;
    for (int k = 0; k < 6; ++k) fr.push_back({Rec(2 * k, 1, uint8_t(k % 2)), pic.get()});
    const std::string path = WriteList("budget.abp", false, Header(12, 4), fr);
    const size_t area = 12 * 4 * 4;
    struct Case { size_t limit; int kept; bool drawn; };
    const Case cases[] = {{area * 20, 6, true}, {area * 6, 3, true}, {area * 2, 0, true}, {area, 0, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.limit / area);
        TComposeBudget budget(c.limit);
        {
            Surface s;
            auto list = Open(s, path);
            ASSERT_EQ(list->NodeCount(), 6);
            list->SetBudget(&budget);
            list->Prepare(nullptr, true);
            int kept = 0;
            for (auto& n : list->Nodes) kept += n->Composed.IsKept();
            EXPECT_EQ(kept, c.kept);
            QImage out(12, 4, QImage::Format_RGB32);
            for (int k : {0, 1, 2, 3, 4, 5, 5, 0, 3, 1}) {
                out.fill(Qt::white);
                plat::TDC dc(out);
                EXPECT_EQ(list->DrawFrameAt(dc, k, {0, 0}), c.drawn) << k;
                dc.Flush();
                EXPECT_LE(budget.Used(), c.limit);
                if (!c.drawn) {
                    EXPECT_EQ(list->Shortage, TComposeShortage::Budget);
                    EXPECT_EQ(At(out, 0, 0), kWhite);
                    continue;
                }
                for (int j = 0; j < 6; ++j) {
                    const QRgb left = j != k || k % 2 ? kGrey : 0u;
                    EXPECT_EQ(At(out, 2 * j, 1), left) << k << " " << j;
                    EXPECT_EQ(At(out, 2 * j + 1, 1), j == k ? kRed : kGrey) << k << " " << j;
                }
                EXPECT_EQ(At(out, 2 * k + 1, 0), kGrey) << k;
            }
        }
        EXPECT_EQ(budget.Used(), 0u);
    }
}

// An area wider than 4096 pixels is read and drawn as its header gives it.
TEST(BitmapList, WideAreaIsDrawn) {
    auto pic = Pic(2, 2, [](int, int) { return 1; });
    const std::string path = WriteList("wide.abp", false, Header(5000, 40), {{Rec(4990, 30, 0), pic.get()}});
    Surface s;
    auto list = Open(s, path);
    ASSERT_EQ(list->NodeCount(), 1);
    list->Prepare(nullptr, true);
    QImage out(5000, 40, QImage::Format_RGB32);
    out.fill(Qt::white);
    plat::TDC dc(out);
    EXPECT_TRUE(list->DrawFrameAt(dc, 0, {0, 0}));
    dc.Flush();
    EXPECT_EQ(At(out, 4991, 31), kRed);
    EXPECT_EQ(At(out, 4999, 39), 0u);  // beyond the surface the capture gives black
    EXPECT_EQ(At(out, 10, 10), kGrey);
}

// A GIF's pictures are held while the budget allows; the others are decoded from
// the file again when shown (the first one too), and each shows its own image,
// the transparent one over the background, as often as it is shown.
TEST(BitmapList, GifPicturesBeyondTheBudgetAreDecodedWhenShown) {
    // Five 8 x 4 images filling the screen: image k is colour 1 (red) or 2 (green)
    // with one column of key (index 0) at x = k; image 3 is transparent.
    const std::string path = TempDir() + "/decoded.gif";
    std::FILE* f = std::fopen(path.c_str(), "wb");
    ASSERT_NE(f, nullptr);
    img::TGifWriter w;
    auto screen = Pic(8, 4, [](int, int) { return 3; });
    ASSERT_GE(w.WriteHeader(f, 8, 4, 8, screen.get()), 0);
    for (int k = 0; k < 5; ++k) {
        auto p = Pic(8, 4, [k](int x, int) { return x == k ? 0 : 1 + k % 2; });
        img::TGifFrame fr;
        fr.imageWidth = 8;
        fr.imageHeight = 4;
        fr.delay = 40 + 10 * k;
        fr.transparent = k == 3;
        fr.transparentIndex = 0;
        ASSERT_TRUE(w.WriteGraphicControl(f, fr, p.get()));
        ASSERT_TRUE(w.WriteImage(f, fr, p.get()));
    }
    ASSERT_TRUE(w.WriteTrailer(f));
    std::fclose(f);
    const std::string data = ReadAll(path);
    struct Case { size_t limit; int fromSource; };
    const Case cases[] = {{size_t(1) << 20, 0}, {4096, 4}, {1024, 5}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.limit);
        TComposeBudget budget(c.limit);
        {
            Surface s;
            TAnimatedBmpList list(&s, plat::TPoint{0, 0});
            list.SetBudget(&budget);
            img::TByteFile file(std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(data.data()), data.size()));
            ASSERT_EQ(ImportGifFrames(list, file), 5);
            int fromSource = 0;
            for (auto& n : list.Nodes) fromSource += n->FromSource;
            EXPECT_EQ(fromSource, c.fromSource);
            list.Prepare(nullptr, true);
            QImage out(8, 4, QImage::Format_RGB32);
            for (int k : {0, 1, 2, 3, 4, 4, 3, 0}) {
                out.fill(Qt::white);
                plat::TDC dc(out);
                EXPECT_TRUE(list.DrawFrameAt(dc, k, {0, 0})) << k;
                dc.Flush();
                EXPECT_LE(budget.Used(), c.limit);
                EXPECT_EQ(int(list.GetFrameInfo(k)->Delay), 40 + 10 * k);
                for (int x = 0; x < 8; ++x) {
                    const QRgb want = x != k ? (k % 2 ? kGreen : kRed) : k == 3 ? kGrey : 0u;
                    EXPECT_EQ(At(out, x, 2), want) << k << " " << x;
                }
            }
        }
        EXPECT_EQ(budget.Used(), 0u);
    }
}
