// The windows at a screen scale of 1.25 (run with QT_SCALE_FACTOR=1.25): one
// window pixel is one device pixel, text keeps its 96-dpi pixel size.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QTemporaryDir>

#include "Windows.h"
#include "fs/Folders.h"
#include "gdi/Gdi.h"
#include "sys/Clock.h"
#include "sys/Screen.h"

namespace zirp::app {
namespace {

TEST(ScreenScale, WindowsUseOneDevicePixelPerPixel) {
    ASSERT_EQ(qgetenv("QMV_ASKED_SCALE"), "1.25");  // the scale this test was started with
    plat::ScopedScreen screen{800, 600};
    plat::FakeClock clock{1000};
    plat::SetProgramFolder(std::filesystem::path(QMV_BINARY_DIR) / "bin" / "zirpolan");
    Module1::SoundOn = 0;
    QTemporaryDir scores;
    TForm form(scores.path().toStdString());
    form.show();
    EXPECT_EQ(form.devicePixelRatioF(), 1.0);
    const QImage shot = form.grab().toImage();
    EXPECT_EQ(shot.size(), form.size());
    Highscore* h = form.HighscoreWindow();
    const auto* name = h->findChild<QLabel*>("HSName0");
    ASSERT_NE(name, nullptr);
    EXPECT_EQ(name->font().pixelSize(), 18);  // 13.5 points at 96 dpi
}

}  // namespace
}  // namespace zirp::app

int main(int argc, char** argv) {
    QTemporaryDir home;
    qputenv("XDG_CONFIG_HOME", (home.path() + "/config").toUtf8());
    qputenv("XDG_DATA_HOME", (home.path() + "/data").toUtf8());
    qputenv("QMV_ASKED_SCALE", qgetenv("QT_SCALE_FACTOR"));
    zirp::app::UseDevicePixels();
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
