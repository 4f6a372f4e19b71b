// The executor over a real book: page jumps, the repeat step through the
// engine, switching the runtime file.
#include <gtest/gtest.h>

#include <QJsonDocument>

#include "bookdesc/BookDescription.h"
#include "actions/ActionExecutor.h"
#include "actions/BookActions.h"
#include "core/BookStruct.h"
#include "core/ObjectWindow.h"
#include "core/PlayerServices.h"
#include "fs/Drives.h"
#include "sys/Clock.h"
#include "sys/MessageBox.h"
#include "sys/Screen.h"
#include "testing/TestEnv.h"

namespace {

// A failed ASSERT leaves only this helper; the calling test goes on.
void WriteBook(const std::filesystem::path& path, const std::string& json) {
    std::string error;
    ASSERT_TRUE(MakeBookFromJson(json, path.string(), error)) << error;
}

class BookActions : public ::testing::Test {
protected:
    // Books are written to a fresh folder that stands for drive E, so the paths under test look
    // like those of a real medium.
    void SetUp() override {
        folder = testenv::MakeDir("medium");
        plat::SetDriveRoot('E', folder);
        RegisterBookActions();
    }
    // The window goes first, while the drive, services and key list it was set up with still
    // exist. The rest is global and would leak into the next test.
    void TearDown() override {
        window.reset();
        plat::ClearDriveRoot('E');
        PlayerServices() = TPlayerServices{};
        ActionKeys().Clear();
    }
    // Uses EXPECT because ASSERT needs a function returning void. The reference is good only as
    // long as this window keeps its book.
    TBookStruct& Open(const std::string& name) {
        window = std::make_unique<TObjectWindow>("E:\\" + name, false);
        EXPECT_TRUE(window->SetupWindow(false));
        return *window->Book();
    }
    // Moves the fake clock in 10 ms steps with a tick after each, so delayed actions fall due in
    // order instead of all at one late tick. The book is looked up again at every step.
    void Run(uint64_t ms) {
        for (uint64_t t = 0; t < ms; t += 10) {
            clock.Advance(10);
            if (window && window->Book()) window->Book()->TimeManager->Tick();
        }
    }

    plat::FakeClock clock{5000};
    std::filesystem::path folder;
    std::unique_ptr<TObjectWindow> window;
};

TEST_F(BookActions, TimedActionsWalkThePages) {
    WriteBook(folder / "walk.zqv", R"({"pages": [
        {"PageId": 7, "enter": [{"Code": 10, "Param": 2, "Enabled": true, "StartDelay": 300}]},
        {"PageId": 8},
        {"PageId": 9, "enter": [{"Code": 11, "Param": 8, "Enabled": true, "StartDelay": 300}]}]})");
    TBookStruct& b = Open("walk.zqv");
    // The first delay is 300 ms: still page 0 after 200 ms, jumped by 400 ms. The second delay
    // starts with the new page, so it has passed by 800 ms.
    Run(200);
    EXPECT_EQ(b.CurrentPage, 0);
    Run(200);
    EXPECT_EQ(b.CurrentPage, 2);
    Run(400);
    // Code 11 names its target by page id: id 8 is the page at index 1.
    EXPECT_EQ(b.CurrentPage, 1);
    EXPECT_EQ(b.PreviousPage, 2);
}

TEST_F(BookActions, RepeatRunsEveryRepeatDelayUntilThePageChanges) {
    WriteBook(folder / "repeat.zqv", R"({"pages": [
        {"PageId": 1, "enter": [{"Code": 7, "Enabled": true, "Flags": "0x7ECD", "RepeatDelay": 250}]},
        {"PageId": 2}]})");
    // The key counter is global and Clear is not relied on to reset it, so the test measures the
    // difference.
    const int32_t before = ActionKeys().Counter;
    TBookStruct& b = Open("repeat.zqv");
    // Runs 10, 260, 510 and 760 ms after the page was built, each queueing
    // its successor under a fresh key: one key for the page, four repeats.
    Run(900);
    EXPECT_EQ(ActionKeys().Counter - before, 5);
    // Of all the repeats only the next one is still waiting; the page change below must remove it.
    ASSERT_EQ(ActionKeys().Count(), 1u);
    EXPECT_EQ(ActionKeys().At(0).Action->SourceId, kBookSenderId);
    b.GoToPage(1, false);
    EXPECT_EQ(ActionKeys().Count(), 0u);
}

TEST_F(BookActions, SwitchingTheRuntimeFile) {
    plat::ScopedScreen screen(1024, 768);
    WriteBook(folder / "first.zqv", R"({"options": {"Rect": [0, 0, 1280, 1024]}, "pages": [
        {"PageId": 1, "enter": [{"Code": 21, "Text1": "C:\\Zweit.dat", "Enabled": true, "StartDelay": 100}]}]})");
    WriteBook(folder / "zweit.zqv", R"({"options": {"Rect": [0, 0, 640, 480], "Title": "Zwei"},
        "pages": [{"PageId": 5}, {"PageId": 6}]})");
    QWidget frame;
    window = std::make_unique<TObjectWindow>("E:\\first.zqv", false, &frame);
    ASSERT_TRUE(window->SetupWindow(false));
    Run(200);
    TBookStruct& b = *window->Book();
    // The book asks for drive C and .dat, yet the path ends up on the medium's drive with the book
    // extension. The file on disk is in lower case and is still found.
    EXPECT_EQ(RuntimePath(), "E:\\Zweit.ZQV");
    EXPECT_EQ(b.PageCount(), 2);
    EXPECT_EQ(b.CurrentPage, 0);
    // The new 640 by 480 page is centred on the 1024 by 768 screen: (1024 - 640) / 2 = 192 and
    // (768 - 480) / 2 = 144.
    EXPECT_EQ(frame.geometry(), QRect(192, 144, 640, 480));
    // The window holds a pointer to the local frame, so it must go before the frame does, not as
    // late as TearDown.
    window.reset();
}

// A file the book refuses is taken as a missing one: the current book stays, and a box
// names the file and the cause.
TEST_F(BookActions, SwitchingToARefusedFileKeepsTheBook) {
    struct Case { const char* name; std::string json; std::string cause; };
    // Each page rectangle encloses no area: two are all zeros, one has its far corner before its
    // near one. The third case adds a version entry and must give the same cause.
    const Case cases[] = {
        {"leer", R"({"options": {"Rect": [0, 0, 0, 0]}, "pages": [{"PageId": 5}]})",
         BookLoadErrorText(TBookLoadError::NoPageArea)},
        {"verkehrt", R"({"options": {"Rect": [100, 100, 50, 50]}, "pages": [{"PageId": 5}]})",
         BookLoadErrorText(TBookLoadError::NoPageArea)},
        {"alt", R"({"version": "2.4", "options": {"Rect": [0, 0, 0, 0]}, "pages": [{"PageId": 5}]})",
         BookLoadErrorText(TBookLoadError::NoPageArea)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WriteBook(folder / (std::string(c.name) + ".zqv"), c.json);
        WriteBook(folder / "first.zqv", R"({"options": {"Rect": [0, 0, 640, 480]}, "pages": [
            {"PageId": 1, "enter": [{"Code": 21, "Text1": "C:\\)" + std::string(c.name) +
                                        R"(.dat", "Enabled": true, "StartDelay": 100}]}, {"PageId": 2}]})");
        // Created anew for each case, so the count of one box below belongs to this case alone.
        plat::MessageBoxResponder boxes;
        TBookStruct& b = Open("first.zqv");
        Run(200);
        EXPECT_EQ(RuntimePath(), "E:\\first.zqv");
        // The refused books have one page and the first book has two, so the count shows which one
        // is loaded.
        EXPECT_EQ(b.PageCount(), 2);
        EXPECT_TRUE(b.Loaded);
        ASSERT_EQ(boxes.Calls().size(), 1u);
        EXPECT_NE(boxes.Calls()[0].text.find("Kann Datei nicht laden!"), std::string::npos);
        EXPECT_NE(boxes.Calls()[0].text.find(c.name), std::string::npos);
        EXPECT_NE(boxes.Calls()[0].text.find(c.cause), std::string::npos);
        window.reset();
    }
}

}  // namespace
