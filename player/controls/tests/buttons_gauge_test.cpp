/*
 * Checks the gauge and the bitmap and help buttons by rendering them into an image or sending them
 * events and comparing exact results. A gauge is painted into an off-screen picture and single
 * pixels are probed against positions worked out from its size, range and margin. The buttons run
 * on real widgets: events or signals change their state, and the tests read that state, the
 * rendered image or the recorded shell calls. Each test builds its own widgets; the
 * application-wide help file name is shared, so the test that sets it empties it again.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QMouseEvent>

#include "TestEnv.h"
#include "foundation/SysInfo.h"
#include "controls/Buttons.h"
#include "controls/DialogSupport.h"
#include "controls/Gauge.h"
#include "fs/Path.h"
#include "sys/Shell.h"

using namespace plat;

namespace {

constexpr COLORREF kFace = RGB(192, 192, 192), kBlue = RGB(0, 0, 255);

// Snapshot of a gauge, painted once at construction. The image starts magenta, a colour no test
// expects, so a pixel the gauge leaves unpainted fails its comparison instead of passing by
// chance.
struct Painted {
    QImage img;
    explicit Painted(TxGauge& g) : img(g.width(), g.height(), QImage::Format_RGB32) {
        img.fill(Qt::magenta);
        TDC dc(img);
        g.PaintTo(dc);
    }
    // QRgb and COLORREF hold red and blue in opposite byte order, so the channels are taken apart
    // and put together again; comparing the raw values would swap red with blue.
    COLORREF At(int x, int y) const {
        const QRgb p = img.pixel(x, y);
        return RGB(uint8_t(qRed(p)), uint8_t(qGreen(p)), uint8_t(qBlue(p)));
    }
};

// Delivers one left-button event synchronously, so its effects can be checked on the next line. On
// a release the set of held buttons is empty, because Qt reports the state after the event; the
// other types still hold the left button.
void Mouse(QWidget* w, QEvent::Type type) {
    QMouseEvent e(type, QPointF(5, 5), w->mapToGlobal(QPointF(5, 5)), Qt::LeftButton,
                  type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(w, &e);
}

}  // namespace

// An empty range is widened to one step, so 5..5 becomes 5..6 and the span never reaches zero.
// Values are clamped first and compared afterwards: 150 is stored as 100, so setting 100 again
// adds no invalidation, while -4 becomes 0 and adds exactly one.
TEST(Gauge, RangeAndValue) {
    TxGauge g(nullptr, "", 7, 0, 0, 102, 12);
    g.SetRange(5, 5);
    EXPECT_EQ(g.Min(), 5);
    EXPECT_EQ(g.Max(), 6);
    g.SetRange(0, 100);
    g.SetValue(150);
    EXPECT_EQ(g.Value(), 100);
    const int before = g.Invalidations();
    g.SetValue(100);
    EXPECT_EQ(g.Invalidations(), before) << "the same value repaints nothing";
    g.SetValue(-4);
    EXPECT_EQ(g.Value(), 0);
    EXPECT_EQ(g.Invalidations(), before + 1);
}

// The one-pixel border leaves 1..100 of 102 pixels, and a margin shortens this at both ends. With
// margin 2 the bar starts at x 3 and has 96 pixels; half of them is 48, so 3..50 is filled and 51
// is empty. The vertical bar grows upwards: 50 pixels fill y 51..100.
TEST(Gauge, SolidBarBorderAndMargin) {
    struct Case {
        bool horizontal;
        int margin, value;
        TPoint lastFilled, firstEmpty;
    } cases[] = {
        {true, 0, 30, {30, 5}, {31, 5}},      // inner 1..100: L = 30
        {true, 2, 50, {2 + 1 + 47, 5}, {2 + 1 + 48, 5}},  // inner 96 long: L = 48
        {false, 0, 50, {5, 101 - 50}, {5, 101 - 51}},     // from the bottom up
        {true, 0, 0, {0, 0}, {1, 5}},
        {true, 0, 100, {100, 5}, {0, 0}},
    };
    for (const Case& c : cases) {
        TxGauge g(nullptr, "", 7, 0, 0, c.horizontal ? 102 : 12, c.horizontal ? 12 : 102, c.horizontal, c.margin);
        g.SetValue(c.value);
        Painted p(g);
        SCOPED_TRACE(::testing::Message() << "value " << c.value << " margin " << c.margin);
        // The point {0, 0} marks a probe that does not apply, such as the last filled pixel at
        // value 0. It can serve as the mark because that corner belongs to the border, never to
        // the bar.
        if (c.lastFilled != TPoint{0, 0}) {
            EXPECT_EQ(p.At(c.lastFilled.x, c.lastFilled.y), kBlue);
        }
        if (c.firstEmpty != TPoint{0, 0}) {
            EXPECT_EQ(p.At(c.firstEmpty.x, c.firstEmpty.y), kFace);
        }
        EXPECT_EQ(p.At(0, 0), RGB(128, 128, 128)) << "shadow top-left";
        EXPECT_EQ(p.At(g.width() - 1, g.height() / 2), RGB(255, 255, 255)) << "highlight right";
        EXPECT_EQ(p.At(g.width() / 2, g.height() - 1), RGB(255, 255, 255)) << "highlight bottom";
        if (c.margin) {
            EXPECT_EQ(p.At(2, 5), kFace) << "margin frame";
        }
    }
}

// A segment that has been started is drawn whole: at 35 with pitch 10 the fourth segment lights x
// 31..39, past the exact length of 35, and nothing lights from 41 on. The vertical gauge counts
// from the bottom, so value 20 lights 96..100 and 86..90, and the third segment at 76 stays dark.
TEST(Gauge, LedSegments) {
    TxGauge g(nullptr, "%d%%", 7, 0, 0, 102, 12);
    g.SetLed(10, 90);  // pitch 10, lit 9, gap 1
    g.SetValue(35);
    Painted p(g);
    struct Probe {
        int x;
        COLORREF c;
    } probes[] = {{1, kBlue}, {9, kBlue}, {10, kFace}, {11, kBlue}, {39, kBlue}, {40, kFace}, {41, kFace}, {90, kFace}};
    for (const Probe& pr : probes) EXPECT_EQ(p.At(pr.x, 5), pr.c) << "x " << pr.x;

    TxGauge v(nullptr, "", 7, 0, 0, 12, 102, false);
    v.SetLed(10, 50);  // lit 5, gap 5, from the bottom
    v.SetValue(20);
    Painted pv(v);
    EXPECT_EQ(pv.At(5, 100), kBlue);
    EXPECT_EQ(pv.At(5, 96), kBlue);
    EXPECT_EQ(pv.At(5, 95), kFace);
    EXPECT_EQ(pv.At(5, 86), kBlue);
    EXPECT_EQ(pv.At(5, 76), kFace);

    // A pitch below one pixel draws the solid bar instead of looping.
    TxGauge z(nullptr, "", 7, 0, 0, 102, 12);
    // One step of 1 in a range of 1000 over 100 pixels is a pitch of 0.1 pixel. The solid bar
    // drawn instead is 500 / 1000 * 100 = 50 pixels long, x 1..50.
    z.SetRange(0, 1000);
    z.SetLed(1, 90);
    z.SetValue(500);
    Painted pz(z);
    EXPECT_EQ(pz.At(50, 5), kBlue);
    EXPECT_EQ(pz.At(51, 5), kFace);
}

// Only the first integer directive takes the value; a later one is copied as plain text, and so
// are %s, %n and %p, which would read arguments that do not exist. Flags, width and the l modifier
// are honoured, a lone percent sign at the end survives, and the result is cut to 31 characters.
TEST(Gauge, CaptionFormatting) {
    struct Case {
        const char* title;
        int value;
        const char* out;
    } cases[] = {
        {"%d%%", 42, "42%"},
        {"Kopiere: %3d %%", 7, "Kopiere:   7 %"},
        {"%s %n %p", 42, "%s %n %p"},
        {"%d und %d", 42, "42 und %d"},
        {"%-4d|%05d", 42, "42  |%05d"},
        {"%05d", -42, "-0042"},
        {"%x/%X", 255, "ff/%X"},
        {"%ld", 9, "9"},
        {"Dieser Titel ist viel zu lang fuer das Feld %d", 1, "Dieser Titel ist viel zu lang f"},
        {"100%", 1, "100%"},
    };
    for (const Case& c : cases) EXPECT_EQ(TxGauge::FormatCaption(c.title, c.value), c.out) << c.title;
}

TEST(Gauge, CaptionReadsInvertedOverTheBar) {
    TxGauge g(nullptr, "%d%% %d%% %d%%", 7, 0, 0, 202, 22);
    g.SetValue(50);
    Painted p(g);
    int faceInBar = 0, blueInRest = 0;
    for (int y = 1; y < 21; ++y)
        for (int x = 1; x < 201; ++x) {
            // Value 50 fills x 1..100 of the 200 inner pixels, so a pixel that is not blue there
            // must come from the text. Column 101, right at the bar's end, is left out of both
            // counts.
            if (x <= 100 && p.At(x, y) != kBlue) ++faceInBar;
            if (x > 101 && p.At(x, y) != kFace) ++blueInRest;
        }
    EXPECT_GT(faceInBar, 0) << "text in the face colour over the bar";
    EXPECT_GT(blueInRest, 0) << "text in the fill colour beside it";
}

// SetupWindow takes the size but keeps the position given before it. The pressed and released
// signals are emitted by hand, which moves the button's own flag without any mouse handling.
TEST(Buttons, BitmapButtonSizeAndStates) {
    QWidget parent;
    TOwnerDrawPushbutton b(&parent, 101, IDB_FOLDER_BROWSE);
    b.move(10, 10);
    b.SetupWindow();
    EXPECT_EQ(b.size(), QSize(24, 24));
    EXPECT_EQ(b.pos(), QPoint(10, 10));
    EXPECT_EQ(FindControl<TOwnerDrawPushbutton>(&parent, 101), &b);
    const QImage up = b.Render();
    // The mask drops the alpha byte, so only the colour itself is compared.
    EXPECT_EQ(up.pixel(0, 0) & 0xFFFFFF, 0xFFFFFFu) << "raised soft edge";
    EXPECT_EQ(up.pixel(23, 23) & 0xFFFFFF, 0u);
    emit b.pressed();
    EXPECT_TRUE(b.Pressed());
    const QImage down = b.Render();
    EXPECT_NE(up, down) << "pushed face";
    b.setEnabled(false);
    const QImage disabledDown = b.Render();
    emit b.released();
    EXPECT_FALSE(b.Pressed());
    EXPECT_EQ(b.Render(), disabledDown) << "disabled looks the same whatever the pressed flag";
    EXPECT_NE(b.Render(), up);
}

// Qt sends a double-click event in place of the second press. If the button did not treat it as a
// press, quick clicking would lose every other click and the count would stay at 1.
TEST(Buttons, DoubleClickIsASecondPress) {
    QWidget parent;
    TOwnerDrawPushbutton b(&parent, 101, IDB_FOLDER_BROWSE);
    b.SetupWindow();
    int presses = 0;
    QObject::connect(&b, &QPushButton::pressed, [&] { ++presses; });
    Mouse(&b, QEvent::MouseButtonPress);
    Mouse(&b, QEvent::MouseButtonRelease);
    Mouse(&b, QEvent::MouseButtonDblClick);
    Mouse(&b, QEvent::MouseButtonRelease);
    EXPECT_EQ(presses, 2);
}

TEST(Buttons, FocusMarkEverySecondPixel) {
    QWidget parent;
    TOwnerDrawPushbutton b(&parent, 101, IDB_FOLDER_BROWSE);
    b.SetupWindow();
    parent.show();
    QApplication::setActiveWindow(&parent);
    b.setFocus();
    QApplication::processEvents();
    // Some platform plugins never grant keyboard focus, and the mark cannot be rendered then, so
    // the test is skipped rather than failed.
    if (!b.hasFocus()) GTEST_SKIP() << "no keyboard focus on this platform";
    const QImage img = b.Render();
    EXPECT_EQ(img.pixel(3, 3) & 0xFFFFFF, 0u);
    EXPECT_NE(img.pixel(4, 3) & 0xFFFFFF, 0u);
    EXPECT_EQ(img.pixel(5, 3) & 0xFFFFFF, 0u);
    EXPECT_EQ(img.pixel(3, 19) & 0xFFFFFF, 0u);
}

// The button's own file name wins over the application's, and with neither set a click makes no
// shell call. The recorder has to exist before the first click, since it is what collects the
// calls.
TEST(Buttons, HelpWithoutFileDoesNothing) {
    ShellRecorder shell;
    QWidget parent;
    THelpButton help(&parent);
    help.SetHelpContext(480);
    help.SetHelpFile("");
    help.click();
    EXPECT_TRUE(shell.Calls().empty());
    // The application's default name is used when the button has none.
    const auto fallback = testenv::WriteFile("help/default.htm", "<html></html>");
    HelpFileName() = ToWindowsPath(fallback);
    help.click();
    // The name is global to the program; emptying it keeps later tests from inheriting it, and
    // shows that the next click uses the button's own file.
    HelpFileName().clear();
    ASSERT_EQ(shell.Calls().size(), 1u);
    const auto page = testenv::WriteFile("help/index.htm", "<html></html>");
    help.SetHelpFile(ToWindowsPath(page));
    help.click();
    ASSERT_EQ(shell.Calls().size(), 2u);
    EXPECT_EQ(shell.Calls()[1].kind, ShellCall::Document);
    EXPECT_EQ(FindControl<THelpButton>(&parent, IDHELP_CTL), &help);
}
