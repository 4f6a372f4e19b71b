/*
 * Checks the dialog that shows a single picture, first through its pure layout function and then
 * through real dialogs on a pretended 1024 x 768 screen. The tests cover the windowed and the
 * screen-covering form, the ways to close the dialog, its close timer, and pictures that come from
 * memory or from a file. Closing is watched through QDialog::finished, which needs the event loop
 * to be pumped; painting is checked by grabbing the dialog and reading single pixels.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QScrollArea>
#include <QScrollBar>

#include <filesystem>

#include "foundation/SysInfo.h"
#include "fs/Path.h"
#include "gdi/Gdi.h"
#include "images/DibReader.h"
#include "pictures/PicDlg.h"
#include "sys/Clock.h"
#include "sys/Screen.h"

// Each row gives a picture size and the layout expected for it on a 1024 x 768 screen; no window
// is opened. A close time other than 0 brings back the windowed form even when covering is asked
// for.
TEST(PicDlgLayout, WindowedAndCoveringForms) {
    struct Case {
        int picW, picH;
        bool covers;
        uint32_t closeTime;
        plat::TRect window;
        plat::TPoint at;
        int rangeX, rangeY;
    };
    // A picture that fits is centred: (1024 - 300) / 2 = 362 and (768 - 200) / 2 = 284. The scroll
    // ranges fit units of 20 pixels: in the last row 2000 - 1024 = 976 pixels give 49 and 1000 -
    // 768 = 232 give 12.
    const Case cases[] = {
        {300, 200, false, 0, {362, 284, 662, 484}, {0, 0}, 0, 0},
        {1600, 500, false, 0, {0, 134, 1024, 634}, {0, 0}, 29, 0},  // 576 pixels = 29 units
        {640, 480, true, 0, {0, 0, 1024, 768}, {192, 144}, 0, 0},
        {640, 480, true, 2000, {192, 144, 832, 624}, {0, 0}, 0, 0},  // timed: the windowed form
        {2000, 1000, true, 0, {0, 0, 1024, 768}, {0, 0}, 49, 12},
    };
    for (const Case& c : cases) {
        const TPicDlgLayout l = LayoutPicDlg(1024, 768, c.picW, c.picH, c.covers, c.closeTime);
        EXPECT_EQ(l.Window, c.window) << c.picW << "x" << c.picH;
        EXPECT_EQ(l.PictureAt.x, c.at.x);
        EXPECT_EQ(l.PictureAt.y, c.at.y);
        EXPECT_EQ(l.RangeX, c.rangeX);
        EXPECT_EQ(l.RangeY, c.rangeY);
        EXPECT_EQ(l.HScroll, c.rangeX != 0);
        EXPECT_EQ(l.VScroll, c.rangeY != 0);
    }
}

TEST(PicDlg, PlacedOnTheScreenAndClosedByAClickEnterOrEsc) {
    // Fixes the screen size for the length of the test, so the expected positions do not depend on
    // the real desktop.
    plat::ScopedScreen screen(1024, 768);
    plat::TDib pic(300, 200, 24);
    // What closes it, and whether that is the dialog's OK (Enter) or its cancel.
    struct Case {
        const char* name;
        int key;  // 0: a click
        Qt::KeyboardModifiers modifiers;
        QDialog::DialogCode result;
    };
    const Case cases[] = {
        {"click", 0, Qt::NoModifier, QDialog::Rejected},
        {"Enter", Qt::Key_Return, Qt::NoModifier, QDialog::Accepted},
        {"keypad Enter", Qt::Key_Enter, Qt::KeypadModifier, QDialog::Accepted},
        {"Esc", Qt::Key_Escape, Qt::NoModifier, QDialog::Rejected},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new dialog for each case, so that no result or closed state carries over from the one
        // before.
        TPicDlg dlg(nullptr, &pic, false, 0);
        dlg.show();
        EXPECT_EQ(dlg.geometry(), QRect(362, 284, 300, 200));
        bool closed = false;
        QObject::connect(&dlg, &QDialog::finished, [&] { closed = true; });
        if (c.key == 0) {
            QMouseEvent press(QEvent::MouseButtonPress, QPointF(10, 10), QPointF(10, 10), Qt::LeftButton,
                              Qt::LeftButton, Qt::NoModifier);
            QApplication::sendEvent(&dlg, &press);
        } else {
            // The key goes where the keyboard focus is, as a user's key does.
            QWidget* target = dlg.focusWidget() ? dlg.focusWidget() : &dlg;
            QKeyEvent key(QEvent::KeyPress, c.key, c.modifiers);
            QApplication::sendEvent(target, &key);
        }
        // Closing may need several turns of the event loop. The loop ends as soon as finished has
        // fired and gives up after five turns, so a dialog that stays open fails the test instead
        // of hanging it.
        for (int i = 0; i < 5 && !closed; ++i) QApplication::processEvents();
        EXPECT_TRUE(closed);
        EXPECT_EQ(dlg.result(), c.result);
    }
}

TEST(PicDlg, TimedFormClosesItselfAfterItsTime) {
    plat::ScopedScreen screen(1024, 768);
    plat::FakeClock clock(1000);
    plat::TDib pic(640, 480, 24);
    TPicDlg dlg(nullptr, &pic, true, plat::RGB(0, 0, 255));
    dlg.SetCloseTime(2000);
    dlg.show();
    EXPECT_EQ(dlg.geometry(), QRect(192, 144, 640, 480));  // timed: the windowed form
    ASSERT_TRUE(dlg.TimerRunning());
    bool closed = false;
    QObject::connect(&dlg, &QDialog::finished, [&] { closed = true; });
    // The clock moves only when told to, so each step is followed by a tick made by hand. After
    // 1950 of the 2000 the dialog must still be open; the last 50 bring it to its time and it must
    // close and stop its timer.
    clock.Advance(1950);
    dlg.TimerTick();
    QApplication::processEvents();
    EXPECT_FALSE(closed);
    clock.Advance(50);
    dlg.TimerTick();
    for (int i = 0; i < 5 && !closed; ++i) QApplication::processEvents();
    EXPECT_TRUE(closed);
    EXPECT_FALSE(dlg.TimerRunning());
}

TEST(PicDlg, MissingPictureClosesAtOnce) {
    TPicDlg dlg(nullptr, std::string("fehlt.bmp"), 2000);
    bool closed = false;
    // Connected before show(), so that a close happening during show() is noticed too.
    QObject::connect(&dlg, &QDialog::finished, [&] { closed = true; });
    dlg.show();
    for (int i = 0; i < 5 && !closed; ++i) QApplication::processEvents();
    EXPECT_TRUE(closed);
}

TEST(PicDlg, CoveringFormCentresThePictureOnItsColour) {
    plat::ScopedScreen screen(1024, 768);
    plat::TDib pic(640, 480, 24);
    // Only the middle byte of each three-byte pixel is set. The expected colour (0, 200, 0)
    // therefore also needs a new bitmap to start with its other bytes at 0.
    for (int y = 0; y < 480; ++y)
        for (int x = 0; x < 640; ++x) pic.Row(y)[3 * x + 1] = 200;  // green
    TPicDlg dlg(nullptr, &pic, true, plat::RGB(0, 0, 255));
    dlg.show();
    QApplication::processEvents();
    EXPECT_EQ(dlg.geometry(), QRect(0, 0, 1024, 768));
    const QImage shot = dlg.grab().toImage();
    // The picture starts at ((1024 - 640) / 2, (768 - 480) / 2) = (192, 144) and its last pixel is
    // (831, 623). The probes take both of these corners, a point well outside and the first pixel
    // diagonally beyond.
    EXPECT_EQ(QColor(shot.pixel(100, 100)), QColor(0, 0, 255));
    EXPECT_EQ(QColor(shot.pixel(192, 144)), QColor(0, 200, 0));
    EXPECT_EQ(QColor(shot.pixel(831, 623)), QColor(0, 200, 0));
    EXPECT_EQ(QColor(shot.pixel(832, 624)), QColor(0, 0, 255));
}

// Covering the screen with a picture wider than it: the picture at the left,
// centred from top to bottom, the colour above and below it, and the window's
// own horizontal scroll bar along its bottom edge, scrolling the picture's rest.
TEST(PicDlg, CoveringFormScrollsAWidePictureWithTheWindowsBar) {
    plat::ScopedScreen screen(1024, 768);
    plat::TDib pic(1600, 500, 24);
    for (int y = 0; y < 500; ++y)
        for (int x = 0; x < 1600; ++x) pic.Row(y)[3 * x + 1] = 200;  // green
    TPicDlg dlg(nullptr, &pic, true, plat::RGB(0, 0, 255));
    dlg.show();
    QApplication::processEvents();
    const QImage shot = dlg.grab().toImage();
    // The height of 500 leaves 268 rows, 134 above and 134 below, so the picture fills rows 134 to
    // 633. Row 660 lies in the colour beneath it.
    EXPECT_EQ(QColor(shot.pixel(5, 100)), QColor(0, 0, 255));
    EXPECT_EQ(QColor(shot.pixel(5, 134)), QColor(0, 200, 0));
    EXPECT_EQ(QColor(shot.pixel(1000, 633)), QColor(0, 200, 0));
    EXPECT_EQ(QColor(shot.pixel(512, 660)), QColor(0, 0, 255));
    const auto* area = dlg.findChild<QScrollArea*>();
    ASSERT_NE(area, nullptr);
    const QScrollBar* bar = area->horizontalScrollBar();
    ASSERT_TRUE(bar->isVisible());
    EXPECT_FALSE(area->verticalScrollBar()->isVisible());
    // The bar's lower edge, taken in dialog coordinates, must meet the window's height of 768; a
    // bar placed right under the picture would end higher up.
    EXPECT_EQ(bar->mapTo(&dlg, QPoint(0, bar->height())).y(), 768);
    EXPECT_EQ(bar->maximum(), 1600 - 1024);
}

// The file name is taken beside the program in Windows form, matched in any case.
TEST(PicDlg, OpensAPictureBesideTheProgramByItsWindowsFormName) {
    plat::ScopedScreen screen(1024, 768);
    const auto folder = std::filesystem::temp_directory_path() / "qmv_picdlg_program";
    std::filesystem::create_directories(folder);
    plat::TDib pic(300, 200, 24);
    ASSERT_TRUE(img::WriteBmpFile(plat::ToWindowsPath(folder / "Bild.BMP"), *pic.Block()));
    const std::string saved = GlobalInfo().ProgramFolder;
    // The program folder is global, so it is swapped only while the dialog is constructed and then
    // put back. This works only as long as the constructor itself looks up the file; a lookup
    // delayed until show() would search the restored folder.
    GlobalInfo().ProgramFolder = plat::ToWindowsPath(folder) + "\\";
    TPicDlg dlg(nullptr, std::string("bild.bmp"), 0);
    GlobalInfo().ProgramFolder = saved;
    bool closed = false;
    QObject::connect(&dlg, &QDialog::finished, [&] { closed = true; });
    dlg.show();
    QApplication::processEvents();
    EXPECT_FALSE(closed);
    EXPECT_EQ(dlg.geometry(), QRect(362, 284, 300, 200));
    dlg.close();
    std::filesystem::remove_all(folder);
}
