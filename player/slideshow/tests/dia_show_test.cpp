// The show window on a fake clock, with a recording MCI fake.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QKeyEvent>
#include <QMouseEvent>

#include "DiaTestUtil.h"
#include "slideshow/DiaShow.h"
#include "sys/Clock.h"
#include "sys/Screen.h"

namespace {

// Runs the show window on a simulated 1024 by 768 screen and a fake clock, so page turns come at
// exact milliseconds. The fixture fills one TDiaOption with three plain-coloured pictures, a test
// adjusts it, and Start() opens a window on it. Sound commands go to MciRecorder, which answers 0
// to each and keeps the text for counting. Its sender holds a pointer to the recorder, so a test
// declares the recorder before the window and the window is destroyed first.
struct MciRecorder {
    std::vector<std::string> sent;
    MciRecorder() {
        SetDiaMciSender([this](const std::string& c, QObject*) {
            sent.push_back(c);
            return 0u;
        });
    }
    ~MciRecorder() { SetDiaMciSender(nullptr); }
};

class DiaShow : public ::testing::Test {
protected:
    void SetUp() override {
        RegisterDiaStrings();
        folder = MakeFolder("dia_show");
        const QColor colours[] = {Qt::red, Qt::green, Qt::blue};
        for (int i = 0; i < 3; ++i)
            paths.push_back(SavePicture(folder, "bild" + std::to_string(i) + ".bmp", SolidImage(320, 200, colours[i]), "BMP"));
        for (const auto& p : paths) options.Pictures.push_back(std::make_unique<TDiaFileInfo>(p));
        // Four bytes are enough for the sound files: the recording sender doesn't open them, they
        // only have to exist.
        sound = SaveBytes(folder, "musik.mid", "MThd");
        wave = SaveBytes(folder, "ton.wav", "RIFF");
    }
    std::unique_ptr<TDiaShowWindow> Start() {
        auto w = std::make_unique<TDiaShowWindow>(nullptr, options);
        w->show();
        return w;
    }
    // rfind with position 0 can match only at the start of the text, so this counts commands by
    // their beginning. A short prefix such as "open" takes in the commands for both sound files.
    static int Count(const std::vector<std::string>& sent, const std::string& start) {
        return int(std::count_if(sent.begin(), sent.end(), [&](const std::string& s) { return s.rfind(start, 0) == 0; }));
    }

    plat::ScopedScreen screen{1024, 768};
    plat::FakeClock clock{1000};
    std::string folder, sound, wave;
    std::vector<std::string> paths;
    // The window works on this object and not on a copy: KeysAndButtons changes NextKey after
    // Start(), and the open window obeys the new key.
    TDiaOption options;
};

TEST_F(DiaShow, PicturesTurnAfterThePageTime) {
    auto w = Start();
    EXPECT_EQ(w->CurrentIndex(), 0);
    EXPECT_EQ(w->geometry(), QRect(0, 0, 1024, 768));
    // After 9900 ms the first picture still stands; 100 ms more complete the page time of 10000
    // ms.
    clock.Advance(9900);
    EXPECT_EQ(w->CurrentIndex(), 0);
    // After index 2 comes 0 again, since the show is endless unless a test switches that off.
    const int expected[] = {1, 2, 0, 1};
    clock.Advance(100);
    for (int e : expected) {
        EXPECT_EQ(w->CurrentIndex(), e);
        clock.Advance(10000);
    }
}

TEST_F(DiaShow, WithoutEndlessTheShowEndsAfterTheLast) {
    options.Endless = 0;
    auto w = Start();
    // Stepping back from index 0 wraps round to 2 even with Endless off. It is the timed turn past
    // index 2 that ends the show.
    w->PrevPicture();
    EXPECT_EQ(w->CurrentIndex(), 2);
    clock.Advance(10000);
    QCoreApplication::processEvents();
    EXPECT_FALSE(w->isVisible());
    EXPECT_EQ(w->result(), QDialog::Accepted);
}

TEST_F(DiaShow, PageTimeZeroTurnsAtEveryTick) {
    // With no page time the turn comes with the window's own tick, here one picture per 100 ms.
    options.PageTime = 0;
    auto w = Start();
    clock.Advance(100);
    EXPECT_EQ(w->CurrentIndex(), 1);
    clock.Advance(100);
    EXPECT_EQ(w->CurrentIndex(), 2);
}

TEST_F(DiaShow, LargePicturesShrinkSmallOnesKeepTheirSize) {
    options.Pictures.clear();
    // Without header and footer, the pixels probed above and below the picture are plain
    // background.
    options.HeaderText.clear();
    options.FooterText.clear();
    // 2000 by 1000 shrinks by its width to 1024 by 512 and is centred: (768 - 512) / 2 = 128, so
    // it covers rows 128 to 639.
    options.Pictures.push_back(std::make_unique<TDiaFileInfo>(SavePicture(folder, "gross.bmp", SolidImage(2000, 1000, Qt::red), "BMP")));
    options.Pictures.push_back(std::make_unique<TDiaFileInfo>(paths[2]));
    auto w = Start();
    QImage img = w->Render(1024, 768);
    auto at = [&](int x, int y) { return QColor(img.pixel(x, y)); };
    EXPECT_EQ(at(512, 127), QColor(Qt::black));
    EXPECT_EQ(at(512, 128), QColor(Qt::red));
    EXPECT_EQ(at(0, 639), QColor(Qt::red));
    EXPECT_EQ(at(1023, 640), QColor(Qt::black));
    // 320 by 200 is not enlarged. Its left edge is (1024 - 320) / 2 = 352 and its top (768 - 200)
    // / 2 = 284, which puts the last pixel at 671, 483.
    w->NextPicture();
    img = w->Render(1024, 768);
    EXPECT_EQ(at(351, 384), QColor(Qt::black));
    EXPECT_EQ(at(352, 284), QColor(Qt::blue));
    EXPECT_EQ(at(671, 483), QColor(Qt::blue));
    EXPECT_EQ(at(672, 483), QColor(Qt::black));
    EXPECT_EQ(at(512, 484), QColor(Qt::black));
}

TEST_F(DiaShow, KeysAndButtons) {
    // One press steps from 0 to 1 and back to 0, because the check goes on to the previous key
    // after the next key has matched.
    options.NextKey = kDiaKeyLeftButton;
    options.PrevKey = kDiaKeyLeftButton;
    auto w = Start();
    w->HandleKeyCode(kDiaKeyLeftButton, false);
    EXPECT_EQ(w->CurrentIndex(), 0);
    EXPECT_EQ(DiaKeyCode(Qt::Key_F1), 0);
    EXPECT_EQ(DiaKeyCode(Qt::Key_F10), 9);
    EXPECT_EQ(DiaKeyCode(Qt::Key_Escape), kDiaKeyEscape);
    EXPECT_EQ(DiaKeyCode(Qt::Key_Return), kDiaKeyEnter);
    EXPECT_EQ(DiaKeyCode(Qt::Key_A), kDiaNoKey);
    options.NextKey = kDiaKeyEnter;
    w->HandleKeyCode(kDiaKeyEnter, true);
    EXPECT_EQ(w->CurrentIndex(), 1);
    w->HandleKeyCode(kDiaKeyEscape, true);
    EXPECT_FALSE(w->isVisible());
}

// Keys and buttons as the window gets them: each input's code against the
// three keys, in the order next, previous, cancel.
TEST_F(DiaShow, InputReachesTheKeysThroughTheWindowsEvents) {
    struct Case {
        const char* name;
        int16_t next, prev, cancel;
        int key;  // a key, or 0 for a mouse button
        Qt::MouseButton button;
        int index;
        bool open;
    };
    // Codes 0 to 9 are F1 to F10, 10 is Escape, 11 Enter, 12 the left and 13 the right button.
    // Counting on from F10 would give F11 the code 10, which is the cancel key in its row, so that
    // row also proves F11 doesn't end the show.
    const Case cases[] = {
        {"left button on next and previous turns forward and back", 12, 12, 10, 0, Qt::LeftButton, 0, true},
        {"F3 as next", 2, 13, 10, Qt::Key_F3, Qt::NoButton, 1, true},
        {"F10 as previous on the first shows the last", 11, 9, 10, Qt::Key_F10, Qt::NoButton, 2, true},
        {"Enter as next", 11, 13, 10, Qt::Key_Return, Qt::NoButton, 1, true},
        {"keypad Enter as next", 11, 13, 10, Qt::Key_Enter, Qt::NoButton, 1, true},
        {"another key does nothing", 11, 13, 10, Qt::Key_A, Qt::NoButton, 0, true},
        {"F11 is no key", 0, 13, 10, Qt::Key_F11, Qt::NoButton, 0, true},
        {"right button as cancel ends the show", 12, 11, 13, 0, Qt::RightButton, 0, false},
        {"Escape ends the show", 12, 13, 10, Qt::Key_Escape, Qt::NoButton, 0, false},
        {"one button for next and cancel turns, then ends", 12, 13, 12, 0, Qt::LeftButton, 1, false},
        {"right button without a key of its own does nothing", 12, 11, 10, 0, Qt::RightButton, 0, true},
    };
    for (const Case& c : cases) {
        options.NextKey = c.next;
        options.PrevKey = c.prev;
        options.CancelKey = c.cancel;
        auto w = Start();
        if (c.key) {
            QKeyEvent press(QEvent::KeyPress, c.key, Qt::NoModifier);
            QCoreApplication::sendEvent(w.get(), &press);
        } else {
            QMouseEvent press(QEvent::MouseButtonPress, QPointF(100, 100), QPointF(100, 100), c.button, c.button,
                              Qt::NoModifier);
            QCoreApplication::sendEvent(w.get(), &press);
        }
        // Delivers what the press left in the event queue before the window's state is read.
        QCoreApplication::sendPostedEvents();
        EXPECT_EQ(w->CurrentIndex(), c.index) << c.name;
        EXPECT_EQ(w->isVisible(), c.open) << c.name;
    }
}

TEST_F(DiaShow, OwnHeaderReplacesTheGlobalOne) {
    options.HeaderText = "GLOBAL";
    options.HeaderFont.Color = plat::RGB(255, 255, 0);
    options.FooterText.clear();
    options.Background.Color1 = plat::RGB(0, 0, 128);
    // The colour was changed in place, so the brush is rebuilt before the window paints with it.
    options.Background.RebuildBrush();
    auto& own = *options.Pictures[1];
    own.HeaderText = "EIGEN";
    own.HeaderFont.Color = plat::RGB(0, 255, 255);
    auto w = Start();
    auto colours = [&](const QImage& img) {
        int yellow = 0, cyan = 0;
        // Rows 0 to 59 hold the header and nothing of the picture, which starts at row 284. Exact
        // matches leave out blended letter edges, so the tests ask for more than 20 pixels and not
        // for a fixed number.
        for (int y = 0; y < 60; ++y)
            for (int x = 0; x < 1024; ++x) {
                const QColor c(img.pixel(x, y));
                yellow += c == QColor(255, 255, 0);
                cyan += c == QColor(0, 255, 255);
            }
        return std::pair<int, int>(yellow, cyan);
    };
    const QImage first = w->Render(1024, 768);
    EXPECT_EQ(QColor(first.pixel(5, 300)), QColor(0, 0, 128));
    auto [y1, c1] = colours(first);
    EXPECT_GT(y1, 20);
    EXPECT_EQ(c1, 0);
    w->NextPicture();
    auto [y2, c2] = colours(w->Render(1024, 768));
    EXPECT_EQ(y2, 0);
    EXPECT_GT(c2, 20);
}

TEST_F(DiaShow, BackgroundSoundLoopsAndPictureSoundsStaySilent) {
    MciRecorder mci;
    options.BackgroundSoundOn = 1;
    options.BackgroundSound = sound;
    options.Pictures[0]->SoundOn = 1;
    options.Pictures[0]->Sound = wave;
    auto w = Start();
    EXPECT_EQ(Count(mci.sent, "open \"" + sound + "\""), 1);
    EXPECT_EQ(Count(mci.sent, "set diashow port mapper"), 1);
    EXPECT_EQ(Count(mci.sent, "open \"" + wave + "\""), 0);
    w->SoundNotify(0x4);  // aborted: ignored
    EXPECT_EQ(Count(mci.sent, "play"), 1);
    // 0x1 reports a sound played to its end. The music is then closed, opened again and played
    // from the start, which is how it loops.
    w->SoundNotify(0x1);
    EXPECT_EQ(Count(mci.sent, "open \"" + sound + "\""), 2);
    EXPECT_EQ(Count(mci.sent, "close"), 1);
    EXPECT_EQ(Count(mci.sent, "play diashow from 0 notify"), 2);
    clock.Advance(10000);
    EXPECT_EQ(w->CurrentIndex(), 1);
    // One stop is all that the restart and the page turn send between them.
    EXPECT_EQ(Count(mci.sent, "stop"), 1);
}

TEST_F(DiaShow, PictureSoundStopsAtTheNextPicture) {
    MciRecorder mci;
    options.Pictures[0]->SoundOn = 1;
    options.Pictures[0]->Sound = wave;
    options.Pictures[1]->SoundOn = 1;
    // This file is not created, so the second picture sends no open command.
    options.Pictures[1]->Sound = folder + "\\fehlt.wav";
    auto w = Start();
    EXPECT_EQ(mci.sent, (std::vector<std::string>{"open \"" + wave + "\" alias diashow wait", "play diashow from 0 notify"}));
    EXPECT_TRUE(w->SoundOpen());
    w->NextPicture();
    EXPECT_EQ(Count(mci.sent, "stop diashow wait"), 1);
    EXPECT_EQ(Count(mci.sent, "close diashow wait"), 1);
    EXPECT_EQ(Count(mci.sent, "open"), 1);
    w->SoundNotify(0x1);  // a picture's sound plays once
    EXPECT_EQ(Count(mci.sent, "open"), 1);
    // Nothing is open any more, so destroying the window adds no second stop.
    w.reset();
    EXPECT_EQ(Count(mci.sent, "stop"), 1);
}

TEST_F(DiaShow, TransitionHoldsTheShowForItsTimeAndMore) {
    options.Transition = 2;
    options.TransitionTime = 1000;
    // NextPicture() returns only when the transition is over, so the clock has to move on by
    // itself during the call.
    clock.SetAutoAdvance(true);
    auto w = Start();
    const uint64_t before = plat::NowMs();
    w->NextPicture();
    const uint64_t took = plat::NowMs() - before;
    EXPECT_GT(took, 1050u);  // the steps (about 1000 ms), then more than 150 ms
    EXPECT_LT(took, 1600u);
    EXPECT_EQ(w->CurrentIndex(), 1);
}

TEST_F(DiaShow, EmptyShowClosesAtOnce) {
    options.Pictures.clear();
    auto w = Start();
    QCoreApplication::processEvents();
    EXPECT_FALSE(w->isVisible());
}

}  // namespace
