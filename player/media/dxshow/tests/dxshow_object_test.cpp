// The DirectShow window over a recording fake of the library: load sequence,
// commands, end of play, routing to TMP3 and record round trip.
#include <gtest/gtest.h>

#include "RunProgram.h"
#include "core/BookEvent.h"
#include "core/ObjectKind.h"
#include "PageInputCheck.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <fstream>
#include <QWidget>
#include <sys/mman.h>

#include <algorithm>
#include <cstring>

#include "core/FileIO.h"
#include "core/PlayerServices.h"
#include "core/SysTimeManager.h"
#include "media/DirectShow.h"
#include "media/dxshow/DXShowData.h"
#include "media/dxshow/DXShowKinds.h"
#include "media/dxshow/DXShowObject.h"
#include "objects/DocumentHost.h"
#include "sys/PostedEvent.h"
#include "sys/StringTable.h"
#include "mpeg/MpegPcm.h"
#include "mpeg/TMP3.h"
#include "TestEnv.h"
#include "TimeFactor.h"
#include "audio/WavFile.h"
#include "fs/Path.h"
#include "sys/MessageBox.h"

namespace {

// Takes the library's place for as long as it lives and puts the previous one back at the end.
// Calls that matter to the tests are logged as short strings, so a test can compare a whole
// sequence, order included.
class FakeDxs : public plat::DxsLibrary {
public:
    FakeDxs() { previous_ = plat::SetDxsLibrary(this); }
    ~FakeDxs() override { plat::SetDxsLibrary(previous_); }
    int32_t Init() override { return 1; }
    int32_t Avail() override { return 1; }
    int32_t SetUserMessage(uint32_t m) override {
        message = m;
        return 1;
    }
    int32_t AddEle(QWidget*) override {
        calls.push_back("add");
        return 7;
    }
    // Logs id, path and show flag: "load 7 C:\V.AVI 1" is element 7 loaded visible.
    int32_t Load(int32_t id, const char* path, QWidget*, int32_t show) override {
        calls.push_back("load " + std::to_string(id) + " " + path + " " + std::to_string(show));
        return 1;
    }
    // A width of 0 makes the call fail, which is how a test plays a file without a picture.
    int32_t GetVideoSize(int32_t, int32_t* w, int32_t* h) override {
        calls.push_back("size");
        *w = videoW;
        *h = videoH;
        return videoW > 0;
    }
    int32_t SetEleRect(int32_t, const plat::DxsRect* r) override {
        calls.push_back("rect " + std::to_string(r->right - r->left) + "x" + std::to_string(r->bottom - r->top));
        return 1;
    }
    int32_t ShowEle(int32_t, int32_t s) override { return Log("show " + std::to_string(s)); }
    // The attempt is logged even when startOk makes it fail, since Log itself yields 1.
    int32_t StartEle(int32_t) override { return Log("start") && startOk; }
    int32_t StopEle(int32_t) override { return Log("stop"); }
    int32_t PauseEle(int32_t) override { return Log("pause"); }
    // Printed as a 64-bit number, so a position above the int32_t range, such as 4294967295, shows
    // up unchanged in the log.
    int32_t Seek(int32_t, double ms) override { return Log("seek " + std::to_string(int64_t(ms))); }
    int32_t SeekToBegin(int32_t) override { return Log("begin"); }
    int32_t SeekToEnd(int32_t) override { return Log("end"); }
    // The fractions here and in GetCurPos show whether the object cuts or rounds: 1234.9 must come
    // out as 1234.
    double GetPlayTime(int32_t) override { return 1234.9; }
    double GetCurPos(int32_t) override { return 56.7; }
    int32_t DeleteEle(int32_t id) override { return Log("delete " + std::to_string(id)); }

    int32_t Log(std::string s) {
        calls.push_back(std::move(s));
        return 1;
    }
    // Hands over the log and leaves it empty, so the next comparison sees just the calls made
    // since.
    std::vector<std::string> Take() { return std::exchange(calls, {}); }
    std::vector<std::string> calls;
    uint32_t message = 0;
    int32_t videoW = 320, videoH = 240;
    bool startOk = true;

private:
    plat::DxsLibrary* previous_;
};

// Stands in for the document around the object. Posts to the book are collected and not acted on,
// and the page widget stays hidden until a test shows it.
class Host : public TDocumentHost {
public:
    Host() { SetDocumentHost(this); }
    ~Host() override { SetDocumentHost(nullptr); }
    bool BookOpen() override { return bookOpen; }
    // Paths with the "rel:" prefix move into the book folder, "rel:NEU.AVI" to "C:\BOOK\NEU.AVI";
    // others stay as they are, so a test can see whether the object resolved its path.
    void ResolveMediaPath(std::string& p) override {
        if (p.rfind("rel:", 0) == 0) p = "C:\\BOOK\\" + p.substr(4);
    }
    void PostToBook(TSysTimeManagerMsg& msg) override { posts.push_back(msg); }
    QWidget* PageWidget(TObjectWindow*) override { return &page; }
    // Counts over the host's whole life. The posts are not cleared between steps, so expected
    // values in a test add up.
    int Events13() const {
        int n = 0;
        for (const auto& m : posts) n += m.Kind == BookEvent::PlayEnded;
        return n;
    }
    bool bookOpen = true;
    std::vector<TSysTimeManagerMsg> posts;
    QWidget page;
};

// Builds the object through the public factory, which also loads the file, so library calls are
// logged before this returns. The rectangle is 100 by 75 at page (10, 20), the corner the click
// check relies on. The object keeps the data record; the caller must not delete it.
std::unique_ptr<TDXShowObject> Make(const std::string& path, int32_t flags, int32_t style = 0) {
    auto* d = new TDXShowData;
    d->Path = path;
    d->Flags = flags;
    TObjectInfo info;
    info.Header.Kind = ObjectKind::DXShow;
    info.Header.Id = 4100;
    info.Geometry.Rect = {10, 20, 110, 95};
    info.Style.Flags = style;
    return std::unique_ptr<TDXShowObject>(static_cast<TDXShowObject*>(CreateDXShowObject(nullptr, info, d)));
}

// Gives each test a new fake library and host. Objects made inside a test body are destroyed
// before these members, so their "delete" call still reaches the fake.
class DXShow : public ::testing::Test {
protected:
    // SoundOff is global state; it is reset on both sides so that a test that stops early cannot
    // silence the next one.
    void SetUp() override {
        RegisterDXShowKind();
        SoundOff() = 0;
    }
    void TearDown() override { SoundOff() = 0; }
    FakeDxs dxs;
    Host host;
    // A folder NAME with t.mp3: a 22,050 Hz mono square wave of that many
    // samples, made by lame; empty when lame is missing.
    static std::filesystem::path SquareMp3(const char* name, size_t samples) {
        const auto dir = testenv::MakeDir(name);
        std::vector<uint8_t> pcm(samples * 2, 0);
        // Sets just the high byte of each little-endian 16-bit sample, giving 0x2000 (8192) or
        // 0xE000 (-8192). The level flips every 40 bytes, which is 20 samples, so the tone is
        // 22050 / 40, about 551 Hz.
        for (size_t i = 0; i < pcm.size(); i += 2) pcm[i + 1] = uint8_t((i / 40) % 2 ? 0x20 : 0xE0);
        const auto wav = plat::BuildWav(plat::WaveFormat{1, 22050, 16}, pcm);
        // The stream is a temporary, closed at the end of this statement; the file is therefore
        // complete before lame opens it.
        std::ofstream(dir / "t.wav", std::ios::binary)
            .write(reinterpret_cast<const char*>(wav.data()), std::streamsize(wav.size()));
        QProcess lame;
        lame.setWorkingDirectory(QString::fromStdString(dir.string()));
        lame.start("lame", {"--quiet", "t.wav", "t.mp3"});
        if (!testenv::WaitFinished(lame, 60000) || lame.exitCode() != 0) return {};
        return dir;
    }
};

// Runs the load for each mix of show flag (0x0002), keep-rectangle style (0x80) and picture size,
// and compares both the calls and the rectangle left on the page.
TEST_F(DXShow, LoadSequenceByShowFlagAndKeepRectStyle) {
    struct Case {
        int32_t flags, style, videoW;
        std::vector<std::string> calls;
        TRect rect;
    };
    // The first two rows differ only in style and expect the same result: without the show flag
    // the kept rectangle has no effect. In the third, the corner (10, 20) plus 320x240 gives (330,
    // 260).
    const Case cases[] = {
        // Sound only: loaded hidden, empty rectangle, window shrunk.
        {0x3000, 0, 320, {"add", "load 7 C:\\V.AVI 0", "rect 0x0", "show 0", "rect 0x0"}, {10, 20, 10, 20}},
        {0x3000, 0x80, 320, {"add", "load 7 C:\\V.AVI 0", "rect 0x0", "show 0", "rect 0x0"}, {10, 20, 10, 20}},
        // Shown, own size: the window takes the video's size.
        {0x3002, 0, 320, {"add", "load 7 C:\\V.AVI 1", "size", "rect 320x240", "show 1"}, {10, 20, 330, 260}},
        // Shown, no picture: sound only.
        {0x3002, 0, 0, {"add", "load 7 C:\\V.AVI 1", "size", "rect 0x0", "show 0"}, {10, 20, 10, 20}},
        // Shown, rectangle kept: no size asked.
        {0x3002, 0x80, 320, {"add", "load 7 C:\\V.AVI 1", "show 1"}, {10, 20, 110, 95}},
    };
    for (const Case& c : cases) {
        // Must be set before Make, because the size is asked for during construction.
        dxs.videoW = c.videoW;
        dxs.Take();
        auto o = Make("C:\\V.AVI", c.flags, c.style);
        auto calls = dxs.Take();
        // Resizes from the first placement may come first; compare from the "add".
        EXPECT_EQ(calls, c.calls) << c.flags << "/" << c.style;
        EXPECT_EQ(o->Info.Geometry.Rect, c.rect) << c.flags << "/" << c.style;
        EXPECT_EQ(o->ElementId(), 7);
        // Destroying the object has to release its library element, and nothing else may be called
        // on the way.
        o.reset();
        EXPECT_EQ(dxs.Take(), (std::vector<std::string>{"delete 7"}));
    }
    // The object registered kDxsEndOfPlay, 0x0400 + 1 = 1025, as the message the library posts
    // back.
    EXPECT_EQ(dxs.message, 1025u);
}

// The steps share one object and build on each other: each row starts in the playing state the row
// before it left, so their order matters.
TEST_F(DXShow, MediaCommandTable) {
    auto o = Make("C:\\V.AVI", 0x3002, 0x80);
    dxs.Take();
    struct Step {
        TMediaCommand code;
        int32_t param;
        std::vector<std::string> calls;
        bool playing;
    };
    // The position goes out as an unsigned 32-bit number, so -1 becomes 4294967295. Eject and the
    // unknown code 9 reach no library call and leave the playing state alone.
    const Step steps[] = {
        {TMediaCommand::SeekPlay, 5000, {"start", "seek 5000", "pause"}, false},  // not playing: left paused at the new place
        {TMediaCommand::Play, 0, {"start"}, true},
        {TMediaCommand::SeekPlay, -1, {"seek 4294967295"}, true},  // playing: only moves
        {TMediaCommand::ToStart, 0, {"begin"}, true},
        {TMediaCommand::ToEnd, 0, {"end"}, true},
        {TMediaCommand::Eject, 0, {}, true},
        {TMediaCommand(9), 0, {}, true},
        {TMediaCommand::Pause, 0, {"pause"}, false},
        {TMediaCommand::Resume, 0, {"start"}, true},
        {TMediaCommand::Stop, 0, {"stop"}, false},
    };
    for (const Step& s : steps) {
        o->MediaCommand(s.code, s.param);
        EXPECT_EQ(dxs.Take(), s.calls) << int(s.code);
        EXPECT_EQ(o->Playing(), s.playing) << int(s.code);
    }
    EXPECT_EQ(o->GetLength(), 1234);
    EXPECT_EQ(o->GetPosition(), 56);
    // With the book closed a Play is dropped entirely: no library call, and no end event either,
    // unlike Play with the sound off.
    host.bookOpen = false;
    o->MediaCommand(TMediaCommand::Play, 0);
    EXPECT_TRUE(dxs.Take().empty());
    EXPECT_EQ(host.Events13(), 0);
}

// A play that cannot happen must still report an end to the book, or a book waiting for it would
// hang. The event count runs from 2 (sound off) to 3 (start refused) to 4 (real end).
TEST_F(DXShow, SoundOffFailedPlayAndEndOfPlayPostEvent13) {
    auto o = Make("C:\\V.AVI", 0x3002, 0x80);
    dxs.Take();
    SoundOff() = 1;
    o->MediaCommand(TMediaCommand::Play, 0);
    o->MediaCommand(TMediaCommand::Resume, 0);
    EXPECT_TRUE(dxs.Take().empty());
    EXPECT_EQ(host.Events13(), 2);
    o->MediaCommand(TMediaCommand::Stop, 0);  // other commands still go
    EXPECT_EQ(dxs.Take(), (std::vector<std::string>{"stop"}));
    SoundOff() = 0;
    // The library is asked this time but refuses, so the object must stay not playing and post the
    // end itself.
    dxs.startOk = false;
    o->MediaCommand(TMediaCommand::Play, 0);
    EXPECT_FALSE(o->Playing());
    EXPECT_EQ(host.Events13(), 3);
    dxs.startOk = true;
    o->MediaCommand(TMediaCommand::Play, 0);
    dxs.Take();
    // The library posts 1025 to the window: once, not endless.
    plat::PostAppMessage(o->ChildWidget(), 1025);
    // Delivers the queued message to the window, which passes it on to the object's end handling.
    QCoreApplication::sendPostedEvents();
    EXPECT_FALSE(o->Playing());
    EXPECT_TRUE(dxs.Take().empty());
    EXPECT_EQ(host.Events13(), 4);
    // The sender is the object's own id from its header, by which the book can tell whose play
    // ended.
    ASSERT_EQ(host.posts.back().Sender, 4100u);
}

// Flags 0x3003 are the 0x3002 of the other tests plus the endless bit 0x0001. Each end then leads
// to a new start instead of an event, and the object counts as playing throughout.
TEST_F(DXShow, EndlessRestartsOnEveryEnd) {
    auto o = Make("C:\\V.AVI", 0x3003, 0x80);
    o->MediaCommand(TMediaCommand::Play, 0);
    dxs.Take();
    for (int i = 0; i < 3; ++i) {
        o->EvEndOfPlay();
        EXPECT_EQ(dxs.Take(), (std::vector<std::string>{"start"}));
        EXPECT_TRUE(o->Playing());
    }
    EXPECT_EQ(host.Events13(), 0);
}

// TMP3 is used only when both the ".mp3" ending and the flag bit 0x0004 are there: 0x3006 has it,
// 0x3002 does not. So an ".mp2" or ".avi" with 0x3006 still goes to the library. The endings are
// matched without regard to case.
TEST_F(DXShow, Mp3RoutingAndAudioFiles) {
    struct Case {
        const char* path;
        int32_t flags;
        bool mp3, audio;
    };
    const Case cases[] = {
        {"C:\\SONG.MP3", 0x3006, true, true},  {"C:\\SONG.MP3", 0x3002, false, true},
        {"C:\\a.mp2", 0x3006, false, true},    {"C:\\m.MID", 0x3000, false, true},
        {"C:\\w.wav", 0x3000, false, true},    {"C:\\s.snd", 0x3000, false, true},
        {"C:\\r.Ra", 0x3000, false, true},     {"C:\\v.avi", 0x3006, false, false},
    };
    plat::MessageBoxResponder boxes;  // the files are no MP3 streams
    const std::string dir = plat::ToWindowsPath(testenv::MakeDir("mp3s"));
    for (const Case& c : cases) {
        dxs.Take();
        // Skipping two characters turns "C:\SONG.MP3" into "\SONG.MP3", ready to append to the
        // folder; skipping three, as below, leaves the bare file name.
        const std::string path = dir + (c.path + 2);
        testenv::WriteFile(std::string("mp3s/") + (c.path + 3), "not an mp3");
        auto o = Make(path, c.flags, 0x80);
        EXPECT_EQ(o->PlaysThroughMp3(), c.mp3) << c.path;
        EXPECT_EQ(o->IsAudioFile(), c.audio) << c.path;
        EXPECT_EQ(o->IsAudioOnly(), c.audio) << c.path;
        const auto calls = dxs.Take();
        // Either decoder may take the file, not both: a "load" call must appear exactly when TMP3
        // is not in charge.
        const bool loaded = std::any_of(calls.begin(), calls.end(), [](auto& s) { return s.rfind("load", 0) == 0; });
        EXPECT_EQ(loaded, !c.mp3) << c.path;
        if (c.mp3) {
            EXPECT_EQ(o->Mp3()->FileName(), path);
            // Codes 3 and 4 do nothing for an MP3 object.
            o->MediaCommand(TMediaCommand::ToStart, 0);
            o->MediaCommand(TMediaCommand::ToEnd, 0);
            EXPECT_TRUE(dxs.Take().empty());
        }
    }
}

// Follows one error box through three stages: page not painted, events running but window still
// hidden, window shown. Only the last may bring it up.
TEST_F(DXShow, BoxesOfAnMp3OnAPageBeingBuiltWaitForThePage) {
    plat::MessageBoxResponder boxes;
    const std::string x = plat::ToWindowsPath(testenv::WriteFile("held/X.mp3", "not an mp3"));
    // Marks the page as still being built, which is what makes the load hold its boxes back. The
    // flag is global and is put back at the end of the test.
    PagePainted() = false;
    auto o = Make(x, 0x3006);
    EXPECT_TRUE(boxes.Calls().empty()) << "a box before the page is painted";
    // The first page is built before its window shows: the box follows the window.
    QCoreApplication::processEvents();
    EXPECT_TRUE(boxes.Calls().empty()) << "a box before the page's window shows";
    host.page.show();
    QCoreApplication::processEvents();
    // Exactly one box: the held one is shown once and not lost or doubled.
    ASSERT_EQ(boxes.Calls().size(), 1u);
    EXPECT_EQ(boxes.Calls()[0].text, "No header found!");
    // On a page already shown the box comes at once.
    PagePainted() = true;
    o->SetContent(x);
    ASSERT_EQ(boxes.Calls().size(), 2u);
    EXPECT_EQ(boxes.Calls()[1].text, "No header found!");
    // Runs the loop again to prove that the box shown at once was not also queued for later.
    QCoreApplication::processEvents();
    EXPECT_EQ(boxes.Calls().size(), 2u);
    PagePainted() = false;
}

// Style 0x1080 joins the keep-rectangle bit 0x80 with the auto-start bit 0x1000. The new content
// goes into the same element 7, with no second "add" and no size query, and is stopped before it
// is started.
TEST_F(DXShow, SetContentResolvesReloadsAndRestartsWithAutoStart) {
    auto o = Make("C:\\V.AVI", 0x3002, 0x1080);
    dxs.Take();
    o->SetContent("rel:NEU.AVI");
    EXPECT_EQ(o->GetDXShowData()->Path, "C:\\BOOK\\NEU.AVI");
    EXPECT_EQ(dxs.Take(), (std::vector<std::string>{"load 7 C:\\BOOK\\NEU.AVI 1", "show 1", "stop", "start"}));
    // Content that becomes an MP3: TMP3 takes it, and its end reaches the object.
    plat::MessageBoxResponder boxes;
    const std::string x = plat::ToWindowsPath(testenv::WriteFile("content/X.mp3", "not an mp3"));
    // Set before SetContent, because the choice of decoder depends on path and flags together at
    // load time.
    o->GetDXShowData()->Flags |= kDxsInternalMp3;
    o->SetContent(x);
    EXPECT_TRUE(o->PlaysThroughMp3());
    EXPECT_EQ(o->Mp3()->FileName(), x);
    bool flag = false;
    std::string path;
    ASSERT_TRUE(o->GetFile(0, flag, path));
    EXPECT_TRUE(flag);
    EXPECT_EQ(path, x);
    // The flag that GetFile returns follows this bit of the record, not the path, which stays the
    // same.
    o->GetDXShowData()->Flags &= ~kDxsFileFlag;
    ASSERT_TRUE(o->GetFile(0, flag, path));
    EXPECT_FALSE(flag);
    EXPECT_EQ(o->GetFileCount(), 1);
    // Start at 0 so that the -1 found afterwards must have been written by the call. The path is
    // passed in and out: the caller's own string is resolved, not the object's file.
    int32_t a = 0, b = 0;
    std::string p2 = "rel:Y.WAV";
    EXPECT_TRUE(o->GetFileRange(0, p2, a, b));
    EXPECT_EQ(p2, "C:\\BOOK\\Y.WAV");
    EXPECT_EQ(a, -1);
    EXPECT_EQ(b, -1);
    EXPECT_STREQ(o->GetName(), "DirectShow-Fenster");
}

// Writes a record to a memory file and reads it back, then checks copying. The reserved bytes get
// the values 1 to 16, so a lost or shifted byte would show.
TEST_F(DXShow, RecordRoundTripAndAssign) {
    TDXShowData d;
    EXPECT_EQ(d.Flags, 0x3000);
    d.Path = "C:\\FILM\\A.AVI";
    d.Flags = 0x3005;
    for (int i = 0; i < 16; ++i) d.Reserved[i] = uint8_t(i + 1);
    const int fd = memfd_create("rec", 0);
    TFile f(fd, true);
    d.Write(f);
    // The record starts at offset 0, so this position is also its size, which the Length field has
    // to match. Reading must stop here as well, although four more bytes follow.
    const int64_t end = f.Position();
    // A newer writer's trailing bytes are skipped.
    const char tail[] = "more";
    f.Write(tail, 4);
    f.Seek(0);
    const int32_t len = d.Length;
    TDXShowData r;
    r.Read(f);
    EXPECT_EQ(r.Path, d.Path);
    EXPECT_EQ(r.Flags, 0x3005);
    EXPECT_EQ(std::memcmp(r.Reserved, d.Reserved, 16), 0);
    EXPECT_EQ(f.Position(), end);
    EXPECT_EQ(len, int32_t(end));
    TDXShowData c;
    c.Assign(&r);
    EXPECT_EQ(c.Path, d.Path);
    EXPECT_EQ(c.Reserved[15], 16);
    // Data of another class cannot be copied from; assigning it puts the record back to its
    // defaults instead of keeping the old path and flags.
    TPlaceholderData other;
    c.Assign(&other);
    EXPECT_TRUE(c.Path.empty());
    EXPECT_EQ(c.Flags, 0x3000);
}

// The kept rectangle puts the window at page (10, 20), so a click at (5, 7) in it must arrive as
// (15, 27). The host has to report an open book, or the forwarder would drop the click.
TEST_F(DXShow, MouseInTheWindowReachesThePageInPageCoordinates) {
    auto o = Make("C:\\V.AVI", 0x3002, 0x80);
    ExpectClicksReachThePage(o->ChildWidget());
}

TEST_F(DXShow, Mp3ArrivingBySetContentReportsItsEnd) {
    // 22050 / 4 samples are a quarter of a second, so the end comes soon.
    const auto dir = SquareMp3("ende", 22050 / 4);
    if (dir.empty()) GTEST_SKIP() << "lame missing";
    setenv("QMV_AUDIO", "null", 1);
    // Starts out as an AVI in the library although the internal-decoder flag is set; the change of
    // content alone moves it to TMP3.
    auto o = Make("C:\\V.AVI", 0x3006, 0x80);
    o->SetContent(plat::ToWindowsPath(dir / "t.mp3"));
    ASSERT_TRUE(o->PlaysThroughMp3());
    dxs.Take();
    o->MediaCommand(TMediaCommand::Play, 0);
    EXPECT_TRUE(o->Playing());
    // The end arrives as a posted message, so events have to be processed while waiting. The loop
    // leaves at the first end; the time limit only bounds a failure.
    QElapsedTimer t;
    t.start();
    while (host.Events13() == 0 && t.elapsed() < testenv::Scaled(20000)) QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    EXPECT_EQ(host.Events13(), 1) << "the end of the MP3's play";
    EXPECT_FALSE(o->Playing());
    EXPECT_TRUE(o->Mp3()->IsReady());  // prepared again at its first frame
    EXPECT_TRUE(dxs.Take().empty());   // the library was not asked
    unsetenv("QMV_AUDIO");
}

// A second and a half of MP3 fits the output's buffers and is decoded at once:
// the thread is playing out when it is stopped, and its end of play, posted
// then, must neither restart the stopped run nor end the next one.
TEST_F(DXShow, AnEndPostedByAStoppedMp3RunIsNotTaken) {
    const auto dir = SquareMp3("stale_end", 22050 * 3 / 2);
    if (dir.empty()) GTEST_SKIP() << "lame missing";
    setenv("QMV_AUDIO", "null", 1);
    // Runs events for a fixed time and not until something happens, because the test has to show
    // that a late message changes nothing.
    auto pump = [](int ms) {
        QElapsedTimer t;
        t.start();
        while (t.elapsed() < ms) QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    };
    struct Case {
        int32_t flags;
        bool playAgain;  // play at once after the stop
        bool playing;    // a second later
    };
    // Both rows carry the internal-decoder bit 0x0004; the first adds the endless bit 0x0001, with
    // which a stale end taken as real would start the file again.
    const Case cases[] = {
        {0x3005, false, false},  // endless, stopped: stays stopped
        {0x3004, true, true},    // stopped and played again: the new run plays on
    };
    for (const Case& c : cases) {
        auto o = Make(plat::ToWindowsPath(dir / "t.mp3"), c.flags, 0x80);
        ASSERT_TRUE(o->PlaysThroughMp3());
        o->MediaCommand(TMediaCommand::Play, 0);
        // Far shorter than the 1.5 seconds of sound, so the stop falls into the middle of the run.
        pump(60);
        o->MediaCommand(TMediaCommand::Stop, 0);
        // No events are processed between stop and play, so an end posted by the old run is
        // delivered when the new one is already playing. The run number carried by the message
        // keeps the two apart.
        if (c.playAgain) o->MediaCommand(TMediaCommand::Play, 0);
        // After a new play, 100 ms is still well inside the 1.5 seconds, so it must be playing.
        // Without one, 2000 ms leaves a stale end time to arrive and do harm.
        pump(c.playAgain ? 100 : 2000);
        EXPECT_EQ(o->Mp3()->IsPlaying(), c.playing) << std::hex << c.flags;
        EXPECT_EQ(o->Playing(), c.playing) << std::hex << c.flags;
    }
    unsetenv("QMV_AUDIO");
}

// Without the internal-decoder flag, MPEG audio goes to the library, which
// decodes it with our decoder into the wave-out shim: the file sink holds
// exactly the decoded samples.
TEST(DXShowLibrary, MpegAudioPlaysThroughOurDecoderIntoTheWaveOutLayer) {
    RegisterDXShowKind();
    const auto dir = testenv::MakeDir("bibliothek");
    std::vector<uint8_t> pcm;
    for (int i = 0; i < 22050 / 2; ++i) {
        // The level flips every 25 samples, a 441 Hz tone lasting half a second. Samples are
        // stored low byte first: 9000 is 0x2328 and becomes 0x28, 0x23.
        const auto s = int16_t((i / 25) % 2 ? 9000 : -9000);
        pcm.push_back(uint8_t(s));
        pcm.push_back(uint8_t(uint16_t(s) >> 8));
    }
    const auto wav = plat::BuildWav(plat::WaveFormat{1, 22050, 16}, pcm);
    std::ofstream(dir / "t.wav", std::ios::binary).write(reinterpret_cast<const char*>(wav.data()), std::streamsize(wav.size()));
    struct Case { const char* file; QString tool; QStringList args; };
    const Case cases[] = {
        {"t.mp3", "lame", {"--quiet", "t.wav", "t.mp3"}},
        {"t.MP2", "ffmpeg", {"-y", "-loglevel", "error", "-i", "t.wav", "-ar", "32000", "-c:a", "mp2", "t.MP2"}},
    };
    class Window : public QWidget {
    public:
        int ends = 0;
    protected:
        // The event type is checked before the cast, since other custom events may be no
        // PostedEvent at all.
        void customEvent(QEvent* e) override {
            if (e->type() == plat::PostedEvent::EventType() && static_cast<plat::PostedEvent*>(e)->message == kDxsEndOfPlay)
                ++ends;
        }
    };
    plat::DXS_SetUserMessage(kDxsEndOfPlay);
    for (const auto& c : cases) {
        QProcess tool;
        tool.setWorkingDirectory(QString::fromStdString(dir.string()));
        tool.start(c.tool, c.args);
        if (!testenv::WaitFinished(tool, 60000) || tool.exitCode() != 0) GTEST_SKIP() << c.tool.toStdString() << " missing";
        const std::string path = plat::ToWindowsPath(dir / c.file);
        // The reference is the decoded file, not the source tone: the coding is lossy and may pad
        // the sound, so length and samples would not match the original.
        const auto decoded = mpeg::DecodeMpegFileToPcm(path);
        ASSERT_TRUE(decoded) << c.file;
        const auto out = dir / (std::string(c.file) + ".out.wav");
        // Names the sink before the element loads and plays; each case writes its own file, so the
        // second cannot pass on the output of the first.
        setenv("QMV_AUDIO", ("file:" + out.string()).c_str(), 1);
        Window win;
        const int32_t id = plat::DXS_AddEle(&win);
        ASSERT_NE(plat::DXS_Load(id, path.c_str(), &win, 0), 0) << c.file;
        // Length in bytes over bytes per second: in 16-bit mono at 22,050 Hz, 22,050 bytes at
        // 44,100 per second make 500 ms.
        const double ms = double(decoded->samples.size()) * 1000.0 / decoded->format.BytesPerSecond();
        EXPECT_NEAR(plat::DXS_GetPlayTime(id), ms, 2.0) << c.file;
        plat::DXS_StartEle(id);
        QElapsedTimer t;
        t.start();
        while (win.ends == 0 && t.elapsed() < testenv::Scaled(10000)) QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        EXPECT_EQ(win.ends, 1) << "the end message of " << c.file;
        plat::DXS_DeleteEle(id);
        const auto heard = plat::ReadWavFile(out);
        ASSERT_TRUE(heard) << c.file;
        EXPECT_EQ(heard->format, decoded->format) << c.file;
        // Compared exactly, without tolerance: the same decoder made both, so a dropped, repeated
        // or rescaled block on the way to the output would show.
        EXPECT_TRUE(heard->samples == decoded->samples) << c.file;
    }
    unsetenv("QMV_AUDIO");
}

}  // namespace
