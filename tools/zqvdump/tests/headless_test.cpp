// Reading books needs no window system: this process makes no application
// object, and zqvdump runs with neither QT_QPA_PLATFORM nor DISPLAY set.
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>
#include <fcntl.h>

#include <QCoreApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

#include "BookDump.h"
#include "TestEnv.h"
#include "bookdesc/BookDescription.h"
#include "core/BookStruct.h"

// Builds a small book whose page actions carry print settings, then reads it in two ways without a
// display: in this process through TBookStruct, and in a child process running zqvdump, whose JSON
// output is parsed. The display variables are removed before the first test, and the child is
// handed this process's environment, so both readings run under the same condition. The second
// test also runs zqvdump over the stored corpus and, where it exists, the demo book.
extern char** environ;

namespace {

namespace fs = std::filesystem;

// GoogleTest runs SetUp once before the first test and deletes the object itself, so nothing here
// may free it.
class NoDisplay : public ::testing::Environment {
public:
    void SetUp() override {
        unsetenv("QT_QPA_PLATFORM");
        unsetenv("DISPLAY");
        unsetenv("WAYLAND_DISPLAY");
    }
};
// The variable exists only so that its initializer registers the environment before main starts
// the tests.
const auto* const kNoDisplay = ::testing::AddGlobalTestEnvironment(new NoDisplay);

QJsonObject PrintSettings(const char* title, double margin) {
    return {{"ShowTitle", true}, {"PageTitle", title}, {"ShowPageNumber", true}, {"MarginLeft", margin},
            {"MarginTop", margin}, {"PictureFlags", 5}};
}

// A book whose page actions carry print settings, with a font file beside it.
std::string PrintBook() {
    // The two actions differ in title and margin (15 against 25), so settings read into the wrong
    // action show up as wrong values.
    const QJsonObject print{{"Code", 30}, {"Enabled", true}, {"Print", PrintSettings("Seite", 15)}};
    const QJsonObject text{{"Code", 22}, {"Enabled", true}, {"Text1", "liesmich.txt"}, {"Print", PrintSettings("Text", 25)}};
    const QJsonObject desc{
        {"version", "3.9"},
        {"options", QJsonObject{{"Title", "Druckbuch"}, {"Rect", QJsonArray{0, 0, 320, 200}}}},
        {"fonts", QJsonArray{QJsonObject{{"Face", "Eigene"}, {"DataHex", "00010203"}}}},
        {"pages", QJsonArray{QJsonObject{{"PageId", 1}, {"objects", QJsonArray{QJsonObject{{"Kind", "Schalter"}, {"Id", 7}}}},
                                         {"enter", QJsonArray{print, text}},
                                         {"leave", QJsonArray{text}}},
                             QJsonObject{{"PageId", 2}, {"enter", QJsonArray{text}}}}},
    };
    TDescribedBook described;
    std::string error;
    // EXPECT rather than ASSERT, because ASSERT macros return without a value and this function
    // returns a string.
    EXPECT_TRUE(ReadBookDescription(desc, described, error)) << error;
    const std::string path = (testenv::MakeDir("books") / "druck.zqv").string();
    EXPECT_TRUE(WriteBookFiles(described.Book, path, described.Major, described.Minor, &error)) << error;
    return path;
}

// Runs zqvdump on a book in the environment of this process; its exit status
// (-1 for a signal) and what it printed.
int RunZqvdump(const std::string& book, std::string& out) {
    // A spawn that fails gives -2, apart from the -1 for a signal; `out` is then left as it was.
    const fs::path outFile = testenv::MakeDir("dump") / "out.json";
    const std::string program = QMV_BINARY_DIR "/bin/zqvdump/zqvdump";
    std::vector<char*> args{const_cast<char*>(program.c_str()), const_cast<char*>(book.c_str()), nullptr};
    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    // Only descriptor 1 goes to the file; error output stays with the test's own. A file also
    // needs no draining while the child runs, as a pipe would.
    posix_spawn_file_actions_addopen(&fa, 1, outFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    pid_t pid = 0;
    const int rc = posix_spawn(&pid, program.c_str(), &fa, nullptr, args.data(), environ);
    posix_spawn_file_actions_destroy(&fa);
    if (rc != 0) return -2;
    int status = 0;
    // The output is read only after the child has ended, so the file is complete.
    waitpid(pid, &status, 0);
    std::ifstream in(outFile, std::ios::binary);
    out.assign(std::istreambuf_iterator<char>(in), {});
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST(ReadingWithoutDisplay, BookWithPrintSettings) {
    ASSERT_EQ(QCoreApplication::instance(), nullptr);
    const std::string path = PrintBook();
    TBookStruct book;
    ASSERT_TRUE(book.OpenRuntimeFile(path, true));
    ASSERT_TRUE(book.LoadPageRecord(0));
    const TObjectManager& page = *book.PageManager;
    ASSERT_TRUE(page.EnterActions[0].PrintInfo);
    EXPECT_EQ(page.EnterActions[0].PrintInfo->PageTitle, "Seite");
    EXPECT_EQ(page.EnterActions[0].PrintInfo->MarginLeft, 15.0);
    ASSERT_TRUE(page.EnterActions[1].PrintInfo);
    EXPECT_EQ(page.EnterActions[1].PrintInfo->MarginTop, 25.0);
    EXPECT_EQ(page.EnterActions[1].PrintInfo->TitleFontData.PointSize, 100);
    ASSERT_TRUE(page.LeaveActions[0].PrintInfo);
    // Copies of the settings (queued actions, print paths) need no fonts either.
    TActionStruct copy(page.EnterActions[1]);
    ASSERT_TRUE(copy.PrintInfo);
    EXPECT_TRUE(copy.PrintInfo->SameSettings(*page.EnterActions[1].PrintInfo));
    ASSERT_TRUE(book.LoadPageRecord(1));
    // `page` still refers to the book's page manager, which now holds the second page; its first
    // enter action is the text one, hence "Text" instead of "Seite".
    EXPECT_EQ(page.EnterActions[0].PrintInfo->PageTitle, "Text");
}

TEST(ReadingWithoutDisplay, ZqvdumpPrintsEveryBook) {
    std::vector<std::string> books{PrintBook()};
    for (const auto& e : fs::directory_iterator(QMV_SOURCE_DIR "/fuzz/corpus/book_reader_fuzz"))
        if (e.path().extension() == ".zqv") books.push_back(e.path().string());
    const fs::path demo = QMV_BINARY_DIR "/examples/demo.zqv";
    if (fs::exists(demo)) books.push_back(demo.string());
    // PrintBook supplies one, so at least two must come from the corpus and the demo; an empty
    // corpus cannot pass unnoticed.
    ASSERT_GE(books.size(), 3u);
    for (const std::string& b : books) {
        SCOPED_TRACE(b);
        std::string out;
        ASSERT_EQ(RunZqvdump(b, out), 0);
        const QJsonObject dump = QJsonDocument::fromJson(QByteArray::fromStdString(out)).object();
        EXPECT_FALSE(dump.contains("error"));
        // Output that is not JSON parses to an empty object, which passes the check for "error"
        // but fails here.
        EXPECT_FALSE(dump["pages"].toArray().isEmpty());
    }
}

}  // namespace
