// Document objects on a real page window with the default host, as the
// player runs them: page services, input reaching the page, message boxes
// across timed page changes.
#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QCursor>
#include <QFocusEvent>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextCursor>
#include <QTimer>
#include <QVBoxLayout>

#include <functional>
#include <memory>
#include <string>

#include "DocTestSupport.h"
#include "TimeFactor.h"
#include "richedit/RichEditWidget.h"
#include "bookdesc/BookDescription.h"
#include "core/BookStruct.h"
#include "core/ObjectWindow.h"
#include "core/PlayerServices.h"
#include "objects/ObjectKinds.h"
#include "sys/Clock.h"
#include "sys/MessageBox.h"
#include "sys/PostedEvent.h"
#include "text/QtText.h"

namespace {

// A rich document with one link, on a page of its own that advances after 300 ms.
const char* kLinkText =
    R"({\\rtf1\\ansi\\fs24 Zur\\\\BEGIN_QMVPARMueck zum Anfang\\\\QMVPARM=\\{NAVIGATE=BACK\\} der Liste.\\par})";

// The text goes into a JSON string, so the raw literal keeps doubled backslashes and JSON decoding
// leaves the single ones RTF needs. Forty lines of 12 point text are much taller than the 160
// pixels of the rectangles used below, so a scroll bar is needed.
std::string TranspLines() {
    std::string text = R"({\\rtf1\\ansi\\fs24 )";
    for (int i = 1; i <= 40; ++i) text += "Zeile " + std::to_string(i) + R"( des Dokuments\\par )";
    return text + "}";
}

// Opens books written as JSON in a real page window inside a frame and sends Qt events to them.
// The document host, the player services, the quit handler and the action keys are global, so
// SetUp and TearDown reset them around each test.
class OnPage : public ::testing::Test {
protected:
    void SetUp() override {
        RegisterObjectKinds();
        SetDocumentHost(nullptr);
        PlayerServices() = TPlayerServices{};
        // The handler counts instead of ending the program. It captures this, so TearDown has to
        // put the former handler back before the fixture is destroyed.
        previousQuit_ = plat::SetQuitHandler([this](int) { ++quits; });
    }
    void TearDown() override {
        // The window goes first, while the handler and services it may still use are in place.
        frame.reset();
        plat::SetQuitHandler(previousQuit_);
        PlayerServices() = TPlayerServices{};
        ActionKeys().Clear();
    }

    // Builds a book from JSON, opens it and returns the book the page window holds. Calling it
    // again replaces the frame, which destroys the earlier page with it, so references and object
    // pointers from the previous call must not be used any more. A running number gives each book
    // of a test its own file.
    TBookStruct& Open(const std::string& json, bool timer) {
        const auto path = testenv::MakeDir("onpage") / ("b" + std::to_string(++counter_) + ".zqv");
        std::string error;
        EXPECT_TRUE(MakeBookFromJson(json, path.string(), error)) << error;
        frame = std::make_unique<QWidget>();
        auto* layout = new QVBoxLayout(frame.get());
        layout->setContentsMargins(0, 0, 0, 0);
        // The frame is the Qt parent and deletes the page; the member is a plain pointer that does
        // not own it.
        page = new TObjectWindow(path.string(), true, frame.get());
        layout->addWidget(page);
        frame->resize(640, 480);
        frame->show();
        EXPECT_TRUE(page->SetupWindow(timer));
        // Without the timer two ticks show the objects of the first page.
        if (!timer)
            for (int i = 0; i < 2; ++i) page->Book()->TimeManager->Tick();
        QCoreApplication::processEvents();
        return *page->Book();
    }
    template <class T>
    T* Find() {
        // Gives the first object of the current page that is a T, or null when there is none. The
        // pointer belongs to the page's list and is good while that object stays on the page.
        for (const auto& o : page->Book()->PageManager->Objects)
            if (auto* t = dynamic_cast<T*>(o.get())) return t;
        return nullptr;
    }
    // Events for up to ms (on an idle machine), until done says so.
    static bool WaitFor(int ms, const std::function<bool()>& done) {
        QElapsedTimer t;
        t.start();
        const int deadline = testenv::Scaled(ms);
        while (t.elapsed() < deadline) {
            if (done()) return true;
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        }
        // Asks once more after the deadline, since the last round of events may have brought the
        // result.
        return done();
    }
    static void Click(QWidget* w, QPoint p) {
        QMouseEvent press(QEvent::MouseButtonPress, p, w->mapToGlobal(QPointF(p)), Qt::LeftButton, Qt::LeftButton,
                          Qt::NoModifier);
        // sendEvent is synchronous. If the press opens a message box, this call returns after the
        // box is closed and the release follows then.
        QCoreApplication::sendEvent(w, &press);
        QMouseEvent release(QEvent::MouseButtonRelease, p, w->mapToGlobal(QPointF(p)), Qt::LeftButton, Qt::NoButton,
                            Qt::NoModifier);
        if (w) QCoreApplication::sendEvent(w, &release);
    }
    static void Key(QWidget* w, int key, Qt::KeyboardModifiers m = Qt::NoModifier) {
        QKeyEvent down(QEvent::KeyPress, key, m);
        QCoreApplication::sendEvent(w, &down);
        QKeyEvent up(QEvent::KeyRelease, key, m);
        QCoreApplication::sendEvent(w, &up);
    }

    // Owns the page window below through Qt's parent relation.
    std::unique_ptr<QWidget> frame;
    TObjectWindow* page = nullptr;
    int quits = 0;

private:
    std::function<void(int)> previousQuit_;
    int counter_ = 0;
};

TEST_F(OnPage, HistoryBoxHoldsATimedPageChange) {
    // The first page lasts 3 phases of 100 ms, so its change falls due while the box is open. The
    // second lasts a minute and stays put for the rest of the test.
    TBookStruct& book = Open(std::string(R"({"options": {"Flags": "0x102"}, "pages": [
        {"PageId": 1, "info": {"Timing": {"TimeBase": 100, "Phases": [3, 0, 0, 0]}},
         "objects": [{"Kind": "Dokument", "Id": 1, "Rect": [20, 20, 420, 220],
                      "data": {"Flags": "0x0783", "Text": ")") + kLinkText + R"("}}]},
        {"PageId": 2, "info": {"Timing": {"TimeBase": 1000, "Phases": [60, 0, 0, 0]}}}]})",
                             true);
    TTextDocObject* doc = Find<TTextDocObject>();
    ASSERT_TRUE(doc && doc->RichChild && doc->RichChild->Widget());
    ASSERT_EQ(doc->RichChild->Links.size(), 1u);
    // Clicks the start of the hit range. The link goes back in a history that is still empty,
    // which brings up the message about the start of the list.
    const plat::TPoint at = PointAtChar(doc->RichChild->Control, doc->RichChild->Links[0].First);

    plat::RealMessageBoxes real;
    int pageWhileOpen = -1;
    QString caption;
    // Fires 900 ms after being set, well past the 300 ms of the page, and runs inside the box's
    // own event loop. It notes the page before closing the box, because closing lets the change go
    // ahead. Without this click the box would stay open and the test would not go on.
    QTimer::singleShot(900, [&] {
        pageWhileOpen = book.CurrentPage;
        if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
            caption = box->windowTitle();
            EXPECT_EQ(box->parentWidget(), frame.get()) << "the box belongs to the frame, not to the document";
            box->defaultButton()->click();
        }
    });
    // The click opens "Der Anfang der Dokumentenliste ..." and returns when it is closed.
    Click(doc->RichChild->Widget(), QPoint(at.x, at.y));
    EXPECT_EQ(pageWhileOpen, 0) << "no page change while the box is open";
    EXPECT_EQ(caption.toStdString(), plat::FromCp1252(ApplicationTitle()).toStdString());
    EXPECT_TRUE(WaitFor(2000, [&] { return book.CurrentPage == 1; })) << "the page change follows the box";
}

TEST_F(OnPage, TransparentDocumentScrollsAndRepaintsOnThePage) {
    TBookStruct& book = Open(R"({"pages": [{"PageId": 1,
        "background": {"Kind": 4, "Color1": "0xF0E0C0", "Color2": "0x806040"}, "objects": [
        {"Kind": "RTF-Dokument", "Id": 2, "Rect": [20, 40, 420, 200],
         "data": {"Flags": "0x0182", "Text": ")" + TranspLines() + R"(", "Margin": 0,
                  "ScrollBar": {"ThumbStyle": 1, "ArrowStyle": 1, "BarColor": "0xC0C0C0"}}}]}]})",
                             false);
    TTranspTextDocObject* doc = Find<TTranspTextDocObject>();
    ASSERT_TRUE(doc);
    ASSERT_TRUE(doc->ScrollBar.Visible);
    ASSERT_NE(doc->ScrollBar.Owner, nullptr) << "the page window owns the bar";
    page->repaint();
    // Covers 300 of the 400 pixels of width and leaves out the right part with the scroll bar, so
    // a moved thumb does not pass for redrawn text.
    const QRect text(20, 40, 300, 160);
    const QImage before = page->Buffer().Image().copy(text);

    // Page Down with the document focused by a click into it.
    Click(page, QPoint(100, 100));
    QCoreApplication::processEvents();  // the focus frame repaints the object's part of the page
    Key(page, Qt::Key_PageDown);
    EXPECT_GT(doc->FirstLine, 0);
    const QImage afterKey = page->Buffer().Image().copy(text);
    EXPECT_NE(afterKey, before) << "the text is redrawn on the page at once";
    page->repaint();
    // The quick redraw of one object has to match a full repaint pixel by pixel, or scrolling
    // would leave traces until the next repaint.
    EXPECT_EQ(page->Buffer().Image().copy(text), afterKey) << "over the page as a whole repaint draws it";

    // A click on the bar's lower arrow moves one line more.
    const int first = doc->FirstLine;
    const TRect bar = doc->ScrollBar.GetBarRect();
    // 420 and 200 are the right and bottom edges of the document's rectangle. Half a bar width to
    // the left and 3 pixels up from that corner lies on the lower arrow.
    Click(page, QPoint(420 - bar.Width() / 2, 200 - 3));
    EXPECT_EQ(doc->FirstLine, first + 1);
    EXPECT_NE(page->Buffer().Image().copy(text), afterKey);
    (void)book;
}

TEST_F(OnPage, TheDocumentsBarRepeatsOnThePageTimerAndLetsGoWhenThePageLosesTheFocus) {
    // Set up before the book is opened, so the page starts on the fake time. The repeats below
    // then depend on Advance and not on the speed of the machine.
    plat::FakeClock clock;
    Open(R"({"pages": [{"PageId": 1, "objects": [
        {"Kind": "RTF-Dokument", "Id": 2, "Rect": [20, 40, 420, 200],
         "data": {"Flags": "0x0182", "Text": ")" + TranspLines() + R"(", "Margin": 0,
                  "ScrollBar": {"ThumbStyle": 1, "ArrowStyle": 1, "BarColor": "0xC0C0C0"}}}]}]})",
         false);
    TTranspTextDocObject* doc = Find<TTranspTextDocObject>();
    ASSERT_TRUE(doc && doc->ScrollBar.Visible);
    const TBitmapScrollBar& bar = doc->ScrollBar;
    auto mouse = [&](QEvent::Type type, QPoint p, Qt::MouseButton button, Qt::MouseButtons held) {
        QMouseEvent e(type, p, page->mapToGlobal(QPointF(p)), button, held, Qt::NoModifier);
        QCoreApplication::sendEvent(page, &e);
    };

    // Held on the lower arrow: one line at once, then one a repeat.
    const QPoint arrow(bar.Placement.right - bar.GetBarRect().Width() / 2, bar.Placement.bottom - 3);
    // Sent mouse events do not move the real cursor, so it is put on the arrow separately and both
    // agree while the button is held.
    QCursor::setPos(page->mapToGlobal(arrow));
    mouse(QEvent::MouseButtonPress, arrow, Qt::LeftButton, Qt::LeftButton);
    EXPECT_EQ(doc->FirstLine, 1);
    // Three intervals give three repeats, and with the line scrolled by the press that makes 4.
    // The extra 10 ms keep the third repeat off the exact edge.
    clock.Advance(uint64_t(bar.RepeatInterval) * 3 + 10);
    EXPECT_EQ(doc->FirstLine, 4) << "the repeat ticks come through the page";
    mouse(QEvent::MouseButtonRelease, arrow, Qt::LeftButton, Qt::NoButton);
    // As much time passes again after the release, and the position must stay at 4, so the repeat
    // has really stopped.
    clock.Advance(uint64_t(bar.RepeatInterval) * 3);
    EXPECT_EQ(doc->FirstLine, 4);

    // Dragging the thumb, then the page window loses the focus: the thumb stays.
    const plat::TRect t = bar.GetThumbRect();
    // The thumb's rectangle counts from the bar's own corner. Adding the bar's left edge (right
    // edge less the width) and the top of the placement turns its centre into a point on the page.
    const QPoint thumb(bar.Placement.right - bar.GetBarRect().Width() + (t.left + t.right) / 2,
                       bar.Placement.top + (t.top + t.bottom) / 2);
    mouse(QEvent::MouseButtonPress, thumb, Qt::LeftButton, Qt::LeftButton);
    ASSERT_EQ(bar.Dragging, 1);
    mouse(QEvent::MouseMove, thumb + QPoint(0, 30), Qt::NoButton, Qt::LeftButton);
    const int dragged = doc->FirstLine;
    EXPECT_GT(dragged, 4) << "the thumb follows the mouse";
    // Sent in the middle of the drag, with no release. The bar has to end the drag and give up the
    // mouse by itself, since a release may go to another window.
    QFocusEvent out(QEvent::FocusOut, Qt::ActiveWindowFocusReason);
    QCoreApplication::sendEvent(page, &out);
    EXPECT_EQ(bar.Dragging, 0);
    EXPECT_NE(QWidget::mouseGrabber(), page);
    // Moves to 60 pixels below the start where the drag had reached 30, so a thumb that still
    // followed would change the first line.
    mouse(QEvent::MouseMove, thumb + QPoint(0, 60), Qt::NoButton, Qt::LeftButton);
    EXPECT_EQ(doc->FirstLine, dragged) << "the thumb no longer follows the mouse";
}

TEST_F(OnPage, InputInsideADocumentReachesThePage) {
    TBookStruct& book = Open(R"({"options": {"Flags": "0x2", "ExitKeys": 2}, "pages": [{"PageId": 1, "objects": [
        {"Kind": "Dokument", "Id": 1, "Rect": [20, 20, 420, 220],
         "data": {"Flags": "0x0083", "Text": "Einfacher Text"}}]}]})",
                             false);
    TTextDocObject* doc = Find<TTextDocObject>();
    ASSERT_TRUE(doc && doc->Edit());
    // In a QPlainTextEdit the mouse events arrive at the viewport, while keys go to the edit
    // itself. The test sends each kind to its own target.
    QWidget* view = doc->Edit()->viewport();
    QMouseEvent move(QEvent::MouseMove, QPointF(30, 40), view->mapToGlobal(QPointF(30, 40)), Qt::NoButton,
                     Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(view, &move);
    EXPECT_EQ(book.PageManager->HoverObjectId, 1) << "a move inside the document is a move on the page";
    Click(view, QPoint(30, 40));
    EXPECT_EQ(FocusObject(), doc) << "a click inside the document focuses it on the page";
    Key(doc->Edit(), Qt::Key_Escape);
    // Lets posted events run, so a quit that was requested during the key press is counted before
    // the check.
    QCoreApplication::processEvents();
    EXPECT_EQ(quits, 1) << "the page's exit key works inside the document";
}

// A content-driven document (style bit 0x200000) is hidden by empty content
// and shown again by content, as every content-driven object is.
TEST_F(OnPage, ContentDrivenDocumentsHideOnEmptyContent) {
    struct Case {
        const char* kind;
        const char* flags;
    };
    const Case cases[] = {{"Dokument", "0x0083"}, {"Dokument", "0x1000"}, {"RTF-Dokument", "0x0183"}};
    for (const Case& c : cases) {
        Open(std::string(R"({"options": {"Flags": "0x2"}, "pages": [{"PageId": 1, "objects": [
            {"Kind": ")") + c.kind + R"(", "Id": 1, "Rect": [20, 20, 420, 220], "StyleFlags": "0x200184",
             "data": {"Flags": ")" + c.flags + R"(", "Text": "anfangs"}}]}]})",
             false);
        // Looked up by Id and handled through the base class, since the cases mix two kinds of
        // document.
        TObjectElement* doc = page->Book()->PageManager->FindObject(1);
        ASSERT_TRUE(doc) << c.kind << " " << c.flags;
        ASSERT_TRUE(doc->Visible) << c.kind << " " << c.flags;
        doc->SetContent("");
        EXPECT_FALSE(doc->Visible) << c.kind << " " << c.flags << ": empty content hides it";
        // A document without a child widget is drawn by the page, and then the Visible flag alone
        // is checked. With one, the widget has to follow the flag, or an emptied document would
        // still cover the page.
        if (QWidget* w = doc->ChildWidget()) {
            EXPECT_FALSE(w->isVisible()) << c.kind << " " << c.flags;
        }
        doc->SetContent("wieder");
        EXPECT_TRUE(doc->Visible) << c.kind << " " << c.flags << ": content shows it again";
        if (QWidget* w = doc->ChildWidget()) {
            EXPECT_TRUE(w->isVisible()) << c.kind << " " << c.flags;
        }
    }
}

// Counterpart of the left click above, which does focus the document: after a right press and
// release the page must have neither a pressed nor a focused object.
TEST_F(OnPage, RightButtonInADocumentIsNotALeftClickOnThePage) {
    Open(R"({"options": {"Flags": "0x2"}, "pages": [{"PageId": 1, "objects": [
        {"Kind": "Dokument", "Id": 1, "Rect": [20, 20, 420, 220],
         "data": {"Flags": "0x0083", "Text": "Einfacher Text"}}]}]})",
         false);
    TTextDocObject* doc = Find<TTextDocObject>();
    ASSERT_TRUE(doc && doc->Edit());
    QWidget* view = doc->Edit()->viewport();
    const QPointF p(30, 40);
    QMouseEvent press(QEvent::MouseButtonPress, p, view->mapToGlobal(p), Qt::RightButton, Qt::RightButton,
                      Qt::NoModifier);
    QCoreApplication::sendEvent(view, &press);
    QMouseEvent release(QEvent::MouseButtonRelease, p, view->mapToGlobal(p), Qt::RightButton, Qt::NoButton,
                        Qt::NoModifier);
    QCoreApplication::sendEvent(view, &release);
    EXPECT_EQ(PressedObject(), nullptr);
    EXPECT_EQ(FocusObject(), nullptr);
}

TEST_F(OnPage, ADragSelectsPlainTextOnlyAndCtrlCCopiesIt) {
    struct Case {
        const char* name;
        const char* flags;
        bool rich;
        const char* selected;  // after the drag over "zwei"
        bool pageTold;         // the page saw the press
    };
    // The drag runs from position 5 to 9 of "eins zwei drei", which is exactly "zwei". Where no
    // selection is expected, the same drag has to leave the text unselected, and the last column
    // tells apart whether the page took the press.
    const Case cases[] = {
        {"plain with a scroll bar", "0x0083", false, "zwei", true},
        {"plain without scroll bars: no caret, no selection", "0x0081", false, "", true},
        {"rich text: neither the control nor the page takes it", "0x0183", true, "", false},
        {"rich text with single-click links: only the page takes it", "0x0783", true, "", true},
    };
    for (const Case& c : cases) {
        // The RTF is written with doubled backslashes because it is placed in a JSON string.
        const std::string text = c.rich ? R"({\\rtf1\\ansi\\fs24 eins zwei drei\\par})" : "eins zwei drei";
        TBookStruct& book = Open(std::string(R"({"options": {"Flags": "0x2"}, "pages": [{"PageId": 1, "objects": [
            {"Kind": "Dokument", "Id": 1, "Rect": [20, 20, 420, 220], "data": {"Flags": ")") + c.flags +
                                     R"(", "Text": ")" + text + R"("}}]}]})",
                                 false);
        TTextDocObject* doc = Find<TTextDocObject>();
        ASSERT_TRUE(doc && doc->Edit()) << c.name;
        QWidget* target = nullptr;
        QPoint from, to;
        if (c.rich) {
            ASSERT_TRUE(doc->RichChild && doc->RichChild->Widget()) << c.name;
            target = doc->RichChild->Widget();
            const plat::TPoint a = PointAtChar(doc->RichChild->Control, 5), b = PointAtChar(doc->RichChild->Control, 9);
            from = {a.x, a.y};
            to = {b.x, b.y};
        } else {
            target = doc->Edit()->viewport();
            QTextCursor cur = doc->Edit()->textCursor();
            cur.setPosition(5);
            // Aims one pixel to the right of the caret's middle, just inside the character that
            // follows the position. The caret's height also keeps the point on the right line.
            from = doc->Edit()->cursorRect(cur).center() + QPoint(1, 0);
            cur.setPosition(9);
            to = doc->Edit()->cursorRect(cur).center() + QPoint(1, 0);
        }
        auto mouse = [&](QEvent::Type type, QPoint p, Qt::MouseButton button, Qt::MouseButtons held) {
            QMouseEvent e(type, p, target->mapToGlobal(QPointF(p)), button, held, Qt::NoModifier);
            QCoreApplication::sendEvent(target, &e);
        };
        mouse(QEvent::MouseButtonPress, from, Qt::LeftButton, Qt::LeftButton);
        // A stop halfway makes this a drag with the button held and not a jump from start to end.
        mouse(QEvent::MouseMove, (from + to) / 2, Qt::NoButton, Qt::LeftButton);
        mouse(QEvent::MouseMove, to, Qt::NoButton, Qt::LeftButton);
        mouse(QEvent::MouseButtonRelease, to, Qt::LeftButton, Qt::NoButton);
        const QString selected =
            c.rich ? doc->RichChild->Control.SelectedText() : doc->Edit()->textCursor().selectedText();
        EXPECT_EQ(selected.toStdString(), c.selected) << c.name;
        // Focus on the page serves as the sign that it saw the press. In the plain case without
        // scroll bars the page is told although nothing can be selected.
        EXPECT_EQ(FocusObject() == doc, c.pageTold) << c.name;
        // A plain edit takes the focus with the press itself; the rich-text control takes none from the mouse.
        if (c.rich) { EXPECT_FALSE(target->hasFocus()) << c.name; }
        // A known text is put on the clipboard first. With nothing selected it has to survive
        // Ctrl+C, which would not show on an empty clipboard.
        QGuiApplication::clipboard()->setText("vorher");
        Key(c.rich ? target : doc->Edit(), Qt::Key_C, Qt::ControlModifier);
        EXPECT_EQ(QGuiApplication::clipboard()->text().toStdString(), *c.selected ? c.selected : "vorher") << c.name;
        EXPECT_EQ(quits, 0) << c.name;
        (void)book;
    }
}

}  // namespace

namespace {

// A plain document's own menu left open across a timed page change: the
// change closes the menu, the document outlives its handler, and the page
// changes once the handler has returned.
TEST_F(OnPage, ContextMenuOpenAcrossATimedPageChangeClosesFirst) {
    // The first page again lasts 3 times 100 ms, and the second has no objects, so finding no
    // document later proves that the change took place.
    TBookStruct& book = Open(R"({"options": {"Flags": "0x102"}, "pages": [
        {"PageId": 1, "info": {"Timing": {"TimeBase": 100, "Phases": [3, 0, 0, 0]}},
         "objects": [{"Kind": "Dokument", "Id": 1, "Rect": [20, 20, 420, 220],
                      "data": {"Flags": "0x0083", "Text": "Einfacher Text"}}]},
        {"PageId": 2, "info": {"Timing": {"TimeBase": 1000, "Phases": [60, 0, 0, 0]}}}]})",
                             true);
    TTextDocObject* doc = Find<TTextDocObject>();
    ASSERT_TRUE(doc && doc->Edit());
    bool menuOpened = false, closedByHand = false;
    // Looks after 100 ms, before the page's 300 ms are over. This proves the menu was open and not
    // merely absent at the end.
    QTimer::singleShot(100, [&] { menuOpened = QApplication::activePopupWidget() != nullptr; });
    // A way out: if the page change does not close the menu, this does after 3 seconds (scaled for
    // slow machines), and the flag turns what would be a hang into a failed check.
    QTimer::singleShot(testenv::Scaled(3000), [&] {
        if (QWidget* menu = QApplication::activePopupWidget()) {
            closedByHand = true;
            menu->close();
        }
    });
    QWidget* view = doc->Edit()->viewport();
    const QPoint p(30, 40);
    QContextMenuEvent e(QContextMenuEvent::Mouse, p, view->mapToGlobal(p));
    QCoreApplication::sendEvent(view, &e);  // returns when the menu closes
    EXPECT_TRUE(menuOpened);
    EXPECT_FALSE(closedByHand) << "the page change closes the menu";
    EXPECT_EQ(book.CurrentPage, 0) << "not inside the document's handler";
    // The same object must still be on the page. Its handler has just returned, and removing the
    // document during the menu would have left that handler running in a destroyed object.
    EXPECT_EQ(Find<TTextDocObject>(), doc);
    EXPECT_TRUE(WaitFor(2000, [&] { return book.CurrentPage == 1; })) << "the page change follows the menu";
    EXPECT_EQ(Find<TTextDocObject>(), nullptr);
}

}  // namespace
