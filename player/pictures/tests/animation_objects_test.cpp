// Kinds 3 and 10 on a book whose timed messages wait in a queue the test
// delivers by hand, drawing into a back buffer of known pixels.
#include <gtest/gtest.h>

#include <QImage>
#include <algorithm>
#include <cstring>
#include <functional>

#include "core/BookEvent.h"
#include "core/BookStruct.h"
#include "core/DrawInfo.h"
#include "core/ObjectKind.h"
#include "core/SysTimeManager.h"
#include "foundation/File.h"
#include "gdi/Gdi.h"
#include "drawing/AnimatedBmpList.h"
#include "drawing/Flic.h"
#include "pictures/AnimationObjects.h"
#include "drawing/tests/AnimTestUtil.h"
#include "objects/DocumentHost.h"
#include "sys/Clock.h"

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
        if (msg.Kind == BookEvent::PlayEnded) ++ended;
        if (ticked)
            queue.Post(msg);
        else
            queue.PostNow(msg);
    }
    // Without a scroll the page and the window's client area are one image.
    std::unique_ptr<plat::TDC> PageClientDC(TObjectWindow*) override {
        return std::make_unique<plat::TDC>(client.isNull() ? page : client);
    }
    plat::TPoint ScrollOrigin(TObjectWindow*) override { return scroll; }

    // Delivers the next frame message through the book when it falls due; false when none waits.
    bool Deliver() {
        for (int kind : {BookEvent::ABPFrame, BookEvent::FLXFrame}) {
            int start = 0;
            TSysTimeManagerMsg m;
            if (queue.FindNext(kind, start, m)) {
                queue.RemoveObjectMsgs(m.Param1);
                clock.AdvanceTo(uint64_t(m.TimeStamp) + uint64_t(std::max(m.Delay, 0)));
                lastDelay = m.Delay;
                book.HandleMessage(&queue, m);
                return true;
            }
        }
        return false;
    }
    bool Waiting(int kind) const { return queue.HasKind(kind); }
    QRgb Probe(int x, int y) const { return page.pixel(x, y) & 0xFFFFFF; }

    plat::FakeClock clock{1000};
    TBookStruct book;
    TSysTimeManager queue;
    // Messages go through the engine's own queues and ticks.
    bool ticked = false;
    QImage page;
    // The window's client area when the page is scrolled by `scroll`.
    QImage client;
    plat::TPoint scroll{0, 0};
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
    auto o = std::make_unique<TABPObject>(nullptr, Info(ObjectKind::ABP, id, {10, 10, 14, 14}), d);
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
        if (!list || host.Waiting(BookEvent::ABPFrame)) seen.push_back(host.Probe(11, 11));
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
    two->MediaCommand(TMediaCommand::Play, 0);
    EXPECT_EQ(Frames(host, 20), Seq({0, 1, 2, 0, 1, 2}));
    EXPECT_EQ(host.ended, 1);
    EXPECT_FALSE(two->Playing);
    EXPECT_EQ(two->FrameIndex, 0);
    two->MediaCommand(TMediaCommand::Stop, 0);

    // Loop count 3, stopped in the second pass: the next play runs two more passes.
    auto three = Abp(host, AbpFile("three.abp", 3), 8);
    three->MediaCommand(TMediaCommand::Play, 0);
    EXPECT_EQ(Frames(host, 4).size(), 4u);
    three->MediaCommand(TMediaCommand::Stop, 0);
    EXPECT_FALSE(host.Waiting(BookEvent::ABPFrame));
    three->MediaCommand(TMediaCommand::Play, 0);
    EXPECT_EQ(Frames(host, 20).size(), 6u);
    EXPECT_EQ(host.ended, 2);

    // Loop count 0 never shows a frame; -1 runs on.
    auto zero = Abp(host, AbpFile("zero.abp", 0), 9);
    host.page.setPixel(11, 11, 0x123456);
    zero->MediaCommand(TMediaCommand::Play, 0);
    EXPECT_FALSE(host.Waiting(BookEvent::ABPFrame));
    EXPECT_EQ(host.Probe(11, 11), 0x123456u);
    EXPECT_FALSE(zero->Playing);
    EXPECT_EQ(host.ended, 3);
    auto endless = Abp(host, AbpFile("endless.abp", -1), 10);
    endless->MediaCommand(TMediaCommand::Play, 0);
    EXPECT_EQ(Frames(host, 10).size(), 10u);
    EXPECT_EQ(host.lastDelay, 22);  // the message after frame 2 waits frame 2's delay
    endless->MediaCommand(TMediaCommand::Stop, 0);
}

TEST(ABPObject, PauseResumeSeekAndReload) {
    AnimHost host;
    auto o = Abp(host, AbpFile("pause.abp", -1));
    o->MediaCommand(TMediaCommand::Play, 0);
    EXPECT_EQ(Frames(host, 2), Seq({0, 1}));
    o->MediaCommand(TMediaCommand::Play, 0);  // play while playing: nothing
    o->MediaCommand(TMediaCommand::Pause, 0);
    EXPECT_TRUE(o->Paused);
    EXPECT_FALSE(host.Waiting(BookEvent::ABPFrame));
    o->MediaCommand(TMediaCommand::Play, 0);  // continues at frame 2
    EXPECT_EQ(host.Probe(11, 11), kSeq[2]);
    o->MediaCommand(TMediaCommand::Stop, 0);
    // Seek past the end while stopped: nothing drawn, index kept; play starts at 0.
    host.page.setPixel(11, 11, 0x123456);
    o->MediaCommand(TMediaCommand::SeekPlay, 50);
    EXPECT_EQ(o->GetPosition(), 50);
    EXPECT_EQ(host.Probe(11, 11), 0x123456u);
    o->MediaCommand(TMediaCommand::Play, 0);
    EXPECT_EQ(Frames(host, 1), Seq({0}));
    o->MediaCommand(TMediaCommand::Stop, 0);
    // Event 20 reloads the animation and asks for a new background.
    const TAnimatedBmpList* before = o->List.get();
    ABPInfo* entry = host.book.FindABPInfo(o.get());
    ASSERT_NE(entry, nullptr);
    entry->Flag = 0;
    TSysTimeManagerMsg m;
    m.Receiver = &host.book;
    m.Kind = BookEvent::Refresh;
    host.book.HandleMessage(&host.queue, m);
    EXPECT_NE(o->List.get(), before);
    EXPECT_EQ(entry->Flag, 1);
    // A message whose object is gone is dropped.
    const uint32_t handle = o->Handle();
    o->MediaCommand(TMediaCommand::Play, 0);
    o.reset();
    EXPECT_EQ(host.book.FindABPInfo(nullptr), nullptr);
    m.Kind = BookEvent::ABPFrame;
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
    return std::make_unique<TFLXObject>(nullptr, Info(ObjectKind::Animation, id, {10, 10, 14, 14}), d);
}

}  // namespace

TEST(FLXObject, PlaysAtTheFileSpeedAndEndsOnce) {
    AnimHost host;
    auto o = Flx(FlcFile("three.flc", 3));
    ASSERT_TRUE(o->Player && o->Player->Valid());
    EXPECT_EQ(o->GetLength(), 3);
    o->MediaCommand(TMediaCommand::Play, 0);
    EXPECT_EQ(host.Probe(11, 11), kSeq[0]);
    EXPECT_EQ(Frames(host, 10, false), Seq({1, 2}));
    EXPECT_EQ(host.lastDelay, 30);
    EXPECT_EQ(host.ended, 1);
    EXPECT_FALSE(o->Playing);
    // Looping never ends.
    auto loop = Flx(FlcFile("loop.flc", 3), kFlxLoop, 6);
    loop->MediaCommand(TMediaCommand::Play, 0);
    EXPECT_EQ(Frames(host, 7, false), Seq({1, 2, 0, 1, 2, 0, 1}));
    EXPECT_EQ(host.ended, 1);
    loop->MediaCommand(TMediaCommand::Stop, 0);
    EXPECT_FALSE(host.Waiting(BookEvent::FLXFrame));
}

TEST(FLXObject, PauseStopHiddenAndInvalidPlayers) {
    AnimHost host;
    auto o = Flx(FlcFile("four.flc", 4));
    o->MediaCommand(TMediaCommand::Play, 0);
    EXPECT_EQ(Frames(host, 1, false), Seq({1}));
    // Pause, then play: no rewind.
    o->MediaCommand(TMediaCommand::Pause, 0);
    o->MediaCommand(TMediaCommand::Play, 0);
    EXPECT_EQ(host.Probe(11, 11), kSeq[1]);
    EXPECT_EQ(Frames(host, 1, false), Seq({2}));
    // Stop, then play: from the first frame.
    o->MediaCommand(TMediaCommand::Stop, 0);
    o->MediaCommand(TMediaCommand::Play, 0);
    EXPECT_EQ(host.Probe(11, 11), kSeq[0]);
    // Hidden while playing: the frames stop, the object stays playing, so play and
    // resume are ignored once it shows again, until a stop clears the state.
    EXPECT_EQ(Frames(host, 1, false), Seq({1}));
    o->Visible = false;
    EXPECT_TRUE(host.Deliver());
    EXPECT_TRUE(o->Playing);
    EXPECT_FALSE(o->Paused);
    EXPECT_FALSE(host.Waiting(BookEvent::FLXFrame));
    o->Visible = true;
    for (TMediaCommand c : {TMediaCommand::Play, TMediaCommand::Resume}) {
        o->MediaCommand(c, 0);
        EXPECT_FALSE(host.Waiting(BookEvent::FLXFrame));
        EXPECT_EQ(o->GetPosition(), 1);
    }
    o->MediaCommand(TMediaCommand::Stop, 0);
    o->MediaCommand(TMediaCommand::Play, 0);
    EXPECT_TRUE(o->Playing);
    EXPECT_EQ(host.Probe(11, 11), kSeq[0]);
    EXPECT_EQ(Frames(host, 1, false), Seq({1}));
    // To start and to end clear it too.
    for (TMediaCommand clear : {TMediaCommand::ToStart, TMediaCommand::ToEnd}) {
        o->MediaCommand(TMediaCommand::Stop, 0);
        o->MediaCommand(TMediaCommand::Play, 0);
        o->Visible = false;
        EXPECT_TRUE(host.Deliver());
        o->Visible = true;
        o->MediaCommand(TMediaCommand::Play, 0);
        EXPECT_FALSE(host.Waiting(BookEvent::FLXFrame));
        o->MediaCommand(clear, 0);
        EXPECT_FALSE(o->Playing);
        o->MediaCommand(TMediaCommand::Play, 0);
        EXPECT_TRUE(host.Waiting(BookEvent::FLXFrame));
    }
    o->MediaCommand(TMediaCommand::ToEnd, 0);  // to the end
    EXPECT_EQ(host.Probe(11, 11), kSeq[0]);  // frame 4 of 4 is Colour(3) = red
    EXPECT_FALSE(o->Playing);
    // An invalid player schedules nothing and ends the play at once.
    auto bad = Flx("T:\\missing.flc", 0, 9);
    ASSERT_TRUE(bad->Player);
    const int ended = host.ended;
    bad->MediaCommand(TMediaCommand::Play, 0);
    EXPECT_FALSE(host.Waiting(BookEvent::FLXFrame));
    EXPECT_EQ(host.ended, ended + 1);
    EXPECT_FALSE(bad->Playing);
    // Empty content drops the player and keeps the rectangle.
    o->SetContent("");
    EXPECT_EQ(o->Player, nullptr);
    EXPECT_EQ(o->Info.Geometry.Rect.Width(), 4);
}

namespace {

// Offsets of the frames of a FLIC file's bytes (from the first frame on).
std::vector<size_t> FrameOffsets(const std::string& bytes) {
    std::vector<size_t> out;
    for (size_t pos = 128; pos + 16 <= bytes.size();) {
        out.push_back(pos);
        uint32_t size = 0;
        std::memcpy(&size, bytes.data() + pos, 4);
        if (size < 16) break;
        pos += size;
    }
    return out;
}

std::string Rewritten(const std::string& name, const std::string& bytes) {
    TFile f;
    EXPECT_TRUE(f.OpenNative(TempDir() + "/" + name, TFile::ReadWrite | TFile::Create | TFile::Truncate));
    EXPECT_EQ(f.Write(bytes.data(), bytes.size()), int64_t(bytes.size()));
    return "T:\\" + name;
}

}  // namespace

TEST(FLXObject, DamagedFramesEndTheRunOrGoOn) {
    AnimHost host;
    const std::string good = ReadAll(TempDir() + "/" + FlcFile("whole.flc", 4).substr(3));
    const std::vector<size_t> at = FrameOffsets(good);
    ASSERT_EQ(at.size(), 5u);  // four frames and the ring frame
    // Cut inside frame 2: the step to it fails, the run ends with one event 13 and the picture stays.
    auto cut = Flx(Rewritten("cut.flc", good.substr(0, at[2] + 20)), 0, 11);
    cut->MediaCommand(TMediaCommand::Play, 0);
    EXPECT_EQ(Frames(host, 10, false), Seq({1, 1}));
    EXPECT_EQ(host.ended, 1);
    EXPECT_FALSE(cut->Playing);
    EXPECT_FALSE(host.Waiting(BookEvent::FLXFrame));
    EXPECT_EQ(cut->GetPosition(), 1);
    // Looping does not go past a frame that fails either.
    auto cutLoop = Flx(Rewritten("cutloop.flc", good.substr(0, at[2] + 20)), kFlxLoop, 12);
    cutLoop->MediaCommand(TMediaCommand::Play, 0);
    EXPECT_EQ(Frames(host, 10, false).size(), 2u);
    EXPECT_EQ(host.ended, 2);
    cut->MediaCommand(TMediaCommand::Stop, 0);
    cutLoop->MediaCommand(TMediaCommand::Stop, 0);
    // Frame 1's chunk runs past its frame: the chunk is dropped, the frame counts and frame 2 decodes.
    std::string over = good;
    over[at[1] + 16 + 2] = 0x10;
    auto chunk = Flx(Rewritten("chunk.flc", over), 0, 13);
    chunk->MediaCommand(TMediaCommand::Play, 0);
    std::vector<int> positions;
    std::vector<QRgb> seen;
    for (int i = 0; i < 10 && host.Deliver(); ++i) {
        positions.push_back(chunk->GetPosition());
        seen.push_back(host.Probe(11, 11));
    }
    EXPECT_EQ(seen, Seq({0, 2, 0}));
    EXPECT_EQ(positions, (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(host.ended, 3);
}

TEST(AnimationTiming, FramesFallDueFromTheStartOfTheRun) {
    // The engine ticks every 7 ms, so each message is delivered up to 6 ms late;
    // 20 frames still last 20 frame times (within one tick).
    struct Case { const char* name; bool list; };
    for (const Case& c : {Case{"FLC", false}, Case{"ABP", true}}) {
        SCOPED_TRACE(c.name);
        AnimHost host;
        host.ticked = true;
        std::unique_ptr<TFLXObject> flc;
        std::unique_ptr<TABPObject> abp;
        auto shown = [&] { return c.list ? abp->Shown * 1000 + abp->FrameIndex : int(flc->GetPosition()); };
        if (c.list) {
            abp = Abp(host, AbpFile("timed.abp", -1));
            abp->MediaCommand(TMediaCommand::Play, 0);
        } else {
            flc = Flx(FlcFile("timed.flc", 3), kFlxLoop);
            flc->MediaCommand(TMediaCommand::Play, 0);
        }
        const uint64_t start = host.clock.NowMs();
        // Frame k of the run falls due at the sum of the delays before it.
        int64_t want = 0;
        std::vector<int64_t> times;
        for (int last = shown(), k = 0; times.size() < 20 && k < 2000; ++k) {
            host.clock.Advance(7);
            host.queue.Tick();
            if (shown() == last) continue;
            last = shown();
            times.push_back(int64_t(host.clock.NowMs() - start));
            // ABP: play waits frame 0's delay, then each frame its own.
            want += c.list ? (times.size() == 1 ? 20 : 20 + int(times.size() - 2) % 3) : 30;
        }
        ASSERT_EQ(times.size(), 20u);
        EXPECT_GE(times.back(), want);
        EXPECT_LE(times.back(), want + 7) << "20 frames, due at " << want;
        // A held queue: the overdue frame comes at once and stays at least half its time
        // (a whole frame time once the queue was held for more than a frame).
        struct Hold { uint64_t ms; uint64_t least; };
        for (const Hold h : {Hold{500, 20}, Hold{35, 10}}) {
            host.clock.Advance(h.ms);
            const int before = shown();
            host.queue.Tick();
            EXPECT_NE(shown(), before);
            const uint64_t resumed = host.clock.NowMs();
            for (int last = shown(); shown() == last && host.clock.NowMs() - resumed < 200;) {
                host.clock.Advance(1);
                host.queue.Tick();
            }
            EXPECT_GE(host.clock.NowMs() - resumed, h.least) << "held " << h.ms << " ms: no burst to catch up";
        }
    }
}

TEST(ABPObject, FramesFollowTheScroll) {
    // The page is composed unscrolled; the window shows it scrolled by (0, 5). Frames
    // between paints land at the page position less the current scroll offset.
    for (const bool flx : {false, true}) {
        SCOPED_TRACE(flx ? "FLX" : "ABP");
        AnimHost host;
        std::string file = AbpFile("scroll.abp", -1);
        if (flx) {
            std::vector<std::unique_ptr<plat::TDib>> pics;
            std::vector<TAnimFrameOut> fr;
            for (int k = 0; k < 3; ++k) {
                pics.push_back(Colour(k));
                TAnimatedBmpFrameInfo info;
                info.Transparent = 0;
                fr.push_back({info, pics.back().get()});
            }
            TAnimatedBmpHeader h;
            h.Width = h.Height = 4;
            TFile f;
            ASSERT_TRUE(f.OpenNative(TempDir() + "/scroll.flx", TFile::ReadWrite | TFile::Create | TFile::Truncate));
            ASSERT_TRUE(WriteFlxFile(f, h, fr, 20));
            file = "T:\\scroll.flx";
        }
        auto o = Abp(host, file);  // painted at page (10, 10) before the scroll
        host.client = QImage(60, 40, QImage::Format_RGB32);
        host.client.fill(QColor(80, 80, 80));
        host.scroll = {0, 5};
        o->MediaCommand(TMediaCommand::Play, 0);
        for (int k = 0; k < 4; ++k) {
            ASSERT_TRUE(host.Deliver());
            const QRgb want = kSeq[k % 3];
            EXPECT_EQ(host.client.pixel(11, 6) & 0xFFFFFF, want) << "frame " << k;
            EXPECT_EQ(host.client.pixel(11, 11) & 0xFFFFFF, 0x505050u) << "a copy at the unscrolled place";
        }
        // Scrolled back: the next frame lands at the page position again.
        host.client.fill(QColor(80, 80, 80));
        host.scroll = {0, 0};
        ASSERT_TRUE(host.Deliver());
        EXPECT_EQ(host.client.pixel(11, 11) & 0xFFFFFF, kSeq[1]);
        EXPECT_EQ(host.client.pixel(11, 6) & 0xFFFFFF, 0x505050u);
        o->MediaCommand(TMediaCommand::Stop, 0);
    }
}

TEST(FLXObject, PauseInTheTickOfAFrameHolds) {
    // A pause that falls due in the tick that shows a frame: the frame's own next
    // message, posted earlier in that tick, goes with the object's other messages.
    struct Action : TTimersFriend {
        std::function<void()> run;
        int HandleMessage(TSysTimeManager*, const TSysTimeManagerMsg&) override {
            run();
            return kMsgDone;
        }
    };
    AnimHost host;
    host.ticked = true;
    auto o = Flx(FlcFile("held.flc", 3), kFlxLoop);
    o->MediaCommand(TMediaCommand::Play, 0);
    host.clock.Advance(10);
    host.queue.Tick();  // the first frame message is queued, due 30 ms after the play
    Action pause;
    pause.run = [&] { o->MediaCommand(TMediaCommand::Pause, 0); };
    TSysTimeManagerMsg m;
    m.Receiver = &pause;
    host.queue.Post(m);
    host.clock.Advance(10);
    host.queue.Tick();  // the pause is queued behind the frame message
    host.clock.Advance(10);
    host.queue.Tick();  // the frame shows, then the pause runs
    EXPECT_EQ(o->GetPosition(), 1);
    EXPECT_TRUE(o->Paused);
    EXPECT_FALSE(host.queue.HasKind(BookEvent::FLXFrame));
    int steps = 0;
    for (int i = 0, last = o->GetPosition(); i < 20; ++i) {
        host.clock.Advance(10);
        host.queue.Tick();
        if (o->GetPosition() != last) ++steps, last = o->GetPosition();
    }
    EXPECT_EQ(steps, 0) << "frames while paused";
    // Play goes on at the next frame, one frame every 30 ms.
    o->MediaCommand(TMediaCommand::Play, 0);
    std::vector<int> seen;
    for (int i = 0, last = o->GetPosition(); i < 30; ++i) {
        host.clock.Advance(10);
        host.queue.Tick();
        if (o->GetPosition() != last) seen.push_back(last = o->GetPosition());
    }
    EXPECT_EQ(seen, (std::vector<int>{2, 3, 1, 2, 3, 1, 2, 3, 1, 2}));
}
