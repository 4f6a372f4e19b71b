// The wallpaper call: recorded under a recorder, gsettings arguments, and a
// desktop without the schema skipped without error.
#include <gtest/gtest.h>

#include <cstdlib>

#include "desktop/Wallpaper.h"

TEST(Wallpaper, RecordedAndArguments) {
    {
        plat::WallpaperRecorder rec;
        EXPECT_TRUE(plat::SetDesktopWallpaper("/tmp/a b/HAUS.bmp"));
        ASSERT_EQ(rec.Calls().size(), 1u);
        EXPECT_EQ(rec.Calls()[0], "/tmp/a b/HAUS.bmp");
    }
    EXPECT_EQ(plat::WallpaperArguments("/tmp/a b/HAUS.bmp"),
              (std::vector<std::string>{"set", "org.gnome.desktop.background", "picture-uri",
                                        "file:///tmp/a%20b/HAUS.bmp"}));
    // Not a GNOME-family desktop: nothing is run.
    setenv("XDG_CURRENT_DESKTOP", "XFCE", 1);
    EXPECT_FALSE(plat::SetDesktopWallpaper("/tmp/x.bmp"));
}
