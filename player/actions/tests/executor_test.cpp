/*
 * Runs single actions through ExecuteAction against a FakeHost and checks what the host recorded:
 * posted messages, visited pages, calls on objects and the keys still queued. A test fills in the
 * fields its code reads, then either queues the action and passes the key it got, or passes -1 to
 * run it without a queue entry. The RepeatStep tests look at what becomes of the key after the
 * code has run, and the Codes tests look at the effect of the codes themselves. Hosts record
 * cumulatively, so a loop creates a new one for each case.
 */
#include <gtest/gtest.h>

#include "actions/ActionExecutor.h"
#include "core/ActionCode.h"
#include "sys/MessageBox.h"
#include "sys/Screen.h"
#include "FakeHost.h"

namespace {

// Fields other than Code and Flags keep the defaults of the struct, and some tests rely on them,
// such as the RepeatDelay of 1000 and the search options of 5.
TActionStruct Action(int16_t code, int32_t flags = kActionDefaultFlags) {
    TActionStruct a;
    a.Code = code;
    a.Flags = flags;
    return a;
}

// Code 7 does nothing of its own, so whatever the host records here comes from the repeat step.
// That step drops the old entry and queues a copy under the next key, with the book's sender id -7
// in place of the original sender 55.
TEST(RepeatStep, RequeuesUnderFreshKeyAndRemovesTheOld) {
    FakeHost h;
    TActionStruct a = Action(7, kActionDefaultFlags | kActionRepeat);
    a.RepeatDelay = 250;
    a.SourceId = 55;
    const int32_t key = h.Queue(a);
    ExecuteAction(h, a, key);
    ASSERT_EQ(h.keys.Count(), 1u);
    const TActionKeyStruct& k = h.keys.At(0);
    EXPECT_EQ(k.Key, key + 1);
    EXPECT_EQ(k.Action->SourceId, -7);
    EXPECT_EQ(k.PreviousKey, -1);
    EXPECT_EQ(h.posted, (std::vector<PostedMsg>{{10, key + 1, 0, 250, 600000}}));

    // The re-queued key runs again with the delay of its own copy.
    h.keys.FindKeyedAction(key + 1)->RepeatDelay = 90;
    // The action passed here is the stored copy itself, and its entry is the one this run removes.
    // The delay of 90 still has to reach the new message.
    ExecuteAction(h, *h.keys.FindKeyedAction(key + 1), key + 1);
    EXPECT_EQ(h.posted.back(), (PostedMsg{10, key + 2, 0, 90, 600000}));
    EXPECT_EQ(h.keys.Count(), 1u);
}

// Key -1 stands for an action that was never queued, so the repeat flag has no entry to renew.
TEST(RepeatStep, KeyMinusOneQueuesNothing) {
    FakeHost h;
    ExecuteAction(h, Action(7, kActionRepeat), -1);
    EXPECT_EQ(h.keys.Count(), 0u);
    EXPECT_TRUE(h.posted.empty());
}

// The counter goes from 0x7FFFFFFD straight to 0, so the numbers never turn negative and cannot
// meet the -1 that means no key.
TEST(RepeatStep, CounterWrapsToZero) {
    FakeHost h;
    h.keys.Counter = 0x7FFFFFFD;
    TActionStruct a = Action(7, kActionRepeat);
    const int32_t key = h.Queue(a);
    EXPECT_EQ(key, 0x7FFFFFFD);
    ExecuteAction(h, a, key);
    ASSERT_EQ(h.keys.Count(), 1u);
    EXPECT_EQ(h.keys.At(0).Key, 0);
}

// With WaitForPrevious set, the media command is still sent, but the entry stays queued under its
// old number. The repeat flag is set to show that waiting wins over repeating.
TEST(RepeatStep, PlayThatWaitsKeepsItsKeyAndDoesNotRepeat) {
    FakeHost h;
    h.objects[3].kind = 2;
    TActionStruct a = Action(ActionCode::Play, kActionRepeat);
    a.TargetId = 3;
    a.WaitForPrevious = 1;
    const int32_t key = h.Queue(a);
    ExecuteAction(h, a, key);
    EXPECT_EQ(h.objects[3].calls, std::vector<std::string>{"media 0 0"});
    ASSERT_EQ(h.keys.Count(), 1u);
    EXPECT_EQ(h.keys.At(0).Key, key);
    EXPECT_TRUE(h.posted.empty());
}

TEST(Codes, WithoutBodyOnlyRemoveTheirKey) {
    for (int16_t code : {7, 19, 20, 73, -1, 200}) {
        FakeHost h;
        // The target exists, so an empty call list proves that the code left it alone, not that
        // there was nothing to call.
        h.objects[1] = FakeObject{};
        TActionStruct a = Action(code);
        a.TargetId = 1;
        const int32_t key = h.Queue(a);
        ExecuteAction(h, a, key);
        EXPECT_EQ(h.keys.Count(), 0u) << code;
        EXPECT_TRUE(h.objects[1].calls.empty()) << code;
        EXPECT_TRUE(h.visited.empty() && h.posted.empty() && h.quits == 0) << code;
    }
}

TEST(Codes, MediaCommands) {
    // The table is indexed by the code itself, so its order must follow the codes from Play at 0
    // to Eject at 6.
    const TMediaCommand expected[7] = {TMediaCommand::Play,  TMediaCommand::Stop,    TMediaCommand::Pause,
                                       TMediaCommand::Resume, TMediaCommand::ToEnd, TMediaCommand::ToStart,
                                       TMediaCommand::Eject};
    for (int16_t code = ActionCode::Play; code <= ActionCode::Eject; ++code) {
        FakeHost h;
        h.objects[4].kind = 2;
        TActionStruct a = Action(code);
        a.TargetId = 4;
        ExecuteAction(h, a, -1);
        EXPECT_EQ(h.objects[4].calls, std::vector<std::string>{"media " + std::to_string(int(expected[code])) + " 0"});
    }
    FakeHost h;  // no target: nothing
    // There is no expectation to check: the call only has to return when no object matches the
    // target.
    ExecuteAction(h, Action(ActionCode::Play), -1);
}

// Press and release both go to the left and top of the rectangle, here 120,80, so the release
// lands on the point that was pressed.
TEST(Codes, ClickPressesAndReleasesAtTopLeft) {
    FakeHost h;
    h.objects[9].rect = {120, 80, 200, 110};
    TActionStruct a = Action(ActionCode::ClickButton);
    a.TargetId = 9;
    ExecuteAction(h, a, -1);
    EXPECT_EQ(h.objects[9].calls, (std::vector<std::string>{"down 0 120,80", "up 0 120,80"}));

    h.objects[9].calls.clear();
    h.objects[9].kind = 0;  // not a button
    ExecuteAction(h, a, -1);
    EXPECT_TRUE(h.objects[9].calls.empty());
}

TEST(Codes, RelativePageWithinBounds) {
    // The new page n is current + param, counted from 0, while last and first count from 1 and -1
    // means no limit. A page outside the range is refused, not clamped: from 2 with param -2 and
    // first 2, n = 0 lies below first - 1 = 1, so the page stays 2.
    struct Case { int current; int32_t param, last, first; int expected; };
    const Case cases[] = {
        {5, +1, -1, -1, 5},  // last page: outside the table
        {4, +1, 5, -1, 4},   // n = 5 > 4
        {3, +1, 5, -1, 4},
        {0, -1, -1, 1, 0},   // n = -1 < 0
        {2, -1, -1, 2, 1},   // n = 1 = first - 1
        {2, -2, -1, 2, 2},
        {1, +3, -1, -1, 4},
    };
    for (const Case& c : cases) {
        FakeHost h;
        h.current = c.current;
        TActionStruct a = Action(ActionCode::RelativePage);
        a.Param = c.param;
        a.MaxPage = c.last;
        a.MinPage = c.first;
        ExecuteAction(h, a, -1);
        EXPECT_EQ(h.current, c.expected) << c.current << " " << c.param;
    }
}

TEST(Codes, PageByIdAndPreviousPage) {
    FakeHost h;
    TActionStruct a = Action(ActionCode::GoToPageId);
    a.Param = 400;
    ExecuteAction(h, a, -1);
    EXPECT_EQ(h.current, 3);
    a.Param = 999;
    ExecuteAction(h, a, -1);
    EXPECT_EQ(h.current, 3);
    // The failed look-up of 999 must not count as a page change, otherwise the previous page would
    // now be 3 instead of 0.
    ExecuteAction(h, Action(ActionCode::PreviousPage), -1);
    EXPECT_EQ(h.current, 0);
    h.previous = -1;
    ExecuteAction(h, Action(ActionCode::PreviousPage), -1);
    EXPECT_EQ(h.current, 0);
}

// The position in the list is kept on the sending button, object 5, not in the action. Ids 300,
// 100 and 600 are pages 2, 0 and 5, and the fourth run finds the position equal to IdCount and
// does nothing.
TEST(Codes, PageSequenceWalksThreeIdsThenStops) {
    FakeHost h;
    TActionStruct a = Action(ActionCode::PageSequence);
    a.SourceId = 5;
    a.IdList = {300, 100, 600};
    a.IdCount = 3;
    h.objects[5] = FakeObject{};
    for (int i = 0; i < 4; ++i) ExecuteAction(h, a, -1);
    EXPECT_EQ(h.visited, (std::vector<int>{2, 0, 5}));
    EXPECT_EQ(h.objects[5].sequence, 3);

    // An unknown id stops the walk where it stands.
    FakeHost g;
    g.objects[5] = FakeObject{};
    a.IdList = {200, 999, 300};
    // The first run visits page 1 and moves the position to 1. The next two both meet 999 there,
    // so 300 is never reached.
    for (int i = 0; i < 3; ++i) ExecuteAction(g, a, -1);
    EXPECT_EQ(g.visited, std::vector<int>{1});
    EXPECT_EQ(g.objects[5].sequence, 1);

    // Sent by the book (repeat step): no button, nothing.
    FakeHost r;
    a.SourceId = r.BookSenderId();
    ExecuteAction(r, a, -1);
    EXPECT_TRUE(r.visited.empty());
}

TEST(Codes, HideAndShow) {
    FakeHost h;
    // Kind 0 is the kind that ClickButton ignores; hiding and showing apply to it all the same.
    h.objects[2].kind = 0;
    TActionStruct a = Action(ActionCode::Hide);
    a.TargetId = 2;
    ExecuteAction(h, a, -1);
    a.Code = ActionCode::Show;
    ExecuteAction(h, a, -1);
    EXPECT_EQ(h.objects[2].calls, (std::vector<std::string>{"hide 11", "show 10"}));
}

TEST(Codes, SwitchRuntimeFileCentresTheFrame) {
    // A page smaller than the screen is centred: 640 by 480 on 1024 by 768 gives left (1024 - 640)
    // / 2 = 192 and top (768 - 480) / 2 = 144. A larger page is cut to the screen size, so 1280 by
    // 1024 fills it from 0,0.
    struct Case { int32_t w, h; TRect frame; };
    const Case cases[] = {
        {640, 480, {192, 144, 832, 624}},
        {1280, 1024, {0, 0, 1024, 768}},
        {1024, 500, {0, 134, 1024, 634}},
    };
    plat::ScopedScreen screen(1024, 768);
    for (const Case& c : cases) {
        FakeHost h;
        h.files.insert("D:\\DATA\\next.ZQV");
        h.pageRect = {0, 0, c.w, c.h};
        TActionStruct a = Action(ActionCode::SwitchRuntimeFile, kActionRepeat);
        a.Text1 = "next";
        // With this mode the bare name next has to come out as a full path, with folder and
        // extension added.
        a.PathMode1 = 2;
        const int32_t key = h.Queue(a);
        ExecuteAction(h, a, key);
        EXPECT_EQ(h.loaded, "D:\\DATA\\next.ZQV");
        EXPECT_EQ(h.runtimeFile, "D:\\DATA\\next.ZQV");
        EXPECT_TRUE(h.inputReset && h.pumped);
        EXPECT_EQ(h.frame.left, c.frame.left);
        EXPECT_EQ(h.frame.top, c.frame.top);
        EXPECT_EQ(h.frame.right, c.frame.right);
        EXPECT_EQ(h.frame.bottom, c.frame.bottom);
        EXPECT_EQ(h.host.Width(), c.frame.Width());
        EXPECT_EQ(h.host.left, 0);
        // Returned at once: no repeat, the key left as it was.
        EXPECT_TRUE(h.posted.empty());
        EXPECT_EQ(h.keys.Count(), 1u);
    }
}

// The folder v1.0 has a dot too, so the extension must be looked for after the last backslash.
TEST(Codes, SwitchRuntimeFileReplacesTheExtensionOfTheNameOnly) {
    FakeHost h;
    h.files.insert("E:\\v1.0\\book.ZQV");
    TActionStruct a = Action(ActionCode::SwitchRuntimeFile);
    a.Text1 = "E:\\v1.0\\book.dat";
    ExecuteAction(h, a, -1);
    EXPECT_EQ(h.loaded, "E:\\v1.0\\book.ZQV");

    FakeHost missing;  // no file: nothing, and the repeat step runs
    a.Flags |= kActionRepeat;
    const int32_t key = missing.Queue(a);
    ExecuteAction(missing, a, key);
    EXPECT_TRUE(missing.loaded.empty());
    EXPECT_EQ(missing.posted.size(), 1u);

    FakeHost other;
    // The file exists this time, so only the host's objectWindow setting can keep it from loading.
    other.objectWindow = false;
    other.files.insert("E:\\v1.0\\book.ZQV");
    ExecuteAction(other, a, -1);
    EXPECT_TRUE(other.loaded.empty());
}

TEST(Codes, RecordStepPostsByFlags) {
    // The flags pick the message number, param is passed on as it is, and the third value is the
    // wrap mode: 0 for none, 1 for WrapFirst, 2 when WrapSecond is set as well. Combinations have
    // numbers of their own: SetPosition with Category gives 14, while Category alone gives 17.
    // Without any of these flags a message is still posted, with number -1.
    struct Case { int32_t flags, param; PostedMsg expected; };
    const Case cases[] = {
        {kActionSetPosition | kActionEntry, 0, {16, 0, 0, 0, 600000}},
        {kActionCategory | kActionWrapFirst | kActionWrapSecond, -1, {17, -1, 2, 0, 600000}},
        {kActionSetPosition | kActionCategory, 3, {14, 3, 0, 0, 600000}},
        {kActionSubcategory | kActionWrapFirst, 1, {18, 1, 1, 0, 600000}},
        {kActionCategory | kActionSubcategory | kActionEntry, 1, {19, 1, 0, 0, 600000}},
        {0, 1, {-1, 1, 0, 0, 600000}},
    };
    for (const Case& c : cases) {
        FakeHost h;
        TActionStruct a = Action(ActionCode::RecordStep, c.flags);
        a.Param = c.param;
        ExecuteAction(h, a, -1);
        ASSERT_EQ(h.posted.size(), 1u);
        EXPECT_EQ(h.posted[0], c.expected) << std::hex << c.flags;
    }
    FakeHost h;  // repeating: the record message waits RepeatDelay
    TActionStruct a = Action(ActionCode::RecordStep, kActionCategory | kActionRepeat);
    a.RepeatDelay = 700;
    ExecuteAction(h, a, -1);
    EXPECT_EQ(h.posted[0], (PostedMsg{17, 0, 0, 700, 600000}));
}

// Only the second entry takes the new delay. The first does not repeat, and the third repeats but
// steps by subcategory, so both keep the default of 1000.
TEST(Codes, AutoStepDelayChangesOnlyTheRepeatingRecordStep) {
    FakeHost h;
    h.Queue(Action(ActionCode::RecordStep, 0x10));
    h.Queue(Action(ActionCode::RecordStep, kActionCategory | kActionRepeat));
    h.Queue(Action(ActionCode::RecordStep, kActionSubcategory | kActionRepeat));
    TActionStruct a = Action(ActionCode::RecordStepDelay);
    a.Param = 250;
    ExecuteAction(h, a, -1);
    EXPECT_EQ(h.keys.At(0).Action->RepeatDelay, 1000);
    EXPECT_EQ(h.keys.At(1).Action->RepeatDelay, 250);
    EXPECT_EQ(h.keys.At(2).Action->RepeatDelay, 1000);
}

TEST(Codes, Messages) {
    plat::MessageBoxResponder boxes;
    FakeHost h;
    ExecuteAction(h, Action(ActionCode::ShowInfoText), -1);
    // This code takes its caption from Folder1 and its text from Folder2, not from Text1 and
    // Text2.
    TActionStruct m = Action(ActionCode::Message);
    m.Folder1 = "Titel";
    m.Folder2 = "Text";
    ExecuteAction(h, m, -1);
    ExecuteAction(h, Action(ActionCode::NotImplemented), -1);
    ASSERT_EQ(boxes.Calls().size(), 3u);
    EXPECT_EQ(boxes.Calls()[0].text, "Info zum Buch");
    EXPECT_EQ(boxes.Calls()[0].caption, "Demo");
    EXPECT_EQ(boxes.Calls()[1].text, "Text");
    EXPECT_EQ(boxes.Calls()[1].caption, "Titel");
    EXPECT_EQ(boxes.Calls()[2].text, "Diese Funktion ist noch nicht implementiert!");
    for (const auto& c : boxes.Calls()) EXPECT_EQ(c.flags & plat::MB_ICONMASK, plat::MB_ICONINFORMATION);
}

TEST(Codes, SoundSearchMinimiseQuit) {
    FakeHost h;
    ExecuteAction(h, Action(ActionCode::SoundOff), -1);
    EXPECT_TRUE(h.soundOff);
    EXPECT_EQ(h.stopSounds, 1);
    ExecuteAction(h, Action(ActionCode::SoundOn), -1);
    EXPECT_FALSE(h.soundOff);

    TActionStruct s = Action(ActionCode::Search);
    ExecuteAction(h, s, -1);  // default options 5: full-text search
    s.SearchOptions = 2;
    ExecuteAction(h, s, -1);
    EXPECT_EQ(h.searches, (std::vector<bool>{false, true}));

    ExecuteAction(h, Action(ActionCode::Minimise), -1);
    EXPECT_EQ(h.minimised, 1);

    ExecuteAction(h, Action(ActionCode::Quit), -1);
    EXPECT_EQ(h.quits, 1);
    EXPECT_FALSE(h.detached);
    // In desk mode Quit also detaches the host, which the first Quit must not have done.
    h.desk = true;
    ExecuteAction(h, Action(ActionCode::Quit), -1);
    EXPECT_TRUE(h.detached);
}

TEST(Codes, LaterCodesRunThroughTheirRegisteredHandler) {
    FakeHost h;
    int runs = 0;
    RegisterActionCode(ActionCode::StartProgram, [&](TActionHost&, TActionStruct& a, int32_t, bool&) { runs += a.Code; });
    ExecuteAction(h, Action(ActionCode::StartProgram), -1);
    ExecuteAction(h, Action(ActionCode::CopyFile), -1);  // nothing registered: nothing
    // Registration is not tied to the host, and the handler refers to the local runs, so it has to
    // go before the test ends. StartProgram is 13, so a sum of 13 proves exactly one run.
    UnregisterActionCode(ActionCode::StartProgram);
    ExecuteAction(h, Action(ActionCode::StartProgram), -1);
    EXPECT_EQ(runs, 13);
}

}  // namespace
