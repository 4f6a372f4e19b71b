// Install options files assembled byte by byte from the on-file layout.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "TestEnv.h"
#include "setupformats/InstallOptions.h"
#include "foundation/File.h"
#include "fs/Drives.h"

namespace fsys = std::filesystem;

namespace {

// Builds file contents in memory; each call returns the object, so fields can be chained.
struct Bytes {
    std::string b;
    Bytes& u8(uint8_t v) { b += char(v); return *this; }
    Bytes& u16(uint16_t v) { return u8(uint8_t(v)).u8(uint8_t(v >> 8)); }
    Bytes& u32(uint32_t v) { return u16(uint16_t(v)).u16(uint16_t(v >> 16)); }
    // A string is a 16-bit length, low byte first, and then its bytes with no ending zero: "TXT"
    // gives 03 00 54 58 54.
    Bytes& str(const std::string& s) { u16(uint16_t(s.size())); b += s; return *this; }
};

// One file: the given associations and items, every other field set.
std::string OptionsFile(std::vector<std::array<std::string, 3>> assoc, std::vector<std::array<std::string, 2>> items,
                        uint32_t flags, int16_t createGroup = 1, std::string target = "C:\\APP") {
    // The order of the calls is the file layout: version byte, associations, source paths, program
    // items, numbers, the single fields, flags and 24 reserved bytes. Each list starts with a
    // 16-bit count of its entries.
    Bytes f;
    f.u8(1).u16(uint16_t(assoc.size()));
    for (auto& a : assoc) f.str(a[0]).str(a[1]).str(a[2]);
    f.u16(1).str("A:\\X").str("Y").str("Z");
    f.u16(uint16_t(items.size()));
    for (auto& i : items) f.str(i[0]).str(i[1]);
    // The second number has its high bits set, so it has to come back as -2.
    f.u16(2).u32(7).u32(0xFFFFFFFE);
    f.u32(2880).str("B:\\").str(target).str("spare1").u16(uint16_t(createGroup)).str("Gruppe").str("spare2").u16(9);
    f.u32(flags);
    for (int i = 0; i < 24; ++i) f.u8(uint8_t(i + 1));
    return f.b;
}

// Gives each test a directory of its own as drive C and an empty list of install sets. The list
// outlives a fixture, so sets loaded by one test would otherwise be found by the next.
class InstallOptionsTest : public ::testing::Test {
protected:
    void SetUp() override {
        static int n = 0;
        dir = testenv::MakeDir("opts" + std::to_string(++n));
        plat::SetDriveRoot('C', dir);
        InstallSets().clear();
    }
    void TearDown() override { plat::ClearDriveRoot('C'); }
    std::string Put(const std::string& name, const std::string& bytes) {
        testenv::WriteFile((dir / name).lexically_relative(testenv::Root()).string(), bytes);
        return "C:\\" + name;
    }
    fsys::path dir;
};

TEST_F(InstallOptionsTest, FlagsGetAModeBitWhenNoneIsSet) {
    // Loading adds 0x20 when the flags hold no mode bit: 0x01 becomes 0x21, and 0x101 becomes
    // 0x121 because 0x100 does not count as one. 0x09 already has 0x08 set and stays.
    struct Case { uint32_t file, stored; } cases[] = {{0x01, 0x21}, {0x09, 0x09}, {0x00, 0x20}, {0x101, 0x121}, {0x38, 0x38}};
    for (const auto& c : cases) {
        LoadInstallOptions(Put("f.opt", OptionsFile({}, {}, c.file)), "s");
        ASSERT_EQ(InstallSets().size(), 1u);
        EXPECT_EQ(InstallSets()[0]->Options.Flags, c.stored) << c.file;
    }
}

TEST_F(InstallOptionsTest, ListsSortByteWiseAndKeepArrivalOrderOfEquals) {
    LoadInstallOptions(Put("f.opt", OptionsFile({{"TXT", "a", "1"}, {"doc", "b", "2"}, {"BMP", "c", "3"},
                                                 {"DOC", "d", "4"}, {"TXT", "e", "5"}},
                                                {{"VIEW", "v"}, {"APP", "a"}}, 0x11)),
                       "s");
    const auto& o = InstallSets()[0]->Options;
    std::vector<std::string> got;
    for (auto& a : o.Associations) got.push_back(a.Extension + a.ProgramName);
    // Capital letters come before small ones in byte order, so "doc" lands behind "TXT" and apart
    // from "DOC". The two TXT entries stay in the order a, e.
    EXPECT_EQ(got, (std::vector<std::string>{"BMPc", "DOCd", "TXTa", "TXTe", "docb"}));
    ASSERT_EQ(o.ProgramItems.size(), 2u);
    EXPECT_EQ(o.ProgramItems[0].ProgramName, "APP");
}

TEST_F(InstallOptionsTest, NamesMatchIgnoringCaseAndAReloadReplaces) {
    LoadInstallOptions(Put("a.opt", OptionsFile({}, {}, 0x11, 1, "C:\\ERST")), "Other");
    LoadInstallOptions(Put("b.opt", OptionsFile({}, {}, 0x11, 1, "C:\\EINS")), "Setup");
    EXPECT_EQ(FindInstallSet(std::string("SETUP")), 1);
    // A set whose installation runs keeps it; once done, a reload replaces it.
    InstallSets()[1]->Busy = 1;
    LoadInstallOptions(Put("c.opt", OptionsFile({}, {}, 0x11, 1, "C:\\ZWEI")), "setup");
    EXPECT_EQ(InstallSets()[1]->Options.TargetFolder, "C:\\EINS");
    InstallSets()[1]->Busy = 0;
    LoadInstallOptions(Put("c.opt", OptionsFile({}, {}, 0x11, 1, "C:\\ZWEI")), "setup");
    // The reload took over the old entry under another spelling of its name, at the same index.
    ASSERT_EQ(InstallSets().size(), 2u);
    EXPECT_EQ(InstallSets()[1]->Options.TargetFolder, "C:\\ZWEI");
    EXPECT_EQ(InstallSets()[1]->SourcePath, "C:\\c.opt");
    EXPECT_EQ(FindInstallSet(std::string("nix")), -1);
}

TEST_F(InstallOptionsTest, LaterVersionGivesDefaults) {
    // The length 3 is given because the text holds a zero byte, at which a plain literal would
    // end. What follows is a complete version 1 file, and none of its values may show up in the
    // options.
    LoadInstallOptions(Put("v.opt", std::string("\x02\x01\x00", 3) + OptionsFile({}, {}, 1)), "v");
    ASSERT_EQ(InstallSets().size(), 1u);
    const auto& o = InstallSets()[0]->Options;
    EXPECT_EQ(o.Version, 2);
    EXPECT_EQ(o.TargetFolder, "C:\\TEST");
    EXPECT_EQ(o.GroupName, "Programmgruppe");
    EXPECT_EQ(o.Flags, 17u);
    EXPECT_EQ(o.CreateGroup, 1);
    EXPECT_TRUE(o.Associations.empty());
    EXPECT_TRUE(o.ProgramItems.empty());
}

TEST_F(InstallOptionsTest, NegativeCountIsEmptyAndReadingGoesOn) {
    Bytes f;
    // Counts are signed 16-bit values: 0xFFFF is -1 and 0x8000 is -32768. Such a list has no
    // entries in the file, so the next field follows its count at once, and the target folder is
    // found only if that is kept.
    f.u8(0).u16(0xFFFF).u16(0x8000).u16(0xFFFF).u16(0).u32(5).str("S").str("D:\\Z").str("").u16(0).str("G").str("").u16(0).u32(0x10);
    for (int i = 0; i < 24; ++i) f.u8(0);
    LoadInstallOptions(Put("n.opt", f.b), "n");
    ASSERT_EQ(InstallSets().size(), 1u);
    const auto& o = InstallSets()[0]->Options;
    EXPECT_TRUE(o.Associations.empty());
    EXPECT_EQ(o.TargetFolder, "D:\\Z");
    EXPECT_EQ(o.CreateGroup, 0);
    EXPECT_EQ(o.Flags, 0x10u);
}

TEST_F(InstallOptionsTest, TruncatedOrOvercountedFilesAreNotLoaded) {
    const std::string good = OptionsFile({{"TXT", "a", "1"}}, {}, 0x11);
    std::string overcount = good;
    // Bytes 1 and 2 hold the association count, behind the version byte. 0x7FF0 is 32752, a
    // positive count the file has no data for.
    overcount[1] = char(0xF0);
    overcount[2] = char(0x7F);
    // The cuts remove the last reserved byte and, at 10 bytes, end the file between the length of
    // the second string and its text: 1 + 2 + 2 + 3 + 2.
    for (const std::string& bad : {good.substr(0, good.size() - 1), good.substr(0, 10), overcount, std::string()}) {
        LoadInstallOptions(Put("t.opt", bad), "t");
        EXPECT_TRUE(InstallSets().empty()) << bad.size();
    }
    LoadInstallOptions("C:\\missing.opt", "t");
    LoadInstallOptions("", "t");
    LoadInstallOptions("C:\\" + std::string(300, 'a'), "t");
    EXPECT_TRUE(InstallSets().empty());
}

TEST_F(InstallOptionsTest, UnusedFieldsSurviveReadWriteAndAssign) {
    const std::string bytes = OptionsFile({{"TXT", "a", "1"}, {"BMP", "b", "2"}}, {{"P", "T"}}, 0x21);
    TInstallOptionen o;
    {
        TFile f;
        ASSERT_TRUE(f.OpenNative(testenv::WriteFile("rw/in.opt", bytes).string(), TFile::ReadOnly));
        ASSERT_TRUE(o.Read(f));
    }
    // The copy is what gets written, so a field that Assign left out would be missing from the
    // file too.
    TInstallOptionen copy;
    copy.Assign(o);
    const fsys::path out = testenv::Root() / "rw" / "out.opt";
    {
        TFile f;
        ASSERT_TRUE(f.OpenNative(out.string(), TFile::WriteOnly | TFile::Create | TFile::Truncate));
        ASSERT_TRUE(copy.Write(f));
    }
    TInstallOptionen back;
    TFile f;
    ASSERT_TRUE(f.OpenNative(out.string(), TFile::ReadOnly));
    ASSERT_TRUE(back.Read(f));
    EXPECT_EQ(back.Numbers, (std::vector<int32_t>{7, -2}));
    EXPECT_EQ(back.DiskSize, 2880u);
    EXPECT_EQ(back.SourceRoot, "B:\\");
    EXPECT_EQ(back.SpareText1, "spare1");
    EXPECT_EQ(back.SpareText2, "spare2");
    EXPECT_EQ(back.SpareWord, 9);
    EXPECT_EQ(back.Reserved[23], 24);
    ASSERT_EQ(back.SourcePaths.size(), 1u);
    EXPECT_EQ(back.SourcePaths[0].Text3, "Z");
    EXPECT_EQ(back.Associations[0].Extension, "BMP");
    // Written sorted, so the bytes differ from the input only in list order.
    EXPECT_EQ(fsys::file_size(out), bytes.size());
}

}  // namespace
