// SETUP.DAT walks over archives assembled from the archive layout.
#include <gtest/gtest.h>

#include <cstdio>

#include "setupformats/Lzss.h"
#include "setupformats/SetupArchive.h"

namespace {

// Assembles an archive: total size, folder count, then for each folder its file count, its name
// and its files, each a name followed by a packed member.
struct Bytes {
    std::string b;
    Bytes& u16(uint16_t v) { b += char(v); b += char(v >> 8); return *this; }
    Bytes& u32(uint32_t v) { return u16(uint16_t(v)).u16(uint16_t(v >> 16)); }
    Bytes& str(const std::string& s) { u16(uint16_t(s.size())); b += s; return *this; }
    Bytes& member(uint32_t usize, uint32_t csize, const std::string& data) {
        u32(kLzssMagic);
        for (int i = 0; i < 6; ++i) u32(1);
        u32(usize).u32(csize);
        b += data;
        return *this;
    }
};

SetupWalk Walk(const std::string& bytes, TSetupArchive& a, std::string* bad = nullptr) {
    std::FILE* f = fmemopen(const_cast<char*>(bytes.data()), bytes.size(), "rb");
    const SetupWalk w = WalkSetupArchive(f, a, bad);
    std::fclose(f);
    return w;
}

TEST(SetupArchive, WalksFoldersAndMembers) {
    Bytes b;
    // 11 is the sum of the unpacked sizes 3, 0 and 8.
    b.u32(11).u16(2);
    b.u16(2).str("").str("A.TXT").member(3, 4, "\x07" "abc").str("E.TXT").member(0, 0, "");
    b.u16(1).str(" \\Bin\\ ").str("V.EXE").member(8, 9, "\xFF" "12345678");
    TSetupArchive a;
    ASSERT_EQ(Walk(b.b, a), SetupWalk::Ok);
    EXPECT_EQ(a.Total, 11u);
    ASSERT_EQ(a.Folders.size(), 2u);
    EXPECT_EQ(a.Folders[0].Files[1].Name, "E.TXT");
    EXPECT_EQ(a.Folders[1].Files[0].UncompressedSize, 8u);
    EXPECT_EQ(TrimFolderName(a.Folders[1].Name), "Bin");
    // Offset is where the member's header starts: total 4, folder count 2, file count 2, empty
    // folder name 2, file name 2 + 5, so 17.
    EXPECT_EQ(a.Folders[0].Files[0].Offset, 4 + 2 + 2 + 2 + 2 + 5);
}

TEST(SetupArchive, CountsFromTheHighHalfReadAsNone) {
    TSetupArchive a;
    ASSERT_EQ(Walk(Bytes().u32(0).u16(0x8000).b, a), SetupWalk::Ok);
    EXPECT_TRUE(a.Folders.empty());
    // A folder count of -1 gives an empty archive, whatever bytes follow it.
    ASSERT_EQ(Walk(Bytes().u32(0).u16(0xFFFF).u16(1).str("").b, a), SetupWalk::Ok);
    EXPECT_TRUE(a.Folders.empty());
    // A file count of -1 and one of 0: both folders are listed, with no files.
    ASSERT_EQ(Walk(Bytes().u32(0).u16(2).u16(0xFFFF).str("A").u16(0).str("B").b, a), SetupWalk::Ok);
    ASSERT_EQ(a.Folders.size(), 2u);
    EXPECT_TRUE(a.Folders[0].Files.empty());
    EXPECT_EQ(a.Folders[1].Name, "B");
}

TEST(SetupArchive, DamageIsFoundBeforeAnythingIsWritten) {
    // A correct start up to the point where the member of the only file begins, so the cases that
    // use it go wrong just in the member.
    const std::string head = Bytes().u32(3).u16(1).u16(1).str("").str("A").b;
    // The bad magic is padded to the full 36-byte header, so nothing but the magic is wrong. A
    // size of 0x7FFFFFFF can be refused without unpacking: a match gives at most 18 bytes for 2
    // bytes and a control bit, so 4 packed bytes cannot reach it.
    struct Case {
        const char* what;
        std::string bytes;
    } cases[] = {
        {"short header", "\x03\x00"},
        {"bad magic", head + Bytes().u32(0x12345678).u32(0).b + std::string(28, '\0')},
        {"data missing", head + Bytes().member(3, 4, "\x07" "a").b},
        {"file count too big", Bytes().u32(3).u16(1).u16(0x7000).str("").b},
        {"folder count too big", Bytes().u32(3).u16(5).u16(0).str("").b},
        {"name longer than the file", Bytes().u32(3).u16(1).u16(1).str("").u16(500).b + "ab"},
        {"size beyond any stream", head + Bytes().member(0x7FFFFFFF, 4, "\x07" "abc").b},
    };
    for (const auto& c : cases) {
        TSetupArchive a;
        EXPECT_EQ(Walk(c.bytes, a), SetupWalk::Damaged) << c.what;
    }
    TSetupArchive a;
    EXPECT_EQ(Walk(Bytes().u32(0).u16(0xFFFF).b, a), SetupWalk::Ok);
    EXPECT_TRUE(a.Folders.empty());
}

TEST(SetupArchive, NamesOutsideTheTargetAreRefused) {
    // Folder and file names follow different rules: an empty folder or one with outer backslashes
    // is accepted, an empty file name or one with a leading backslash is refused. A blank does not
    // hide a parent step: a\.. \b counts as going up.
    struct Case {
        std::string folder, file;
        bool safe;
    } cases[] = {
        {"", "A.TXT", true},         {"\\Bin\\", "X", true},       {"sub\\deep", "a\\b.txt", true},
        {"..", "A", false},          {"a\\..\\..", "A", false},    {"", "..\\A", false},
        {"", "C:\\WIN\\A", false},   {"", "\\ROOT.TXT", false},    {"D:", "A", false},
        {"", "/etc/passwd", false},  {"", "", false},              {"", "a\\.. \\b", false},
        {"", "x\ny", false},         {"/abs", "A", false},
    };
    for (const auto& c : cases) {
        Bytes b;
        b.u32(1).u16(1).u16(1).str(c.folder).str(c.file).member(1, 2, "\x01" "z");
        TSetupArchive a;
        std::string bad;
        const SetupWalk w = Walk(b.b, a, &bad);
        EXPECT_EQ(w, c.safe ? SetupWalk::Ok : SetupWalk::BadName) << c.folder << " | " << c.file;
        if (!c.safe) {
            // The refused text comes back as it stands in the archive, not as a joined path.
            EXPECT_TRUE(bad == c.folder || bad == c.file);
        }
    }
}

}  // namespace
