#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDialog>
#include <QPushButton>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QKeyEvent>
#include <QTimer>
#include <QWidget>
#include <QWindow>
#include <string>
#include <vector>

#include "TimeFactor.h"
#include "sys/Clock.h"
#include "sys/CloseSignals.h"
#include "sys/EventLoop.h"
#include "sys/PostedEvent.h"
#include "sys/Timer.h"

using namespace plat;

namespace {
class RecordingWidget : public QWidget {
public:
    std::vector<int> keys;
    int paints = 0;
    int clicks = 0;

protected:
    void keyPressEvent(QKeyEvent* e) override { keys.push_back(e->key()); }
    void mousePressEvent(QMouseEvent*) override { ++clicks; }
    void paintEvent(QPaintEvent*) override { ++paints; }
};

void PostKey(QWidget* w, int key) {
    QCoreApplication::postEvent(w, new QKeyEvent(QEvent::KeyPress, key, Qt::NoModifier));
    QCoreApplication::postEvent(w, new QKeyEvent(QEvent::KeyRelease, key, Qt::NoModifier));
}

void PostClick(QWidget* w) {
    QCoreApplication::postEvent(w, new QMouseEvent(QEvent::MouseButtonPress, QPointF(5, 5), QPointF(5, 5),
                                                   Qt::LeftButton, Qt::LeftButton, Qt::NoModifier));
}
}  // namespace

TEST(PostedEvents, ArriveQueuedAndInOrder) {
    std::vector<uint32_t> log;
    MessageTarget target([&](uint32_t m, uintptr_t w, intptr_t l) { log.push_back(m * 100 + uint32_t(w + l)); });
    PostAppMessage(&target, 1, 2, 3);
    PostAppMessage(&target, WM_USER + 1);
    EXPECT_TRUE(log.empty());  // queued, not sent
    PumpMessages();
    EXPECT_EQ(log, (std::vector<uint32_t>{105, (WM_USER + 1) * 100}));
}

TEST(CancelPoll, HoldsOurEventsDropsInputAndReportsEscape) {
    RecordingWidget w;
    std::vector<uint32_t> log;
    MessageTarget target([&](uint32_t m, uintptr_t, intptr_t) { log.push_back(m); });
    PostAppMessage(&target, 1);
    PostKey(&w, Qt::Key_A);
    PostAppMessage(&target, 2);
    PostClick(&w);
    PostKey(&w, Qt::Key_Escape);
    PostAppMessage(&target, 3);

    PollResult r = PollInput();
    EXPECT_TRUE(r.hadEvents);
    EXPECT_TRUE(r.keyPressed);
    EXPECT_EQ(r.key, Qt::Key_Escape);
    EXPECT_TRUE(log.empty()) << "posted events must wait for the poll's end";
    EXPECT_TRUE(w.keys.empty());
    EXPECT_EQ(w.clicks, 0);
    EXPECT_FALSE(InPoll());

    PumpMessages();
    EXPECT_EQ(log, (std::vector<uint32_t>{1, 2, 3}));
    EXPECT_TRUE(w.keys.empty()) << "dropped input never comes back";
}

TEST(CancelPoll, WatchedKeysAndQuietQueue) {
    RecordingWidget w;
    PumpMessages();
    PollResult quiet = PollInput();
    EXPECT_FALSE(quiet.keyPressed);

    PostKey(&w, Qt::Key_Escape);
    PollResult other = PollInput({Qt::Key_Return});
    EXPECT_TRUE(other.hadEvents);
    EXPECT_FALSE(other.keyPressed);

    PostKey(&w, Qt::Key_B);
    PostKey(&w, Qt::Key_Return);
    PollResult ret = PollInput({Qt::Key_Escape, Qt::Key_Return});
    EXPECT_TRUE(ret.keyPressed);
    EXPECT_EQ(ret.key, Qt::Key_Return);
    PumpMessages();
    EXPECT_TRUE(w.keys.empty());
}

TEST(CancelPoll, PaintIsDelivered) {
    RecordingWidget w;
    w.resize(50, 50);
    w.show();
    for (int i = 0; i < 5 && w.paints == 0; ++i) PumpMessages();
    const int before = w.paints;
    w.update();
    PollInput();
    EXPECT_GT(w.paints, before);
}

TEST(CancelPoll, TimerFiringsWaitForThePollAndCountOnce) {
    FakeClock clock(0);
    int fired = 0;
    Timer t([&] { ++fired; });
    t.Start(10);
    // The clock moves while the poll runs (from a Qt timer, which the poll does not hold).
    QTimer::singleShot(0, [&] { clock.Advance(35); });
    PollInput();
    EXPECT_EQ(fired, 0);
    PumpMessages();
    EXPECT_EQ(fired, 1);
}

TEST(CancelPoll, HeldFiringOfAStoppedTimerIsDropped) {
    FakeClock clock(0);
    int fired = 0;
    Timer t([&] { ++fired; });
    t.Start(10, true);
    QTimer::singleShot(0, [&] { clock.Advance(10); t.Stop(); });
    PollInput();
    PumpMessages();
    EXPECT_EQ(fired, 0);
}

TEST(CancelPoll, QuitRequestIsHeldNotLost) {
    std::vector<int> quits;
    auto previous = SetQuitHandler([&](int code) { quits.push_back(code); });
    PostQuitRequest(3);
    PollInput();
    EXPECT_TRUE(quits.empty());
    PumpMessages();
    EXPECT_EQ(quits, (std::vector<int>{3}));
    SetQuitHandler(previous);
}

TEST(WaitUntil, AutoAdvancingFakeClockJumpsToTimers) {
    FakeClock clock(1000);
    clock.SetAutoAdvance(true);
    bool done = false;
    Timer t([&] { done = true; });
    t.Start(500, true);
    EXPECT_TRUE(WaitUntil([&] { return done; }));
    EXPECT_EQ(NowMs(), 1500u);
}

TEST(WaitUntil, TimesOutOnThePlatformClock) {
    FakeClock clock(0);
    clock.SetAutoAdvance(true);
    EXPECT_FALSE(WaitUntil([] { return false; }, 100));
    EXPECT_EQ(NowMs(), 100u);
}

TEST(WaitUntil, HoldInputModeKeepsOurEventsForLater) {
    FakeClock clock(0);
    clock.SetAutoAdvance(true);
    RecordingWidget w;
    std::vector<uint32_t> log;
    MessageTarget target([&](uint32_t m, uintptr_t, intptr_t) { log.push_back(m); });
    bool done = false;
    Timer t([&] { done = true; });
    t.SetHeldDuringPolls(false);
    t.Start(50, true);
    PostAppMessage(&target, 7);
    PostKey(&w, Qt::Key_X);
    EXPECT_TRUE(WaitUntil([&] { return done; }, UINT64_MAX, WaitMode::HoldInput));
    EXPECT_TRUE(log.empty());
    PumpMessages();
    EXPECT_EQ(log, (std::vector<uint32_t>{7}));
    EXPECT_TRUE(w.keys.empty());
}

// Requests made while modal holds exist wait for the outermost to end and
// then run from the event loop, the last one only; holds with a closer are
// asked to end; a cancel poll delays the run too.
TEST(ModalHold, LastRequestRunsFromTheLoopAfterTheOutermostHold) {
    std::vector<int> ran;
    int closed = 0;
    EXPECT_FALSE(ModalHoldActive());
    EXPECT_FALSE(HoldModalRequest([&] { ran.push_back(0); }));
    {
        ModalHold outer;
        {
            ModalHold menu([&] { ++closed; });
            EXPECT_TRUE(ModalHoldActive());
            EXPECT_TRUE(HoldModalRequest([&] { ran.push_back(1); }));
            EXPECT_EQ(closed, 1);
        }
        EXPECT_TRUE(HoldModalRequest([&] { ran.push_back(2); }));
        EXPECT_EQ(closed, 1);  // that menu has gone
    }
    EXPECT_FALSE(ModalHoldActive());
    EXPECT_TRUE(ran.empty());  // never inside the code that held it
    PollInput();
    EXPECT_TRUE(ran.empty());
    QCoreApplication::processEvents();
    EXPECT_EQ(ran, (std::vector<int>{2}));

    // A hold begun before the run comes keeps the request for its own end.
    {
        ModalHold first;
        HoldModalRequest([&] { ran.push_back(3); });
    }
    {
        ModalHold second;
        QCoreApplication::processEvents();
        EXPECT_EQ(ran.size(), 1u);
    }
    QCoreApplication::processEvents();
    EXPECT_EQ(ran, (std::vector<int>{2, 3}));

    // Waits that hold input hold requests as well.
    bool heldInWait = false;
    WaitUntil([&] { return heldInWait = ModalHoldActive(); }, 100, WaitMode::HoldInput);
    EXPECT_TRUE(heldInWait);
}

namespace {
// Logs key presses ("K" + text) and closes ("C") into a shared log.
class LoggingWidget : public QWidget {
public:
    explicit LoggingWidget(std::vector<std::string>& log, QWidget* parent = nullptr) : QWidget(parent), log_(log) {
        setFocusPolicy(Qt::StrongFocus);
    }

protected:
    void keyPressEvent(QKeyEvent* e) override { log_.push_back("K" + e->text().toStdString()); }
    void closeEvent(QCloseEvent*) override { log_.push_back("C"); }

private:
    std::vector<std::string>& log_;
};

// A key as the window system gives it: to the window, which hands it to its focus.
void PostWindowKey(QWidget* top, int key, const char* text) {
    QCoreApplication::postEvent(top->windowHandle(), new QKeyEvent(QEvent::KeyPress, key, Qt::AltModifier, text));
    QCoreApplication::postEvent(top->windowHandle(), new QKeyEvent(QEvent::KeyRelease, key, Qt::AltModifier, text));
}

// A close from the window's frame (the window manager's close).
void PostFrameClose(QWidget* top) { QCoreApplication::postEvent(top->windowHandle(), new QCloseEvent); }

struct WaitCase {
    const char* name;
    WaitMode mode;
    std::vector<std::string> after;  // the log once the wait is over
};
}  // namespace

// Keys and a close of the frame that come during a short wait are delivered
// after it, in order and before our own events held with them; a wait like a cancel poll, and the
// cancel poll itself, drop them and the window stays.
TEST(WaitUntil, ShortWaitsKeepKeysAndClosesCancelPollsDropThem) {
    const std::vector<WaitCase> cases = {
        {"short wait", WaitMode::KeepInput, {"K1", "K2", "C", "M1", "M2", "M3"}},
        {"wait like a cancel poll", WaitMode::HoldInput, {"M1", "M2", "M3"}},
    };
    for (const WaitCase& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::string> log;
        LoggingWidget top(log);
        top.resize(60, 40);
        top.show();
        PumpMessages();
        MessageTarget target([&](uint32_t m, uintptr_t, intptr_t) { log.push_back("M" + std::to_string(m)); });
        QElapsedTimer t;
        t.start();
        // One key comes before the wait runs, the rest while it runs.
        PostAppMessage(&target, 1);
        PostWindowKey(&top, Qt::Key_1, "1");
        QTimer::singleShot(0, [&] {
            PostAppMessage(&target, 2);
            PostClick(&top);
            PostWindowKey(&top, Qt::Key_2, "2");
            PostAppMessage(&target, 3);
            PostFrameClose(&top);
        });
        EXPECT_TRUE(WaitUntil([&] { return t.elapsed() > 100; }, UINT64_MAX, c.mode));
        EXPECT_TRUE(log.empty());
        EXPECT_TRUE(top.isVisible());
        for (int i = 0; i < 3; ++i) PumpMessages();
        EXPECT_EQ(log, c.after);
        EXPECT_EQ(top.isVisible(), c.mode != WaitMode::KeepInput);
    }

    std::vector<std::string> log;
    LoggingWidget top(log);
    top.resize(60, 40);
    top.show();
    PumpMessages();
    PostWindowKey(&top, Qt::Key_Escape, "\x1b");
    PostFrameClose(&top);
    EXPECT_TRUE(PollInput().keyPressed);
    PumpMessages();
    EXPECT_TRUE(log.empty()) << "a cancel poll drops keys and closes";
    EXPECT_TRUE(top.isVisible());
}

// The main window closed from its frame during a cancel poll is the program's
// close, as a signal is: the poll reports Escape, CloseAsked turns true, and the
// close comes to the window once no poll runs (a poll meanwhile holds it again).
// Another window's close is still dropped.
TEST(PollInput, TheMainWindowsCloseIsTheProgramsClose) {
    std::vector<std::string> log, otherLog;
    LoggingWidget main(log), other(otherLog);
    for (QWidget* w : {&main, &other}) {
        w->resize(60, 40);
        w->show();
    }
    PumpMessages();
    SetMainWindow(&main);
    PostFrameClose(&other);
    EXPECT_FALSE(PollInput().keyPressed);
    EXPECT_FALSE(CloseAsked());
    PostFrameClose(&main);
    EXPECT_TRUE(PollInput().keyPressed);
    EXPECT_TRUE(CloseAsked());
    EXPECT_TRUE(PollInput().keyPressed) << "the close on its way, held again";
    EXPECT_TRUE(log.empty());
    EXPECT_TRUE(main.isVisible());
    PumpMessages();
    EXPECT_EQ(log, (std::vector<std::string>{"C"}));
    EXPECT_FALSE(main.isVisible());
    EXPECT_TRUE(otherLog.empty());
    EXPECT_TRUE(other.isVisible());
    SetMainWindow(nullptr);
}

// A key whose widget goes away during the wait comes to what has the focus
// of its window afterwards; a window that went away takes none.
TEST(WaitUntil, KeptKeysGoToTheFocusOfTheirWindowAfterTheWait) {
    std::vector<std::string> log, childLog;
    LoggingWidget top(log);
    top.resize(60, 40);
    auto* child = new LoggingWidget(childLog, &top);
    top.show();
    child->setFocus();
    PumpMessages();
    auto* other = new LoggingWidget(childLog);
    other->show();
    PumpMessages();
    int step = 0;
    QTimer::singleShot(0, [&] {
        QCoreApplication::postEvent(child, new QKeyEvent(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, "a"));
        PostWindowKey(&top, Qt::Key_B, "b");
        PostWindowKey(other, Qt::Key_C, "c");
        QTimer::singleShot(0, [&] {
            delete child;
            delete other;
            step = 1;
        });
    });
    EXPECT_TRUE(WaitUntil([&] { return step == 1; }, testenv::Scaled(5000), WaitMode::KeepInput)) << "the widgets deleted";
    PumpMessages();
    EXPECT_EQ(log, (std::vector<std::string>{"Ka", "Kb"}));
    EXPECT_TRUE(childLog.empty());
}

// Inside an input hold (a page being rebuilt) what a short wait kept waits
// for the hold's end; our own events do not.
TEST(InputHold, KeptInputWaitsForTheHoldsEnd) {
    std::vector<std::string> log;
    LoggingWidget top(log);
    top.resize(60, 40);
    top.show();
    PumpMessages();
    MessageTarget target([&](uint32_t m, uintptr_t, intptr_t) { log.push_back("M" + std::to_string(m)); });
    const QKeyEvent key(QEvent::KeyPress, Qt::Key_X, Qt::NoModifier, "x");
    EXPECT_FALSE(KeepInputEvent(&top, &key));
    {
        InputHold outer;
        {
            InputHold inner;
            PostWindowKey(&top, Qt::Key_1, "1");
            PostAppMessage(&target, 1);
            bool done = false;
            QTimer::singleShot(0, [&] { done = true; });
            EXPECT_TRUE(WaitUntil([&] { return done; }, testenv::Scaled(5000), WaitMode::KeepInput)) << "the timer inside the hold";
            EXPECT_TRUE(KeepInputEvent(&top, &key));
        }
        PumpMessages();
        EXPECT_EQ(log, (std::vector<std::string>{"M1"}));
    }
    PumpMessages();
    EXPECT_EQ(log, (std::vector<std::string>{"M1", "K1", "Kx"}));
}

// Kept keys and closes sent on their way at the end of one hold wait for a
// hold begun before they came (a book switch takes the old page down, then
// builds the new one): they come to the page that takes input.
TEST(InputHold, KeptInputOnItsWayWaitsForTheNextHold) {
    std::vector<std::string> log;
    LoggingWidget top(log);
    top.resize(60, 40);
    top.show();
    PumpMessages();
    {
        InputHold first;
        PostWindowKey(&top, Qt::Key_1, "1");
        PostFrameClose(&top);
        bool done = false;
        QTimer::singleShot(0, [&] { done = true; });
        EXPECT_TRUE(WaitUntil([&] { return done; }, testenv::Scaled(5000), WaitMode::KeepInput)) << "the timer inside the hold";
    }
    {
        InputHold next;
        PumpMessages();
        EXPECT_TRUE(log.empty());
        EXPECT_TRUE(top.isVisible());
    }
    PumpMessages();
    EXPECT_EQ(log, (std::vector<std::string>{"K1", "C"}));
    EXPECT_FALSE(top.isVisible());
}

// A modal window opened during a wait or a cancel poll (a message box from a
// queued call) takes its own clicks and keys while the wait lasts.
TEST(WaitUntil, AModalWindowOpenedDuringAWaitTakesItsOwnInput) {
    struct Case {
        const char* name;
        WaitMode mode;
        bool click;  // else Esc
        int answer;
    };
    const Case cases[] = {
        {"short wait, click", WaitMode::KeepInput, true, QDialog::Accepted},
        {"short wait, Esc", WaitMode::KeepInput, false, QDialog::Rejected},
        {"wait like a cancel poll, click", WaitMode::HoldInput, true, QDialog::Accepted},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        int answer = -1;
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [&] {
                QDialog box;
                box.resize(100, 50);
                auto* ok = new QPushButton("OK", &box);
                ok->setGeometry(10, 10, 80, 30);
                QObject::connect(ok, &QPushButton::clicked, &box, &QDialog::accept);
                QTimer::singleShot(0, &box, [&box, ok, &c] {
                    QWindow* w = box.windowHandle();
                    if (!c.click) {
                        QCoreApplication::postEvent(w, new QKeyEvent(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier));
                        return;
                    }
                    const QPointF at = ok->mapTo(&box, QPointF(ok->rect().center()));
                    for (const auto type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease})
                        QCoreApplication::postEvent(
                            w, new QMouseEvent(type, at, box.mapToGlobal(at), Qt::LeftButton,
                                               type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton,
                                               Qt::NoModifier));
                });
                // Not answered: the box ends itself.
                QTimer::singleShot(testenv::Scaled(3000), &box, [&box] { box.done(7); });
                answer = box.exec();
            },
            Qt::QueuedConnection);
        EXPECT_TRUE(WaitUntil([&] { return answer != -1; }, testenv::Scaled(10000), c.mode));
        EXPECT_EQ(answer, c.answer);
    }
}

// A window whose native window is made anew while a key waits for it (a
// web view's first page does that to the frame) still gets the key: before
// the hold ends, or after it and before the key comes.
namespace {
class RemadeWidget : public LoggingWidget {
public:
    using LoggingWidget::LoggingWidget;
    void Remake() {
        destroy();
        create();
        show();
    }
};
}  // namespace

TEST(InputHold, KeptKeysFollowTheirWindowMadeAnew) {
    for (const bool afterTheHold : {false, true}) {
        SCOPED_TRACE(afterTheHold ? "made anew after the hold" : "made anew during the hold");
        std::vector<std::string> log;
        RemadeWidget top(log);
        top.resize(60, 40);
        top.show();
        PumpMessages();
        const QKeyEvent key(QEvent::KeyPress, Qt::Key_X, Qt::NoModifier, "x");
        const QPointer<QWindow> before = top.windowHandle();
        auto remake = [&] { top.Remake(); };
        {
            InputHold hold;
            EXPECT_TRUE(KeepInputEvent(&top, &key));
            if (!afterTheHold) remake();
        }
        if (afterTheHold) remake();
        EXPECT_TRUE(before.isNull());
        PumpMessages();
        EXPECT_EQ(log, (std::vector<std::string>{"Kx"}));
    }
}
