/*
 * Checks the snapshot of screen, folders and separators that TInfoStruct takes, then the platform
 * answers and unit conversions. Screen size and the "intl" profile section are set up first,
 * because the structure reads them when it is built and again in Refresh.
 */
#include <gtest/gtest.h>

#include "foundation/Paths.h"
#include "foundation/SysInfo.h"
#include "fs/Folders.h"
#include "store/Profile.h"
#include "sys/Screen.h"

TEST(SysInfo, SnapshotOfScreenFoldersAndSeparators) {
    // Clearing the section brings out the default separators; it is cleared again at the end so
    // that later tests do not inherit the values.
    plat::WriteProfileString("intl", nullptr, nullptr);
    plat::ScopedScreen screen(1024, 768);
    TInfoStruct info;
    EXPECT_EQ(info.ScreenWidth, 1024);
    EXPECT_EQ(info.ScreenHeight, 768);
    EXPECT_EQ(info.ColorBits, 32);
    EXPECT_STREQ(info.DateSeparator, ".");
    EXPECT_STREQ(info.DecimalSeparator, ",");
    EXPECT_STREQ(info.TimeSeparator, ",");
    EXPECT_EQ(info.Instance, 1u);
    std::string program = plat::ProgramFolder();
    AddTrailingBackslash(program);  // a root keeps its one backslash
    EXPECT_EQ(info.ProgramFolder, program);
    EXPECT_STREQ(info.ProgramFolderBuffer, info.ProgramFolder.c_str());
    std::string windows = plat::WindowsFolder();
    AddTrailingBackslash(windows);
    EXPECT_EQ(info.WindowsFolder, windows);
    EXPECT_EQ(info.SystemFolder, plat::SystemFolder());
    EXPECT_EQ(info.SystemFolderValid, 1);
    EXPECT_FALSE(info.IsCtl3dAvailable());

    // Only the first character of "/-" is kept. An empty entry gives an empty separator, not the
    // default.
    plat::WriteProfileString("intl", "sDate", "/-");
    plat::WriteProfileString("intl", "sTime", ":");
    plat::WriteProfileString("intl", "sDecimal", "");
    plat::ScopedScreen small(640, 480);
    info.Refresh();
    EXPECT_STREQ(info.DateSeparator, "/");
    EXPECT_STREQ(info.TimeSeparator, ":");
    EXPECT_STREQ(info.DecimalSeparator, "");
    EXPECT_EQ(info.ScreenWidth, 640);
    plat::WriteProfileString("intl", nullptr, nullptr);
}

TEST(SysInfo, PlatformUnitsAndHelpFile) {
    EXPECT_TRUE(IsWindowsNT());
    EXPECT_FALSE(IsWindows9x());
    EXPECT_FALSE(IsWin32s());
    EXPECT_TRUE(HelpFileName().empty());
    EXPECT_DOUBLE_EQ(MillimetersToPoints(10), 28.49);
    // One point is 0.013837 inch, so an inch has 72.27 points, or 722.7 tenths.
    EXPECT_DOUBLE_EQ(PointsToInches(96), 96 * 0.013837);
    EXPECT_DOUBLE_EQ(InchesToMillimeters(2), 50.8);
    EXPECT_DOUBLE_EQ(InchesToTenthPoints(1), 722.7);
}
