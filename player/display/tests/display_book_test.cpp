// Tool tips, transitions and the page menu on books written from JSON
// descriptions, with the display services installed.
#include <gtest/gtest.h>

#include <QApplication>
#include <QJsonDocument>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QVBoxLayout>

#include "bookdesc/BookDescription.h"
#include "core/BookStruct.h"
#include "core/ObjectElement.h"
#include "core/ObjectKind.h"
#include "core/ObjectWindow.h"
#include "core/PlayerServices.h"
#include "display/DisplayServices.h"
#include "display/InfoWnd.h"
#include "display/PageMenu.h"
#include "display/Transition.h"
#include "sys/Clock.h"
#include "testing/TestEnv.h"

namespace {

// The checks here are EXPECT because gtest's ASSERT needs a void function; after a failed write
// the path is still returned and the test goes on, with the parser's error and the JSON in its
// output.
std::filesystem::path MakeBookFile(const std::string& name, const std::string& json) {
    const std::filesystem::path path = testenv::MakeDir("books") / name;
    std::string error;
    EXPECT_TRUE(MakeBookFromJson(json, path.string(), error)) << error << "\n" << json;
    return path;
}

plat::COLORREF Pixel(const QImage& image, int x, int y) { return plat::FromQColor(image.pixelColor(x, y)); }

// Each test gets a fresh service table, action queue and fake clock, because the first two are
// global and would otherwise carry over from test to test. Open builds the window, Run moves time
// and Shown gives the picture; both of these use the window, so Open must come first.
class DisplayBook : public ::testing::Test {
protected:
    void SetUp() override {
        PlayerServices() = TPlayerServices{};
        RegisterDisplayServices();
        // Set after RegisterDisplayServices so that this recorder is the one in force. It notes
        // the action's Param and takes the key out of the queue itself. The lambda holds this, so
        // TearDown must replace the table before the fixture goes.
        PlayerServices().ExecuteAction = [this](TBookStruct&, const TActionStruct& a, int32_t key) {
            ran.push_back(a.Param);
            ActionKeys().RemoveActionKey(key);
        };
    }
    void TearDown() override {
        TPageMenuBar::Instance().Remove();
        PlayerServices().CloseToolTip();
        // The menu bar and the tip may be waiting as deferred deletes; they are delivered while
        // the frame still exists.
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        // The frame is the Qt parent of the window and deletes it too, so the plain pointer is
        // cleared next.
        frame.reset();
        window = nullptr;
        PlayerServices() = TPlayerServices{};
        ActionKeys().Clear();
    }
    // Writes the JSON as a book and shows it in a 320 by 240 frame without margins, so page
    // coordinates and pixels of the grabbed picture agree. The counter gives a second book in the
    // same test its own file name. The returned book belongs to the window.
    TBookStruct& Open(const std::string& json) {
        const auto path = MakeBookFile("b" + std::to_string(++counter) + ".zqv", json);
        frame = std::make_unique<QWidget>();
        auto* layout = new QVBoxLayout(frame.get());
        layout->setContentsMargins(0, 0, 0, 0);
        window = new TObjectWindow(path.string(), true, frame.get());
        layout->addWidget(window);
        frame->resize(320, 240);
        frame->show();
        EXPECT_TRUE(window->SetupWindow(false));
        QApplication::processEvents();
        return *window->Book();
    }
    // Time passes in steps of 10 ms with one tick after each, so timers see a steady flow instead
    // of one jump. Other values round up: Run(25) advances 30 ms.
    void Run(uint64_t ms) {
        for (uint64_t t = 0; t < ms; t += 10) {
            clock.Advance(10);
            window->Book()->TimeManager->Tick();
        }
    }
    // Deferred deletes need their own call, since processEvents outside a running event loop does
    // not carry them out. The second round of events lets the frame repaint whatever a deleted
    // child had covered.
    QImage Shown() {
        QApplication::processEvents();
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QApplication::processEvents();
        return frame->grab(window->geometry()).toImage();
    }

    plat::FakeClock clock{1000};
    std::unique_ptr<QWidget> frame;
    TObjectWindow* window = nullptr;
    std::vector<int32_t> ran;
    int counter = 0;
};

TEST_F(DisplayBook, TransitionBetweenTwoPagesEndsOnTheNewPage) {
    TBookStruct& b = Open(R"({"options": {"Flags": "0x82", "Rect": [0, 0, 320, 240]}, "pages": [
        {"PageId": 1, "background": {"Kind": 2, "Color1": "0x0000FF"},
         "info": {"Transition": 2, "Timing": {"TimeBase": 100, "Phases": [0, 0, 0, 16]}}},
        {"PageId": 2, "background": {"Kind": 2, "Color1": "0x00FF00"}}]})");
    // Colours in the JSON are COLORREF values with red in the low byte, so 0x0000FF is red and
    // 0x00FF00 green.
    EXPECT_EQ(Pixel(Shown(), 100, 100), plat::RGB(255, 0, 0));
    // The argument is an index from 0, so 1 is the page with PageId 2.
    b.GoToPage(1, true);
    Run(20);
    ASSERT_NE(BookTransition(), nullptr);
    EXPECT_EQ(BookTransition()->Interval(), 100u);
    Run(400);  // four steps of the blinds
    const QImage midway = Shown();
    // Bands are 16 pixels high. Row 18 is the third row of the second band and already black after
    // about four steps; row 24, eight rows into the band, still shows the old page.
    EXPECT_EQ(Pixel(midway, 100, 16 + 2), 0u);
    EXPECT_EQ(Pixel(midway, 100, 16 + 8), plat::RGB(255, 0, 0));
    // Brings the total to 1820 ms, more than 16 steps of 100 ms.
    Run(1400);
    EXPECT_EQ(BookTransition(), nullptr);
    EXPECT_TRUE(b.PageManager->Active);
    const QImage after = Shown();
    EXPECT_EQ(Pixel(after, 100, 100), plat::RGB(0, 255, 0));
    EXPECT_EQ(Pixel(after, 5, 17), plat::RGB(0, 255, 0));
    // Looked up only after Shown, which has carried out pending deletes; an overlay merely marked
    // for deletion would still be found.
    EXPECT_EQ(frame->findChild<QWidget*>("TransitionOverlay"), nullptr);
}

// The text is far wider than one line of the tip. As COLORREF values, the ground 0x80FFFF is
// RGB(255, 255, 128) and the font colour 0x0000C0 is RGB(192, 0, 0), the two colours looked for in
// the grabbed tip.
const char* kTipBook = R"({"options": {"Rect": [0, 0, 320, 240]}, "pages": [{"PageId": 1, "objects": [
    {"Kind": 1, "Id": 5, "Rect": [10, 10, 100, 100], "StyleFlags": "0x400184", "Timing": {"Flags": 1},
     "ToolTip": {"Kind": 0, "Color": "0x80FFFF",
       "Text": "Ein recht langer Hinweis, der sich über mehrere Zeilen erstreckt, weil er nicht in eine passt.",
       "Font": {"Face": "Arial", "Height": -13, "Color": "0x0000C0"}}}]}]})";

TEST_F(DisplayBook, TextTipWrapsAtTheInitialWidthAndShrinksToItsText) {
    TBookStruct& b = Open(kTipBook);
    TObjectElement* o = b.PageManager->FindObject(5);
    ASSERT_NE(o, nullptr);
    PlayerServices().OpenToolTip(b, *o, {300, 200});
    TInfoWnd* tip = TInfoWnd::Current();
    ASSERT_NE(tip, nullptr);
    EXPECT_TRUE(PlayerServices().ToolTipOpen());
    // The left edge is at the mouse, as the book sets no centring flag, and the top is 20 pixels
    // below it: 200 + 20.
    EXPECT_EQ(tip->pos(), QPoint(300, 220));
    // The wrap width of 200 plus one border pixel on each side.
    EXPECT_LE(tip->width(), 200 + 2);
    EXPECT_GT(tip->width(), 100);
    EXPECT_GT(tip->height(), 30);  // several lines
    EXPECT_LT(tip->height(), 150);
    // Ground and text colours.
    const QImage shot = tip->grab().toImage();
    EXPECT_EQ(Pixel(shot, 0, 0), 0u);  // border
    EXPECT_EQ(Pixel(shot, 1, tip->height() - 2), plat::RGB(255, 255, 128));
    bool text = false;
    // Smoothed glyph edges blend with the ground, so a single pixel of the exact font colour is
    // enough.
    for (int y = 1; y < shot.height() - 1 && !text; ++y)
        for (int x = 1; x < shot.width() - 1 && !text; ++x) text = Pixel(shot, x, y) == plat::RGB(192, 0, 0);
    EXPECT_TRUE(text);
    PlayerServices().CloseToolTip();
    EXPECT_EQ(TInfoWnd::Current(), nullptr);
}

TEST_F(DisplayBook, RightClickClosesTheTipAndTheTickWaitsForTheMouse) {
    TBookStruct& b = Open(kTipBook);
    // The hover state is set directly, which stands for a mouse that has come to rest over object
    // 5.
    b.PageManager->HoverObjectId = 5;
    b.PageManager->RestTicks = 0;
    Run(700);  // the fourth resting tick
    TInfoWnd* tip = TInfoWnd::Current();
    ASSERT_NE(tip, nullptr);
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(5, 5), QPointF(5, 5), Qt::RightButton, Qt::RightButton,
                      Qt::NoModifier);
    QApplication::sendEvent(tip, &press);
    QApplication::processEvents();
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(TInfoWnd::Current(), nullptr);
    EXPECT_EQ(b.PageManager->HoverObjectId, -1);
    // Longer than the 700 ms that opened the tip, so a tip still due for the old object would show
    // up here.
    Run(1000);
    EXPECT_EQ(TInfoWnd::Current(), nullptr);
    // The mouse rests over the object again: a new tip.
    b.PageManager->HoverObjectId = 5;
    Run(700);
    EXPECT_NE(TInfoWnd::Current(), nullptr);
}

TEST_F(DisplayBook, PictureTipIsAsLargeAsItsPictureAndCentredUnderTheMouse) {
    TBookStruct& b = Open(kTipBook);
    TToolTipInfo tip;
    tip.Kind = 1;
    tip.Flags = 1;
    tip.Picture = std::make_unique<plat::TDib>(41, 30, 24);
    // A 24-bit pixel is stored blue, green, red, so 255 in the third byte gives red.
    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 41; ++x) {
            uint8_t* p = tip.Picture->Row(y) + 3 * x;
            p[0] = 0, p[1] = 0, p[2] = 255;  // red
        }
    TObjectElement* o = b.PageManager->FindObject(5);
    // The tip is copied, not moved, so the same one can be assigned again below with other flags.
    o->Info.Style.ToolTip = tip;
    PlayerServices().OpenToolTip(b, *o, {200, 100});
    TInfoWnd* w = TInfoWnd::Current();
    ASSERT_NE(w, nullptr);
    // Half of the odd width 41 rounds down to 20, so the left edge is 180.
    EXPECT_EQ(w->geometry(), QRect(200 - 20, 120, 41, 30));
    EXPECT_EQ(Pixel(w->grab().toImage(), 20, 15), plat::RGB(255, 0, 0));
    // Without the centring flag the left edge is the mouse.
    tip.Flags = 0;
    o->Info.Style.ToolTip = tip;
    PlayerServices().OpenToolTip(b, *o, {200, 100});
    EXPECT_EQ(TInfoWnd::Current()->geometry(), QRect(200, 120, 41, 30));
}

// The first item of each menu number only names its popup, so the commands are Los 100, Klein 101,
// Mittel 102 and Groß 103. The second action of Los is disabled and has to drop out of the chain.
const char* kMenuBook = R"({"options": {"Rect": [0, 0, 320, 240]}, "pages": [
  {"PageId": 1, "menu": {"MenuBarOn": 1, "items": [
    {"Title": "Datei", "MenuGroup": "0,0", "Flags": 0},
    {"Title": "Los", "MenuGroup": "0,0", "Flags": 0, "actions": [
      {"Code": 7, "Param": 1, "Enabled": true},
      {"Code": 7, "Param": 2, "Enabled": false, "StartDelay": 10},
      {"Code": 7, "Param": 3, "Enabled": true, "StartDelay": 20}]},
    {"Title": "Ansicht", "MenuGroup": "1,0", "Flags": 0},
    {"Title": "Klein", "MenuGroup": "1,4", "Flags": 2},
    {"Title": "Mittel", "MenuGroup": "1,4", "Flags": 2},
    {"Title": "Groß", "MenuGroup": "1,4", "Flags": 2}]}},
  {"PageId": 2, "menu": {"MenuBarOn": 0, "items": [
    {"Title": "Datei", "MenuGroup": "0,0", "Flags": 0}, {"Title": "X", "MenuGroup": "0,0", "Flags": 0}]}}]})";

TEST_F(DisplayBook, MenuItemQueuesItsEnabledActionsAsOneChain) {
    TBookStruct& b = Open(kMenuBook);
    BuildPageMenuBar(*b.PageManager);
    // Empties the queue of whatever opening the page put there, so that the count below covers the
    // menu's actions alone.
    ActionKeys().Clear();
    EXPECT_TRUE(PageMenuCommand(b, *b.PageManager, 100));
    ASSERT_EQ(ActionKeys().Count(), 2u);
    // These references point into the queue and are used only before Run, whose executed actions
    // remove their keys.
    const TActionKeyStruct& first = ActionKeys().At(0);
    const TActionKeyStruct& third = ActionKeys().At(1);
    EXPECT_EQ(first.Action->Param, 1);
    EXPECT_EQ(third.Action->Param, 3);
    EXPECT_EQ(first.PreviousKey, -1);
    // The chain closes over the disabled action: 1 links straight to 3, and -1 marks both ends.
    EXPECT_EQ(first.NextKey, third.Key);
    EXPECT_EQ(third.PreviousKey, first.Key);
    EXPECT_EQ(third.NextKey, -1);
    EXPECT_EQ(first.Action->SourceId, kBookSenderId);
    Run(100);
    EXPECT_EQ(ran, (std::vector<int32_t>{1, 3}));
    // No item has command 150, so the call reports that it handled nothing.
    EXPECT_FALSE(PageMenuCommand(b, *b.PageManager, 150));
}

TEST_F(DisplayBook, MenuBarOnTheFrameWithRadioGroups) {
    TBookStruct& b = Open(kMenuBook);
    BuildPageMenuBar(*b.PageManager);
    QMenuBar* bar = TPageMenuBar::Instance().Bar();
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(bar->parentWidget(), frame.get());
    ASSERT_EQ(bar->actions().size(), 2);
    EXPECT_EQ(bar->actions()[1]->text(), "Ansicht");
    const QList<QAction*> view = bar->actions()[1]->menu()->actions();
    ASSERT_EQ(view.size(), 3);
    EXPECT_EQ(view[2]->text(), "Groß");
    EXPECT_TRUE(view[0]->isChecked());
    EXPECT_FALSE(view[1]->isChecked());
    // Choosing through the bar reaches the page as command 103.
    view[2]->trigger();
    EXPECT_FALSE(view[0]->isChecked());
    EXPECT_FALSE(view[1]->isChecked());
    EXPECT_TRUE(view[2]->isChecked());
    view[2]->trigger();  // again: stays checked
    EXPECT_TRUE(view[2]->isChecked());
    // The next page has items but no bar: the bar is gone.
    b.GoToPage(1, false);
    BuildPageMenuBar(*b.PageManager);
    EXPECT_EQ(TPageMenuBar::Instance().Bar(), nullptr);
    // The old bar may still be a child of the frame until its deferred delete is delivered,
    // although Bar() is already null.
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(frame->findChild<QMenuBar*>(), nullptr);
}

// A button that records its clicks.
class ClickRecorder : public TObjectElement {
public:
    using TObjectElement::TObjectElement;
    // The overrides do not call the base class, so a click or key leaves only its record.
    void LButtonDown(uint32_t keys, TPoint p) override { log.push_back({0, keys, p}); }
    void LButtonUp(uint32_t keys, TPoint p) override { log.push_back({1, keys, p}); }
    void KeyDown(int key, int, uint32_t) override { keys.push_back(key); }
    // Characters are stored negated, so one list keeps the order of both kinds and still tells
    // them apart.
    void Char(int ch, int, uint32_t) override { keys.push_back(-ch); }
    std::vector<int> keys;
    struct Click {
        int up;
        uint32_t keys;
        TPoint p;
    };
    std::vector<Click> log;
};

TEST_F(DisplayBook, ClickItemPressesItsButtonInsteadOfRunningActions) {
    TBookStruct& b = Open(kMenuBook);
    TObjectManager& page = *b.PageManager;
    TObjectInfo info;
    info.Header.Kind = ObjectKind::Button;
    info.Header.Id = 77;
    info.Geometry.Rect = {30, 40, 90, 60};
    auto button = std::make_unique<ClickRecorder>(window, info, nullptr);
    // Kept before ownership moves to the page; it stays valid while the page holds the object.
    ClickRecorder* rec = button.get();
    page.Objects.push_back(std::move(button));
    BuildPageMenuBar(page);
    // Item 1 is Los, command 100. It still has its enabled actions, so the empty queue below shows
    // that the click replaces them.
    page.MenuItems[1]->Flags = 0x1;
    page.MenuItems[1]->TargetId = 77;
    ActionKeys().Clear();
    PageMenuCommand(b, page, 100);
    EXPECT_EQ(ActionKeys().Count(), 0u);
    ASSERT_EQ(rec->log.size(), 2u);
    EXPECT_EQ(rec->log[0].up, 0);
    EXPECT_EQ(rec->log[0].p, (TPoint{0, 0}));
    EXPECT_EQ(rec->log[1].up, 1);
    // The press comes at (0, 0), but the release at the top left corner of the button's rectangle.
    EXPECT_EQ(rec->log[1].p, (TPoint{30, 40}));
    // Not a button: nothing.
    rec->Info.Header.Kind = ObjectKind::Picture;
    PageMenuCommand(b, page, 100);
    EXPECT_EQ(rec->log.size(), 2u);
}

TEST_F(DisplayBook, KeysOnTheTipActOnThePage) {
    TBookStruct& b = Open(kTipBook);
    TObjectInfo info;
    info.Header.Kind = ObjectKind::Button;
    info.Header.Id = 78;
    auto focus = std::make_unique<ClickRecorder>(window, info, nullptr);
    ClickRecorder* rec = focus.get();
    b.PageManager->Objects.push_back(std::move(focus));
    // A plain global pointer to an object the page owns; it is reset at the end of the test,
    // before TearDown destroys the page.
    FocusObject() = rec;
    PlayerServices().OpenToolTip(b, *b.PageManager->FindObject(5), {10, 10});
    QKeyEvent key(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, "a");
    QApplication::sendEvent(TInfoWnd::Current(), &key);
    // One key press on the tip arrives as KeyDown with 0x41 and then as the character. It goes to
    // the focused object 78, not to object 5, which the tip belongs to.
    EXPECT_EQ(rec->keys, (std::vector<int>{0x41, -'a'}));
    FocusObject() = nullptr;
}

}  // namespace
