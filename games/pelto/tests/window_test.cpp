// The main window and its dialogs offscreen on a fake clock and an 800 x 600
// screen: drawing by pixels, geometry, backgrounds, settings, scores, music,
// texts of both editions and a scripted game per edition.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QBuffer>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QStandardPaths>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QToolButton>
#include <fstream>
#include <functional>

#include "RunProgram.h"
#include "Art.h"
#include "Dialogs.h"
#include "Kubrix.h"
#include "fs/FileOps.h"
#include "fs/Folders.h"
#include "fs/Path.h"
#include "media/Mci.h"
#include "store/Registry.h"
#include "sys/Clock.h"
#include "sys/MessageBox.h"
#include "sys/Screen.h"
#include "sys/Shell.h"
#include "sys/Timer.h"
#include "testing/TestEnv.h"

namespace pelto {
namespace {

using plat::HKey;

// sendEvent calls the handler directly and returns when it is done, so the effects of a key,
// including the waits of a drop, are complete on return. The widget needs no keyboard focus for
// it.
void KeyPress(QWidget* w, int key) {
    QKeyEvent e(QEvent::KeyPress, key, Qt::NoModifier);
    QApplication::sendEvent(w, &e);
}
void KeyRelease(QWidget* w, int key) {
    QKeyEvent e(QEvent::KeyRelease, key, Qt::NoModifier);
    QApplication::sendEvent(w, &e);
}
void KeyClick(QWidget* w, int key) {
    KeyPress(w, key);
    KeyRelease(w, key);
}

// A left click on the first letters of a label's text.
void ClickLinkText(QLabel* label) {
    ASSERT_NE(label, nullptr);
    // Four pixels in from the left edge, at half height, still hits a short text, where the centre
    // of the label could lie beyond its end.
    const QPointF at(label->contentsRect().left() + 4, label->contentsRect().center().y());
    const QPointF global = label->mapToGlobal(at);
    for (QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
        // In a release event the left button is the one that changed but is no longer held, so the
        // set of held buttons is empty.
        QMouseEvent e(type, at, global, Qt::LeftButton, type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton,
                      Qt::NoModifier);
        QApplication::sendEvent(label, &e);
    }
}

// Runs the real window with its surroundings replaced: clock, screen, message boxes, registry
// folder, random numbers, sounds and music. A test calls Make to build the window, acts on it, and
// reads back pixels, game state, boxes or stored values. Destroying the window is the exit of the
// game and writes the settings, so several tests reset it on purpose.
class PeltoWindow : public ::testing::TestWithParam<Edition> {
protected:
    plat::FakeClock clock{1000};
    std::unique_ptr<plat::ScopedScreen> screen;
    plat::MessageBoxResponder boxes;
    std::filesystem::path regDir;
    std::unique_ptr<plat::Registry> reg;
    // A fixed seed makes the blocks of a game the same in each run.
    TLcgRandom rnd{12345};
    std::unique_ptr<TFormKubrix> win;
    std::vector<std::string> sounds;
    std::vector<std::string> dialogs;
    // Plays the part of the user in a modal dialog: it receives the dialog, may work its controls,
    // and returns the result code. While it is empty a dialog counts as cancelled.
    std::function<int(QDialog&)> onDialog;

    void SetUp() override {
        setenv("QMV_AUDIO", "null", 1);
        plat::SetProgramFolder(std::filesystem::path(QMV_BINARY_DIR) / "bin" / "pelto");
        regDir = testenv::MakeDir(std::string("reg_") + ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // Values left by an earlier run would turn the first start that many tests expect into a
        // later one.
        std::filesystem::remove_all(regDir);
        std::filesystem::create_directories(regDir);
        reg = std::make_unique<plat::Registry>(regDir);
    }
    void TearDown() override {
        // The window goes first, because its end writes the settings into the registry it refers
        // to. The registry and the screen must still exist then.
        win.reset();
        reg.reset();
        screen.reset();
    }
    // May be called again within a test, with another colour depth or another registry.
    void Make(int colorBits = 32) {
        plat::ScreenMetrics m;
        m.width = 800;
        m.height = 600;
        m.workArea = {0, 0, 800, 600};
        m.colorBits = colorBits;
        // The old screen has to end before the new one begins; assigning alone would build the new
        // one first and destroy the old one afterwards.
        screen.reset();
        screen = std::make_unique<plat::ScopedScreen>(m);
        // The window keeps using the registry and the random source, so both must outlive it.
        // Assigning over a live window builds the new one before the old one writes its settings;
        // a test that needs those settings read has to reset win first.
        win = std::make_unique<TFormKubrix>(GetParam(), *reg, &rnd);
        win->SoundHook = [this](const std::string& s) { sounds.push_back(s); };
        // No event loop is started and the dialog is not shown. The name is noted before the
        // callback runs, so the list holds the dialogs in the order in which they were asked for.
        win->ShowModal = [this](QDialog& d) {
            dialogs.push_back(d.objectName().toStdString());
            return onDialog ? onDialog(d) : int(QDialog::Rejected);
        };
        // Each command succeeds and each query is answered with stopped, so a new game finds music
        // that opens. The music tests put their own function here.
        win->Music.Send = [](const std::string&, std::string* reply) {
            if (reply) *reply = "stopped";
            return 0u;
        };
        win->show();
        QApplication::processEvents();
    }
    // Reads the client's own drawing buffer, not the screen. The alpha byte is forced to 0xFF
    // because qRgb sets it so, and the buffer's format need not.
    QRgb Px(int x, int y) { return win->Client->Buffer().Image().pixel(x, y) | 0xFF000000u; }
    // The default offset of 13, 11 is the centre of a 26 x 22 cell, away from the neighbouring
    // cells.
    QRgb WellPx(int col, int row, int dx = 13, int dy = 11) {
        return Px(win->WellLeft + col * win->S.BlockWidth + dx, win->WellTop + row * win->S.BlockHeight + dy);
    }
    // One step is 30 ms of fake time, enough after a new game for the first block to enter. No
    // real time passes.
    void Tick(int n = 1) { clock.Advance(uint64_t(30 * n)); }
};

// Runs each test of the fixture once per edition and puts the edition's name, not a bare index,
// into the test name.
INSTANTIATE_TEST_SUITE_P(Editions, PeltoWindow, ::testing::Values(Edition::English, Edition::German),
                         [](const auto& info) { return info.param == Edition::English ? "English" : "German"; });

TEST_P(PeltoWindow, DrawCellFramesFollowTheDissolveMasks) {
    Make();
    // A single colour that fills the whole background makes each dissolved pixel recognisable,
    // wherever the cell lies.
    win->InnerPicture.fill(QColor(10, 200, 30));
    const QImage skin = win->Art.Skins[6];
    const int x0 = win->WellLeft + 26, y0 = win->WellTop + 22;
    // Frame 0 is the whole stone, frames 1 to 4 keep the pixels that are black in their mask, and
    // frame 5 is background only.
    for (int frame = 0; frame <= 5; ++frame) {
        QImage target(800, 600, QImage::Format_RGB32);
        target.fill(Qt::white);
        win->DrawCell(target, x0, y0, 26, 22, 6, frame);
        const QImage mask = frame >= 1 && frame <= 4 ? art::VanishFrame(frame) : QImage();
        int mismatches = 0;
        for (int y = 0; y < 22; ++y)
            for (int x = 0; x < 26; ++x) {
                // The order of the tests matters: frame 5 has a null mask, and the comparison with
                // 4 keeps it from being read.
                bool shows = frame == 0 || (frame <= 4 && mask.pixelColor(x, y) == QColor(0, 0, 0));
                QRgb want = shows ? skin.pixel(x, y) : qRgb(10, 200, 30);
                if ((target.pixel(x0 + x, y0 + y) | 0xFF000000u) != (want | 0xFF000000u)) ++mismatches;
            }
        EXPECT_EQ(mismatches, 0) << "frame " << frame;
    }
    // Large cells stretch the same 26 x 22 pictures.
    QImage target(800, 600, QImage::Format_RGB32);
    // The last pixel of a 32 x 27 cell comes from the last one of the picture: 31 * 26 / 32 is 25
    // and 26 * 22 / 27 is 21, both rounded down.
    win->DrawCell(target, x0, y0, 32, 27, 3, 0);
    EXPECT_EQ(target.pixel(x0 + 31, y0 + 26), win->Art.Skins[3].pixel(25, 21));
}

TEST_P(PeltoWindow, WellGeometryFrameAndLargeCells) {
    Make();
    // The default well has 9 columns of 26 pixels and 17 rows of 22, which gives 234 x 374.
    EXPECT_EQ(win->WellWidth, 234);
    EXPECT_EQ(win->WellHeight, 374);
    EXPECT_EQ(win->Client->width(), 617);
    EXPECT_EQ(win->Client->height(), 396);
    EXPECT_EQ(win->WellLeft, (617 - 234) / 2);
    EXPECT_EQ(win->WellTop, (396 - 374) / 2);
    // The window asks to be centred on the 800 x 600 screen before it shows
    // (a desktop without a window manager places it there).
    {
        TFormKubrix fresh(GetParam(), *reg, &rnd);
        const QRect outer = fresh.frameGeometry();
        EXPECT_EQ(outer.topLeft(), QPoint((800 - outer.width()) / 2, (600 - outer.height()) / 2));
    }
    // R and B are the first pixels beyond the well, here 425 and 385, while L and T, 191 and 11,
    // still belong to it.
    const int L = win->WellLeft, T = win->WellTop, R = L + 234, B = T + 374;
    // The frame lies outside the well and looks raised: a white edge at the left and top, a dark
    // grey one at the right and bottom, and light grey between the edge and the well.
    EXPECT_EQ(Px(L - 6, T + 50), qRgb(255, 255, 255));
    EXPECT_EQ(Px(L + 50, T - 6), qRgb(255, 255, 255));
    EXPECT_EQ(Px(R + 6, T + 50), qRgb(128, 128, 128));
    EXPECT_EQ(Px(L + 50, B + 6), qRgb(128, 128, 128));
    EXPECT_EQ(Px(L - 5, T - 5), qRgb(192, 192, 192));
    EXPECT_EQ(Px(R + 5, B + 5), qRgb(192, 192, 192));
    EXPECT_EQ(Px(L + 5, T + 5), win->InnerPicture.pixel(5, 5) | 0xFF000000u);

    onDialog = [](QDialog& d) {
        d.findChild<QRadioButton*>("RadioLarge")->setChecked(true);
        return int(QDialog::Accepted);
    };
    win->PreferencesMenuClick();
    // The new size reaches the client only through posted events, so they are handled before
    // measuring.
    QApplication::processEvents();
    // Large cells are 32 x 27, so 9 columns and 17 rows give 288 x 459. That is wider than before
    // but still fits into 617, so only the height of the client grows.
    EXPECT_EQ(win->WellWidth, 288);
    EXPECT_EQ(win->WellHeight, 459);
    EXPECT_EQ(win->Client->height(), 484);
    EXPECT_EQ(win->Client->width(), 617);
    onDialog = [](QDialog& d) {
        d.findChild<QRadioButton*>("RadioSmall")->setChecked(true);
        return int(QDialog::Accepted);
    };
    win->PreferencesMenuClick();
    QApplication::processEvents();
    EXPECT_EQ(win->Client->height(), 484);  // the window never shrinks
    EXPECT_EQ(win->WellHeight, 374);
    EXPECT_EQ(dialogs, (std::vector<std::string>{"FormOptions", "FormOptions"}));
}

TEST_P(PeltoWindow, PreviewCentresTheNextBlock) {
    Make();
    // Empty at start: the preview is black.
    QImage img = win->Preview->grab().toImage();
    EXPECT_EQ(img.pixelColor(50, 50), QColor(0, 0, 0));
    TBlock b;
    b.Horizontal = 1;
    b.CellCount = 3;
    b.Colors[0] = 2;
    b.Colors[1] = 4;
    b.Colors[2] = 6;
    win->Game.NextBlock = b;
    win->PreviewChanged(true);
    // Reads the widget as it paints itself after PreviewChanged. The field is 100 pixels square,
    // so three cells of 26 side by side start at 11, 39 and the third one at 63.
    img = win->Preview->grab().toImage();
    const int x = (100 - 78) / 2, y = (100 - 22) / 2;
    EXPECT_EQ(img.pixel(x, y), win->Art.Skins[2].pixel(0, 0));
    EXPECT_EQ(img.pixel(x + 52 + 13, y + 11), win->Art.Skins[6].pixel(13, 11));
    EXPECT_EQ(img.pixelColor(x - 1, y), QColor(0, 0, 0));
    // The same colours standing upright and cut to two cells: the second cell is 22 pixels below
    // the first and shows colour 4, and colour 6 is no longer used.
    b.Horizontal = 0;
    b.CellCount = 2;
    win->Game.NextBlock = b;
    win->PreviewChanged(true);
    img = win->Preview->grab().toImage();
    EXPECT_EQ(img.pixel((100 - 26) / 2, (100 - 44) / 2 + 22), win->Art.Skins[4].pixel(0, 0));
    // The block is still set; only the switch hides it, and the next painting is black where the
    // block stood.
    win->Preview->ShowNext = 0;
    img = win->Preview->grab().toImage();
    EXPECT_EQ(img.pixelColor((100 - 26) / 2 + 5, 50), QColor(0, 0, 0));
}

TEST_P(PeltoWindow, PausedRepaintShowsBackgroundAndBanner) {
    Make();
    win->NewMenuClick();
    Tick();  // the first block enters
    ASSERT_EQ(win->Game.GameState, gsFalling);
    // Puts a stone straight into the bottom left cell, in row 16 of 0 to 16, and draws the well,
    // so the test does not depend on where a block would land.
    At(win->Game.Well, 16, 0) = 5;
    win->DrawWell(true);
    EXPECT_EQ(WellPx(0, 16), win->Art.Skins[5].pixel(13, 11) | 0xFF000000u);
    win->PauseMenuClick();
    EXPECT_EQ(win->Game.GameState, gsPaused);
    EXPECT_TRUE(win->ActPause->isChecked());
    EXPECT_TRUE(win->SpeedPause->isChecked());
    // A paused game hides its stones: the cell shows the background picture again, at 16 * 22 + 11
    // = 363 pixels below the top of the well.
    EXPECT_EQ(WellPx(0, 16), win->InnerPicture.pixel(13, 16 * 22 + 11) | 0xFF000000u);
    // The banner: dark text in the middle rows of the well.
    int dark = 0;
    const int midY = win->WellTop + 374 / 2;
    for (int y = midY - 8; y < midY + 8; ++y)
        for (int x = win->WellLeft; x < win->WellLeft + 234; ++x)
            if (qGray(Px(x, y)) < 40 && Px(x, y) != (win->InnerPicture.pixel(x - win->WellLeft, y - win->WellTop) | 0xFF000000u))
                ++dark;
    // Only dark pixels that differ from the background at the same place are counted, so dark
    // spots of the texture cannot pass for the text.
    EXPECT_GT(dark, 50);
    win->PauseMenuClick();
    EXPECT_EQ(win->Game.GameState, gsFalling);
    EXPECT_EQ(WellPx(0, 16), win->Art.Skins[5].pixel(13, 11) | 0xFF000000u);
}

TEST_P(PeltoWindow, JpegBackgroundEqualsTheReferenceDecoder) {
    const QString djpeg = QStandardPaths::findExecutable("djpeg");
    if (djpeg.isEmpty()) GTEST_SKIP() << "djpeg missing";
    const auto dir = testenv::MakeDir("jpeg");
    // The picture has exactly the size of the well, so no scaling comes between the decoder and
    // the comparison.
    QImage src(234, 374, QImage::Format_RGB32);
    for (int y = 0; y < 374; ++y)
        for (int x = 0; x < 234; ++x) src.setPixel(x, y, qRgb(x, (x * y) & 255, y & 255));
    ASSERT_TRUE(src.save(QString::fromStdString((dir / "well.jpg").string()), "JPEG", 80));
    Make();
    win->S.InnerMode = 2;
    win->S.InnerTile = 0;
    // The settings hold names in Windows form, so the path of the test folder is converted first.
    win->S.InnerImage = plat::ToWindowsPath(dir / "well.jpg");
    win->LoadInnerBackground();
    EXPECT_TRUE(boxes.Calls().empty());
    QProcess p;
    // The separate decoder writes a lossless bitmap from the same JPEG, and the window's picture
    // has to match it in each pixel, with no tolerance.
    p.start(djpeg, {"-bmp", "-outfile", QString::fromStdString((dir / "ref.bmp").string()),
                    QString::fromStdString((dir / "well.jpg").string())});
    ASSERT_TRUE(testenv::WaitFinished(p)) << "djpeg";
    QImage ref(QString::fromStdString((dir / "ref.bmp").string()));
    ASSERT_EQ(ref.size(), QSize(234, 374));
    int diff = 0;
    for (int y = 0; y < 374; ++y)
        for (int x = 0; x < 234; ++x)
            if ((ref.pixel(x, y) | 0xFF000000u) != (win->InnerPicture.pixel(x, y) | 0xFF000000u)) ++diff;
    EXPECT_EQ(diff, 0);
    // Tiled, a small JPEG repeats from the top-left corner.
    src.copy(0, 0, 100, 100).save(QString::fromStdString((dir / "small.jpg").string()), "JPEG", 90);
    win->S.InnerTile = 1;
    win->S.InnerImage = plat::ToWindowsPath(dir / "small.jpg");
    win->LoadInnerBackground();
    // With tiles of 100 pixels, the point 110, 210 is 10, 10 of the second tile across and the
    // third down.
    EXPECT_EQ(win->InnerPicture.pixel(10, 10), win->InnerPicture.pixel(110, 210));
}

// Little-endian bytes.
struct LE {
    std::string s;
    // Only the low 16 bits of the value are kept, low byte first. The reference returned lets the
    // fields of a header be chained in their order.
    LE& u16(int v) {
        s += char(v & 0xFF);
        s += char((v >> 8) & 0xFF);
        return *this;
    }
    // The low word goes first, so 0x9AC6CDD7 is stored as the bytes D7 CD C6 9A.
    LE& u32(uint32_t v) { return u16(int(v & 0xFFFF)).u16(int(v >> 16)); }
};

// A placeable metafile: a red rectangle over the top-left quarter of a 96 x 48 picture.
std::string RedQuarterWmf() {
    LE body;
    // A record starts with its size in 16-bit words, counting the two words of the size itself and
    // one for the function. With two parameters the size is 5, with four it is 7.
    auto rec = [&](int fn, std::initializer_list<int> params) {
        body.u32(uint32_t(3 + params.size())).u16(fn);
        for (int p : params) body.u16(p);
    };
    rec(0x020B, {0, 0});                // window origin
    // Parameters of a metafile record are stored last to first, so the height of 720 stands before
    // the width of 1440.
    rec(0x020C, {720, 1440});           // window extent
    rec(0x02FC, {0, 0x00FF, 0, 0});     // red brush
    // Objects are numbered in the order of their creation: the brush is 0 and the pen made after
    // it is 1. Each has to be selected before it takes effect.
    rec(0x012D, {0});
    // Without a pen the rectangle gets no outline, so its whole area is the red of the brush.
    rec(0x02FA, {5, 0, 0, 0, 0});       // null pen
    rec(0x012D, {1});
    // Stored as bottom, right, top, left: 360 and 720 are half the height and half the width.
    rec(0x041B, {360, 720, 0, 0});      // rectangle
    rec(0, {});                         // end
    LE head;
    // The leading block makes the metafile placeable. Its box of 1440 x 720 units at 1440 units to
    // the inch is 1 by half an inch, which is 96 x 48 pixels at 96 dots per inch.
    head.u32(0x9AC6CDD7u).u16(0).u16(0).u16(0).u16(1440).u16(720).u16(1440).u32(0);
    uint16_t sum = 0;
    // The check word is the exclusive or of the 16-bit words before it, ten of them here, so it
    // can be added only after they are complete.
    for (size_t i = 0; i + 1 < head.s.size(); i += 2) sum ^= uint16_t(uint8_t(head.s[i]) | uint8_t(head.s[i + 1]) << 8);
    head.u16(sum);
    // The total size is counted in words as well and leaves out the placeable block: 18 header
    // bytes are 9 words, the records have 43, together 52. The records are therefore built before
    // this header.
    head.u16(1).u16(9).u16(0x300).u32(uint32_t((18 + body.s.size()) / 2)).u16(4).u32(16).u16(0);
    return head.s + body.s;
}

TEST_P(PeltoWindow, MetafileBackgroundThroughThePictureLibrary) {
    const auto dir = testenv::MakeDir("wmf");
    // The temporary stream is closed at the end of the statement, so the file is complete when the
    // window loads it.
    std::ofstream(dir / "red.wmf", std::ios::binary) << RedQuarterWmf();
    Make();
    win->S.InnerMode = 2;
    win->S.InnerTile = 0;
    win->S.InnerImage = plat::ToWindowsPath(dir / "red.wmf");
    win->LoadInnerBackground();
    EXPECT_TRUE(boxes.Calls().empty());
    // Without tiling the picture is stretched over the 234 x 374 well, so the red quarter ends at
    // 117 and 187. The first point lies inside it, the second to its right and the third below it.
    EXPECT_EQ(win->InnerPicture.pixel(10, 10) | 0xFF000000u, qRgb(255, 0, 0));
    EXPECT_EQ(win->InnerPicture.pixel(200, 10) | 0xFF000000u, qRgb(255, 255, 255));
    EXPECT_EQ(win->InnerPicture.pixel(10, 300) | 0xFF000000u, qRgb(255, 255, 255));
}

TEST_P(PeltoWindow, BackgroundsThatFailFallBackToColour) {
    const auto dir = testenv::MakeDir("badbg");
    std::ofstream(dir / "broken.bmp") << "not a picture";
    // A JPEG cut inside its scan data: the library would decode its top and fill the rest with grey.
    QImage noise(234, 374, QImage::Format_RGB32);
    for (int y = 0; y < 374; ++y)
        for (int x = 0; x < 234; ++x) noise.setPixel(x, y, qRgb((x * 37 + y * 11) & 255, (x * y) & 255, y & 255));
    QByteArray jpeg;
    QBuffer buffer(&jpeg);
    ASSERT_TRUE(buffer.open(QIODevice::WriteOnly) && noise.save(&buffer, "JPEG", 90));
    // Keeps three quarters of the bytes: the header is whole and the picture starts like a good
    // one, so only a check for the end of the data can reject it.
    std::ofstream(dir / "cut.jpg", std::ios::binary).write(jpeg.constData(), jpeg.size() * 3 / 4);
    Make();
    for (const std::filesystem::path& native : {dir / "missing.bmp", dir / "broken.bmp", dir / "cut.jpg"}) {
        const std::string file = plat::ToWindowsPath(native);
        // Cleared before each load, so that one box is counted for the well and one for the
        // window.
        boxes.Clear();
        win->S.InnerMode = 2;
        win->S.InnerImage = file;
        win->LoadInnerBackground();
        // Stops the test here on a wrong count, because the next checks read the first box.
        ASSERT_EQ(boxes.Calls().size(), 1u) << file;
        EXPECT_EQ(boxes.Calls()[0].text, "Cannot open " + native.string()) << "the native path";
        EXPECT_EQ(boxes.Calls()[0].caption, "Pelto 2000");
        // A failed load changes the settings as well: the mode goes back to plain colour and the
        // name is emptied, so the same message does not return with the next load.
        EXPECT_EQ(win->S.InnerMode, 1);
        EXPECT_TRUE(win->S.InnerImage.empty());
        boxes.Clear();
        win->S.OuterMode = 2;
        win->S.OuterImage = file;
        win->LoadOuterBackground();
        EXPECT_EQ(boxes.Calls().size(), 1u);
        EXPECT_EQ(win->S.OuterMode, 1);
    }
    // Colour mode fills the window and the well.
    win->S.OuterColor = 0x00336699;
    win->S.InnerColor = 0x00102030;
    win->LoadInnerBackground();
    win->RepaintAll();
    // A stored colour has red in its lowest byte, so 0x00336699 appears as red 0x99, green 0x66
    // and blue 0x33. The point at 140, 5 lies in the window to the left of the well.
    EXPECT_EQ(Px(200 - 60, 5), qRgb(0x99, 0x66, 0x33));
    EXPECT_EQ(WellPx(3, 3), qRgb(0x30, 0x20, 0x10));
}

// The file names in the dialogs are native paths; what the player leaves alone
// stays stored as it was, a new name is stored in Windows form.
TEST_P(PeltoWindow, DialogsShowNativePaths) {
    // Deep colour, so that both backgrounds have image names to show from the start.
    Make(24);
    const std::string music = win->S.MusicFile, inner = win->S.InnerImage;
    const auto folder = plat::ProgramFolderNative();
    const auto song = testenv::MakeDir("songs") / "tune.mid";
    onDialog = [&](QDialog& d) {
        EXPECT_EQ(d.findChild<QLineEdit*>("EditMusic")->text().toStdString(), (folder / "pelto2000.mid").string());
        return int(QDialog::Accepted);
    };
    win->PreferencesMenuClick();
    // The edit showed the native form, yet OK must not write that form back when the text was not
    // changed.
    EXPECT_EQ(win->S.MusicFile, music);
    onDialog = [&](QDialog& d) {
        d.findChild<QLineEdit*>("EditMusic")->setText(QString::fromStdString(song.string()));
        return int(QDialog::Accepted);
    };
    win->PreferencesMenuClick();
    EXPECT_EQ(win->S.MusicFile, plat::ToWindowsPath(song));
    onDialog = [&](QDialog& d) {
        auto* edit = d.findChild<QLineEdit*>("EditImage1");
        EXPECT_EQ(edit->text().toStdString(), (folder / "texture2.bmp").string());
        // Emptied first, so that the next check can only pass when the button for the defaults
        // fills the name in again.
        edit->clear();
        d.findChild<QPushButton*>("BitBtn3")->click();
        EXPECT_EQ(edit->text().toStdString(), (folder / "texture2.bmp").string());
        EXPECT_EQ(d.findChild<QLineEdit*>("EditImage2")->text().toStdString(), (folder / "texture1.bmp").string());
        return int(QDialog::Accepted);
    };
    win->DefineBackgroundMenuClick();
    // The name came back through the defaults, and the stored form is again the one from before
    // the dialog.
    EXPECT_EQ(win->S.InnerImage, inner);
    EXPECT_TRUE(boxes.Calls().empty());
}

TEST_P(PeltoWindow, IconBackgroundIsTiledOverItsStretchedCopy) {
    const auto dir = testenv::MakeDir("icon");
    // Two opposite quarters get a colour, red at the top left and blue at the bottom right; the
    // other two stay transparent.
    QImage ico(32, 32, QImage::Format_ARGB32);
    ico.fill(Qt::transparent);
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x) ico.setPixel(x, y, qRgb(255, 0, 0));
    for (int y = 16; y < 32; ++y)
        for (int x = 16; x < 32; ++x) ico.setPixel(x, y, qRgb(0, 0, 255));
    ASSERT_TRUE(ico.save(QString::fromStdString((dir / "t.ico").string()), "ICO"));
    Make();
    onDialog = [&](QDialog& d) {
        auto& screen = static_cast<TFormScreen&>(d);
        // Takes the place of the file dialog, which could not be answered here. The cast holds
        // because only the background command is called with this callback.
        screen.ChooseImage = [&](const QString&) { return QString::fromStdString(plat::ToWindowsPath(dir / "t.ico")); };
        d.findChild<QPushButton*>("Button1")->click();
        // An icon can only be tiled, so choosing one sets the tile box and locks it, and also
        // switches the choice from colour to image.
        EXPECT_TRUE(d.findChild<QCheckBox*>("CheckTile1")->isChecked());
        EXPECT_FALSE(d.findChild<QCheckBox*>("CheckTile1")->isEnabled());
        EXPECT_TRUE(d.findChild<QRadioButton*>("RadioImage1")->isChecked());
        return int(QDialog::Accepted);
    };
    win->DefineBackgroundMenuClick();
    EXPECT_EQ(win->S.InnerTile, 1);
    EXPECT_EQ(win->InnerPicture.pixel(5, 5) | 0xFF000000u, qRgb(255, 0, 0));
    // The point 52, 84 is 20, 20 of the tile in column 1 and row 2, inside the blue quarter.
    EXPECT_EQ(win->InnerPicture.pixel(32 + 20, 64 + 20) | 0xFF000000u, qRgb(0, 0, 255));
    // A transparent part of a tile shows the stretched copy drawn first: blue there.
    EXPECT_EQ(win->InnerPicture.pixel(128 + 20, 192 + 5) | 0xFF000000u, qRgb(0, 0, 255));
    // Another type enables the tile box again; "Use image:" with no name falls back to colour.
    onDialog = [&](QDialog& d) {
        auto& screen = static_cast<TFormScreen&>(d);
        screen.ImageChosen(screen.Inner, "D:\\x.bmp");
        EXPECT_TRUE(d.findChild<QCheckBox*>("CheckTile1")->isEnabled());
        d.findChild<QRadioButton*>("RadioImage2")->setChecked(true);
        d.findChild<QLineEdit*>("EditImage2")->clear();
        d.findChild<QLineEdit*>("EditImage1")->clear();
        return int(QDialog::Accepted);
    };
    win->DefineBackgroundMenuClick();
    EXPECT_EQ(win->S.InnerMode, 1);
    EXPECT_EQ(win->S.OuterMode, 1);
}

TEST_P(PeltoWindow, KeyDialogAndSkinDialog) {
    // A lone value in the key: the others are missing, so reading falls back to the defaults and
    // this 999 has no effect.
    reg->SetDword(HKey::CurrentUser, kRegKey, "LeftKey", 999);
    Make();
    // The settings reset as a whole only when a value is missing; here all are missing.
    win->S.LeftKey = 999;
    onDialog = [&](QDialog& d) {
        auto* left = d.findChild<QComboBox*>("ComboLeft");
        // The list has no entry for code 999, so nothing is selected.
        EXPECT_EQ(left->currentIndex(), -1);
        EXPECT_EQ(left->count(), 53);
        const std::string first = B(left->itemText(0)), last = B(left->itemText(52));
        EXPECT_EQ(first, GetParam() == Edition::English ? "Up arrow key" : "Up arrow");
        EXPECT_EQ(last, GetParam() == Edition::English ? "Divide key" : "Divide");
        EXPECT_EQ(B(left->itemText(22)), GetParam() == Edition::English ? "A key" : "A");
        EXPECT_EQ(B(left->itemText(12)), GetParam() == Edition::English ? "Numpad 0 key" : "Numpad 0");
        d.findChild<QComboBox*>("ComboDrop")->setCurrentIndex(22);  // A
        return int(QDialog::Accepted);
    };
    win->SetControlKeysClick();
    EXPECT_EQ(win->S.LeftKey, 999);  // no selection keeps the key
    EXPECT_EQ(win->S.DropKey, 65);
    // The game holds its own copy of the keys, so OK has to pass the new code on as well as store
    // it.
    EXPECT_EQ(win->Game.DropKey, 65);
    onDialog = [&](QDialog& d) {
        // This button selects the default keys again, also in the box that had no selection, so OK
        // stores 37 and 40.
        d.findChild<QPushButton*>("BitBtn3")->click();
        EXPECT_EQ(d.findChild<QComboBox*>("ComboLeft")->currentIndex(), 1);
        EXPECT_EQ(d.findChild<QComboBox*>("ComboRBlock")->currentIndex(), 4);
        return int(QDialog::Accepted);
    };
    win->SetControlKeysClick();
    EXPECT_EQ(win->S.LeftKey, 37);
    EXPECT_EQ(win->S.DropKey, 40);

    onDialog = [&](QDialog& d) {
        EXPECT_TRUE(d.findChild<QRadioButton*>("RadioSolid256")->isChecked());
        d.findChild<QRadioButton*>("RadioNumber")->setChecked(true);
        auto* image = d.findChild<QLabel*>("Image3");
        // The sample picture changes as soon as the radio button does, before OK is pressed.
        EXPECT_EQ(image->pixmap().toImage().pixel(3, 3) | 0xFF000000u, qRgb(192, 192, 192));
        return int(QDialog::Accepted);
    };
    win->DefineBlocksMenuClick();
    EXPECT_EQ(win->S.BlockPicture, 4);
    // OK reloads the skins, and the stone of colour 3 now has the pixel seen in the sample.
    EXPECT_EQ(win->Art.Skins[3].pixel(3, 3) | 0xFF000000u, qRgb(192, 192, 192));
}

// What the Preferences and background dialogs do with their controls on OK,
// and that Cancel changes nothing.
TEST_P(PeltoWindow, PreferencesAndBackgroundOkRules) {
    Make(24);
    // The music file box and its button follow the music check box.
    onDialog = [&](QDialog& d) {
        auto* check = d.findChild<QCheckBox*>("CheckMusic");
        // The box starts checked, so the three steps cover switching off, on and off again; it is
        // left off to show that Cancel drops the change.
        for (const bool on : {false, true, false}) {
            check->setChecked(on);
            EXPECT_EQ(d.findChild<QLineEdit*>("EditMusic")->isEnabled(), on);
            EXPECT_EQ(d.findChild<QPushButton*>("Button1")->isEnabled(), on);
        }
        return int(QDialog::Rejected);
    };
    win->PreferencesMenuClick();
    EXPECT_EQ(win->S.MusicOn, 1) << "Cancel";
    struct Case {
        const char* what;
        const char* edit;       // object name of the edit emptied
        bool accept;
        uint8_t musicOn, innerMode, outerMode;
    };
    // The cases share one window and build on each other: the music turned off by the second case
    // stays off, and the inner mode changed by the fourth stays 1. A new case has to fit the state
    // left by the one before it.
    const Case cases[] = {
        {"Preferences, Cancel with an empty music file", "EditMusic", false, 1, 2, 2},
        {"Preferences, OK with an empty music file turns the music off", "EditMusic", true, 0, 2, 2},
        {"background, Cancel with an empty inner image", "EditImage1", false, 0, 2, 2},
        {"background, OK with an empty inner image takes the colour", "EditImage1", true, 0, 1, 2},
        {"background, OK with an empty outer image takes the colour", "EditImage2", true, 0, 1, 1},
    };
    for (const Case& c : cases) {
        onDialog = [&](QDialog& d) {
            d.findChild<QLineEdit*>(c.edit)->clear();
            return int(c.accept ? QDialog::Accepted : QDialog::Rejected);
        };
        if (std::string(c.edit) == "EditMusic") win->PreferencesMenuClick();
        else win->DefineBackgroundMenuClick();
        EXPECT_EQ(win->S.MusicOn, c.musicOn) << c.what;
        EXPECT_EQ(win->S.InnerMode, c.innerMode) << c.what;
        EXPECT_EQ(win->S.OuterMode, c.outerMode) << c.what;
    }
    EXPECT_TRUE(win->S.InnerImage.empty());
    EXPECT_TRUE(boxes.Calls().empty());
}

TEST_P(PeltoWindow, SettingsFirstStartEightBitAndExit) {
    Make(8);
    EXPECT_EQ(win->S.BlockPicture, 2);
    EXPECT_EQ(win->S.InnerMode, 1);
    EXPECT_EQ(win->S.OuterMode, 1);
    EXPECT_TRUE(win->S.InnerImage.empty());
    EXPECT_EQ(Px(145, 5), qRgb(128, 128, 128));  // the grey window colour
    // Ends the window so that it writes its settings, which the next lines read.
    win.reset();
    EXPECT_EQ(reg->EnumValues(HKey::CurrentUser, kRegKey).size(), 28u);
    EXPECT_EQ(*reg->GetDword(HKey::CurrentUser, kRegKey, "BlockPicture"), 2u);
    // Deep colour: the textures, tiled.
    reg->DeleteValue(HKey::CurrentUser, kRegKey, "RBlockKey");
    // One value is gone, so this counts as a first start and the defaults are chosen for the new
    // depth. With the full set the values stored for 8 bits would have been kept.
    Make(24);
    EXPECT_EQ(win->S.BlockPicture, 1);
    EXPECT_EQ(win->S.InnerMode, 2);
    EXPECT_EQ(win->S.InnerTile, 1);
    EXPECT_NE(win->S.InnerImage.find("texture2.bmp"), std::string::npos);
    EXPECT_TRUE(boxes.Calls().empty());
    EXPECT_EQ(win->InnerPicture.pixel(1, 1), art::Texture(2).pixel(1, 1));
    // The texture repeats after 64 pixels, so 65, 1 shows the same pixel as 1, 1.
    EXPECT_EQ(win->InnerPicture.pixel(65, 1), art::Texture(2).pixel(1, 1));
}

TEST_P(PeltoWindow, ScoreDialogEscAsksAndClearEmpties) {
    Make();
    TScoreTable t;
    // Table 5 belongs to the default block count, so it is the one that the dialog opens with. The
    // entry is stored before the dialog reads it.
    t.SelectMode(*reg, 5);
    t.AddScore(*reg, 300, [](const std::string&) { return std::string("Ann"); });
    win->HiScoresMenuClick();
    EXPECT_EQ(dialogs, std::vector<std::string>{"FormScore"});
    EXPECT_EQ(B(win->Score->findChild<QLabel*>("LabName1")->text()), "Ann");
    // The list counts from 0, so index 4 is five blocks.
    EXPECT_EQ(win->Score->ComboBlocks->currentIndex(), 4);
    boxes.Answer({plat::IDNO});
    // The Escape key leads to the question about clearing, and the answer No must leave the stored
    // name alone.
    KeyClick(win->Score, Qt::Key_Escape);
    ASSERT_EQ(boxes.Calls().size(), 1u);
    EXPECT_EQ(boxes.Calls()[0].text, Texts(GetParam()).ScoreClearQuestion);
    EXPECT_EQ(boxes.Calls()[0].caption, "Pelto 2000");
    EXPECT_EQ(*reg->GetString(HKey::CurrentUser, kRegKey, "Name51"), "Ann");
    boxes.Answer({plat::IDYES});
    win->Score->BitBtn2->click();
    EXPECT_EQ(*reg->GetString(HKey::CurrentUser, kRegKey, "Name51"), "");
    // Another block count's table without changing the game's.
    win->Score->ComboBlocks->setCurrentIndex(2);
    // Setting the index from code does not emit activated, which is kept for a choice by the user,
    // so the test emits it itself.
    emit win->Score->ComboBlocks->activated(2);
    EXPECT_EQ(win->Score->Table.Mode, 3);
    EXPECT_EQ(win->S.NumOfBlock, 5);
    // Closing the table by its frame asks nothing and closes it.
    const size_t asked = boxes.Calls().size();
    // ShowModal was replaced and never put the dialog on the screen; closing it means something
    // only while it is visible.
    win->Score->show();
    QApplication::processEvents();
    win->Score->close();
    EXPECT_EQ(boxes.Calls().size(), asked);
    EXPECT_FALSE(win->Score->isVisible());
}

// Each write of scores or settings into a registry folder that cannot be made
// shows one box with the file and the cause; the table keeps its entry for the
// run, and further failures of the same run stay quiet.
TEST_P(PeltoWindow, FailedWritesAreReportedOnceWithFileAndCause) {
    // A plain file stands where the registry's parent folder would have to be, so no folder can be
    // made below it, whatever rights the test runs with. The edition in the name keeps the two
    // runs apart.
    const auto blocker = testenv::WriteFile(std::string("blocked_") + (GetParam() == Edition::English ? "en" : "de"), "x");
    const std::string file = (blocker / "registry" / "HKEY_CURRENT_USER.reg").string();
    const std::string message = "Cannot save settings and high scores to " + file + ": Not a directory";
    // the error boxes shown (the clear question is not one)
    auto errors = [&] {
        std::vector<plat::MessageBoxCall> r;
        for (const auto& b : boxes.Calls())
            if ((b.flags & plat::MB_ICONMASK) == plat::MB_ICONERROR) r.push_back(b);
        return r;
    };
    // A failed assertion leaves only this lambda, not the test, so the checks after the call still
    // run.
    auto oneBox = [&](const char* what) {
        const auto shown = errors();
        ASSERT_EQ(shown.size(), 1u) << what;
        EXPECT_EQ(shown[0].text, message) << what;
        EXPECT_EQ(shown[0].caption, "Pelto 2000") << what;
        EXPECT_EQ(shown[0].flags, plat::MB_OK | plat::MB_ICONERROR) << what;
    };
    struct Case {
        const char* what;
        std::function<void()> act;
    } cases[] = {
        {"score at game over",
         [&] {
             win->Score->AskName = [](const std::string&) { return std::string("Ann"); };
             win->GameEnded(120);
         }},
        {"OK in the score table", [&] { win->Score->BitBtn1->click(); }},
        {"clearing the scores",
         [&] {
             boxes.Answer({plat::IDYES});
             win->Score->BitBtn2->click();
         }},
        {"settings at exit", [&] { win.reset(); }},
    };
    for (const Case& c : cases) {
        // The registry may be replaced only while no window refers to it; each round ends with the
        // window reset.
        reg = std::make_unique<plat::Registry>(blocker / "registry");
        Make();
        EXPECT_TRUE(errors().empty()) << c.what << ": reading at start-up reports nothing";
        // A new window for each case, since a failure is reported once per run and an earlier one
        // would keep this case quiet.
        c.act();
        oneBox(c.what);
        // This exit tries to save again and fails again, but must stay silent. After the last case
        // the window is already gone and the call does nothing.
        win.reset();
        EXPECT_EQ(errors().size(), 1u) << c.what << ": the exit after it adds no second box";
        boxes.Clear();
    }

    // One run: the entry stays in the table after its save failed.
    reg = std::make_unique<plat::Registry>(blocker / "registry");
    Make();
    // The first case above ended a game too and left its own entry in the list.
    dialogs.clear();
    onDialog = [&](QDialog& d) {
        EXPECT_EQ(B(static_cast<TFormScore&>(d).findChild<QLabel*>("LabName1")->text()), "Ann");
        return int(QDialog::Accepted);
    };
    win->Score->AskName = [](const std::string&) { return std::string("Ann"); };
    win->GameEnded(120);
    oneBox("game over");
    EXPECT_EQ(dialogs, std::vector<std::string>{"FormScore"});
    EXPECT_EQ(win->SevenHigh->Value(), "120");
    // Choosing the table again must not replace the unsaved entry with the empty one from the
    // registry. The form counts rows from 1, the arrays of its table from 0.
    win->Score->SelectMode(5);
    EXPECT_EQ(win->Score->GetScore(1), 120);
    EXPECT_EQ(win->Score->Table.Names[0], "Ann");
    win.reset();
    EXPECT_EQ(errors().size(), 1u);
    EXPECT_FALSE(std::filesystem::exists(blocker / "registry"));
}

TEST_P(PeltoWindow, TextsOfTheEdition) {
    Make();
    const bool en = GetParam() == Edition::English;
    EXPECT_EQ(win->windowTitle(), "Pelto 2000");
    const auto menus = win->menuBar()->actions();
    ASSERT_EQ(menus.size(), 5);
    EXPECT_EQ(B(menus[0]->text()), en ? "&Game" : "&Spiel");
    EXPECT_EQ(B(menus[2]->text()), en ? "&Blocks" : "S&pielsteine");
    EXPECT_EQ(B(win->ActBlocks[1]->text()), en ? "&1 (1 block only)" : "&1 (Nur 1 Segment)");
    // The byte DC is the capital U with two dots in Latin-1, so the expected text is given byte by
    // byte and not in the encoding of the source.
    EXPECT_EQ(B(win->ActAbout->text()), en ? "&About..." : "\xDC&" "ber...");
    EXPECT_EQ(win->ActNew->shortcut(), QKeySequence(Qt::Key_F2));
    EXPECT_EQ(win->ActPause->shortcut(), QKeySequence(Qt::Key_F3));
    EXPECT_EQ(win->ActHelp->shortcut(), QKeySequence(Qt::Key_F1));
    EXPECT_EQ(win->ActNew->statusTip(), "Start a new game");
    EXPECT_EQ(B(win->SpeedNew->text()), en ? "New game" : "Neues Spiel");
    // The German edition has no tip on this button; the empty text is expected.
    EXPECT_EQ(win->SpeedModes[1]->toolTip(), en ? "1 block only" : "");
    auto* label = win->findChild<QLabel*>("LabelScore");
    EXPECT_EQ(B(label->text()), en ? "Score" : "Punkte");
    EXPECT_EQ(label->font().pixelSize(), en ? 16 : 15);
    EXPECT_TRUE(label->font().bold());
    EXPECT_EQ(B(win->findChild<QLabel*>("LabelHigh")->text()), en ? "Highest Score" : "Beste Punktezahl");
    onDialog = [&](QDialog& d) {
        // The three commands below share this callback, so the dialog is told apart by its object
        // name. The result is always Cancel, so no setting changes.
        if (d.objectName() == "FormBlocks") {
            EXPECT_EQ(B(d.findChild<QRadioButton*>("RadioSolid")->text()), en ? "Solid  (16 colors)" : "Normal (16 Farben)");
        }
        if (d.objectName() == "FormOptions") {
            EXPECT_EQ(B(d.windowTitle()), en ? "Preferences" : "Optionen");
        }
        if (d.objectName() == "FormAbout") {
            EXPECT_EQ(B(d.findChild<QLabel*>("LabelTitle")->text()), en ? "Pelto 2000 for Windows 9x/2000" : "Pelto 2000");
            // Both link labels open their web page.
            d.show();
            // A click on a label needs a finished layout, and the replaced ShowModal does not show
            // the dialog, so it is shown here for the clicks and hidden again.
            QApplication::processEvents();
            plat::ShellRecorder links;
            // The recorder lives only inside this block, so it holds the clicks on the links and
            // nothing from the menu commands that follow.
            for (const char* name : {"Label8", "Label9"}) ClickLinkText(d.findChild<QLabel*>(name));
            d.hide();
            std::vector<std::string> opened;
            for (const plat::ShellCall& c : links.Calls())
                opened.push_back((c.kind == plat::ShellCall::Url ? "url " : "other ") + c.target);
            EXPECT_EQ(opened, (std::vector<std::string>{"url https://pelto.morvenholt.example/",
                                                        "url https://www.morvenholt.example/"}));
        }
        return int(QDialog::Rejected);
    };
    win->DefineBlocksMenuClick();
    win->PreferencesMenuClick();
    win->AboutClick();
    // Help and home page through the desktop.
    plat::ShellRecorder shell;
    win->HelpContentsMenuClick();
    win->WebSiteMenuClick();
    ASSERT_EQ(shell.Calls().size(), 2u);
    // Closing by the frame asks only in the English edition.
    boxes.Answer({plat::IDNO});
    // In the English edition the No given above keeps the window open. The German edition closes
    // at once and leaves that answer unused.
    win->close();
    EXPECT_EQ(win->isVisible(), en);
    EXPECT_EQ(boxes.Calls().size(), en ? 1u : 0u);
    if (en) {
        EXPECT_EQ(boxes.Calls()[0].text, "Do you really want to exit Pelto 2000?");
        EXPECT_EQ(boxes.Calls()[0].buttons, (std::vector<std::string>{"&Yes", "&No"}));
    }
}

TEST_P(PeltoWindow, MusicLoopsPausesResumesAndStops) {
    Make();
    std::vector<std::string> log;
    std::string mode = "stopped";
    // Replaces the plain function from Make with one that follows the mode. Position and length
    // are both answered with 0, so the later check compares only the first word of each command.
    win->Music.Send = [&](const std::string& c, std::string* reply) {
        log.push_back(c);
        if (c.find("status") == 0) {
            if (reply) *reply = c.find("mode") != std::string::npos ? mode : "0";
        } else if (c.find("play") == 0 || c.find("resume") == 0) {
            mode = "playing";
        } else if (c.find("pause") == 0) {
            mode = "paused";
        } else if (c.find("stop") == 0) {
            mode = "stopped";
        }
        return 0u;
    };
    win->NewMenuClick();
    Tick();
    EXPECT_EQ(mode, "playing");
    mode = "stopped";  // the song ended
    // The notice of success means that the song reached its end, and the window starts it again.
    win->MusicNotify(plat::MCI_NOTIFY_SUCCESSFUL);
    EXPECT_EQ(mode, "playing");
    win->PauseMenuClick();
    EXPECT_EQ(mode, "paused");
    win->PauseMenuClick();
    EXPECT_EQ(mode, "playing");
    // Game over stops it.
    win->Score->AskName = [](const std::string&) { return std::string("x"); };
    // Brings the game into the state of a finished one, because GameEnded is called directly and
    // not by the game itself.
    win->Game.GameState = gsIdle;
    win->GameEnded(0);
    EXPECT_EQ(mode, "stopped");
    mode = "stopped";
    // An aborted notice comes from a command that broke off the playing, not from the end of the
    // song, so the music must stay off.
    win->MusicNotify(plat::MCI_NOTIFY_ABORTED);
    EXPECT_EQ(mode, "stopped");
    std::vector<std::string> verbs;
    for (const auto& c : log)
        if (c.find("status") != 0) verbs.push_back(c.substr(0, c.find(' ')));
    EXPECT_EQ(verbs, (std::vector<std::string>{"open", "play", "play", "pause", "resume", "stop"}));
    EXPECT_NE(log[0].find("pelto2000.mid\" type sequencer"), std::string::npos);
    win.reset();  // before the log it writes to
}

TEST_P(PeltoWindow, MusicThatCannotPlayIsReported) {
    Make();
    // Only the open fails; the other commands would succeed, so the box can come from nothing
    // else.
    win->Music.Send = [](const std::string& c, std::string*) { return c.find("open") == 0 ? 275u : 0u; };
    win->NewMenuClick();
    ASSERT_EQ(boxes.Calls().size(), 1u);
    EXPECT_EQ(boxes.Calls()[0].text, "Cannot play MIDI file.");
    EXPECT_EQ(boxes.Calls()[0].flags & plat::MB_ICONMASK, plat::MB_ICONERROR);
    // The missing music does not hold up the game: the first block is due as after any start.
    EXPECT_EQ(win->Game.GameState, gsNextBlock);
}

// Wherever reading the settings stops (a value missing or of another type),
// the music of a new game is a file that opens: the sequencer here opens only
// files that exist.
TEST_P(PeltoWindow, MusicOpensWhereverReadingStopped) {
    const char* const values[] = {"ColNumber", "NumOfBlock", "MusicOn", "MusicFile", "ShowNext", "InnerImage", "RBlockKey"};
    for (const char* missing : values) {
        for (bool mistyped : {false, true}) {
            std::string folder = plat::ProgramFolder();
            // The defaults join the folder and a file name directly, so the separator has to be
            // there.
            if (folder.back() != '\\') folder += '\\';
            TSettings stored;
            stored.SetDefaults(true, folder);
            stored.Write(*reg);
            // Starting from a full set, one value is taken away, and for the second variant it
            // comes back with the wrong type: a text as a number, a number as a text.
            reg->DeleteValue(HKey::CurrentUser, kRegKey, missing);
            const bool text = std::string(missing) == "MusicFile" || std::string(missing) == "InnerImage";
            if (mistyped && text) reg->SetDword(HKey::CurrentUser, kRegKey, missing, 1);
            else if (mistyped) reg->SetString(HKey::CurrentUser, kRegKey, missing, "1");
            Make();
            std::vector<std::string> opened;
            win->Music.Send = [&](const std::string& c, std::string* reply) {
                if (c.rfind("open \"", 0) != 0) return 0u;
                // The name stands between the quotes: the text before it has 6 characters, and the
                // search for the closing quote starts there.
                const std::string name = c.substr(6, c.find('"', 6) - 6);
                opened.push_back(name);
                // Answers like a real sequencer: 0 for an existing file and an error code for
                // anything else, so a wrong folder shows up as a box.
                return plat::QueryPath(name, true).kind == plat::EntryKind::File ? 0u : 275u;
            };
            win->NewMenuClick();
            const std::string what = std::string(missing) + (mistyped ? " of another type" : " missing");
            ASSERT_EQ(opened.size(), 1u) << what;
            EXPECT_EQ(plat::ToNativePath(opened[0]), plat::ProgramFolderNative() / "pelto2000.mid") << what;
            EXPECT_EQ(boxes.Calls().size(), 0u) << what;
            // The old window writes its settings now, before the next round stores its own set
            // over them.
            win.reset();
        }
    }
}

TEST_P(PeltoWindow, PreviewShowsTheFirstBlockAfterACommand) {
    Make();
    for (int tag : {3, 2}) {
        win->BlockCountClick(tag);
        // A copy, because the preview moves on to the following block once this one enters the
        // well.
        const TBlock shown = win->Preview->Block;
        EXPECT_EQ(shown.CellCount, tag);
        Tick();
        ASSERT_EQ(win->Game.GameState, gsFalling);
        EXPECT_EQ(win->Game.CurBlock.CellCount, shown.CellCount);
        // Only the first cells of a block count, so the comparison ends at its cell count.
        EXPECT_EQ(std::vector<uint8_t>(win->Game.CurBlock.Colors, win->Game.CurBlock.Colors + tag),
                  std::vector<uint8_t>(shown.Colors, shown.Colors + tag));
        EXPECT_EQ(win->Game.CurBlock.Horizontal, shown.Horizontal);
    }
    // The last count chosen was 2, whose well has 7 columns, and the score table followed the
    // block count.
    EXPECT_EQ(win->WellWidth, 7 * 26);
    EXPECT_EQ(win->Score->Table.Mode, 2);
    win->GameModeClick(2);
    // Game mode 2 shows an upright block, and the menu and the tool button have to agree on the
    // mode.
    EXPECT_EQ(win->Preview->Block.Horizontal, 0);
    EXPECT_TRUE(win->ActGameMode[2]->isChecked());
    EXPECT_TRUE(win->SpeedGame[2]->isChecked());
    EXPECT_FALSE(win->SpeedGame[3]->isChecked());
}

// The Pause menu item and tool button show whether the game is paused,
// whichever of them was used: without a game they stay up.
TEST_P(PeltoWindow, PauseControlsShowThePauseState) {
    struct Case {
        const char* what;
        bool game;
        int presses;
        uint8_t state;
    };
    const Case cases[] = {
        {"no game, one press", false, 1, gsIdle},
        {"no game, two presses", false, 2, gsIdle},
        {"game, one press pauses", true, 1, gsPaused},
        {"game, two presses resume", true, 2, gsFalling},
    };
    for (const bool byButton : {false, true})
        for (const Case& c : cases) {
            const std::string what = std::string(c.what) + (byButton ? ", tool button" : ", menu item");
            Make();
            if (c.game) {
                win->NewMenuClick();
                Tick();
            }
            // A checkable control flips its own mark when used. Without a game the window has to
            // take the mark back, and in a game it has to set it on the other control as well.
            for (int i = 0; i < c.presses; ++i) byButton ? win->SpeedPause->click() : win->ActPause->trigger();
            EXPECT_EQ(win->Game.GameState, c.state) << what;
            EXPECT_EQ(win->ActPause->isChecked(), c.state == gsPaused) << what;
            EXPECT_EQ(win->SpeedPause->isChecked(), c.state == gsPaused) << what;
        }
}

// A focus change that arrives during the waits of a fast drop or of a
// clearing counts after them, like the keys pressed meanwhile: the game is
// paused between blocks, and one Pause command goes on with the next block.
TEST_P(PeltoWindow, FocusLostDuringAWaitPausesAfterIt) {
    struct Case {
        const char* what;
        // With the dropped stone of colour 1 in column 2, the row 11....... becomes three of a
        // kind and is cleared. The empty row leaves only the waits of the drop itself.
        const char* bottom;  // colours of the bottom row, '.' empty
        uint32_t afterMs;    // when the focus goes, counted from the drop key
    };
    const Case cases[] = {
        {"during the fast drop", ".........", 5},
        {"during the clearing", "11.......", 180},
    };
    for (const Case& c : cases) {
        Make();
        win->NewMenuClick();
        Tick();
        ASSERT_EQ(win->Game.GameState, gsFalling) << c.what;
        for (int col = 0; c.bottom[col]; ++col)
            At(win->Game.Well, 16, col) = c.bottom[col] == '.' ? 0 : uint8_t(c.bottom[col] - '0');
        // The block that entered is replaced by a single stone of colour 1 at column 2, so the
        // result does not depend on the random numbers.
        TBlock& b = win->Game.CurBlock;
        b.Horizontal = 1;
        b.CellCount = 1;
        b.Colors[0] = 1;
        win->Game.BlockX = 2;
        // another window takes the focus
        QWidget other;
        // Declared after the other window, so it is destroyed first and its callback cannot reach
        // a widget that is gone.
        plat::Timer focusGoes;
        focusGoes.SetCallback([&] {
            // Stops at the first call, so the focus is taken once and not again after the window
            // has it back.
            focusGoes.Stop();
            other.show();
            QApplication::setActiveWindow(&other);
        });
        focusGoes.Start(c.afterMs);
        // The game window has to be active first, or there would be no focus to lose.
        QApplication::setActiveWindow(win.get());
        // The waits inside the key handler let the fake time run, so the timer fires in the middle
        // of this call.
        KeyClick(win.get(), Qt::Key_Down);
        EXPECT_FALSE(win->isActiveWindow()) << c.what;
        EXPECT_EQ(win->Game.GameState, gsPaused) << c.what;
        EXPECT_TRUE(win->ActPause->isChecked()) << c.what;
        // A single command is enough, although the pause began between two blocks; the next step
        // brings the new block in at the top row.
        win->PauseMenuClick();
        EXPECT_FALSE(win->ActPause->isChecked()) << c.what;
        Tick();
        EXPECT_EQ(win->Game.GameState, gsFalling) << c.what << ": the next block enters";
        EXPECT_EQ(win->Game.BlockY, 0) << c.what;
    }
}

TEST_P(PeltoWindow, StandingLandingStaysThroughARepaint) {
    Make();
    win->NewMenuClick();
    Tick();
    TBlock& b = win->Game.CurBlock;
    b.Horizontal = 0;
    b.CellCount = 2;
    b.Colors[0] = 1;
    b.Colors[1] = 2;
    win->Game.BlockX = 1;
    // The block was changed behind the window's back, so the area of its two cells has to be drawn
    // again by hand.
    win->DrawBlockArea(1, 0, 1, 2);
    KeyClick(win.get(), Qt::Key_Down);
    // The block has landed and the next one has not entered yet. In this state a full repaint has
    // to find the stones in rows 15 and 16.
    ASSERT_EQ(win->Game.GameState, gsNextBlock);
    win->RepaintAll();
    EXPECT_EQ(WellPx(1, 15), win->Art.Skins[1].pixel(13, 11) | 0xFF000000u);
    EXPECT_EQ(WellPx(1, 16), win->Art.Skins[2].pixel(13, 11) | 0xFF000000u);
    EXPECT_EQ(win->SevenScore->Value(), "15");
    EXPECT_EQ(sounds.back(), "drop.wav");
}

// A whole game on the fake clock with a fixed seed: keys, clearing passes,
// game over, the name prompt, the table and the settings at exit.
TEST_P(PeltoWindow, ScriptedCompleteGame) {
    reg->SetDword(HKey::CurrentUser, kRegKey, "ColNumber", 9);  // a partial key: defaults all the same
    Make();
    // With three colours instead of seven, stones of a kind meet often enough for clearing to
    // happen. The game has its own copy, so the change must be passed on.
    win->S.NumOfColor = 3;
    win->SyncSettingsToGame();
    int asked = 0;
    win->Score->AskName = [&](const std::string& last) {
        ++asked;
        EXPECT_EQ(last, "");
        return std::string("Tester");
    };
    onDialog = [](QDialog&) { return int(QDialog::Accepted); };
    win->ActNew->trigger();
    EXPECT_EQ(sounds, std::vector<std::string>{"drop.wav"});
    Tick();
    ASSERT_EQ(win->Game.GameState, gsFalling);
    // Moves, a turn and a colour rotation on the first block.
    const int x0 = win->Game.BlockX;
    KeyClick(win.get(), Qt::Key_Left);
    EXPECT_EQ(win->Game.BlockX, x0 - 1);
    // Two steps right after one left end one column to the right of the start.
    KeyClick(win.get(), Qt::Key_Right);
    KeyClick(win.get(), Qt::Key_Right);
    EXPECT_EQ(win->Game.BlockX, x0 + 1);
    const TBlock before = win->Game.CurBlock;
    KeyClick(win.get(), Qt::Key_Up);
    // Turning the colours moves the second one to the top. A block of a single cell shows no
    // change, so it is left out here and in the turn below.
    if (before.CellCount > 1) { EXPECT_EQ(win->Game.CurBlock.Colors[0], before.Colors[1]); }
    const uint8_t h = win->Game.CurBlock.Horizontal;
    KeyClick(win.get(), Qt::Key_Space);
    if (before.CellCount > 1) { EXPECT_NE(win->Game.CurBlock.Horizontal, h); }
    // The block falls on its own, then every block is dropped in turn.
    Tick(20);
    int blocks = 0, drops = 0;
    // The limit of 1000 blocks ends the loop if the game never does, and the assertion after it
    // then reports that.
    while (win->Game.GameState != gsIdle && blocks < 1000) {
        if (win->Game.GameState == gsFalling) {
            ++blocks;
            // The first 11 blocks are spread out: block 3 goes three steps left, block 4 four
            // right, block 5 stays. From block 12 on they fall where they enter, so the pile
            // reaches the top and the game ends.
            const int side = blocks < 12 ? blocks % 5 : 0;
            for (int i = 0; i < side; ++i) KeyClick(win.get(), blocks % 2 ? Qt::Key_Left : Qt::Key_Right);
            KeyPress(win.get(), Qt::Key_Down);
            KeyRelease(win.get(), Qt::Key_Down);
            ++drops;
        }
        Tick();
    }
    ASSERT_EQ(win->Game.GameState, gsIdle);
    EXPECT_GT(drops, 5);
    const auto count = [&](const char* s) { return std::count(sounds.begin(), sounds.end(), s); };
    EXPECT_GT(count("disapp.wav"), 0);
    EXPECT_GT(count("rotate.wav"), 0);
    EXPECT_GT(count("drop.wav"), 1);
    EXPECT_GT(win->Game.Score, 0);
    EXPECT_EQ(win->SevenScore->Value(), std::to_string(win->Game.Score));
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(dialogs, std::vector<std::string>{"FormScore"});
    // Name51 is the first row of the table for five blocks, the default count.
    EXPECT_EQ(*reg->GetString(HKey::CurrentUser, kRegKey, "Name51"), "Tester");
    EXPECT_EQ(*reg->GetString(HKey::CurrentUser, kRegKey, "Score51"), std::to_string(win->Game.Score));
    EXPECT_EQ(win->SevenHigh->Value(), std::to_string(win->Game.Score));
    // Keys after the end do nothing; the well keeps its cells and a repaint shows them.
    const TGrid well = win->Game.Well;
    KeyClick(win.get(), Qt::Key_Left);
    EXPECT_EQ(win->Game.Well, well);
    win->RepaintAll();
    // Counts the taken cells whose centre shows the skin of their own colour. It must equal the
    // number of taken cells, so no stone is lost in the repaint.
    int shown = 0;
    for (int r = 0; r < 17; ++r)
        for (int c = 0; c < 9; ++c)
            if (At(well, r, c) && WellPx(c, r) == (win->Art.Skins[At(well, r, c)].pixel(13, 11) | 0xFF000000u)) ++shown;
    int taken = 0;
    for (auto v : well) taken += v != 0;
    EXPECT_EQ(shown, taken);
    // A second game that ends below the table's fifth score gets the message.
    boxes.Clear();
    win->ExitClick();
    EXPECT_TRUE(boxes.Calls().empty());  // the exit command asks nothing
    win.reset();
    // The 28 settings and the score table of this game, five names and five scores.
    EXPECT_EQ(reg->EnumValues(HKey::CurrentUser, kRegKey).size(), 28u + 10u);
    EXPECT_EQ(*reg->GetString(HKey::CurrentUser, kRegKey, "Version"), "1.0");
    EXPECT_EQ(*reg->GetDword(HKey::CurrentUser, kRegKey, "NumOfColor"), 3u);
}

}  // namespace
}  // namespace pelto
