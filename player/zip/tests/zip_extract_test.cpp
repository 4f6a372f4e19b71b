#include <gtest/gtest.h>

#include <QProcess>

#include <sys/stat.h>

#include <cstdlib>
#include <ctime>
#include <fstream>
#include <map>
#include <sstream>

#include "RunProgram.h"
#include "TestEnv.h"
#include "zip/ZipExtract.h"
#include "fs/Path.h"
#include "text/Cp1252.h"

namespace fsys = std::filesystem;

namespace {

std::string Read(const fsys::path& p) {
    std::ifstream f(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(f), {});
}

// Every file below a folder: relative native name -> contents.
std::map<std::string, std::string> Tree(const fsys::path& root) {
    std::map<std::string, std::string> out;
    std::error_code ec;
    if (!fsys::exists(root, ec)) return out;
    for (auto it = fsys::recursive_directory_iterator(root); it != fsys::recursive_directory_iterator(); ++it)
        if (!it->is_directory()) out[fsys::relative(it->path(), root).string()] = Read(it->path());
    return out;
}

std::string RunTool(const std::string& program, const QStringList& args, int* exitCode = nullptr) {
    QProcess p;
    p.start(QString::fromStdString(program), args);
    testenv::WaitFinished(p, 60000);
    if (exitCode) *exitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    return p.readAllStandardError().toStdString() + p.readAllStandardOutput().toStdString();
}

class ZipExtractTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        setenv("TZ", "UTC", 1);
        tzset();
        fixtures = new fsys::path(testenv::MakeDir("zips"));
        const std::string script = std::string(QMV_SOURCE_DIR) + "/player/zip/tests/make_zip_fixtures.py";
        int code = -1;
        const std::string out = RunTool("python3", {QString::fromStdString(script), QString::fromStdString(fixtures->string())}, &code);
        ASSERT_EQ(code, 0) << out;
    }
    static fsys::path Zip(const std::string& name) { return *fixtures / name; }
    static std::string Win(const fsys::path& p) { return plat::ToWindowsPath(p); }
    fsys::path Fresh() {
        static int n = 0;
        return testenv::MakeDir("out" + std::to_string(++n));
    }
    static inline fsys::path* fixtures = nullptr;
};

struct Case {
    const char* what;
    const char* zip;
    bool keepPaths;
    bool overwrite;
    int32_t result;
    std::map<std::string, std::string> after;  // the whole target afterwards
    std::string rejected = "";
    std::map<std::string, std::string> before = {};
};

const std::string kBig = [] {
    std::string s(300000, '\0');
    for (size_t i = 0; i < s.size(); ++i) s[i] = char((i * 7 + i / 251) & 0xFF);
    return s;
}();

std::vector<Case> Cases() {
    const std::string readme = [] {
        std::string s;
        for (int i = 0; i < 50; ++i) s += "Hallo Welt\n";
        return s;
    }();
    return {
        {"flat, second overwrites", "flat.zip", false, true, 0, {{"a.txt", "second"}}},
        {"flat, first stays", "flat.zip", false, false, 0, {{"a.txt", "first"}}},
        {"nested folders", "nested.zip", true, true, 0, {{"docs/sub/a.txt", "tief\n"}, {"docs/b.txt", std::string(5000, 'b')}}},
        {"all present, overwrite off", "stored.zip", true, false, 0,
         {{"eins.txt", "x"}, {"zwei.txt", "y"}, {"drei.txt", "z"}}, "",
         {{"eins.txt", "x"}, {"zwei.txt", "y"}, {"drei.txt", "z"}}},
        {"old files replaced", "stored.zip", true, true, 0,
         {{"eins.txt", std::string(100, '1')}, {"zwei.txt", std::string(100, '2')}, {"drei.txt", std::string(100, '3')}},
         "", {{"eins.txt", "x"}, {"drei.txt", "z"}}},
        {"method 6 keeps earlier entries", "implode.zip", true, true, -107, {{"eins.txt", std::string(100, '1')}}},
        {"good", "good.zip", true, true, 0,
         {{"readme.txt", readme}, {"bilder/logo.bin", kBig}, {"bilder/leer.txt", ""}, {"disk1/SETUP.EXE", "MZ"}, {"disk1/setup", "#!/bin/sh\n"}}},
        {"empty entries", "empty_entries.zip", true, true, 0, {{"leer1.txt", ""}, {"leer2.txt", ""}}},
        {"names", "names.zip", true, true, 0,
         {{"Gr\xC3\xB6\xC3\x9F" "e.txt", "utf8 flag"}, {"\xC3\x9C" "bung.txt", "unicode field"}, {"\xC3\x84rger.txt", "cp1252"}}},
        {"../x", "unsafe0.zip", true, true, -202, {}, "../x"},
        {"/x", "unsafe1.zip", true, true, -202, {}, "/x"},
        {"C:\\x", "unsafe2.zip", true, true, -202, {}, "C:\\x"},
        {"a/../../x", "unsafe3.zip", true, true, -202, {}, "a/../../x"},
        {"a/../../x flat is x", "unsafe3.zip", false, true, 0, {{"ok.txt", "ok"}, {"x", "evil"}}},
        {"300 characters", "unsafe4.zip", true, true, -202, {}, "d/" + std::string(300, 'n')},
        {"..\\x", "unsafe5.zip", true, true, -202, {}, "..\\x"},
        {"a\\..\\..\\x", "unsafe6.zip", true, true, -202, {}, "a\\..\\..\\x"},
        {"unicode field ../x", "unicode_unsafe.zip", true, true, -202, {}, "../x"},
        {"zip -y link", "link.zip", true, true, -202, {}, "link"},
        {"a file, then a folder of its name", "clash.zip", true, true, -202, {}, "clash/inner.txt"},
        {"a folder, then a file of its name", "clash_reversed.zip", true, true, -202, {}, "clash"},
        {"a file and a folder of one name but for case", "clash_case.zip", true, true, -202, {}, "tief/./CLASH/inner.txt"},
        {"a folder where the target holds a file", "inner.zip", true, true, -202, {{"sub", "a file"}}, "Sub/inner.txt",
         {{"sub", "a file"}}},
        {"a file and a folder of one name, flat", "clash.zip", false, true, 0,
         {{"ok.txt", "ok"}, {"clash", "file"}, {"inner.txt", "inner"}}},
        {"flipped byte", "flipped.zip", true, true, -105, {{"ok.txt", "ok"}}},
        {"truncated", "truncated.zip", true, true, -200, {}},
        {"missing archive", "fehlt.zip", true, true, -200, {}},
    };
}

TEST_F(ZipExtractTest, ResultsTargetsAndMessages) {
    const std::string tool = std::string(QMV_BINARY_DIR) + "/bin/qmvunzip/qmvunzip";
    for (const Case& c : Cases()) {
        for (const bool viaTool : {false, true}) {
            SCOPED_TRACE(std::string(c.what) + (viaTool ? " (qmvunzip)" : ""));
            const fsys::path parent = Fresh();
            const fsys::path target = parent / "ziel";
            for (const auto& [name, data] : c.before) testenv::WriteFile(fsys::relative(target / name, testenv::Root()), data);
            TUnzipRun run;
            int32_t result = 0;
            std::string message;
            if (!viaTool) {
                result = ExtractZipArchive(Win(Zip(c.zip)), Win(target), c.keepPaths, c.overwrite, &run);
                EXPECT_EQ(result, c.result);
                message = plat::Cp1252ToUtf8(UnzipResultMessage(result, run.RejectedEntry));
                if (c.result == -202) { EXPECT_EQ(run.RejectedEntry, c.rejected); }
            } else {
                QStringList args;
                if (!c.keepPaths) args << "--flat";
                if (!c.overwrite) args << "--keep-existing";
                args << QString::fromStdString(Zip(c.zip).string()) << QString::fromStdString(target.string());
                int code = -1;
                message = RunTool(tool, args, &code);
                EXPECT_EQ(code, c.result == 0 ? 0 : 1);
                ASSERT_FALSE(message.empty());
                message.pop_back();
                // A failure is one line naming the file at fault before the message.
                if (c.result != 0) {
                    EXPECT_EQ(message.find('\n'), std::string::npos);
                    EXPECT_EQ(message.rfind("qmvunzip: /", 0), 0u) << message;
                    const std::string text = plat::Cp1252ToUtf8(UnzipResultMessage(c.result, c.rejected));
                    ASSERT_GE(message.size(), text.size());
                    message.erase(0, message.size() - text.size());
                }
            }
            EXPECT_EQ(message, plat::Cp1252ToUtf8(UnzipResultMessage(c.result, c.rejected)));
            EXPECT_EQ(Tree(target), c.after);
            // Nothing beside the target.
            for (const auto& e : fsys::directory_iterator(parent)) EXPECT_EQ(e.path(), target);
        }
    }
    EXPECT_EQ(Tree(*fixtures / "..").count("x"), 0u);
}

TEST_F(ZipExtractTest, MessagesByResult) {
    struct M {
        int32_t result;
        const char* start;
    } cases[] = {{0, "Der Entpackvorgang wurde ordnungsgem"}, {-201, "Der Entpackvorgang wurde abgebrochen!"},
                 {-107, "Die zum Erstellen"}, {-200, "W\xE4hrend"}, {-104, "W\xE4hrend"}, {-1, "W\xE4hrend"},
                 {-105, "W\xE4hrend"}};
    for (const M& m : cases) EXPECT_EQ(UnzipResultMessage(m.result).rfind(m.start, 0), 0u) << m.result;
    EXPECT_EQ(UnzipResultMessage(-202, "../x"),
              "Das ZIP-Archiv enth\xE4lt den unzul\xE4ssigen Eintrag \x84../x\x93 und wurde nicht entpackt.");
}

// Failures whose cause lies in the archive name the archive and say why.
TEST_F(ZipExtractTest, CausesOfTheArchive) {
    const std::string damaged = "Das ZIP-Archiv ist besch\xE4" "digt.";
    struct C {
        const char* zip;
        int32_t result;
        std::string cause;
        std::map<std::string, std::string> after;
    } cases[] = {
        {"encrypted.zip", -200, "Das ZIP-Archiv enth\xE4lt den verschl\xFCsselten Eintrag \x84geheim.txt\x93.",
         {{"offen.txt", "offen"}}},
        {"empty.zip", -200, "Das ZIP-Archiv ist leer.", {}},
        {"empty_comment.zip", -200, "Das ZIP-Archiv ist leer.", {}},
        {"truncated.zip", -200, "Die Datei ist kein ZIP-Archiv oder besch\xE4" "digt.", {}},
        {"flipped.zip", -105, damaged, {{"ok.txt", "ok"}}},
    };
    for (const C& c : cases) {
        SCOPED_TRACE(c.zip);
        const fsys::path target = Fresh() / "ziel";
        TUnzipRun run;
        EXPECT_EQ(ExtractZipArchive(Win(Zip(c.zip)), Win(target), true, true, &run), c.result);
        EXPECT_EQ(run.FailedPath, Win(Zip(c.zip)));
        EXPECT_EQ(run.Cause, c.cause);
        EXPECT_EQ(Tree(target), c.after);
    }
    // An end record whose comment is missing is no archive.
    const fsys::path fake = Fresh() / "fake.zip";
    testenv::WriteFile(fsys::relative(fake, testenv::Root()), std::string("PK\x05\x06", 4) + std::string(16, '\0') + std::string("\x05\0", 2));
    TUnzipRun run;
    EXPECT_EQ(ExtractZipArchive(Win(fake), Win(fake.parent_path() / "ziel"), true, true, &run), -200);
    EXPECT_EQ(run.Cause, "Die Datei ist kein ZIP-Archiv oder besch\xE4" "digt.");
}

TEST_F(ZipExtractTest, GoodArchivesEqualUnzipAndZipinfoTimes) {
    for (const char* zip : {"good.zip", "nested.zip", "names.zip", "stored.zip", "zip64.zip"}) {
        SCOPED_TRACE(zip);
        const fsys::path ours = Fresh(), theirs = Fresh();
        ASSERT_EQ(ExtractZipArchive(Win(Zip(zip)), Win(ours), true, true), 0);
        int code = -1;
        RunTool("unzip", {"-qo", QString::fromStdString(Zip(zip).string()), "-d", QString::fromStdString(theirs.string())}, &code);
        if (std::string(zip) == "names.zip") continue;  // unzip keeps the 1252 byte raw
        ASSERT_EQ(code, 0);
        EXPECT_EQ(Tree(ours), Tree(theirs));
        // zipinfo -T: "yyyymmdd.hhmmss" in the seventh column, the name last.
        const std::string listing = RunTool("zipinfo", {"-T", QString::fromStdString(Zip(zip).string())});
        std::istringstream lines(listing);
        std::string line;
        int checked = 0;
        while (std::getline(lines, line)) {
            std::istringstream w(line);
            std::string perms, ver, sys, size, kind, method, stamp, name;
            if (!(w >> perms >> ver >> sys >> size >> kind >> method >> stamp >> name) || stamp.size() != 15) continue;
            if (name.back() == '/') continue;
            std::tm tm{};
            tm.tm_year = std::stoi(stamp.substr(0, 4)) - 1900;
            tm.tm_mon = std::stoi(stamp.substr(4, 2)) - 1;
            tm.tm_mday = std::stoi(stamp.substr(6, 2));
            tm.tm_hour = std::stoi(stamp.substr(9, 2));
            tm.tm_min = std::stoi(stamp.substr(11, 2));
            tm.tm_sec = std::stoi(stamp.substr(13, 2));
            struct stat st{};
            ASSERT_EQ(::stat((ours / name).c_str(), &st), 0) << name;
            EXPECT_EQ(int64_t(st.st_mtime), int64_t(timegm(&tm))) << name;
            ++checked;
        }
        EXPECT_GT(checked, 0);
    }
}

TEST_F(ZipExtractTest, ProgressAndEscape) {
    using Step = std::pair<int64_t, int64_t>;
    std::vector<Step> steps;
    TUnzipRun run;
    run.Progress = [&](int64_t total, int64_t step) { steps.push_back({total, step}); };
    const fsys::path target = Fresh();
    ASSERT_EQ(ExtractZipArchive(Win(Zip("stored.zip")), Win(target), true, true, &run), 0);
    EXPECT_EQ(steps, (std::vector<Step>{{-1, -1}, {300, 100}, {300, 100}, {300, 100}, {-2, -2}}));

    int asked = 0;
    TUnzipRun cancel;
    cancel.EscapeDown = [&] { return ++asked == 2; };
    const fsys::path t2 = Fresh();
    EXPECT_EQ(ExtractZipArchive(Win(Zip("big.zip")), Win(t2), true, true, &cancel), -201);
    // The block being written when Escape came stays.
    EXPECT_EQ(fsys::file_size(t2 / "gross.bin"), 2u * 8192u);
    // Over a file that was there, Escape amid the entry leaves that file.
    { std::ofstream(t2 / "gross.bin", std::ios::trunc) << "alt"; }
    asked = 0;
    EXPECT_EQ(ExtractZipArchive(Win(Zip("big.zip")), Win(t2), true, true, &cancel), -201);
    EXPECT_EQ(Read(t2 / "gross.bin"), "alt");
    EXPECT_EQ(std::distance(fsys::directory_iterator(t2), {}), 1);

    // A target typed with a trailing backslash gives the same paths.
    const fsys::path t3 = Fresh();
    ASSERT_EQ(ExtractZipArchive(Win(Zip("nested.zip")), Win(t3) + "\\", true, true), 0);
    EXPECT_EQ(Read(t3 / "docs" / "sub" / "a.txt"), "tief\n");
}

TEST_F(ZipExtractTest, LinksInTheTargetAreNotFollowed) {
    const fsys::path target = Fresh();
    const fsys::path outside = Fresh();
    fsys::create_symlink(outside, target / "docs");
    EXPECT_EQ(ExtractZipArchive(Win(Zip("nested.zip")), Win(target), true, true), -202);
    EXPECT_TRUE(fsys::is_empty(outside));
    fsys::create_symlink(outside / "victim.txt", target / "a.txt");
    EXPECT_NE(ExtractZipArchive(Win(Zip("flat.zip")), Win(target), false, true), 0);
    EXPECT_FALSE(fsys::exists(outside / "victim.txt"));
}

TEST(ZipHelpers, MakePathFolders) {
    const fsys::path root = testenv::MakeDir("folders");
    const std::string win = plat::ToWindowsPath(root);
    EXPECT_TRUE(MakePathFolders(win + "\\a\\b\\datei.txt"));
    EXPECT_TRUE(fsys::is_directory(root / "a" / "b"));
    EXPECT_FALSE(fsys::exists(root / "a" / "b" / "datei.txt"));
}

}  // namespace
