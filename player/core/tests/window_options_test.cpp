// The frame and the page window across page changes: the window options of
// the page shown (its own, or the book's again after a page with its own)
// and the scroll ranges of the page shown; the frame on a restored desk window.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QVBoxLayout>
#include <QWidget>

#include <memory>
#include <string>
#include <vector>

#include "bookdesc/BookDescription.h"
#include "core/Background.h"
#include "core/BookStruct.h"
#include "core/ObjectWindow.h"
#include "core/PlayerServices.h"
#include "sys/PostedEvent.h"
#include "sys/Screen.h"
#include "testing/TestEnv.h"

namespace {

// A shown frame of w x h with the page window filling it, as the player
// builds them, on a book written from json.
class PageWindowOptions : public ::testing::Test {
protected:
    void TearDown() override {
        PlayerWindows() = TPlayerWindows{};
        frame.reset();
        PlayerServices() = TPlayerServices{};
    }

    TBookStruct& OpenInFrame(const std::string& json, int w, int h) {
        const auto path = testenv::MakeDir("options") / ("w" + std::to_string(++counter) + ".zqv");
        std::string error;
        EXPECT_TRUE(MakeBookFromJson(json, path.string(), error)) << error;
        frame = std::make_unique<QWidget>();
        frame->setGeometry(0, 0, w, h);
        frame->setFixedSize(w, h);
        frame->setWindowTitle("-");
        auto* layout = new QVBoxLayout(frame.get());
        layout->setContentsMargins(0, 0, 0, 0);
        page = new TObjectWindow(path.string(), true, frame.get());
        layout->addWidget(page);
        PlayerWindows().Frame = frame.get();
        frame->show();
        EXPECT_TRUE(page->SetupWindow(false));
        Settle();
        return *page->Book();
    }
    void Settle() {
        for (int i = 0; i < 3; ++i) QCoreApplication::processEvents();
    }
    std::string Title() const { return frame->windowTitle().toStdString(); }

    plat::ScopedScreen screen{800, 600};
    std::unique_ptr<QWidget> frame;
    TObjectWindow* page = nullptr;
    int counter = 0;
};

// Book 600 x 400 "BuchTitel"; pages without options (-) and with their own.
const char* kNoOptions = R"({"PageId": 1})";
const char* kSeiteB = R"({"PageId": 2, "options": {"Flags": "0x2", "Title": "SeiteB", "Rect": [0, 0, 300, 200]}})";
const char* kSeiteC = R"({"PageId": 3, "options": {"Flags": "0x2", "Title": "SeiteC", "Rect": [0, 0, 400, 300]}})";
const char* kNoOptionsToo = R"({"PageId": 4})";

std::string OptionsBook(const std::vector<const char*>& pages) {
    std::string json = R"({"options": {"Flags": "0x2", "Title": "BuchTitel", "Rect": [0, 0, 600, 400]}, "pages": [)";
    for (size_t i = 0; i < pages.size(); ++i) json += (i ? ", " : "") + std::string(pages[i]);
    return json + "]}";
}

TEST_F(PageWindowOptions, EveryOrderOfPagesWithAndWithoutOptions) {
    struct Frame {
        int w, h;
        const char* title;  // "-": the page change left the frame alone
    };
    struct Step {
        int page;
        Frame want;
    };
    struct Case {
        const char* what;
        std::vector<const char*> pages;
        Frame start;
        std::vector<Step> walk;
    };
    const Frame book{600, 400, "BuchTitel"}, b{300, 200, "SeiteB"}, c{400, 300, "SeiteC"}, alone{111, 77, "-"};
    const Case cases[] = {
        {"start page without options", {kNoOptions, kSeiteB, kNoOptionsToo, kSeiteC}, alone,
         {{1, b}, {0, book}, {3, c}, {1, b}, {2, book}, {0, alone}, {3, c}, {0, book}}},
        {"start page with options", {kSeiteB, kNoOptions, kSeiteC, kNoOptionsToo}, b,
         {{1, book}, {2, c}, {1, book}, {3, alone}, {0, b}, {2, c}, {0, b}, {3, book}}},
    };
    for (const Case& k : cases) {
        OpenInFrame(OptionsBook(k.pages), alone.w, alone.h);
        const auto expect = [&](const Frame& f, const std::string& where) {
            EXPECT_EQ(frame->width(), f.w) << k.what << where;
            EXPECT_EQ(frame->height(), f.h) << k.what << where;
            EXPECT_EQ(Title(), f.title) << k.what << where;
        };
        // Only the start page's own options change the frame the start-up made.
        expect(k.start, " at the start");
        std::string where = ": 0";
        for (const Step& s : k.walk) {
            // A frame the page change leaves alone keeps this size and title.
            frame->setFixedSize(alone.w, alone.h);
            frame->setWindowTitle(alone.title);
            Settle();
            where += " -> " + std::to_string(s.page);
            ASSERT_TRUE(page->Book()->GoToPage(s.page, false)) << k.what << where;
            Settle();
            expect(s.want, where);
        }
        TearDown();
    }
}

TEST_F(PageWindowOptions, EveryPageChangeSetsTheScrollRangesOfTheNewPage) {
    // An 800 x 600 frame on an 800 x 600 screen: the big pages keep its size.
    const char* big = R"({"PageId": 2, "options": {"Flags": "0x32", "Rect": [0, 0, 1024, 768]}})";
    const char* wide = R"({"PageId": 3, "options": {"Flags": "0x12", "Rect": [0, 0, 1024, 500]}})";
    const char* fits = R"({"PageId": 4, "options": {"Flags": "0x32", "Rect": [0, 0, 800, 600]}})";
    TBookStruct& book = OpenInFrame(std::string(R"({"options": {"Flags": "0x32", "Rect": [0, 0, 800, 600]}, "pages": [)") +
                                        R"({"PageId": 1}, )" + big + ", " + wide + ", " + fits + "]}",
                                    800, 600);
    struct Step {
        int page;
        bool h, v;  // scroll bars
    };
    const Step walk[] = {{1, true, true}, {2, true, false}, {3, false, false}, {1, true, true}, {0, false, false},
                         {1, true, true}};
    EXPECT_EQ(page->ScrollRange().cx, 0);
    std::string where = "0";
    for (const Step& s : walk) {
        page->ScrollTo(5000, 5000);
        where += " -> " + std::to_string(s.page);
        ASSERT_TRUE(book.GoToPage(s.page, false)) << where;
        Settle();
        ASSERT_EQ(frame->width(), 800) << where;
        ASSERT_EQ(page->width(), 800) << where;
        const TRect r = page->PageRect();
        EXPECT_EQ(page->ScrollRange().cx, s.h ? r.Width() - page->ClientSize().cx : 0) << where;
        EXPECT_EQ(page->ScrollRange().cy, s.v ? r.Height() - page->ClientSize().cy : 0) << where;
        if (s.h || s.v) {
            EXPECT_GT(page->ScrollRange().cx + page->ScrollRange().cy, 0) << where;
        }
        // The new page shows from its top left.
        EXPECT_EQ(page->ScrollOrigin().x, 0) << where;
        EXPECT_EQ(page->ScrollOrigin().y, 0) << where;
        // Its far edges can be reached in each direction that scrolls.
        page->ScrollTo(5000, 5000);
        if (s.h) {
            EXPECT_EQ(page->ScrollOrigin().x + page->ClientSize().cx, r.Width()) << where;
        }
        if (s.v) {
            EXPECT_EQ(page->ScrollOrigin().y + page->ClientSize().cy, r.Height()) << where;
        }
    }
}

// The desk window hides the frame it owns when it is minimised and shows it
// when it is restored. A window manager minimises the frame along with it
// (the toolkit may hear of that only after the frame was hidden): the frame
// still comes back as a normal window, each round.
TEST(DeskWindowRestore, TheFrameComesBackNotMinimised) {
    QWidget frame;
    frame.setGeometry(100, 100, 320, 200);
    PlayerWindows().Frame = &frame;
    frame.show();
    OpenDeskWindow(TBackground{}, false);
    QWidget* desk = PlayerWindows().Desk;
    ASSERT_NE(desk, nullptr);
    for (int round = 0; round < 3; ++round) {
        desk->showMinimized();
        EXPECT_FALSE(frame.isVisible()) << round;
        frame.setWindowState(frame.windowState() | Qt::WindowMinimized);  // the manager took it along
        desk->showMaximized();
        QCoreApplication::processEvents();
        EXPECT_TRUE(frame.isVisible()) << round;
        EXPECT_FALSE(frame.isMinimized()) << round;
    }
    CloseDeskWindow();
    QCoreApplication::processEvents();
    PlayerWindows() = TPlayerWindows{};
}

}  // namespace

namespace {
// Records the messages posted to the widgets it watches, in the order they come.
class PostedRecorder : public QObject {
public:
    std::vector<std::pair<QObject*, uint32_t>> seen;

protected:
    bool eventFilter(QObject* watched, QEvent* e) override {
        if (e->type() == plat::PostedEvent::EventType())
            seen.emplace_back(watched, static_cast<plat::PostedEvent*>(e)->message);
        return false;
    }
};
}  // namespace

TEST(PostOnceShown, MessagesWaitForTheWindowAndComeInTheirOrder) {
    QWidget top;
    auto* first = new QWidget(&top);
    auto* second = new QWidget(&top);
    auto* gone = new QWidget(&top);
    PostedRecorder recorder;
    for (QWidget* w : {first, second, gone}) w->installEventFilter(&recorder);
    PostOnceShown(first, 1);
    PostOnceShown(second, 2);
    PostOnceShown(gone, 3);
    PostOnceShown(first, 4);
    delete gone;
    QCoreApplication::processEvents();
    EXPECT_TRUE(recorder.seen.empty());  // the window has not shown yet
    top.show();
    QCoreApplication::processEvents();
    const std::vector<std::pair<QObject*, uint32_t>> expected = {{first, 1}, {second, 2}, {first, 4}};
    EXPECT_EQ(recorder.seen, expected);
    PostOnceShown(second, 5);  // shown: at once
    QCoreApplication::processEvents();
    EXPECT_EQ(recorder.seen.back(), std::make_pair(static_cast<QObject*>(second), 5u));
}
