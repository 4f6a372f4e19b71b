// Kinds 3 and 10 on a book whose timed messages wait in a queue the test
// delivers by hand, drawing into a back buffer of known pixels.
#include <gtest/gtest.h>

#include <QImage>

#include "core/BookStruct.h"
#include "core/DrawInfo.h"
#include "core/SysTimeManager.h"
#include "foundation/File.h"
#include "gdi/Gdi.h"
#include "images/AnimatedBmpList.h"
#include "images/Flic.h"
#include "images/objects/AnimationObjects.h"
#include "images/tests/AnimTestUtil.h"
#include "objects/DocumentHost.h"

namespace {

class AnimHost : public TDocumentHost {
public:
    AnimHost() : page(60, 40, QImage::Format_RGB32) {
        page.fill(QColor(80, 80, 80));
        SetDocumentHost(this);
        book.TimeManager = &queue;
    }
    ~AnimHost() override {
        book.TimeManager = nullptr;
        SetDocumentHost(nullptr);
    }
    bool BookOpen() override { return true; }
    void ResolveMediaPath(std::string&) override {}
    void PostToBook(TSysTimeManagerMsg& msg) override {
        msg.Receiver = &book;
        if (msg.Kind == kEvPlayEnded) ++ended;
        queue.PostNow(msg);
    }
    std::unique_ptr<plat::TDC> PageClientDC(TObjectWindow*) override { return std::make_unique<plat::TDC>(page); }
    plat::TPoint ScrollOrigin(TObjectWindow*) override { return {0, 0}; }

    // Delivers the next frame message through the book; false when none waits.
    bool Deliver() {
        for (int kind : {kEvABPFrame, kEvFLXFrame}) {
            int start = 0;
            TSysTimeManagerMsg m;
            if (queue.FindNext(kind, start, m)) {
                queue.RemoveObjectMsgs(m.Param1);
                lastDelay = m.Delay;
                book.HandleMessage(&queue, m);
                return true;
            }
        }
        return false;
    }
    bool Waiting(int kind) const { return queue.HasKind(kind); }
    QRgb Probe(int x, int y) const { return page.pixel(x, y) & 0xFFFFFF; }

    TBookStruct book;
    TSysTimeManager queue;
    QImage page;
    int ended = 0;
    int32_t lastDelay = -1;
};

TObjectInfo Info(int16_t kind, int32_t id, TRect r, int32_t style = 0) {
    TObjectInfo info;
    info.Header.Kind = kind;
    info.Header.Id = id;
    info.Geometry.Rect = r;
    info.Style.Flags = style;
    return info;
}

// Frame k of a test animation: a 4×4 picture of one colour (entries 1, 2, 3: red, green, blue).
std::unique_ptr<plat::TDib> Colour(int k) {
    auto d = Picture256(4, 4, [k](int, int) { return 1 + k % 3; });
    d->Colors()[1] = {0, 0, 255, 0};
    d->Colors()[2] = {0, 255, 0, 0};
    d->Colors()[3] = {255, 0, 0, 0};
    return d;
}
constexpr QRgb kSeq[] = {0xFF0000, 0x00FF00, 0x0000FF};

std::string AbpFile(const std::string& name, int32_t loop) {
    std::vector<std::unique_ptr<plat::TDib>> pics;
    std::vector<TAnimFrameOut> fr;
    for (int k = 0; k < 3; ++k) {
        pics.push_back(Colour(k));
        TAnimatedBmpFrameInfo info;
        info.Transparent = 0;
        info.Delay = 20 + k;
        fr.push_back({info, pics.back().get()});
    }
    TAnimatedBmpHeader h;
    h.Width = h.Height = 4;
    h.LoopCount = loop;
    TFile f;
    f.OpenNative(TempDir() + "/" + name, TFile::ReadWrite | TFile::Create | TFile::Truncate);
    EXPECT_TRUE(WriteAbpFile(f, h, fr));
    qputenv("QMV_DRIVE_T", QByteArray::fromStdString(TempDir()));
    return "T:\\" + name;
}

std::unique_ptr<TABPObject> Abp(AnimHost& host, const std::string& file, int32_t id = 7) {
    auto* d = new TABPData();
    d->FileName = file;
    auto o = std::make_unique<TABPObject>(nullptr, Info(10, id, {10, 10, 14, 14}), d);
    // First paint captures the background and shows frame 0.
    plat::TDC dc(host.page);
    TObjectDrawInfo info;
    info.Dc = &dc;
    o->Paint(info);
    return o;
}

// Colours shown at the probe while the frame messages run (at most n). A bitmap
// list shows a frame exactly when it schedules the next one.
std::vector<QRgb> Frames(AnimHost& host, int n, bool list = true) {
    std::vector<QRgb> seen;
    while (int(seen.size()) < n && host.Deliver())
        if (!list || host.Waiting(kEvABPFrame)) seen.push_back(host.Probe(11, 11));
    return seen;
}

std::vector<QRgb> Seq(std::initializer_list<int> ks) {
    std::vector<QRgb> out;
    for (int k : ks) out.push_back(kSeq[k]);
    return out;
}

}  // namespace

TEST(ABPObject, LoopsRunsAndStops) {
    AnimHost host;
    // Loop count 2: 0,1,2,0,1,2, then stopped at index 0 with one event 13.
    auto two = Abp(host, AbpFile("two.abp", 2));
    ASSERT_TRUE(two->List);
    EXPECT_EQ(two->GetLength(), 3);
    two->MediaCommand(0, 0);
    EXPECT_EQ(Frames(host, 20), Seq({0, 1, 2, 0, 1, 2}));
    EXPECT_EQ(host.ended, 1);
    EXPECT_FALSE(two->Playing);
    EXPECT_EQ(two->FrameIndex, 0);
    two->MediaCommand(1, 0);

    // Loop count 3, stopped in the second pass: the next play runs two more passes.
    auto three = Abp(host, AbpFile("three.abp", 3), 8);
    three->MediaCommand(0, 0);
    EXPECT_EQ(Frames(host, 4).size(), 4u);
    three->MediaCommand(1, 0);
    EXPECT_FALSE(host.Waiting(kEvABPFrame));
    three->MediaCommand(0, 0);
    EXPECT_EQ(Frames(host, 20).size(), 6u);
    EXPECT_EQ(host.ended, 2);

    // Loop count 0 never shows a frame; -1 runs on.
    auto zero = Abp(host, AbpFile("zero.abp", 0), 9);
    host.page.setPixel(11, 11, 0x123456);
    zero->MediaCommand(0, 0);
    EXPECT_FALSE(host.Waiting(kEvABPFrame));
    EXPECT_EQ(host.Probe(11, 11), 0x123456u);
    EXPECT_FALSE(zero->Playing);
    EXPECT_EQ(host.ended, 3);
    auto endless = Abp(host, AbpFile("endless.abp", -1), 10);
    endless->MediaCommand(0, 0);
    EXPECT_EQ(Frames(host, 10).size(), 10u);
    EXPECT_EQ(host.lastDelay, 22);  // the message after frame 2 waits frame 2's delay
    endless->MediaCommand(1, 0);
}

TEST(ABPObject, PauseResumeSeekAndReload) {
    AnimHost host;
    auto o = Abp(host, AbpFile("pause.abp", -1));
    o->MediaCommand(0, 0);
    EXPECT_EQ(Frames(host, 2), Seq({0, 1}));
    o->MediaCommand(0, 0);  // play while playing: nothing
    o->MediaCommand(2, 0);
    EXPECT_TRUE(o->Paused);
    EXPECT_FALSE(host.Waiting(kEvABPFrame));
    o->MediaCommand(0, 0);  // continues at frame 2
    EXPECT_EQ(host.Probe(11, 11), kSeq[2]);
    o->MediaCommand(1, 0);
    // Seek past the end while stopped: nothing drawn, index kept; play starts at 0.
    host.page.setPixel(11, 11, 0x123456);
    o->MediaCommand(7, 50);
    EXPECT_EQ(o->GetPosition(), 50);
    EXPECT_EQ(host.Probe(11, 11), 0x123456u);
    o->MediaCommand(0, 0);
    EXPECT_EQ(Frames(host, 1), Seq({0}));
    o->MediaCommand(1, 0);
    // Event 20 reloads the animation and asks for a new background.
    const TAnimatedBmpList* before = o->List.get();
    ABPInfo* entry = host.book.FindABPInfo(o.get());
    ASSERT_NE(entry, nullptr);
    entry->Flag = 0;
    TSysTimeManagerMsg m;
    m.Receiver = &host.book;
    m.Kind = 20;
    host.book.HandleMessage(&host.queue, m);
    EXPECT_NE(o->List.get(), before);
    EXPECT_EQ(entry->Flag, 1);
    // A message whose object is gone is dropped.
    const uint32_t handle = o->Handle();
    o->MediaCommand(0, 0);
    o.reset();
    EXPECT_EQ(host.book.FindABPInfo(nullptr), nullptr);
    m.Kind = kEvABPFrame;
    m.Sender = handle;
    host.book.HandleMessage(&host.queue, m);
}

namespace {

std::string FlcFile(const std::string& name, int frames) {
    std::vector<std::unique_ptr<plat::TDib>> pics;
    for (int k = 0; k < frames; ++k) pics.push_back(Colour(k));
    TFLX w;
    EXPECT_TRUE(w.Create(TempDir() + "/" + name, 30, pics[0].get(), true));
    for (int k = 1; k < frames; ++k) EXPECT_TRUE(w.AppendFrame(pics[size_t(k)].get()));
    EXPECT_TRUE(w.FinishWriting(pics[0].get()));
    qputenv("QMV_DRIVE_T", QByteArray::fromStdString(TempDir()));
    return "T:\\" + name;
}

std::unique_ptr<TFLXObject> Flx(const std::string& file, uint16_t options = 0, int32_t id = 5) {
    auto* d = new TFLXData();
    d->FileName = file;
    d->Options = options;
    return std::make_unique<TFLXObject>(nullptr, Info(3, id, {10, 10, 14, 14}), d);
}

}  // namespace

TEST(FLXObject, PlaysAtTheFileSpeedAndEndsOnce) {
    AnimHost host;
    auto o = Flx(FlcFile("three.flc", 3));
    ASSERT_TRUE(o->Player && o->Player->Valid());
    EXPECT_EQ(o->GetLength(), 3);
    o->MediaCommand(0, 0);
    EXPECT_EQ(host.Probe(11, 11), kSeq[0]);
    EXPECT_EQ(Frames(host, 10, false), Seq({1, 2}));
    EXPECT_EQ(host.lastDelay, 30);
    EXPECT_EQ(host.ended, 1);
    EXPECT_FALSE(o->Playing);
    // Looping never ends.
    auto loop = Flx(FlcFile("loop.flc", 3), kFlxLoop, 6);
    loop->MediaCommand(0, 0);
    EXPECT_EQ(Frames(host, 7, false), Seq({1, 2, 0, 1, 2, 0, 1}));
    EXPECT_EQ(host.ended, 1);
    loop->MediaCommand(1, 0);
    EXPECT_FALSE(host.Waiting(kEvFLXFrame));
}

TEST(FLXObject, PauseStopHiddenAndInvalidPlayers) {
    AnimHost host;
    auto o = Flx(FlcFile("four.flc", 4));
    o->MediaCommand(0, 0);
    EXPECT_EQ(Frames(host, 1, false), Seq({1}));
    // Pause, then play: no rewind.
    o->MediaCommand(2, 0);
    o->MediaCommand(0, 0);
    EXPECT_EQ(host.Probe(11, 11), kSeq[1]);
    EXPECT_EQ(Frames(host, 1, false), Seq({2}));
    // Stop, then play: from the first frame.
    o->MediaCommand(1, 0);
    o->MediaCommand(0, 0);
    EXPECT_EQ(host.Probe(11, 11), kSeq[0]);
    // Hidden while playing: the run ends as a pause and the next play continues.
    o->Visible = false;
    EXPECT_TRUE(host.Deliver());
    EXPECT_FALSE(o->Playing);
    EXPECT_TRUE(o->Paused);
    EXPECT_FALSE(host.Waiting(kEvFLXFrame));
    o->Visible = true;
    o->MediaCommand(0, 0);
    EXPECT_TRUE(o->Playing);
    EXPECT_EQ(Frames(host, 1, false), Seq({1}));
    o->MediaCommand(4, 0);  // to the end
    EXPECT_EQ(host.Probe(11, 11), kSeq[0]);  // frame 4 of 4 is Colour(3) = red
    EXPECT_FALSE(o->Playing);
    // An invalid player schedules nothing and ends the play at once.
    auto bad = Flx("T:\\missing.flc", 0, 9);
    ASSERT_TRUE(bad->Player);
    const int ended = host.ended;
    bad->MediaCommand(0, 0);
    EXPECT_FALSE(host.Waiting(kEvFLXFrame));
    EXPECT_EQ(host.ended, ended + 1);
    EXPECT_FALSE(bad->Playing);
    // Empty content drops the player and keeps the rectangle.
    o->SetContent("");
    EXPECT_EQ(o->Player, nullptr);
    EXPECT_EQ(o->Info.Geometry.Rect.Width(), 4);
}
