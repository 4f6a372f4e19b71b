/*
 * Drives a ScreenWindow with resizes, a fake clock and synthetic Qt key events, and checks its
 * scaling, palette expansion, frame timing and key handling. The clock is never handed to the
 * window, yet advancing it runs the window's frames and lets out pending key-ups. The keyboard
 * tests share a fixture that logs what the window reports, so the order of events is compared as
 * well as their number.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <tuple>

#include <QCoreApplication>
#include <QImage>
#include <QKeyEvent>

#include "screen8/ScreenWindow.h"
#include "sys/Clock.h"

namespace plat {
namespace {

TEST(ScreenWindow, ScalesByWholeFactorsCentredOnBlack) {
    TDGCScreen screen;
    ScreenWindow w(screen, {});
    // The expected numbers fit a 640 by 480 screen. For 1920 by 1080 the width allows 3 and the
    // height 2, so the scale is 2 and the margins are (1920 - 1280) / 2 = 320 and (1080 - 960) / 2
    // = 60. A window that is too small keeps scale 1 and gets a negative origin, which crops
    // evenly on both sides.
    struct Case { int w, h, scale, x, y; } cases[] = {
        {800, 600, 1, 80, 60}, {640, 480, 1, 0, 0}, {1280, 1024, 2, 0, 32}, {1920, 1080, 2, 320, 60}, {600, 400, 1, -20, -40}};
    for (const Case& c : cases) {
        w.resize(c.w, c.h);
        EXPECT_EQ(w.Scale(), c.scale) << c.w;
        EXPECT_EQ(w.Origin(), QPoint(c.x, c.y)) << c.w;
    }
}

TEST(ScreenWindow, PaletteExpansionAndKeyCodes) {
    // Pixel 0 keeps index 0 and pixel 1 gets index 9, the one palette entry that isn't black.
    Surface8 s(2, 1);
    s.Set(1, 0, 9);
    Palette8 pal{};
    pal[9] = Rgb8{10, 20, 30};
    QImage out;
    ExpandPalette(s, pal, out);
    EXPECT_EQ(out.pixel(1, 0), qRgb(10, 20, 30));
    EXPECT_EQ(out.pixel(0, 0), qRgb(0, 0, 0));
    QImage big;
    // At scale 3 the 2 by 1 surface becomes 6 by 3, with the second pixel covering columns 3 to 5.
    ExpandPaletteScaled(s, pal, 3, big);
    ASSERT_EQ(big.size(), QSize(6, 3));
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 6; ++x) EXPECT_EQ(big.pixel(x, y), x >= 3 ? qRgb(10, 20, 30) : qRgb(0, 0, 0)) << x << "," << y;
    // Return and the keypad's Enter share code 13, and letters map to their upper-case character
    // code.
    struct K { int qt, vk; } keys[] = {{Qt::Key_Return, 13}, {Qt::Key_Enter, 13}, {Qt::Key_Escape, 27}, {Qt::Key_Control, 17},
                                       {Qt::Key_Space, 32}, {Qt::Key_Left, 37}, {Qt::Key_Up, 38}, {Qt::Key_Right, 39},
                                       {Qt::Key_Down, 40}, {Qt::Key_Q, 81}, {Qt::Key_X, 88}, {Qt::Key_F5, 116},
                                       {Qt::Key_F11, 122}, {Qt::Key_F12, 123}, {Qt::Key_Backspace, 8}};
    for (const K& k : keys) EXPECT_EQ(VirtualKeyOf(k.qt), k.vk) << k.qt;
}

TEST(ScreenWindow, FramesRunOnThePlatformClockAndFadesHoldThem) {
    FakeClock clock;
    TDGCScreen screen;
    int frames = 0;
    ScreenWindow::Events ev;
    ev.frame = [&] { ++frames; };
    ScreenWindow w(screen, ev);
    w.SetFlipping(true);
    clock.Advance(1000);
    EXPECT_EQ(frames, 60);
    // 200 ms at 60 frames a second are 12 frames. A fade out of 5 takes 6 of them, one more than
    // its number, which leaves 6 for the frame handler: 60 + 6 = 66.
    screen.FadeOut(5);
    clock.Advance(200);
    EXPECT_EQ(frames, 66) << "six frames take the fade's steps";
}

// A window on a fake clock whose key events are logged ("down VK", "up VK", "char C").
struct KeyedWindow {
    // The window is declared last because it is built from the screen and its handlers write to
    // the log. It is also destroyed first, while both still exist.
    FakeClock clock;
    TDGCScreen screen;
    std::vector<std::string> log;
    ScreenWindow w{screen, Events()};

    ScreenWindow::Events Events() {
        ScreenWindow::Events ev;
        ev.keyDown = [this](int vk) { log.push_back("down " + std::to_string(vk)); };
        ev.keyUp = [this](int vk) { log.push_back("up " + std::to_string(vk)); };
        ev.character = [this](char c) { log.push_back(std::string("char ") + c); };
        return ev;
    }
    // The time is the event's own timestamp, separate from the fake clock, so a test has to move
    // the two itself. sendEvent delivers at once, so the held state can be checked right after.
    void Send(QEvent::Type t, int key, bool repeat, const QString& text, unsigned long time) {
        QKeyEvent e(t, key, Qt::NoModifier, text, repeat);
        e.setTimestamp(time);
        QCoreApplication::sendEvent(&w, &e);
    }
};

TEST(ScreenWindow, KeysHeldStateAutoRepeatAndFades) {
    KeyedWindow k;
    // std::tie yields references, so these names are the fixture's own members and log.clear()
    // empties the log the handlers write to.
    auto [clock, screen, log] = std::tie(k.clock, k.screen, k.log);
    auto send = [&](QEvent::Type t, int key, bool repeat, const QString& text = {}, unsigned long time = 0) {
        k.Send(t, key, repeat, text, time);
    };
    send(QEvent::KeyPress, Qt::Key_Left, false);
    EXPECT_TRUE(screen.KeyHeld(37));
    // A marked repeat press reports another key-down, while the marked repeat release after it
    // reports nothing. That is why the log has 37 down twice and up once.
    send(QEvent::KeyPress, Qt::Key_Left, true);
    send(QEvent::KeyRelease, Qt::Key_Left, true);
    EXPECT_TRUE(screen.KeyHeld(37)) << "an auto-repeat release is no key-up";
    send(QEvent::KeyRelease, Qt::Key_Left, false);
    EXPECT_FALSE(screen.KeyHeld(37));
    send(QEvent::KeyPress, Qt::Key_A, false, "a", 500);
    send(QEvent::KeyRelease, Qt::Key_A, false, "a", 600);
    // Lets a pending key-up come out before the log is compared.
    clock.Advance(1000);
    EXPECT_EQ(log, (std::vector<std::string>{"down 37", "down 37", "up 37", "down 65", "char a", "up 65"}));
    log.clear();
    screen.FadeOut(3);
    send(QEvent::KeyPress, Qt::Key_Return, false, {}, 2000);
    send(QEvent::KeyRelease, Qt::Key_Return, false, {}, 2100);
    send(QEvent::KeyPress, Qt::Key_B, false, "b", 2200);
    EXPECT_TRUE(screen.KeyHeld(66)) << "a key pressed during a fade is held";
    // Frames are run by hand here, so the log can be checked in the middle of the fade.
    k.w.RunFrame();
    EXPECT_TRUE(log.empty()) << "a fade holds input";
    while (screen.Fading()) k.w.RunFrame();
    // One more frame is run once the fade has ended, before the held keys are expected in the log.
    k.w.RunFrame();
    EXPECT_EQ(log, (std::vector<std::string>{"down 13", "up 13", "down 66", "char b"}))
        << "after the fade the keys come in their order";
    send(QEvent::KeyRelease, Qt::Key_B, false, "b", 2300);
    clock.Advance(1000);
    EXPECT_EQ(log.back(), "up 66");
}

// Alt with a letter is a system key on Windows: its key-down and key-up come,
// but no character is typed; AltGr, which X reports without Alt, types its own.
TEST(ScreenWindow, AltWithALetterTypesNoCharacter) {
    KeyedWindow k;
    // The fixture's Send passes no modifiers, so this test builds its events itself.
    auto send = [&](QEvent::Type t, int key, Qt::KeyboardModifiers m, const QString& text, unsigned long time) {
        QKeyEvent e(t, key, m, text);
        e.setTimestamp(time);
        QCoreApplication::sendEvent(&k.w, &e);
    };
    send(QEvent::KeyPress, Qt::Key_A, Qt::AltModifier, "a", 100);
    send(QEvent::KeyRelease, Qt::Key_A, Qt::AltModifier, "a", 200);
    // The key code is still that of Q, 81, while the character comes from the event's text.
    send(QEvent::KeyPress, Qt::Key_Q, Qt::GroupSwitchModifier, "@", 300);
    send(QEvent::KeyRelease, Qt::Key_Q, Qt::GroupSwitchModifier, "@", 400);
    k.clock.Advance(1000);
    EXPECT_EQ(k.log, (std::vector<std::string>{"down 65", "up 65", "down 81", "char @", "up 81"}));
}

// A server's key repeat that Qt does not mark: each release comes with a press
// of the same key at its own time. The key stays held, every press is a key
// down, and the key-up comes once, at the real release.
TEST(ScreenWindow, AServersUnmarkedRepeatActsOnceAtTheRealRelease) {
    KeyedWindow k;
    auto [clock, screen, log] = std::tie(k.clock, k.screen, k.log);
    auto send = [&](QEvent::Type t, int key, unsigned long time) { k.Send(t, key, false, {}, time); };
    send(QEvent::KeyPress, Qt::Key_Down, 1000);
    // Runs from 1660 to 2460, which makes 21 release and press pairs 40 ms apart.
    for (unsigned long t = 1660; t < 2500; t += 40) {
        send(QEvent::KeyRelease, Qt::Key_Down, t);
        // 1660 leaves 60 and 1700 leaves 20, so every second pair differs by 1 ms.
        send(QEvent::KeyPress, Qt::Key_Down, t + (t % 80 == 20 ? 1 : 0));  // the pair's times may differ by 1 ms
        clock.Advance(40);
        EXPECT_TRUE(screen.KeyHeld(40)) << t;
    }
    EXPECT_EQ(std::count(log.begin(), log.end(), "up 40"), 0) << "no key-up while the key is down";
    send(QEvent::KeyRelease, Qt::Key_Down, 2600);
    // The held state drops at once, but the key-up is expected in the log only after the clock has
    // moved on.
    EXPECT_FALSE(screen.KeyHeld(40));
    clock.Advance(1000);
    EXPECT_EQ(std::count(log.begin(), log.end(), "up 40"), 1);
    EXPECT_EQ(log.back(), "up 40");
    // Two presses a moment apart are two: the first's key-up comes before the second's key-down.
    log.clear();
    send(QEvent::KeyPress, Qt::Key_Down, 5000);
    send(QEvent::KeyRelease, Qt::Key_Down, 5050);
    // 12 ms after the release, against at most 1 ms in the repeat above, so this counts as a new
    // press.
    send(QEvent::KeyPress, Qt::Key_Down, 5062);
    send(QEvent::KeyRelease, Qt::Key_Down, 5100);
    clock.Advance(1000);
    EXPECT_EQ(log, (std::vector<std::string>{"down 40", "up 40", "down 40", "up 40"}));
    // Another key's press comes after the pending key-up.
    log.clear();
    send(QEvent::KeyPress, Qt::Key_Up, 7000);
    send(QEvent::KeyRelease, Qt::Key_Up, 7050);
    send(QEvent::KeyPress, Qt::Key_Down, 7050);
    // The clock isn't advanced here: the press of the other key itself brings out the waiting
    // key-up, even with an equal timestamp.
    EXPECT_EQ(log, (std::vector<std::string>{"down 38", "up 38", "down 40"}));
}

}  // namespace
}  // namespace plat
