// The book at run time: dispatcher, page changes, timing, input routing and
// start-up, on books written from JSON descriptions.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCoreApplication>
#include <QDialog>
#include <QFocusEvent>
#include <QFontDatabase>
#include <QJsonDocument>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QWindow>

#include <algorithm>
#include <functional>

#include "bookdesc/BookDescription.h"
#include "core/BookEvent.h"
#include "core/BookStruct.h"
#include "core/EditOptions.h"
#include "core/ObjectFactory.h"
#include "core/ObjectWindow.h"
#include "core/PlayerServices.h"
#include "fs/Drives.h"
#include "fs/Folders.h"
#include "fs/Path.h"
#include "sys/Clock.h"
#include "sys/MessageBox.h"
#include "sys/PostedEvent.h"
#include "sys/Screen.h"
#include "sys/ScreenDraw.h"
#include "testing/TestEnv.h"

namespace {

// Writes books from JSON descriptions, opens them in a TObjectWindow, drives them by messages, Qt
// events and clock steps, and checks pages, objects, actions and quit requests. The Player fixture
// supplies a fake clock, counts quits and records actions instead of carrying them out; Open
// builds the window and Run lets time pass. Services, action keys, focus, modifier keys and player
// windows are shared by the whole program, so what a case changes there has to be put back.
// MakeBookFile returns the path even if writing failed, after reporting the error.
std::filesystem::path MakeBookFile(const std::string& name, const std::string& json) {
    const std::filesystem::path path = testenv::MakeDir("books") / name;
    std::string error;
    EXPECT_TRUE(MakeBookFromJson(json, path.string(), error)) << error << "\n" << json;
    return path;
}

// A page window on a book, driven by a fake clock: nothing runs by itself.
class Player : public ::testing::Test {
protected:
    void SetUp() override {
        PlayerServices() = TPlayerServices{};
        PlayerServices().ExecuteAction = [this](TBookStruct&, const TActionStruct& a, int32_t key) {
            ran.push_back({a.Param, plat::NowMs()});
            if (onRun) onRun(a);
            // Removing the key tells the queue that the action is over; an action that waits for
            // its predecessor starts only after this.
            ActionKeys().RemoveActionKey(key);
        };
        // The handler captures this fixture, so the previous one is kept and put back in TearDown.
        previousQuit = plat::SetQuitHandler([this](int) { ++quits; });
    }
    void TearDown() override {
        // A quit the case asked for is counted here, not by the next case.
        QCoreApplication::processEvents();
        // The window goes while the fixture's quit handler and services are still in place, since
        // closing a book may still call them.
        window.reset();
        plat::SetQuitHandler(previousQuit);
        PlayerServices() = TPlayerServices{};
        ActionKeys().Clear();
    }

    // Each call writes a file of its own, so a case can open several books in turn. The new window
    // is constructed before the old one is destroyed, and its book is set up after that. The
    // returned reference is valid until the next Open or until window is reset.
    TBookStruct& Open(const std::string& json, bool expectLoaded = true) {
        const auto path = MakeBookFile("b" + std::to_string(++counter) + ".zqv", json);
        window = std::make_unique<TObjectWindow>(path.string(), true);
        window->resize(640, 480);
        EXPECT_EQ(window->SetupWindow(false), expectLoaded);
        return *window->Book();
    }
    TBookStruct& Book() { return *window->Book(); }
    // A 640 x 480 page window of the book inside frame, shown, active and focused
    // (null when the book does not load).
    TObjectWindow* ShowFocused(QWidget& frame, const std::filesystem::path& path) {
        // The frame owns this page and deletes it. The member window stays empty, so Run moves the
        // clock for such a page but does not tick its book.
        auto* page = new TObjectWindow(path.string(), true, &frame);
        page->resize(640, 480);
        if (!page->SetupWindow(false)) return nullptr;
        frame.show();
        QApplication::setActiveWindow(&frame);
        page->setFocus();
        Run(20);
        return page;
    }
    // Moves the clock in 10 ms steps with an engine tick after each.
    void Run(uint64_t ms) {
        // A time that is no multiple of 10 is rounded up: Run(25) makes three steps and moves the
        // clock by 30 ms. Window timers depend on the clock alone, the book's queue on the Tick as
        // well.
        for (uint64_t t = 0; t < ms; t += 10) {
            clock.Advance(10);
            if (window && window->Book()) window->Book()->TimeManager->Tick();
        }
    }

    struct Ran {
        int32_t param;
        uint64_t at;
    };
    // Time starts at 1000, so an action with a delay of 500 is due at 1500. The clock is declared
    // before the window and outlives it.
    plat::FakeClock clock{1000};
    std::unique_ptr<TObjectWindow> window;
    std::vector<Ran> ran;
    std::function<void(const TActionStruct&)> onRun;
    int quits = 0;
    std::function<void(int)> previousQuit;
    int counter = 0;
};

// The ids 10 and 20 differ from the page indexes 0 and 1, so a mix-up of the two would show.
// CurrentPage and GoToPage use the index.
const char* kTwoPages = R"({"options": {"Rect": [0, 0, 640, 480]},
  "pages": [{"PageId": 10}, {"PageId": 20}]})";

TEST_F(Player, WaitChainRunsEachActionAfterItsPredecessorLeft) {
    Open(R"({"pages": [{"PageId": 1, "enter": [
        {"Code": 7, "Param": 1, "Enabled": true, "StartDelay": 500},
        {"Code": 7, "Param": 2, "Enabled": true, "WaitForPrevious": 1},
        {"Code": 7, "Param": 3, "Enabled": true, "WaitForPrevious": 1, "StartDelay": 100}]}]})");
    // The first action is due at 1500. The second can start when the key of the first is gone, and
    // the third after the second and its own delay, so 1000 ms are enough for all three.
    Run(1000);
    ASSERT_EQ(ran.size(), 3u);
    EXPECT_EQ(ran[0].param, 1);
    EXPECT_EQ(ran[1].param, 2);
    EXPECT_EQ(ran[2].param, 3);
    EXPECT_GE(ran[0].at, 1500u);
    EXPECT_GE(ran[1].at, ran[0].at);
    EXPECT_GE(ran[2].at, ran[1].at);
    EXPECT_EQ(ActionKeys().Count(), 0u);
}

TEST_F(Player, AWaitThatOutlivesItsExpiryNeverRuns) {
    // The first action stays queued (its run keeps the key): the second waits
    // until its message expires after an hour.
    PlayerServices().ExecuteAction = [this](TBookStruct&, const TActionStruct& a, int32_t) {
        ran.push_back({a.Param, plat::NowMs()});
    };
    // The first action asks to wait as well, but nothing is queued before it, so it runs within
    // the first 100 ms. Its key stays and holds back the second.
    Open(R"({"pages": [{"PageId": 1, "enter": [
        {"Code": 0, "Param": 1, "Enabled": true, "WaitForPrevious": 1},
        {"Code": 7, "Param": 2, "Enabled": true, "WaitForPrevious": 1}]}]})");
    Run(100);
    ASSERT_EQ(ran.size(), 1u);
    // The hour passes in one jump. The tick after it lets the queue find the waiting message
    // expired, and the run of 100 ms shows that it does not start late.
    clock.Advance(3600000);
    Book().TimeManager->Tick();
    Run(100);
    EXPECT_EQ(ran.size(), 1u);
    // Its media end (kind 13) frees the key: nothing is left to run.
    EXPECT_EQ(ActionKeys().Count(), 2u);
}

TEST_F(Player, StaleAdvanceAndCurrentPageJumpDoNothing) {
    TBookStruct& b = Open(kTwoPages);
    // The messages go straight to HandleMessage, without queue or clock, so a case can build one
    // that names a page already left. Such a message is still answered with kMsgDone.
    TSysTimeManagerMsg m;
    m.Receiver = &b;
    m.Kind = BookEvent::AutoAdvance;
    m.Param1 = 1;
    m.Param2 = 5;  // posted by a page no longer shown
    EXPECT_EQ(b.HandleMessage(b.TimeManager, m), kMsgDone);
    EXPECT_EQ(b.CurrentPage, 0);
    // A jump to the page already shown must not count as a page change, or PreviousPage would be
    // overwritten with the current page.
    m.Kind = BookEvent::GoToPage;
    m.Param1 = 0;  // the page shown
    const int previous = b.PreviousPage;
    b.HandleMessage(b.TimeManager, m);
    EXPECT_EQ(b.PreviousPage, previous);
    m.Kind = BookEvent::AutoAdvance;
    m.Param1 = 1;
    // This time Param2 names the page that is shown, 0, so the same kind of message that was
    // ignored above moves the book to page 1.
    m.Param2 = 0;
    b.HandleMessage(b.TimeManager, m);
    EXPECT_EQ(b.CurrentPage, 1);
    m.Kind = BookEvent::EndPresentation;
    m.Param1 = 0;  // end asked by page 0, now on page 1
    b.HandleMessage(b.TimeManager, m);
    EXPECT_EQ(quits, 0);
}

TEST_F(Player, ToolTipAtTheFourthRestingTick) {
    TBookStruct& b = Open(R"({"pages": [{"PageId": 1, "objects": [
        {"Kind": 1, "Id": 5, "Rect": [10, 10, 100, 100], "StyleFlags": "0x400184", "Timing": {"Flags": 1}}]}]})");
    int opened = 0;
    // The ids are added up, so 5 at the end means one call for object 5; a second call would make
    // it 10.
    PlayerServices().OpenToolTip = [&](TBookStruct&, TObjectElement& o, TPoint) { opened += o.Id(); };
    // The resting mouse is set up directly, without a move. Three ticks are not enough; the fourth
    // opens the tip and sets the counter back to 0.
    b.PageManager->HoverObjectId = 5;
    b.PageManager->RestTicks = 0;
    TSysTimeManagerMsg tick;
    tick.Receiver = &b;
    tick.Kind = BookEvent::Tick;
    for (int i = 0; i < 3; ++i) b.HandleMessage(b.TimeManager, tick);
    EXPECT_EQ(opened, 0);
    b.HandleMessage(b.TimeManager, tick);
    EXPECT_EQ(opened, 5);
    EXPECT_EQ(b.PageManager->RestTicks, 0);
}

// A tip belongs to the mouse resting over a page object: a click of any
// button, or the mouse leaving the page window (into a dialog the click
// opened), forgets the object until the mouse moves over the page again.
TEST_F(Player, AClickOrLeavingThePageEndsTheRestingMouse) {
    TBookStruct& b = Open(R"({"pages": [{"PageId": 1, "objects": [
        {"Kind": 1, "Id": 5, "Rect": [10, 10, 100, 100], "StyleFlags": "0x400184", "Timing": {"Flags": 1}}]}]})");
    int opened = 0;
    PlayerServices().OpenToolTip = [&](TBookStruct&, TObjectElement&, TPoint) { ++opened; };
    auto ticks = [&](int n) {
        TSysTimeManagerMsg tick;
        tick.Receiver = &b;
        tick.Kind = BookEvent::Tick;
        for (int i = 0; i < n; ++i) b.HandleMessage(b.TimeManager, tick);
    };
    // Sends a press and its release at the same point, inside object 5. The release names no
    // button as still held.
    auto press = [&](Qt::MouseButton button) {
        QMouseEvent e(QEvent::MouseButtonPress, QPointF(50, 50), window->mapToGlobal(QPointF(50, 50)), button, button,
                      Qt::NoModifier);
        QCoreApplication::sendEvent(window.get(), &e);
        QMouseEvent up(QEvent::MouseButtonRelease, QPointF(50, 50), window->mapToGlobal(QPointF(50, 50)), button,
                       Qt::NoButton, Qt::NoModifier);
        QCoreApplication::sendEvent(window.get(), &up);
    };
    const struct {
        const char* what;
        std::function<void()> act;
    } cases[] = {
        {"left click", [&] { press(Qt::LeftButton); }},
        {"right click", [&] { press(Qt::RightButton); }},
        {"leaving the page", [&] {
             QEvent leave(QEvent::Leave);
             QCoreApplication::sendEvent(window.get(), &leave);
         }},
    };
    int x = 40;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Each round moves to a new point, x 41, 42 and 43, all inside object 5. The four ticks
        // after it are just enough to open the tip once.
        b.PageManager->MouseMove(0, {++x, 50});
        ticks(4);
        EXPECT_EQ(opened, 1);
        c.act();
        opened = 0;
        // Twelve ticks are three times what a resting mouse needs, so a tip that was only delayed
        // would open as well. The count was set to 0 after the click, so it covers these ticks
        // alone.
        ticks(12);
        EXPECT_EQ(opened, 0);
        EXPECT_EQ(b.PageManager->HoverObjectId, -1);
        opened = 0;
    }
    // Moving over the page again brings the tip back.
    b.PageManager->MouseMove(0, {60, 60});
    ticks(4);
    EXPECT_EQ(opened, 1);
}

TEST_F(Player, OneTickChainAcrossPageChanges) {
    TBookStruct& b = Open(kTwoPages);
    Run(1000);
    // RestTicks counts the book's ticks here, as no mouse rests on an object: about seven come in
    // a second.
    EXPECT_GE(b.PageManager->RestTicks, 6);
    EXPECT_LE(b.PageManager->RestTicks, 8);
    // The page change is posted and carried out by the engine's tick, as it is when a book runs by
    // itself.
    b.Post(3, 0, 600000, 1, 0);
    Run(20);
    ASSERT_EQ(b.CurrentPage, 1);
    b.PageManager->RestTicks = 0;
    // Had the page change started a second chain of ticks beside the first, about twice as many
    // would be counted in this second.
    Run(1000);
    EXPECT_LE(b.PageManager->RestTicks, 8);
}

TEST_F(Player, TransitionRunsBeforeTheNewPageIsBuilt) {
    TBookStruct& b = Open(R"({"options": {"Flags": "0x82"}, "pages": [
        {"PageId": 1, "info": {"Transition": 4, "Timing": {"TimeBase": 100, "Phases": [0, 0, 0, 3]}}},
        {"PageId": 2}]})");
    std::vector<std::string> log;
    int steps = 0;
    // The duration is TimeBase times the fourth phase, 100 * 3 = 300 ms. The value returned is the
    // time between steps.
    PlayerServices().StartTransition = [&](QWidget*, uint8_t effect, int32_t ms) {
        log.push_back("start " + std::to_string(effect) + " " + std::to_string(ms));
        return 100;
    };
    // Steps come about every 100 ms and the third one returns false. After 250 ms two have run and
    // the old page is still there; 200 ms later the third has ended the transition and the new
    // page is built.
    PlayerServices().StepTransition = [&] { return ++steps < 3; };
    PlayerServices().EndTransition = [&] { log.push_back("end"); };
    Run(20);
    b.GoToPage(1, true);
    EXPECT_FALSE(b.PageManager->Active);  // still the page being left
    Run(250);
    EXPECT_FALSE(b.PageManager->Active);
    Run(200);
    EXPECT_TRUE(b.PageManager->Active);
    EXPECT_EQ(steps, 3);
    // The first end has no start before it: EndTransition is also called when no transition is
    // running and has to accept that.
    EXPECT_EQ(log, (std::vector<std::string>{"end", "start 4 300", "end"}));

    // Without a transition library the page is built at once after the start.
    PlayerServices().StartTransition = nullptr;
    b.GoToPage(0, true);
    Run(20);
    b.GoToPage(1, true);
    Run(30);
    EXPECT_TRUE(b.PageManager->Active);
}

TEST_F(Player, EnterAndLeaveActions) {
    TBookStruct& b = Open(R"({"pages": [
        {"PageId": 1, "enter": [{"Code": 7, "Param": 11, "Enabled": true}],
                      "leave": [{"Code": 7, "Param": 12, "Enabled": true}, {"Code": 7, "Param": 13}]},
        {"PageId": 2, "enter": [{"Code": 7, "Param": 21, "Enabled": true, "StartDelay": 200}]}]})");
    Run(50);
    b.GoToPage(1, true);
    // The enter action of the second page has a delay of 200 ms, so the run must be longer than
    // that. Parameter 13 does not appear, because its action is not enabled.
    Run(300);
    std::vector<int32_t> params;
    for (const Ran& r : ran) params.push_back(r.param);
    EXPECT_EQ(params, (std::vector<int32_t>{11, 12, 21}));

    // Without a transition (loading, search jumps) no leave actions run.
    ran.clear();
    // The second argument decides: with false the page is left without its leave actions, while
    // the enter actions of the new page run as usual.
    b.GoToPage(0, false);
    Run(50);
    ASSERT_EQ(ran.size(), 1u);
    EXPECT_EQ(ran[0].param, 11);
}

TEST_F(Player, AutomaticAdvance) {
    struct Case {
        const char* flags;
        const char* sequence;
        std::vector<int> pages;  // current page after each second
        int quits;
    };
    // A page stays for the sum of its phases times its TimeBase: 8 * 125, (4 + 4) * 125 and (5 +
    // 5) * 100 are 1000 ms each, so one page change falls into each second. The sequence holds
    // page ids while pages holds indexes, so id 3 appears as 2.
    const Case cases[] = {
        {"0x102", "[]", {1, 2, 2}, 1},                  // ends after the last page
        {"0x302", "[]", {1, 2, 0, 1}, 0},               // loops
        {"0x502", "[3, 99, 1]", {2, 2, 2}, 0},          // sequence; an unknown id stops there
    };
    for (const Case& c : cases) {
        // A quit still queued from the round before is delivered here, before the count goes back
        // to 0.
        QCoreApplication::processEvents();
        quits = 0;
        const std::string json = std::string(R"({"options": {"Flags": ")") + c.flags +
                                  R"(", "PageSequence": )" + c.sequence + R"(}, "pages": [
            {"PageId": 1, "info": {"Timing": {"TimeBase": 125, "Phases": [8, 0, 0, 0]}}},
            {"PageId": 2, "info": {"Timing": {"TimeBase": 125, "Phases": [4, 4, 0, 0]}}},
            {"PageId": 3, "info": {"Timing": {"TimeBase": 100, "Phases": [5, 5, 0, 0]}}}]})";
        TBookStruct& b = Open(json);
        std::vector<int> seen;
        for (size_t i = 0; i < c.pages.size(); ++i) {
            Run(1000);
            QCoreApplication::processEvents();
            seen.push_back(b.CurrentPage);
        }
        EXPECT_EQ(seen, c.pages) << c.flags;
        EXPECT_EQ(quits, c.quits) << c.flags;
    }
}

TEST_F(Player, ObjectTimesShowAndHide) {
    TBookStruct& b = Open(R"({"pages": [{"PageId": 1, "objects": [
        {"Kind": 1, "Id": 1, "Rect": [0, 0, 10, 10], "Timing": {"Flags": 1}},
        {"Kind": 1, "Id": 2, "Rect": [0, 0, 10, 10], "Timing": {"Flags": 0, "TimeBase": 100, "Phases": [3, 2, 0, 0]}},
        {"Kind": 1, "Id": 3, "Rect": [0, 0, 10, 10], "Timing": {"Flags": 2, "TimeBase": 100, "Phases": [3, 2, 0, 0]}}]}]})");
    TObjectManager& page = *b.PageManager;
    Run(20);
    EXPECT_TRUE(page.FindObject(1)->Visible);
    EXPECT_FALSE(page.FindObject(2)->Visible);
    // 320 ms have passed by now. Objects 2 and 3 appear after 3 * 100 ms, and object 2 goes again
    // after another 2 * 100 ms; with flags 2, object 3 stays. Object 1 has flags 1 and was there
    // from the start.
    Run(300);
    EXPECT_TRUE(page.FindObject(2)->Visible);
    EXPECT_TRUE(page.FindObject(3)->Visible);
    Run(200);
    EXPECT_FALSE(page.FindObject(2)->Visible);
    EXPECT_TRUE(page.FindObject(3)->Visible);
}

TEST_F(Player, ObjectsScaleWhenEitherFactorDiffers) {
    // The factors are the work area divided by the book's 640 x 480. An area of 1280 x 480 gives 2
    // and 1, so {100, 50, 200, 150} becomes {200, 50, 400, 150}.
    struct Case { TRect area; TRect expected; };
    const Case cases[] = {
        {{0, 0, 1280, 480}, {200, 50, 400, 150}},  // x only
        {{0, 0, 640, 960}, {100, 100, 200, 300}},  // y only
        {{0, 0, 640, 480}, {100, 50, 200, 150}},   // none
    };
    for (const Case& c : cases) {
        // The query must be in place before Open, since the rectangles are scaled while the page
        // is loaded. It refers to c and is replaced in each round.
        SetWorkAreaQuery([&](TRect& a) { a = c.area; return true; });
        TBookStruct& b = Open(R"({"options": {"Flags": "0x100002", "Rect": [0, 0, 640, 480]}, "pages": [
            {"PageId": 1, "options": {"Flag": 0},
             "objects": [{"Kind": 1, "Id": 1, "Rect": [100, 50, 200, 150], "StyleFlags": "0x184"}]}]})");
        const TRect r = b.PageManager->FindObject(1)->Info.Geometry.Rect;
        EXPECT_EQ(r.left, c.expected.left) << c.area.right;
        EXPECT_EQ(r.top, c.expected.top) << c.area.right;
        EXPECT_EQ(r.right, c.expected.right) << c.area.right;
        EXPECT_EQ(r.bottom, c.expected.bottom) << c.area.right;
    }
    // A page of zero size is not scaled.
    SetWorkAreaQuery([](TRect& a) { a = {0, 0, 1280, 960}; return true; });
    // With a book width of 0 no factor can be formed, so left stays at 100 although the work area
    // would otherwise scale it.
    TBookStruct& b = Open(R"({"options": {"Flags": "0x100002", "Rect": [0, 0, 0, 480]}, "pages": [
        {"PageId": 1, "options": {"Flag": 0}, "objects": [{"Kind": 1, "Id": 1, "Rect": [100, 50, 200, 150]}]}]})");
    EXPECT_EQ(b.PageManager->FindObject(1)->Info.Geometry.Rect.left, 100);
    // The query is shared by the whole program; left in place it would scale the books of later
    // cases.
    SetWorkAreaQuery(nullptr);
}

TEST_F(Player, FontsOfTheBookAreRemovedWhenItCloses) {
    std::string ttf;
    for (const char* p : {"/usr/share/fonts/truetype/dejavu/DejaVuSansMono-Bold.ttf",
                          "/usr/share/fonts/truetype/liberation/LiberationMono-Bold.ttf"})
        if (std::filesystem::exists(p)) {
            ttf = p;
            break;
        }
    if (ttf.empty()) GTEST_SKIP() << "no TrueType file of the installed font packages";
    TBookStruct& b = Open(R"({"fonts": [{"Face": "Buchschrift", "File": ")" + ttf + R"("}], "pages": [{"PageId": 1}]})");
    ASSERT_EQ(b.FontManager.Entries.size(), 1u);
    const int handle = b.FontManager.Entries[0].RegisteredId;
    ASSERT_GE(handle, 0);
    EXPECT_FALSE(QFontDatabase::applicationFontFamilies(handle).isEmpty());
    // This destroys the book and its FontManager, so b must not be used afterwards. The handle was
    // copied out for that reason.
    window.reset();
    EXPECT_TRUE(QFontDatabase::applicationFontFamilies(handle).isEmpty());
}

TEST_F(Player, EmptyBookGetsAPageInMemoryOnly) {
    const auto path = MakeBookFile("empty.zqv", R"({"pages": []})");
    const auto before = std::filesystem::file_size(path);
    window = std::make_unique<TObjectWindow>(path.string(), true);
    ASSERT_TRUE(window->SetupWindow(false));
    EXPECT_EQ(Book().PageCount(), 1);
    EXPECT_EQ(Book().CurrentPage, 0);
    EXPECT_TRUE(Book().PageManager->Active);
    // The window is closed before the size is taken, so anything written while closing would show
    // as well.
    window.reset();
    EXPECT_EQ(std::filesystem::file_size(path), before);
}

TEST_F(Player, FileWithoutRuntimeMarkerIsRefused) {
    // Collects the message boxes and answers them in place of a user. It must exist before
    // SetupWindow, which reports the refused file.
    plat::MessageBoxResponder boxes;
    TDescribedBook described;
    described.Book.Options.Flags = kOptDefault;  // no kOptRuntimeFile
    described.Book.Pages.emplace_back();
    const auto path = testenv::MakeDir("refused") / "x.zqv";
    std::string error;
    ASSERT_TRUE(WriteBookFiles(described.Book, path.string(), described.Major, described.Minor, &error)) << error;
    window = std::make_unique<TObjectWindow>(path.string(), true);
    EXPECT_FALSE(window->SetupWindow(false));
    ASSERT_EQ(boxes.Calls().size(), 1u);
    EXPECT_EQ(boxes.Calls()[0].text, "Kann Datei nicht laden!\n" + path.string() + "\nDie Datei ist keine ZQV-Laufzeitdatei.");
    EXPECT_EQ(boxes.Calls()[0].flags & plat::MB_ICONMASK, plat::MB_ICONINFORMATION);
    EXPECT_EQ(boxes.Calls()[0].flags & plat::MB_TYPEMASK, plat::MB_OK);
    EXPECT_EQ(CurrentBook(), nullptr);
}

// Three overlapping objects: 1 lies above 2, and 2 above 3. Object 2 appears only after 50 * 100 =
// 5000 ms, so it stays hidden in the short runs of the cases. The hit, click, TAB and exit key
// cases share this page, and their points and ids depend on its rectangles and tab order.
const char* kInputPage = R"({"options": {"Flags": "0x32", "ExitKeys": 7, "Rect": [0, 0, 640, 480]},
  "pages": [{"PageId": 1, "tabOrder": [1, 2, 3], "objects": [
    {"Kind": 1, "Id": 1, "Rect": [0, 0, 200, 200], "StyleFlags": "0x40184", "Timing": {"Flags": 1}},
    {"Kind": 1, "Id": 2, "Rect": [100, 100, 300, 300], "Timing": {"Flags": 0, "TimeBase": 100, "Phases": [50, 0, 0, 0]}},
    {"Kind": 1, "Id": 3, "Rect": [150, 150, 250, 250], "StyleFlags": "0x40184", "Timing": {"Flags": 1}}]}]})";

TEST_F(Player, HitOrderTopmostVisibleFirst) {
    TObjectManager& page = *Open(kInputPage).PageManager;
    Run(20);
    TObjectElement* hit = nullptr;
    // Of one group, the object read first lies on top.
    ASSERT_TRUE(page.HitTest({160, 160}, hit, false));
    EXPECT_EQ(hit->Id(), 1);
    ASSERT_TRUE(page.HitTest({220, 220}, hit, false));
    EXPECT_EQ(hit->Id(), 3);  // object 2 is not shown yet
    EXPECT_FALSE(page.HitTest({400, 400}, hit, false));
    // Right and bottom edges lie outside.
    EXPECT_FALSE(page.HitTest({200, 10}, hit, false) && hit->Id() == 1);
}

TEST_F(Player, ContentShowsAndHidesOnlyContentDrivenObjects) {
    // Object 1 is content-driven (style 0x200000), object 2 is not; both start shown.
    TObjectManager& page = *Open(R"({"pages": [{"PageId": 1, "objects": [
        {"Kind": 0, "Id": 1, "Rect": [10, 10, 100, 40], "StyleFlags": "0x200184", "Timing": {"Flags": 1}},
        {"Kind": 0, "Id": 2, "Rect": [10, 60, 100, 90], "StyleFlags": "0x184", "Timing": {"Flags": 1}}]}]})")
                                .PageManager;
    Run(20);
    const struct {
        int32_t id;
        bool visibleBefore;
        const char* text;
        bool visibleAfter;
    } cases[] = {
        {1, true, "", false},  {1, false, "Inhalt", true}, {1, true, "Inhalt", true},
        {2, true, "", true},   {2, false, "Inhalt", false},
    };
    for (const auto& c : cases) {
        TObjectElement* o = page.FindObject(c.id);
        ASSERT_NE(o, nullptr);
        // The state is set anew before each SetContent, so each row stands by itself though the
        // rows share two objects. Object 2 must keep the state set here, whatever the text is.
        if (c.visibleBefore) o->Show(false, false);
        else o->Hide(false, false);
        o->SetContent(c.text);
        EXPECT_EQ(o->Visible, c.visibleAfter) << c.id << " '" << c.text << "' from " << c.visibleBefore;
    }
}

TEST_F(Player, FrameCountsForTheHitWhileTheEditorSaysSo) {
    TObjectManager& page = *Open(R"({"options": {"Flags": "0x32", "Rect": [0, 0, 640, 480]},
      "pages": [{"PageId": 1, "objects": [
        {"Kind": 1, "Id": 1, "Rect": [100, 100, 200, 200], "Border": 1, "Timing": {"Flags": 1}}]}]})").PageManager;
    Run(20);
    // A border of 1 moves the left edge from 100 to 99, so x 99 hits the frame alone and x 100 the
    // object itself. Only the first depends on the option.
    const TRect frame = page.FindObject(1)->GetBorderRect();
    ASSERT_EQ(frame.left, 99);
    const struct {
        int32_t borderHitTest;
        bool hits;
    } cases[] = {{1, true}, {0, false}};
    for (const auto& c : cases) {
        EditOptions().BorderHitTest = c.borderHitTest;
        TObjectElement* hit = nullptr;
        EXPECT_EQ(page.HitTest({99, 150}, hit, false), c.hits) << c.borderHitTest;
        EXPECT_TRUE(page.HitTest({100, 150}, hit, false)) << c.borderHitTest;
    }
    // The option belongs to the whole program, so it goes back to 1 for the cases that follow.
    EditOptions().BorderHitTest = 1;
}

// Logs the timer ticks, focus losses and keys it gets.
class Listener : public TObjectElement {
public:
    // The log is kept by reference and must be there for as long as the object can be called.
    // takesEnter decides whether the object gets Enter ahead of the check for exit keys.
    Listener(TObjectWindow* page, int32_t id, std::vector<std::string>& log, bool takesEnter = false)
        : TObjectElement(page, Info(id), nullptr), log_(log), takesEnter_(takesEnter) {}
    void Timer(int id) override { log_.push_back(std::to_string(Id()) + " timer " + std::to_string(id)); }
    void KillFocus(QWidget* next) override {
        log_.push_back(std::to_string(Id()) + (next ? " focus to a widget" : " focus lost"));
    }
    void KeyDown(int key, int, uint32_t) override { log_.push_back("down " + std::to_string(key)); }
    bool SysKeyDown(int key, int, uint32_t) override {
        log_.push_back("sys " + std::to_string(key));
        // True means that the key is taken: the manager does not offer it to the next object in
        // the list.
        return true;
    }
    void KeyUp(int key, int, uint32_t) override { log_.push_back("up " + std::to_string(key)); }
    void Char(int ch, int, uint32_t) override { log_.push_back("char " + std::to_string(ch)); }
    bool TakesEnter() const override { return takesEnter_; }

private:
    // Static, because it is called to build the argument of the base constructor, before there is
    // an object.
    static TObjectInfo Info(int32_t id) {
        TObjectInfo info;
        info.Header.Id = id;
        return info;
    }
    std::vector<std::string>& log_;
    bool takesEnter_;
};

TEST_F(Player, TimersAndFocusLossReachEveryObjectFromTheBottomUp) {
    TObjectManager& page = *Open(kInputPage).PageManager;
    Run(20);
    std::vector<std::string> log;
    page.InsertObject(std::make_unique<Listener>(window.get(), 11, log), false);
    page.InsertObject(std::make_unique<Listener>(window.get(), 12, log), false);  // goes below 11
    window->SetTimer(7, 100);
    // 250 ms hold two periods of 100, so each object is called twice, the lower one first. The 500
    // ms after KillTimer must add nothing.
    clock.Advance(250);
    window->KillTimer(7);
    clock.Advance(500);
    EXPECT_EQ(log, (std::vector<std::string>{"12 timer 7", "11 timer 7", "12 timer 7", "11 timer 7"}));
    log.clear();
    QFocusEvent out(QEvent::FocusOut, Qt::ActiveWindowFocusReason);
    QCoreApplication::sendEvent(window.get(), &out);
    EXPECT_EQ(log, (std::vector<std::string>{"12 focus lost", "11 focus lost"}));
    // An inactive page takes nothing.
    log.clear();
    // With the page inactive, neither the timer that falls due nor the loss of focus may reach an
    // object.
    page.Active = false;
    window->SetTimer(8, 100);
    clock.Advance(150);
    QCoreApplication::sendEvent(window.get(), &out);
    EXPECT_TRUE(log.empty());
    page.Active = true;
}

TEST_F(Player, ClicksReachThePageWithTheScrollOffset) {
    TObjectManager& page = *Open(kInputPage).PageManager;
    window->resize(320, 240);
    window->UpdateScrollRanges();
    // The bars take their room from the client area.
    EXPECT_LT(window->ClientSize().cx, 320);
    // The range is the page size less the visible client area, not less the window size, so the
    // last pixels can still be scrolled out from under the bars.
    EXPECT_EQ(window->ScrollRange().cx, 640 - window->ClientSize().cx);
    EXPECT_EQ(window->ScrollRange().cy, 480 - window->ClientSize().cy);
    window->ScrollTo(100, 50);
    Run(20);
    // The scroll position (100, 50) is added, which gives (230, 220): outside object 1 and inside
    // 3. Without it the point (130, 170) would hit object 1.
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(130, 170), QPointF(130, 170), Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    QCoreApplication::sendEvent(window.get(), &press);
    ASSERT_NE(PressedObject(), nullptr);
    EXPECT_EQ(PressedObject()->Id(), 3);  // page point (230, 220)
    EXPECT_EQ(FocusObject()->Id(), 3);
    (void)page;
}

TEST_F(Player, DraggingTheFrameByTheBackground) {
    QWidget frame;
    frame.setGeometry(100, 100, 640, 480);
    const auto path = MakeBookFile("drag.zqv", R"({"options": {"Flags": "0x80002"}, "pages": [{"PageId": 1, "objects": [
        {"Kind": 6, "Id": 1, "Rect": [0, 0, 100, 100], "Timing": {"Flags": 1}},
        {"Kind": 1, "Id": 2, "Rect": [200, 0, 300, 100], "Timing": {"Flags": 1}}]}]})");
    auto* page = new TObjectWindow(path.string(), true, &frame);
    page->setGeometry(0, 0, 640, 480);
    ASSERT_TRUE(page->SetupWindow(false));
    TObjectManager& m = *page->Book()->PageManager;
    Run(20);
    // The outlines inverted on the screen, in order.
    std::vector<TRect> outlines;
    // Inverting the same outline twice removes it, so each drag step is a pair: the old outline
    // again, then the new one. That gives 1 after the press, 3 after the move and 4 after the
    // release.
    plat::ScreenFocusRectHook() = [&](const TRect& r) { outlines.push_back(r); };
    // The frame's outer rectangle in screen coordinates: 640 x 480 starting at (100, 100).
    const TRect start{100, 100, 740, 580};
    m.LButtonDown(1, {50, 50});  // a button never drags
    EXPECT_FALSE(m.Drag.Active);
    m.LButtonUp(0, {50, 50});
    EXPECT_TRUE(outlines.empty());
    m.LButtonDown(1, {250, 50});  // a picture does: the frame's outline appears
    EXPECT_TRUE(m.Drag.Active);
    ASSERT_EQ(outlines.size(), 1u);
    EXPECT_EQ(outlines[0], start);
    m.MouseMove(1, {260, 60});  // the outline follows the mouse, the frame stays
    ASSERT_EQ(outlines.size(), 3u);
    EXPECT_EQ(outlines[1], start);
    EXPECT_EQ(outlines[2], start.Offset(10, 10));
    EXPECT_EQ(frame.frameGeometry().topLeft(), QPoint(100, 100));
    // The distance is measured from the press at (250, 50) to the release at (270, 80), so the
    // frame moves by (20, 30), although the last outline was drawn at (10, 10).
    m.LButtonUp(0, {270, 80});  // the outline goes, the frame moves
    EXPECT_FALSE(m.Drag.Active);
    ASSERT_EQ(outlines.size(), 4u);
    EXPECT_EQ(outlines[3], start.Offset(10, 10));
    EXPECT_EQ(frame.frameGeometry().topLeft() - QPoint(100, 100), QPoint(20, 30));
    m.LButtonDown(1, {500, 400});  // so does the empty page
    EXPECT_TRUE(m.Drag.Active);
    m.LButtonUp(0, {500, 400});
    // This press and release without a move add one outline and its removal.
    EXPECT_EQ(outlines.size(), 6u);
    // The hook refers to the local list of outlines and has to be taken off before that list goes.
    plat::ScreenFocusRectHook() = nullptr;
}

TEST(ScreenDraw, FocusRectDotsInvertEveryOtherBorderPixelOnce) {
    struct Case { TRect r; std::vector<TPoint> dots; };
    // In the first case the border of a 4 x 3 rectangle has ten pixels, and half of them have an
    // even x + y. The corners belong to a row and a column but may be listed only once: inverted
    // twice, a corner would look untouched.
    const Case cases[] = {
        {{0, 0, 4, 3}, {{0, 0}, {2, 0}, {0, 2}, {2, 2}, {3, 1}}},  // pixels where x + y is even
        {{1, 1, 2, 2}, {{1, 1}}},                                  // one pixel
        {{0, 0, 3, 1}, {{0, 0}, {2, 0}}},                          // one row
        {{5, 5, 5, 9}, {}},                                        // empty
    };
    for (const Case& c : cases) {
        std::vector<TPoint> got = plat::FocusRectDots(c.r);
        // Both lists are sorted by row and column, so the case does not depend on the order in
        // which the dots are produced.
        auto key = [](const TPoint& p) { return std::pair(p.y, p.x); };
        auto less = [&](const TPoint& a, const TPoint& b) { return key(a) < key(b); };
        std::vector<TPoint> want = c.dots;
        std::sort(got.begin(), got.end(), less);
        std::sort(want.begin(), want.end(), less);
        EXPECT_EQ(got, want) << c.r.left << "," << c.r.top << "," << c.r.right << "," << c.r.bottom;
    }
    // A large rectangle: each border pixel at most once, half of them.
    const std::vector<TPoint> big = plat::FocusRectDots({10, 20, 650, 500});
    // The top and bottom rows have 640 pixels each. The sides have 480 less the two corners
    // already counted, so 478 each; half of the 2236 is 1118.
    EXPECT_EQ(big.size(), size_t((640 + 640 + 478 + 478) / 2));
}

// A book of one page shown in frame with a desk window (options 0x42).
TObjectWindow* OpenDeskBook(QWidget& frame, const char* name) {
    // The frame has to be known before SetupWindow, which opens the desk window for it. Callers
    // empty PlayerWindows at the end, since it keeps pointing to their frame.
    PlayerWindows().Frame = &frame;
    const auto path = MakeBookFile(name, R"({"options": {"Flags": "0x42"}, "pages": [
        {"PageId": 1, "options": {"Flags": "0x42", "Rect": [0, 0, 320, 200]}}]})");
    auto* page = new TObjectWindow(path.string(), true, &frame);
    if (!page->SetupWindow(false)) return nullptr;
    frame.show();
    return page;
}

void ClickNearTheCorner(QWidget* w) {
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(5, 5), w->mapToGlobal(QPointF(5, 5)), Qt::LeftButton,
                      Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(w, &press);
}

// Has the same signature as ClickNearTheCorner, so both fit into one table of ways to bring the
// frame back.
void PressKeyA(QWidget* w) {
    QKeyEvent press(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier);
    QCoreApplication::sendEvent(w, &press);
}

TEST_F(Player, DeskWindowOwnsTheFrame) {
    QWidget frame;
    TObjectWindow* page = OpenDeskBook(frame, "own.zqv");
    ASSERT_NE(page, nullptr);
    QWidget* desk = PlayerWindows().Desk;
    ASSERT_NE(desk, nullptr);
    EXPECT_EQ(DeskWindowOwnedFrame(), &frame);
    // Native windows exist only once the widgets have been shown or created, so both handles are
    // checked before the transient parent is asked for.
    ASSERT_TRUE(frame.windowHandle() && desk->windowHandle());
    EXPECT_EQ(frame.windowHandle()->transientParent(), desk->windowHandle());
    // Minimised, the desk window takes the frame along; restored, it brings it back.
    desk->showMinimized();
    QCoreApplication::processEvents();
    EXPECT_FALSE(frame.isVisible());
    desk->showMaximized();
    QCoreApplication::processEvents();
    EXPECT_TRUE(frame.isVisible());
    // The events are run after the click, so that a quit or a change of the frame that it only
    // queued has happened before the checks.
    auto click = [&] {
        ClickNearTheCorner(desk);
        QCoreApplication::processEvents();
    };
    // A click beside the frame does nothing.
    click();
    EXPECT_EQ(quits, 0);
    EXPECT_TRUE(frame.isVisible());
    // A frame minimised on its own comes back with a click or a key on the desk window,
    // also where it is merely hidden (no window manager).
    frame.showMinimized();
    QCoreApplication::processEvents();
    ASSERT_TRUE(frame.isMinimized());
    click();
    EXPECT_FALSE(frame.isMinimized());
    EXPECT_TRUE(frame.isVisible());
    frame.showMinimized();
    QCoreApplication::processEvents();
    PressKeyA(desk);
    EXPECT_FALSE(frame.isMinimized());
    frame.hide();
    click();
    EXPECT_TRUE(frame.isVisible());
    EXPECT_EQ(quits, 0);
    // Closing the desk window ends the presentation; the frame is given up first.
    desk->close();
    QCoreApplication::processEvents();
    EXPECT_EQ(PlayerWindows().Desk, nullptr);
    // The frame must not keep the closed window as its native parent; it stays visible on its own.
    EXPECT_EQ(frame.windowHandle()->transientParent(), nullptr);
    EXPECT_TRUE(frame.isVisible());
    EXPECT_EQ(quits, 1);
    // So does closing the frame it owns.
    page->Book()->GoToPage(0, false);
    ASSERT_NE(PlayerWindows().Desk, nullptr);
    frame.close();
    QCoreApplication::processEvents();
    EXPECT_EQ(PlayerWindows().Desk, nullptr);
    EXPECT_EQ(quits, 2);
    // The frame ends with this case, so the shared pointers to it are emptied here.
    PlayerWindows() = TPlayerWindows{};
}

// Without a window manager the desk window stays on the screen when it is
// minimised: each minimise still takes the frame along, and each click or key
// on the desk brings it back.
TEST_F(Player, EveryMinimiseOfTheDeskTakesTheFrameAlong) {
    QWidget frame;
    TObjectWindow* page = OpenDeskBook(frame, "rounds.zqv");
    ASSERT_NE(page, nullptr);
    QWidget* desk = PlayerWindows().Desk;
    ASSERT_NE(desk, nullptr);
    void (*const restores[])(QWidget*) = {ClickNearTheCorner, PressKeyA, ClickNearTheCorner};
    // Something left over from the first minimise would show only in a later one, so the rounds
    // follow each other on the same windows, with a click and a key in turn.
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE(round);
        GetMainFrameWindow()->showMinimized();
        QCoreApplication::processEvents();
        EXPECT_FALSE(frame.isVisible());
        restores[round](desk);
        QCoreApplication::processEvents();
        EXPECT_TRUE(frame.isVisible());
        EXPECT_FALSE(frame.isMinimized());
        EXPECT_FALSE(desk->isMinimized());
    }
    EXPECT_EQ(quits, 0);
    // The quits are checked before this call, which asks for a quit itself and also closes the
    // desk window.
    QuitPresentation(page->Book());
    PlayerWindows() = TPlayerWindows{};
}

TEST_F(Player, DeskWindowFollowsThePagesOptions) {
    QWidget frame;
    PlayerWindows().Frame = &frame;
    const auto path = MakeBookFile("desk.zqv", R"({"options": {"Flags": "0x42"}, "pages": [
        {"PageId": 1, "options": {"Flags": "0x42", "Rect": [0, 0, 320, 200]}},
        {"PageId": 2, "options": {"Flags": "0x2", "Rect": [0, 0, 320, 200]}},
        {"PageId": 3}]})");
    auto* page = new TObjectWindow(path.string(), true, &frame);
    ASSERT_TRUE(page->SetupWindow(false));
    EXPECT_NE(PlayerWindows().Desk, nullptr);
    // This page has options of its own, flags 0x2, without the 0x40 that the first page and the
    // book have, so the desk window goes. The third page has no options and falls back to the
    // book's.
    page->Book()->GoToPage(1, false);
    EXPECT_EQ(PlayerWindows().Desk, nullptr);
    page->Book()->GoToPage(2, false);  // the book's options apply again
    EXPECT_NE(PlayerWindows().Desk, nullptr);
    QuitPresentation(page->Book());
    EXPECT_EQ(PlayerWindows().Desk, nullptr);
    // The quit comes through the event queue, so it is counted only after the events have run.
    QCoreApplication::processEvents();
    EXPECT_EQ(quits, 1);
    PlayerWindows() = TPlayerWindows{};
}

TEST_F(Player, ScrollRangesFollowTheOptions) {
    struct Case { const char* flags; bool h, v; };
    // Bit 0x10 allows scrolling across and bit 0x20 scrolling down; the book of 1024 x 768 is
    // larger than the window in both directions, so only the flags make the difference.
    const Case cases[] = {{"0x32", true, true}, {"0x12", true, false}, {"0x22", false, true}, {"0x2", false, false}};
    for (const Case& c : cases) {
        const std::string json = std::string(R"({"options": {"Flags": ")") + c.flags +
                                 R"(", "Rect": [0, 0, 1024, 768]}, "pages": [{"PageId": 1}]})";
        Open(json);
        window->resize(800, 600);
        window->UpdateScrollRanges();
        EXPECT_EQ(window->ScrollRange().cx > 0, c.h) << c.flags;
        EXPECT_EQ(window->ScrollRange().cy > 0, c.v) << c.flags;
        if (c.h) { EXPECT_EQ(window->ScrollRange().cx, 1024 - window->ClientSize().cx); }
        // Without bars the client area keeps the full window width. With one it is narrower, so
        // the line above works with ClientSize and not with 800.
        if (!c.h && !c.v) { EXPECT_EQ(window->ClientSize().cx, 800); }
        // The position is limited to the range. Where a direction may not scroll, its range is 0
        // and the position stays 0.
        window->ScrollTo(5000, 5000);
        EXPECT_EQ(window->ScrollOrigin().x, window->ScrollRange().cx);
        EXPECT_EQ(window->ScrollOrigin().y, window->ScrollRange().cy);
    }
}

TEST_F(Player, TabWalksVisibleObjectsOfTheTabOrder) {
    TObjectManager& page = *Open(kInputPage).PageManager;
    Run(20);
    FocusObject() = page.FindObject(1);
    ModifierKeys() = 0;
    // 9 is the TAB key. From 1 the focus skips the hidden 2 and goes to 3, from there it wraps
    // round to 1, and with Shift it wraps from 1 back to 3.
    page.KeyDown(9, 1, 0);
    EXPECT_EQ(FocusObject()->Id(), 3);  // 2 is hidden
    page.KeyDown(9, 1, 0);
    EXPECT_EQ(FocusObject()->Id(), 1);
    ModifierKeys() = kModShift;
    page.KeyDown(9, 1, 0);
    EXPECT_EQ(FocusObject()->Id(), 3);
    ModifierKeys() = 0;
}

TEST_F(Player, ExitKeys) {
    // isChar is needed because the same code means different things: 0x63 is keypad 3 as a key but
    // 'c' as a character, and 0x78 is F9 as a key but 'x' as a character.
    struct Case { int code; bool isChar; uint32_t mods; bool exits; };
    const Case cases[] = {
        {27, false, 0, true},             // Esc
        {13, false, 0, true},             // Enter
        {0x43, false, kModControl, true}, // Ctrl+C
        {0x43, false, 0, false},
        {0x63, false, kModControl, false},// Ctrl+Numpad3
        {0x78, false, kModControl, false},// Ctrl+F9
        {0x58, false, kModControl, false},// Ctrl+X: bit 0x8 not set
        {0x63, true, kModControl, true},  // 'c' as a character
        {'a', true, 0, false},
    };
    TObjectManager& page = *Open(kInputPage).PageManager;
    Run(20);
    for (const Case& c : cases) {
        ModifierKeys() = c.mods;
        // First the decision alone is checked, then the same key is sent through Char or KeyDown
        // to see that the page acts on it. A quit is only counted, so the page goes on to the next
        // row and the difference is compared.
        EXPECT_EQ(page.IsExitKey(c.code, c.isChar), c.exits) << c.code;
        const int before = quits;
        if (c.isChar) page.Char(c.code, 1, 0);
        else page.KeyDown(c.code, 1, 0);
        QCoreApplication::processEvents();
        EXPECT_EQ(quits - before, c.exits ? 1 : 0) << c.code;
    }
    ModifierKeys() = 0;
}

TEST_F(Player, KeyFilterGivesExitKeysToThePageOutsideDialogsOnly) {
    QWidget frame;
    auto* page = ShowFocused(frame, MakeBookFile("keys.zqv", kInputPage));
    ASSERT_NE(page, nullptr);
    TPageKeyFilter filter(page);
    // Installed on the application, the filter sees the keys of each widget, dialogs included, and
    // has to tell by itself which belong to the page. It is a local object, so it is removed
    // before the case ends.
    qApp->installEventFilter(&filter);
    auto press = [](QWidget* to, int key, Qt::KeyboardModifiers mods = Qt::NoModifier) {
        QKeyEvent e(QEvent::KeyPress, key, mods);
        QApplication::sendEvent(to, &e);
        QCoreApplication::processEvents();
    };
    if (QApplication::focusWidget() != page) GTEST_SKIP() << "no keyboard focus on this platform";
    // These two keys have the codes 0x78 and 0x63, which as characters would be 'x' and 'c'.
    // Treating a key code as a character would end the presentation here.
    press(page, Qt::Key_F9, Qt::ControlModifier);
    press(page, Qt::Key_3, Qt::ControlModifier | Qt::KeypadModifier);
    EXPECT_EQ(quits, 0);
    {
        QDialog dialog(&frame);
        dialog.setModal(true);
        dialog.show();
        QApplication::setActiveWindow(&dialog);
        dialog.setFocus();
        // A dialog may have no focus widget, in which case the key goes to the dialog itself. Esc
        // belongs to the dialog here, though it is an exit key of the page.
        press(QApplication::focusWidget() ? QApplication::focusWidget() : &dialog, Qt::Key_Escape);
        EXPECT_EQ(quits, 0);
    }
    QApplication::setActiveWindow(&frame);
    page->setFocus();
    press(page, Qt::Key_Escape);
    EXPECT_EQ(quits, 1);
    qApp->removeEventFilter(&filter);
}

// Every key and character of the page window reaches the page manager as
// key-down, system key, character and key-up, with the player's key filter in
// place; the focus object gets what the manager passes on.
TEST_F(Player, KeysAndCharactersReachTheFocusObjectThroughTheWindow) {
    // The logs outlive the page, whose objects log its last focus loss.
    std::vector<std::string> log;
    std::vector<std::string> enterLog;
    QWidget frame;
    auto* page =
        ShowFocused(frame, MakeBookFile("routes.zqv", R"({"options": {"Rect": [0, 0, 640, 480]}, "pages": [{"PageId": 1}]})"));
    ASSERT_NE(page, nullptr);
    if (QApplication::focusWidget() != page) GTEST_SKIP() << "no keyboard focus on this platform";
    TPageKeyFilter filter(page);
    qApp->installEventFilter(&filter);
    TBookStruct& book = *page->Book();
    // The plain pointers stay usable after the manager has taken ownership, as long as the page
    // lives. The second object inserted goes below the first and so comes first in list order.
    auto* plain = new Listener(page, 11, log);
    auto* button = new Listener(page, 12, enterLog, true);
    book.PageManager->InsertObject(std::unique_ptr<TObjectElement>(plain), false);
    book.PageManager->InsertObject(std::unique_ptr<TObjectElement>(button), false);

    using Log = std::vector<std::string>;
    struct Case {
        const char* name;
        int32_t exitKeys;
        bool takesEnter;  // the focus object is one that takes Enter
        int key;
        Qt::KeyboardModifiers mods;
        const char* text;
        Log got;
        int quits;
    };
    const Qt::KeyboardModifiers none = Qt::NoModifier;
    const Case cases[] = {
        {"letter", 0, false, Qt::Key_A, none, "a", {"down 65", "char 97", "up 65"}, 0},
        {"capital", 0, false, Qt::Key_A, Qt::ShiftModifier, "A", {"down 65", "char 65", "up 65"}, 0},
        {"Return", 0, false, Qt::Key_Return, none, "\r", {"down 13", "char 13", "up 13"}, 0},
        {"keypad Enter", 0, false, Qt::Key_Enter, Qt::KeypadModifier, "\r", {"down 13", "char 13", "up 13"}, 0},
        {"Esc", 0, false, Qt::Key_Escape, none, "\x1b", {"down 27", "char 27", "up 27"}, 0},
        {"TAB", 0, false, Qt::Key_Tab, none, "\t", {"down 9", "char 9", "up 9"}, 0},
        {"F5", 0, false, Qt::Key_F5, none, "", {"down 116", "up 116"}, 0},
        // System keys go to the objects in list order (the button lies first).
        {"Alt+W", 0, true, Qt::Key_W, Qt::AltModifier, "w", {"sys 87", "up 87"}, 0},
        // Exit keys end the presentation before the focus object sees them ...
        {"Enter as exit key", 1, false, Qt::Key_Return, none, "\r", {"up 13"}, 1},
        {"Esc as exit key", 2, false, Qt::Key_Escape, none, "\x1b", {"up 27"}, 1},
        {"Esc as exit key, focus on a button", 2, true, Qt::Key_Escape, none, "\x1b", {"up 27"}, 1},
        // ... but a focused button takes Enter first.
        {"Enter, focus on a button", 1, true, Qt::Key_Return, none, "\r", {"down 13", "char 13", "up 13"}, 0},
        {"keypad Enter, focus on a button", 3, true, Qt::Key_Enter, Qt::KeypadModifier, "\r",
         {"down 13", "char 13", "up 13"}, 0},
    };
    for (const Case& c : cases) {
        // The options are read when a key arrives, so they can be changed between rows without
        // loading the book again.
        book.Options.ExitKeys = c.exitKeys;
        FocusObject() = c.takesEnter ? static_cast<TObjectElement*>(button) : plain;
        log.clear();
        enterLog.clear();
        const int before = quits;
        // One press event carries both key and text and becomes a key-down and a character. F5 has
        // no text, so its row has no char entry.
        QKeyEvent down(QEvent::KeyPress, c.key, c.mods, QString::fromLatin1(c.text));
        QApplication::sendEvent(page, &down);
        // The release is sent in each row. It reaches the objects even when the press was an exit
        // key, since the quit is only counted here.
        QKeyEvent up(QEvent::KeyRelease, c.key, c.mods, QString::fromLatin1(c.text));
        QApplication::sendEvent(page, &up);
        QCoreApplication::processEvents();
        EXPECT_EQ(c.takesEnter ? enterLog : log, c.got) << c.name;
        // The other object must have got nothing. For Alt+W this shows that the first object in
        // the list has taken the key.
        EXPECT_TRUE((c.takesEnter ? log : enterLog).empty()) << c.name;
        EXPECT_EQ(quits - before, c.quits) << c.name;
    }
    FocusObject() = nullptr;
    qApp->removeEventFilter(&filter);
}

TEST_F(Player, PathModeTwoStartsBesideTheProgram) {
    const auto program = testenv::MakeDir("program-folder");
    const auto before = plat::ProgramFolderNative();
    plat::SetProgramFolder(program);
    TBookStruct& book = Open(R"({"options": {"PathMode": 2, "DataFolder": "\\DATA\\"}, "pages": [{"PageId": 1}]})");
    // The program folder is put back before the path is resolved, so the result shows that the
    // book keeps the folder it was opened with.
    plat::SetProgramFolder(before);
    std::string path = "C:\\ANY\\BILD.BMP";
    book.ResolveMediaPath(path);
    // Mode 2 keeps only the file name of the path: the folder ANY is dropped, and the program
    // folder and the book's DataFolder are put in front.
    EXPECT_EQ(path, plat::ToWindowsPath(program) + "\\DATA\\BILD.BMP");
}

TEST_F(Player, KeyboardReturnsToThePageWhenItsFocusedChildGoes) {
    Open(R"({"pages": [{"PageId": 1}, {"PageId": 2}]})");
    window->show();
    auto* child = new QLineEdit(window.get());
    child->show();
    child->setFocus();
    ASSERT_EQ(window->focusWidget(), child);
    delete child;  // as a page change deletes an object's window
    ASSERT_EQ(window->focusWidget(), nullptr);
    // After the deletion no widget in the window has the focus, and keys would have nowhere to go.
    // The page change gives it back to the window itself.
    Book().GoToPage(1, false);
    EXPECT_EQ(window->focusWidget(), window.get());

    // A child that is still there keeps the keyboard.
    auto* kept = new QLineEdit(window.get());
    kept->show();
    kept->setFocus();
    // The second page change must take the focus only where it is missing; a field that is still
    // there may be in use.
    Book().GoToPage(0, false);
    EXPECT_EQ(window->focusWidget(), kept);
}

TEST_F(Player, WindowOptionsOfPagesAndBook) {
    // A triangle contour: "KONTUR", four bytes, the point count, the points.
    std::string contour = std::string("KONTUR") + std::string(4, '\0');
    auto i32 = [&](int32_t v) { contour.append(reinterpret_cast<const char*>(&v), 4); };
    i32(3);
    // The points are (0, 0), (300, 0) and (0, 200), each as two 32-bit numbers.
    for (int32_t v : {0, 0, 300, 0, 0, 200}) i32(v);
    const auto contourFile = testenv::WriteFile("contour/tri.kon", contour);
    std::string winPath = plat::ToWindowsPath(contourFile);
    std::string escaped;
    // The path is placed inside JSON text, where each backslash has to be doubled.
    for (char c : winPath) escaped += c == '\\' ? std::string("\\\\") : std::string(1, c);

    struct Case {
        const char* flags;
        bool caption, minimise, maximise, resizable, shaped;
    };
    // A caption means a frame that is not frameless, and resizable means that the smallest and
    // largest size differ. The last row has the caption bit 0x8 too, but 0x40000 with its contour
    // wins.
    const Case cases[] = {
        {"0xA", true, false, false, false, false},         // caption only: no boxes the book did not ask for
        {"0x1800A", true, true, true, false, false},       // minimise and maximise boxes
        {"0xE", true, false, false, true, false},          // thick frame
        {"0x2", false, false, false, false, false},        // popup
        {"0x4000A", false, false, false, false, true},     // shaped: no caption, the contour's mask
    };
    std::string pages;
    // The pages get the ids from 2 on, after a first page without options of its own, so row i is
    // page index i + 1 in the loop below.
    for (size_t i = 0; i < std::size(cases); ++i)
        pages += std::string(i ? "," : "") + R"({"PageId": )" + std::to_string(i + 2) + R"(, "options": {"Flags": ")" +
                 cases[i].flags + R"(", "Rect": [0, 0, 320, 200], "ContourFile": ")" + escaped + R"("}})";
    const auto path = MakeBookFile("options.zqv", R"({"options": {"Flags": "0x4000A", "Rect": [0, 0, 320, 200], "PathMode": 0,
        "ContourFile": ")" + escaped + R"("}, "pages": [{"PageId": 1},)" + pages + "]}");
    QWidget frame;
    auto* page = new TObjectWindow(path.string(), true, &frame);
    ASSERT_TRUE(page->SetupWindow(false));
    EXPECT_FALSE(frame.mask().isEmpty()) << "the book's own contour shapes the frame";
    for (size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        page->Book()->GoToPage(int(i) + 1, false);
        const Qt::WindowFlags f = frame.windowFlags();
        EXPECT_EQ(!(f & Qt::FramelessWindowHint), c.caption) << c.flags;
        // With this hint Qt adds no title bar buttons by itself, so only the boxes named in the
        // flags appear.
        if (c.caption) { EXPECT_TRUE(f & Qt::CustomizeWindowHint) << c.flags; }
        EXPECT_EQ(bool(f & Qt::WindowMinimizeButtonHint), c.minimise) << c.flags;
        EXPECT_EQ(bool(f & Qt::WindowMaximizeButtonHint), c.maximise) << c.flags;
        EXPECT_EQ(frame.minimumSize() != frame.maximumSize(), c.resizable) << c.flags;
        EXPECT_EQ(!frame.mask().isEmpty(), c.shaped) << c.flags;
    }
    // The first page has no options, so the book's flags 0x4000A and contour have to come back
    // after the pages that replaced them.
    page->Book()->GoToPage(0, false);  // the book's options again
    EXPECT_FALSE(frame.mask().isEmpty());
    EXPECT_TRUE(frame.windowFlags() & Qt::FramelessWindowHint);
    CloseDeskWindow();
}

TEST(MediaPaths, ModesOnTheDriveTable) {
    const auto e = testenv::MakeDir("drive-e");
    const auto c = testenv::MakeDir("drive-c");
    plat::SetDriveRoot('E', e);
    plat::SetDriveRoot('C', c);
    testenv::WriteFile("drive-e/PRES/A.BMP", "x");
    testenv::WriteFile("drive-e/PRES/B.BMP", "x");
    // B.BMP exists beside the book and in OTHER, so the row for it can show which of the two
    // places is tried first.
    testenv::WriteFile("drive-e/OTHER/B.BMP", "x");
    testenv::WriteFile("drive-c/KEEP/K.BMP", "x");
    TBookStruct book;
    book.FileName = "E:\\PRES\\BOOK.ZQV";
    book.ProgramFolder = "D:\\PLAYER\\";
    struct Case { std::string in; int16_t mode; std::string out; };
    // Mode 1 changes only the drive, mode 2 takes the DATA folder of the program, and mode 3
    // searches. C:\OTHER\A.BMP in mode 3 is neither on C nor in E:\OTHER, so it is found beside
    // the book as E:\PRES\A.BMP.
    const Case cases[] = {
        {"C:\\MEDIA\\A.AVI", 1, "E:\\MEDIA\\A.AVI"},
        {"MEDIA\\A.AVI", 1, "MEDIA\\A.AVI"},             // no drive: unchanged
        {"C:\\X\\CLIP.AVI", 2, "D:\\PLAYER\\DATA\\CLIP.AVI"},
        {"C:\\KEEP\\K.BMP", 3, "C:\\KEEP\\K.BMP"},       // exists: kept
        {"C:\\PRES\\A.BMP", 3, "E:\\PRES\\A.BMP"},       // same folder on the book's drive
        {"C:\\OTHER\\A.BMP", 3, "E:\\PRES\\A.BMP"},      // else the book's folder
        {"C:\\OTHER\\B.BMP", 3, "E:\\OTHER\\B.BMP"},     // the drive wins over the folder
        {"C:\\NONE\\Z.BMP", 3, "C:\\NONE\\Z.BMP"},       // found nowhere: unchanged
    };
    for (const Case& k : cases) {
        std::string path = k.in;
        // The mode is passed by pointer and used in place of the book's own PathMode, so one book
        // serves all rows.
        book.ResolveMediaPath(path, &k.mode, nullptr);
        EXPECT_EQ(path, k.out) << k.in << " mode " << k.mode;
    }
    // The drive table is shared by the whole program, so both letters are released again.
    plat::ClearDriveRoot('E');
    plat::ClearDriveRoot('C');
}

}  // namespace

namespace {

// An object whose destructor runs the event queue, as media objects did while
// their threads ended, and asks for a page change meanwhile.
struct TeardownLog {
    // While this is false a Pumper is destroyed without further effect, so the page can be closed
    // normally once the checks are done.
    bool armed = false;
    TBookStruct* book = nullptr;
    int paints = 0;
    int pumps = 0;
    // Goes to false for good as soon as one destructor meets an empty place in the object list.
    bool wholeList = true;
    bool askedPage = false;
};
// The factory is a plain function and cannot be given a log, so the objects share this one.
TeardownLog& Teardown() {
    static TeardownLog log;
    return log;
}

class Pumper : public TObjectElement {
public:
    using TObjectElement::TObjectElement;
    // Runs once for each object of the page being taken apart. It looks through the list for empty
    // places, asks for a repaint and runs the event queue, so a paint that gets through would be
    // counted. Without a book or page manager there is nothing to look at and it returns.
    ~Pumper() override {
        TeardownLog& log = Teardown();
        if (!log.armed || !log.book || !log.book->PageManager) return;
        for (const auto& o : log.book->PageManager->Objects) log.wholeList = log.wholeList && o;
        if (log.book->OwnerWindow) log.book->OwnerWindow->update();
        ++log.pumps;
        QCoreApplication::processEvents();
        if (!log.askedPage) {
            // Set before the call, so that only the first destructor asks for the page change,
            // even if others run meanwhile.
            log.askedPage = true;
            log.book->GoToPage(0, false);
        }
    }
    void Paint(const TObjectDrawInfo&) override { ++Teardown().paints; }
};

TObjectElement* MakePumper(TObjectWindow* page, TObjectInfo& info, TData* data) { return new Pumper(page, info, data); }

// Objects that run the event queue while the page is taken apart meet a whole
// list of live objects, no paint reaches the page, and a page change asked
// for meanwhile follows the one under way instead of cutting into it.
TEST_F(Player, TeardownThatRunsTheQueueMeetsAWholePageAndHoldsPageChanges) {
    // The factory must be registered before Open, because the objects are made while the page is
    // loaded.
    RegisterObjectFactory(1, MakePumper);
    TBookStruct& book = Open(R"({"options": {"Rect": [0, 0, 640, 480]},
      "pages": [{"PageId": 10, "objects": [
        {"Kind": 1, "Id": 1, "Rect": [0, 0, 100, 100], "Timing": {"Flags": 1}},
        {"Kind": 1, "Id": 2, "Rect": [100, 0, 200, 100], "Timing": {"Flags": 1}},
        {"Kind": 1, "Id": 3, "Rect": [200, 0, 300, 100], "Timing": {"Flags": 1}}]},
        {"PageId": 20}]})");
    window->show();
    Run(20);
    QCoreApplication::processEvents();
    TeardownLog& log = Teardown();
    // The log is emptied only now, so the paints caused by showing the window do not count.
    log = {};
    log.book = &book;
    log.armed = true;
    // Three objects are destroyed in this call, so the queue runs three times. During the first
    // run page 0 is asked for; the call still has to end on page 1, which has no objects.
    ASSERT_TRUE(book.GoToPage(1, false));
    EXPECT_EQ(log.pumps, 3);
    EXPECT_TRUE(log.wholeList);
    EXPECT_EQ(log.paints, 0);
    EXPECT_EQ(book.CurrentPage, 1);  // the change asked for during the teardown waits
    EXPECT_EQ(book.PageManager->Count(), 0);
    // Disarmed before the waiting change is carried out: page 0 is built with three new Pumpers,
    // and these must go quietly when the window is closed.
    log.armed = false;
    QCoreApplication::processEvents();
    EXPECT_EQ(book.CurrentPage, 0);  // and then follows
    EXPECT_EQ(book.PageManager->Count(), 3);
    window.reset();
    // Kind 1 goes back to its default object, which the other cases expect.
    RegisterObjectFactory(1, nullptr);
}

}  // namespace
