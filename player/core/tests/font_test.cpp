// The font file: entries, which fonts get registered, removal, bad sizes.
#include <gtest/gtest.h>

#include <QFontDatabase>
#include <QStringList>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "ByteFixture.h"
#include "core/BookWriter.h"
#include "core/FontManager.h"
#include "testing/TestEnv.h"

namespace {

// Feeds small font files to a TFontManager and checks which entries it keeps, which font data it
// hands to its installer and when it takes the fonts back. Recorder plays the installer in the
// loading cases, so they register nothing with Qt. Its two callbacks capture this and the manager
// calls Remove later on, so the Recorder has to be declared before the manager and outlive it. The
// last case sets no installer and asks QFontDatabase itself.
struct Recorder {
    std::vector<std::string> added;
    std::vector<int> removed;
    TFontInstaller Installer() {
        TFontInstaller i;
        i.Add = [this](const std::string& bytes) {
            added.push_back(bytes);
            // The handle is the count after the push, so the first font gets 1; the check on
            // removed further down relies on that.
            return int(added.size());
        };
        i.Remove = [this](int h) { removed.push_back(h); };
        return i;
    }
};

// The length before the data is taken from the data itself, so a file with a wrong length or count
// cannot be made here; the cases for bad sizes write their bytes by hand.
Bytes FontFile(std::initializer_list<std::pair<std::string, std::string>> fonts) {
    Bytes b;
    b.i32(0x02D5C7C7).i32(int64_t(fonts.size()));
    for (auto& [face, data] : fonts) b.str("info").str("C:\\TEMP\\QMV1.TMP").str(face).i32(int64_t(data.size())).raw(data);
    return b;
}

TEST(Fonts, RegistersOnlyUnknownFacesWithData) {
    Recorder r;
    TFontManager fonts;
    fonts.SetInstaller(r.Installer());
    fonts.SystemFaces = {"arial", "\xE4rger"};
    // One entry of four reaches the installer. ARIAL equals the system's arial when case is
    // ignored, Leer has no data, and \xC4RGER equals \xE4rger, so the comparison has to fold
    // single-byte umlauts as well.
    auto f = OpenBytes(FontFile({{"Eigene", "DATA1"}, {"ARIAL", "DATA2"}, {"Leer", ""}, {"\xC4RGER", "D"}}).str());
    ASSERT_TRUE(fonts.Load(*f, true));
    ASSERT_EQ(fonts.Entries.size(), 4u);
    EXPECT_EQ(fonts.Entries[0].FaceName, "Eigene");
    EXPECT_EQ(fonts.Entries[0].FirstText, "info");
    EXPECT_EQ(fonts.Entries[0].TempFileName, "") << "the editor's temporary name is discarded";
    EXPECT_EQ(r.added, std::vector<std::string>{"DATA1"});
    EXPECT_EQ(fonts.Entries[1].RegisteredId, -1);
    EXPECT_EQ(fonts.Entries[2].RegisteredId, -1);

    auto again = OpenBytes(FontFile({{"Zweite", "X"}}).str());
    // Zweite is unknown to the system and has data, yet with false as second argument it is not
    // registered: added stays at one. The handle of the first load is given back all the same.
    ASSERT_TRUE(fonts.Load(*again, false));
    EXPECT_EQ(r.removed, std::vector<int>{1}) << "loading another file removes the first one's fonts";
    EXPECT_EQ(r.added.size(), 1u);
}

TEST(Fonts, BadFilesLeaveNoEntries) {
    // The refused files have, in order, another first number, a count of -1, a count of 100000
    // with no entries behind it, a data length of 1 << 30 with two bytes present, and a length of
    // -5. A count of 0 is a valid file.
    struct Case {
        std::string bytes;
        bool ok;
        size_t entries;
    } cases[] = {
        {Bytes().i32(0x02D5C7C8).i32(1).str(), false, 0},
        {Bytes().i32(0x02D5C7C7).i32(-1).str(), false, 0},
        {Bytes().i32(0x02D5C7C7).i32(100000).str(), false, 0},
        {Bytes().i32(0x02D5C7C7).i32(1).str("a").str("").str("F").i32(1 << 30).raw("xy").str(), false, 0},
        {Bytes().i32(0x02D5C7C7).i32(1).str("a").str("").str("F").i32(-5).str(), false, 0},
        {Bytes().i32(0x02D5C7C7).i32(0).str(), true, 0},
    };
    for (const Case& c : cases) {
        Recorder r;
        TFontManager fonts;
        fonts.SetInstaller(r.Installer());
        auto f = OpenBytes(c.bytes);
        EXPECT_EQ(fonts.Load(*f, true), c.ok);
        EXPECT_EQ(fonts.Entries.size(), c.entries);
        EXPECT_TRUE(r.added.empty());
    }
}

// A book opened by its native path finds its font file as a Windows-form
// name is found: the exact name first, else one equal to it ignoring case.
TEST(Fonts, FontFileBesideANativePath) {
    // Where no file matches, the expected result is still the book's name with the extension fdt,
    // so a caller may get a path that does not exist.
    const struct Case {
        const char* what;
        std::vector<std::string> files;
        std::string book, found;
    } cases[] = {
        {"exact name", {"buch.fdt", "BUCH.FDT"}, "buch.zqv", "buch.fdt"},
        {"capitals", {"BUCH.FDT"}, "buch.zqv", "BUCH.FDT"},
        {"book in capitals", {"buch.fdt"}, "BUCH.ZQV", "buch.fdt"},
        {"umlaut in another case", {"\xc3\x9c" "BER.FDT"}, "\xc3\xbc" "ber.zqv", "\xc3\x9c" "BER.FDT"},
        {"none", {"anders.fdt"}, "buch.zqv", "buch.fdt"},
        {"no extension", {"BUCH.fdt"}, "buch", "BUCH.fdt"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each round needs the directory without the files of the round before: a buch.fdt left
        // from the first case would win over BUCH.FDT in the second.
        const std::filesystem::path dir = testenv::MakeDir("font_file_native");
        for (const std::string& name : c.files) std::ofstream(dir / name) << "x";
        EXPECT_EQ(FontFileOfNative((dir / c.book).string()), (dir / c.found).string());
    }
}

TEST(Fonts, WriterMatchesFixture) {
    std::string path;
    auto f = NewFile(&path);
    TFontManager::Save({{"info", "Eigene", "DATA1"}}, *f);
    Bytes expected;
    // The empty string is the place of the temporary file name. Save is given none, but the field
    // must be there or a reader would lose its place.
    expected.i32(0x02D5C7C7).i32(1).str("info").str("").str("Eigene").i32(5).raw("DATA1");
    EXPECT_EQ(ReadBack(*f), expected.str());
}

TEST(Fonts, ApplicationFontsLiveWhileTheManagerDoes) {
    const char* candidates[] = {"/usr/share/fonts/truetype/dejavu/DejaVuSansMono-Bold.ttf",
                                "/usr/share/fonts/truetype/liberation/LiberationMono-Bold.ttf"};
    std::string data;
    for (const char* p : candidates) {
        std::ifstream in(p, std::ios::binary);
        if (in) {
            data.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
            break;
        }
    }
    if (data.empty()) GTEST_SKIP() << "no TrueType file of the installed font packages";
    auto f = OpenBytes(FontFile({{"Buchschrift", data}}).str());
    int handle = -1;
    {
        TFontManager fonts;
        ASSERT_TRUE(fonts.Load(*f, true));
        handle = fonts.Entries[0].RegisteredId;
        // An entry that was not registered has -1, for which the database knows no families; the
        // last check would then pass without proving anything.
        ASSERT_GE(handle, 0);
        EXPECT_FALSE(QFontDatabase::applicationFontFamilies(handle).isEmpty());
    }
    EXPECT_TRUE(QFontDatabase::applicationFontFamilies(handle).isEmpty());
}

}  // namespace
