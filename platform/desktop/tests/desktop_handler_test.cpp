/*
 * Exercises the way from a MIME type to a running program: the type from a file name, the default
 * desktop entry, its Exec line split into arguments, and the start of a process. The handler test
 * writes its own mimeapps.list and entries below XDG_CONFIG_HOME and XDG_DATA_HOME, so both
 * variables must be set before it runs.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>

#include "TestEnv.h"
#include "desktop/DesktopHandler.h"
#include "desktop/Process.h"

namespace fsys = std::filesystem;

namespace {

using Args = std::vector<std::string>;

// The path holds a space to show that it stays one argument wherever it is put in. Without a file
// code it is appended: "viewer 100%%" gives "100%" and then the path. A line that is blank, has an
// open quote or names no program gives nullopt.
TEST(ExecToArguments, DesktopEntryRules) {
    struct Case {
        const char* exec;
        std::optional<Args> want;
    } cases[] = {
        {"viewer %f", Args{"viewer", "/d/a b.txt"}},
        {"viewer --new %U --x", Args{"viewer", "--new", "/d/a b.txt", "--x"}},
        {"viewer --file=%u", Args{"viewer", "--file=/d/a b.txt"}},
        {"viewer %i %c %k %f", Args{"viewer", "/d/a b.txt"}},
        {"viewer 100%%", Args{"viewer", "100%", "/d/a b.txt"}},
        {"\"/opt/my app/run\" \"a \\\"q\\\" \\$x\" %F", Args{"/opt/my app/run", "a \"q\" $x", "/d/a b.txt"}},
        {"viewer", Args{"viewer", "/d/a b.txt"}},
        {"  ", std::nullopt},
        {"\"unclosed %f", std::nullopt},
        {"%f", std::nullopt},
    };
    for (const Case& c : cases) {
        const auto got = plat::ExecToArguments(c.exec, "/d/a b.txt");
        EXPECT_EQ(got, c.want) << c.exec;
    }
}

TEST(DesktopHandler, AsksTheDesktopsDefaultAndReadsItsEntry) {
    const fsys::path config = std::getenv("XDG_CONFIG_HOME");
    const fsys::path data = std::getenv("XDG_DATA_HOME");
    fsys::create_directories(config);
    // The id vendor-tool.desktop is looked up as vendor/tool.desktop, the dash standing for the
    // directory.
    fsys::create_directories(data / "applications" / "vendor");
    // The desktop accepts an entry only when its program exists.
    const fsys::path rec = testenv::WriteFile("bin/rec", "#!/bin/sh\n");
    fsys::permissions(rec, fsys::perms::owner_all);
    std::ofstream(config / "mimeapps.list") << "[Default Applications]\n"
                                               "text/x-qmv-a=qmvrec.desktop\n"
                                               "text/x-qmv-b=vendor-tool.desktop\n"
                                               "text/x-qmv-c=missing.desktop\n";
    // The file holds \s, the entry format's escape for a space, so the quoted text arrives as the
    // one argument "a b". The second Exec belongs to another section and must not be taken.
    std::ofstream(data / "applications" / "qmvrec.desktop")
        << "[Desktop Entry]\nType=Application\nName=Rec\nExec=" << rec.string()
        << " --title \"a\\sb\" --open %f\n[Desktop Action New]\nExec=wrong %f\n";
    std::ofstream(data / "applications" / "vendor" / "tool.desktop")
        << "[Desktop Entry]\nType=Application\nName=Tool\nExec=" << rec.string() << " %U\n";

    EXPECT_EQ(plat::DefaultDesktopEntry("text/x-qmv-a"), "qmvrec.desktop");
    EXPECT_EQ(plat::DesktopHandlerFor("text/x-qmv-a", "/x/doc.qa"),
              (Args{rec.string(), "--title", "a b", "--open", "/x/doc.qa"}));
    EXPECT_EQ(plat::DesktopHandlerFor("text/x-qmv-b", "/x/doc.qb"), (Args{rec.string(), "/x/doc.qb"}));
    EXPECT_EQ(plat::DesktopHandlerFor("text/x-qmv-c", "/x/doc"), std::nullopt);
    EXPECT_EQ(plat::DesktopHandlerFor("text/x-qmv-none", "/x/doc"), std::nullopt);
    // An id that climbs out of the applications directory finds nothing, which shows as an empty
    // path.
    EXPECT_EQ(plat::FindDesktopEntry("../qmvrec.desktop"), fsys::path());
}

TEST(DesktopHandler, MimeTypeByExtension) {
    EXPECT_EQ(plat::MimeTypeForFile("/a/b/Seite.HTML"), "text/html");
    EXPECT_EQ(plat::MimeTypeForFile("/a/b/bild.png"), "image/png");
    EXPECT_EQ(plat::MimeTypeForFile("/a/b/ohne"), "");
}

TEST(RunProcess, WaitsForTheProgramAndReportsStartFailures) {
    const fsys::path dir = testenv::MakeDir("proc");
    // The sleep delays out.txt, so the reads below succeed only if RunProcess waited for the
    // script to end.
    const fsys::path script = testenv::WriteFile("proc/write.sh", "#!/bin/sh\nsleep 0.2\npwd > out.txt\necho \"$1\" >> out.txt\n");
    fsys::permissions(script, fsys::perms::owner_all);
    // The single byte E4 is not valid UTF-8 by itself; the script must receive the letter as C3
    // A4.
    ASSERT_TRUE(plat::RunProcess(script, {"\xE4rger"}, dir, true));
    std::ifstream in(dir / "out.txt");
    std::string cwd, arg;
    std::getline(in, cwd);
    std::getline(in, arg);
    EXPECT_EQ(fsys::path(cwd), fsys::canonical(dir));
    EXPECT_EQ(arg, "\xC3\xA4rger");
    EXPECT_FALSE(plat::RunProcess(dir / "fehlt", {}, dir, true));
    EXPECT_FALSE(plat::RunProcess("qmv-no-such-program", {}, dir, false));
}

}  // namespace
