// The editor settings: defaults, and the "EDITOR" section written and read back.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "core/EditOptions.h"
#include "foundation/Paths.h"
#include "fs/Folders.h"
#include "store/Profile.h"

namespace {

// The member pointer lets one loop set, read back and compare the numeric settings of the table
// below.
struct Field {
    const char* key;
    int32_t TEditOptions::*member;
};
// The writer's order; the reader's default when the key is missing, -1: the record's value stays.
const struct Key {
    Field field;
    // -1 can mark a kept value because no default in the table is negative.
    int32_t readDefault;
} kKeys[] = {
    {{"TAB", &TEditOptions::TabStep}, 5},
    {{"RASTERWIDTH", &TEditOptions::RasterWidth}, 5},
    {{"USERASTER", &TEditOptions::UseRaster}, 0},
    {{"USESTDDATA", &TEditOptions::UseStdData}, 0},
    {{"ITEMJUMP", &TEditOptions::ItemJump}, 2},
    {{"ADJUSTITEMS", &TEditOptions::AdjustItems}, 0},
    {{"BACKUPFILE", &TEditOptions::BackupFile}, -1},
    {{"CREATEZQVWHENSAVE", &TEditOptions::CreateZqvWhenSave}, -1},
    {{"SCROLLER", &TEditOptions::Scroller}, -1},
    {{"ITEMSHIFTX", &TEditOptions::ItemShiftX}, -1},
    {{"ITEMSHIFTY", &TEditOptions::ItemShiftY}, -1},
};

// UseStdData starts at 1 in a fresh record, while the reader's default for its missing key is 0 in
// the table above. The two sets of defaults are separate and must not be merged.
TEST(EditOptions, Defaults) {
    const TEditOptions o;
    const std::pair<int32_t, int32_t> fields[] = {
        {o.TabStep, 5},        {o.RasterWidth, 5},       {o.UseRaster, 0},     {o.ItemJump, 2},
        {o.UseStdData, 1},     {o.AdjustItems, 0},       {o.HandleThickness, 4}, {o.HandleStyle, 25},
        {o.BorderHitTest, 1},  {o.BackupFile, 1},        {o.CreateZqvWhenSave, 1}, {o.Scroller, 0},
        {o.ItemShiftX, 0},     {o.ItemShiftY, 0},
    };
    for (size_t i = 0; i < std::size(fields); ++i) EXPECT_EQ(fields[i].first, fields[i].second) << "field " << i;
    EXPECT_EQ(o.DataPath, GetProgramDir());
    EXPECT_EQ(o.DataPath.back(), '\\');
    EXPECT_EQ(EditOptions().BorderHitTest, 1);
}

TEST(EditOptions, WrittenToQmvIniInOrderAndReadBack) {
    TEditOptions written;
    int32_t v = 11;
    // Counting up from 11 gives each key its own value, so two keys mixed up in either Write or
    // Read would show.
    for (const Key& k : kKeys) written.*k.field.member = v++;
    written.DataPath = "D:\\Daten\\";
    ASSERT_TRUE(written.Write());
    EXPECT_TRUE(std::filesystem::exists(plat::WindowsFolderNative() / "QMV.INI"));
    std::vector<std::string> order;
    for (const Key& k : kKeys) order.push_back(k.field.key);
    // DATAPATH holds text and is therefore not in the table. It is the tenth key, between SCROLLER
    // and ITEMSHIFTX.
    order.insert(order.begin() + 9, "DATAPATH");
    EXPECT_EQ(plat::GetPrivateProfileKeys("EDITOR", "QMV.INI"), order);
    // Lower-case names must find the same entry: section, key and file name are matched without
    // regard to case.
    EXPECT_EQ(plat::GetPrivateProfileString("editor", "datapath", "", "qmv.ini"), "D:\\Daten\\");

    TEditOptions read;
    read.Read();
    for (const Key& k : kKeys) EXPECT_EQ(read.*k.field.member, written.*k.field.member) << k.field.key;
    EXPECT_EQ(read.DataPath, "D:\\Daten\\");
}

TEST(EditOptions, MissingKeysTakeTheReadersDefaultsOrKeepTheRecord) {
    const std::string ini = "C:\\editor-empty.ini";
    // Creates the section with an empty DATAPATH as its sole key, so the numeric keys are all
    // missing.
    ASSERT_TRUE(plat::WritePrivateProfileString("EDITOR", "DATAPATH", "", ini));
    TEditOptions o;
    // Values from 40 up differ from each default: TAB goes from 40 to 5, while BACKUPFILE keeps
    // its 46.
    int32_t v = 40;
    for (const Key& k : kKeys) o.*k.field.member = v++;
    o.DataPath = "C:\\Alt\\";
    const TEditOptions before = o;
    o.Read(ini);
    for (const Key& k : kKeys)
        EXPECT_EQ(o.*k.field.member, k.readDefault >= 0 ? k.readDefault : before.*k.field.member) << k.field.key;
    EXPECT_EQ(o.DataPath, "C:\\Alt\\");  // an empty DATAPATH is not taken
}

TEST(EditOptions, WriteReportsAFileThatCannotBeWritten) {
    // The failure is reported through the result, so a caller that ignores it does not learn that
    // the settings were not saved.
    EXPECT_FALSE(TEditOptions().Write("Q:\\nirgends\\qmv.ini"));
}

}  // namespace
