/*
 * Drives the animation device with MCI command strings and compares the colour in its window with
 * the frames written beforehand. Each test builds its own file from one-colour pictures, so a
 * single sampled pixel tells which frame is showing. Playback time comes from a fake clock that
 * the test advances by hand. The file dialog's previews of FLC files and bitmap lists are checked
 * by the same kind of pixel.
 */
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QWidget>

#include "TestEnv.h"
#include "fs/Path.h"
#include "dialogs/MediaFileDialog.h"
#include "drawing/AnimatedBmpList.h"
#include "drawing/Flic.h"
#include "media/Mci.h"
#include "media/mci/MCIAnimationDevice.h"
#include "media/mci/MediaKinds.h"
#include "sys/Clock.h"
#include "sys/PostedEvent.h"

namespace {

// A 256-colour picture filled with palette entry 1 of the given colour.
std::unique_ptr<plat::TDib> Solid(int w, int h, uint8_t r, uint8_t g, uint8_t b) {
    auto dib = std::make_unique<plat::TDib>(w, h, 8, 256);
    // Palette entries are stored blue first: red (255, 0, 0) becomes {0, 0, 255, 0}.
    dib->Colors()[1] = {b, g, r, 0};
    for (int y = 0; y < h; ++y) std::fill_n(dib->Row(y), w, uint8_t(1));
    return dib;
}

std::string Send(const std::string& cmd, QObject* target = nullptr) {
    std::string reply;
    const uint32_t e = plat::MciSendString(cmd, &reply, target);
    // A refused command marks the test as failed, with the command and its error text, but the
    // test runs on with whatever reply came back.
    EXPECT_EQ(e, 0u) << cmd << ": " << plat::MciErrorText(e);
    return reply;
}

}  // namespace

TEST(AnimationDevice, PlaysFlcFramesIntoItsWindowAtTheFileSpeed) {
    RegisterMediaKinds();
    const auto dir = testenv::MakeDir("flc");
    const auto red = Solid(32, 24, 255, 0, 0), green = Solid(32, 24, 0, 255, 0), blue = Solid(32, 24, 0, 0, 255);
    {
        // The inner block ends the writer's life before the device opens the file. The 100 given
        // here is the frame time that the clock steps below count on.
        TFLX w;
        ASSERT_TRUE(w.Create((dir / "a.flc").string(), 100, red.get(), true));
        ASSERT_TRUE(w.AppendFrame(green.get()));
        ASSERT_TRUE(w.AppendFrame(blue.get()));
        // The first picture is passed again to lead the last frame back to the start; it adds no
        // frame, since the length read below is 3.
        ASSERT_TRUE(w.FinishWriting(red.get()));
    }
    plat::FakeClock clock(0);
    std::vector<uintptr_t> notes;
    plat::MessageTarget target([&](uint32_t m, uintptr_t w, intptr_t) {
        if (m == plat::MM_MCINOTIFY) notes.push_back(w);
    });
    Send("open \"" + plat::ToWindowsPath(dir / "a.flc") + "\" alias ani wait");
    EXPECT_EQ(Send("info ani product"), "animation1");
    EXPECT_EQ(Send("status ani length"), "3");
    EXPECT_EQ(Send("where ani source"), "0 0 32 24");
    QWidget host;
    host.resize(40, 30);
    Send("window ani handle " + std::to_string(plat::WindowHandleOf(&host)));
    // Grabbing renders the host although it is never shown; (5, 5) lies inside the 32 x 24
    // picture.
    auto at = [&] { return host.grab().toImage().pixelColor(5, 5); };
    EXPECT_EQ(at(), QColor(255, 0, 0));
    Send("play ani notify", &target);
    clock.Advance(100);
    EXPECT_EQ(at(), QColor(0, 255, 0));
    clock.Advance(100);
    EXPECT_EQ(at(), QColor(0, 0, 255));
    // The third step ends the last frame's time: red until 100, green until 200, blue until 300.
    clock.Advance(100);
    // The end-of-play message is posted, so it has to be delivered before the notes are compared;
    // exactly one is expected.
    QCoreApplication::sendPostedEvents();
    EXPECT_EQ(notes, std::vector<uintptr_t>{plat::MCI_NOTIFY_SUCCESSFUL});
    EXPECT_EQ(Send("status ani mode"), "stopped");
    // Positions count from 0, so 1 is the green second frame.
    Send("seek ani to 1");
    EXPECT_EQ(at(), QColor(0, 255, 0));
    Send("seek ani to start");
    EXPECT_EQ(at(), QColor(255, 0, 0));
    Send("close ani");
    // The file dialog's preview shows the first frame.
    EXPECT_EQ(FlicFirstFrame(plat::ToWindowsPath(dir / "a.flc")).pixelColor(3, 3), QColor(255, 0, 0));
    EXPECT_TRUE(FlicFirstFrame(plat::ToWindowsPath(dir / "none.flc")).isNull());
}

TEST(AnimationDevice, FileDialogPreviewsBitmapListsByTheirFirstFrame) {
    RegisterMediaKinds();
    const auto dir = testenv::MakeDir("abp");
    const auto red = Solid(8, 6, 255, 0, 0), green = Solid(8, 6, 0, 255, 0);
    TAnimatedBmpHeader header;
    header.Width = 8;
    header.Height = 6;
    TAnimatedBmpFrameInfo info;  // opaque, at the top left
    info.Transparent = 0;
    {
        TFile f;
        ASSERT_TRUE(f.OpenNative((dir / "a.abp").string(), TFile::ReadWrite | TFile::Create | TFile::Truncate));
        ASSERT_TRUE(WriteAbpFile(f, header, {{info, red.get()}, {info, green.get()}}));
    }
    TPreviewWindow preview(nullptr);
    preview.resize(80, 60);
    preview.SetFile(plat::ToWindowsPath(dir / "a.abp"));
    EXPECT_EQ(preview.PreviewKind(), TPreviewWindow::Animation);
    // Green here would mean that the preview had picked the second frame. The point is the centre
    // of the 80 x 60 preview.
    EXPECT_EQ(preview.grab().toImage().pixelColor(40, 30), QColor(255, 0, 0));
    preview.SetFile(plat::ToWindowsPath(dir / "none.abp"));
    // A missing file must not leave the previous picture standing.
    EXPECT_NE(preview.grab().toImage().pixelColor(40, 30), QColor(255, 0, 0));
}
