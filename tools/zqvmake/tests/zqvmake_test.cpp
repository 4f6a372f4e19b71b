// The zqvmake program as a user runs it: what it refuses (one message naming
// the place, exit 1, nothing written, the previous files intact), its command
// line, and the books it writes as zqvdump reads them.
#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QProcessEnvironment>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "RunProgram.h"
#include "TestEnv.h"

namespace {

namespace fs = std::filesystem;

const std::string kZqvmake = QMV_BINARY_DIR "/bin/zqvmake/zqvmake";
const std::string kZqvdump = QMV_BINARY_DIR "/bin/zqvdump/zqvdump";

using Outcome = testenv::ProgramOutcome;
using testenv::RunProgram;

std::string ReadAll(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

void Write(const fs::path& path, const std::string& bytes) {
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << bytes;
}

std::set<std::string> Listing(const fs::path& folder) {
    std::set<std::string> names;
    for (const auto& e : fs::recursive_directory_iterator(folder)) names.insert(fs::relative(e.path(), folder).string());
    return names;
}

QJsonObject Dump(const fs::path& book) {
    const Outcome r = RunProgram(kZqvdump, {QString::fromStdString(book.string())}, book.parent_path());
    EXPECT_EQ(r.code, 0) << r.err;
    return QJsonDocument::fromJson(QByteArray::fromStdString(r.out)).object();
}

// A small 24-bit BMP, 2x2 pixels.
std::string SmallBmp() {
    std::string b = "BM";
    auto le = [&](uint32_t v, int n) {
        for (int i = 0; i < n; ++i) b += char((v >> (8 * i)) & 0xFF);
    };
    le(54 + 16, 4), le(0, 4), le(54, 4);
    le(40, 4), le(2, 4), le(2, 4), le(1, 2), le(24, 2), le(0, 4), le(16, 4), le(2835, 4), le(2835, 4), le(0, 4), le(0, 4);
    b += std::string(16, '\x40');
    return b;
}

// Every description zqvmake cannot store as written: the message names the
// place (the included file's name for a fault in one), exit 1, and neither the
// book nor a database beside it is written; the previous files stay.
TEST(ZqvmakeProgram, RefusesWhatItCannotStore) {
    struct Case {
        const char* what;
        std::string desc;
        std::string message;  // after "zqvmake: ", up to the end of the line or of the text given
        std::string out = "o.zqv";
    };
    const std::string longKinds = "(kinds: 0 \"Text\", 1 \"Grafik\", 2 \"Video\"";
    std::string manyEntries = R"({"pages": [{"data": [)";
    for (int i = 0; i < 32768; ++i) manyEntries += std::string(i ? "," : "") + R"({"Id": 1, "Kind": 0})";
    manyEntries += "]}]}";
    const std::vector<Case> cases = {
        {"object without Kind", R"({"pages": [{"objects": [{"Id": 1}]}]})",
         "d.json: pages[0].objects[0].Kind: missing: every object names its kind " + longKinds},
        {"entry of objects no object", R"({"pages": [{"objects": [{"Kind": 0}, 5]}]})",
         "d.json: pages[0].objects[1]: an object expected, got 5\n"},
        {"pages an object", R"({"pages": {"PageId": 1}})", "d.json: pages: a list expected, got an object\n"},
        {"text outside 1252", R"({"pages": [{"Name": "Seite 中"}]})",
         "d.json: pages[0].Name: character U+4E2D is not in Windows-1252\n"},
        {"integer too large", R"({"pages": [{"PageId": 99999999999}]})",
         "d.json: pages[0].PageId: 99999999999 does not fit in 32 bits\n"},
        {"no integer", R"({"pages": [{"PageId": 1.5}]})", "d.json: pages[0].PageId: integer expected, got 1.5\n"},
        {"text longer than its field",
         R"({"pages": [{}, {"objects": [{"Kind": 0}, {"Kind": 0}, {"Kind": 0}, {"Kind": 0, "DataFieldName": "Beschreibung1234"}]}]})",
         "d.json: pages[1].objects[3].DataFieldName: at most 10 characters, got 16\n"},
        {"number for a text", R"({"pages": [{"objects": [{"Kind": "Text", "data": {"Text": 5}}]}]})",
         "d.json: pages[0].objects[0].data.Text: text expected, got 5\n"},
        {"top-level array", R"([{"pages": []}])", "d.json: a JSON object expected, got an array\n"},
        {"unknown kind name", R"({"pages": [{"objects": [{"Kind": "Picture"}]}]})",
         "d.json: pages[0].objects[0].Kind: unknown object kind Picture " + longKinds},
        {"the page's kind as an object's", R"({"pages": [{"objects": [{"Kind": 32767}]}]})",
         "d.json: pages[0].objects[0].Kind: no object kind 32767 " + longKinds},
        {"colour no number", R"({"options": {"Background": {"Color1": "blau"}}})",
         "d.json: options.Background.Color1: integer expected, got \"blau\"\n"},
        {"syntax error", "{\n  \"pages\": [\n    {\"Name\": \"x\",}\n  ]\n}",
         "d.json: line 3, column 19: object is missing after a comma\n"},
        {"unknown key", R"({"pages": [{"objects": [{"Kind": 6, "data": {"Capton": "x"}}]}]})",
         "d.json: pages[0].objects[0].data: unknown key \"Capton\"\n"},
        {"wrong type of a nested record", R"({"pages": [{"objects": [{"Kind": 0, "ToolTip": 5}]}]})",
         "d.json: pages[0].objects[0].ToolTip: an object expected, got 5\n"},
        {"button action field", R"({"pages": [{"objects": [{"Kind": 6, "data": {"actions": [{}, {"Enabled": "ja"}]}}]}]})",
         "d.json: pages[0].objects[0].data.actions[1].Enabled: true or false expected, got \"ja\"\n"},
        {"tracks without the CD type", R"({"pages": [{"objects": [{"Kind": "CD-Audio", "data": {"Tracks": [1]}}]}]})",
         "d.json: pages[0].objects[0].data.Tracks: only a record of DeviceType 6 (CD audio) stores tracks\n"},
        {"stored picture on a colour background", R"({"pages": [{"background": {"Kind": 2, "PictureBmp": "b.bmp"}}]})",
         "d.json: pages[0].background.PictureBmp: only a picture background (Kind 3 or 6) stores a picture\n"},
        {"stored picture and picture from file",
         R"({"pages": [{"background": {"Kind": 3, "Flags": 1, "PictureBmp": "b.bmp"}}]})",
         "d.json: pages[0].background.PictureBmp: a stored picture needs Flags without 0x1 (picture from FileName)\n"},
        {"tree picture beside the built-in pictures",
         R"({"pages": [{"objects": [{"Kind": 12, "data": {"ClosedBmp": "b.bmp"}}]}]})",
         "d.json: pages[0].objects[0].data.ClosedBmp: a stored picture needs Flags without 0x100 (built-in pictures) "
         "and 0x1000 (picture files)\n"},
        {"tree picture beside picture files",
         R"({"pages": [{"objects": [{"Kind": 12, "data": {"Flags": "0x1000", "OpenBmp": "b.bmp"}}]}]})",
         "d.json: pages[0].objects[0].data.OpenBmp: a stored picture needs Flags without 0x100 (built-in pictures) "
         "and 0x1000 (picture files)\n"},
        {"fault in an included file", R"({"pages": [{}], "include": ["seiten/mehr.json"]})",
         "seiten/mehr.json: pages[1].objects[0].Rect[2]: integer expected, got \"x\"\n"},
        {"included file no JSON", R"({"include": ["seiten/kaputt.json"]})",
         "seiten/kaputt.json: line 2, column 1: unterminated array\n"},
        {"included file missing", R"({"include": ["seiten/fehlt.json"]})",
         "d.json: include[0]: seiten/fehlt.json: No such file or directory\n"},
        {"more entries than a 16-bit count", manyEntries, "d.json: pages[0].data: at most 32767 entries\n"},
        {"database entry", R"({"databases": [{"Name": "tiere.dbd", "categories": [{"Name": "a", "Row": ["b", 7]}]}]})",
         "d.json: databases[0].categories[0].Row[1]: text expected, got 7\n"},
        {"database of an included file", R"({"include": ["seiten/db.json"]})",
         "seiten/db.json: databases[0].Name: a plain file name expected, got \"../tiere.dbd\"\n"},
        {"database names equal ignoring case",
         R"({"databases": [{"Name": "x.dbd"}, {"Name": "a.dbd"}, {"Name": "A.DBD"}]})",
         "d.json: databases[2].Name: \"A.DBD\" names the files of an earlier database (names are equal ignoring case)\n"},
        {"database of an included file named as one of the book's",
         R"({"databases": [{"Name": "tiere.dbd"}], "include": ["seiten/tiere2.json"]})",
         "seiten/tiere2.json: databases[0].Name: \"TIERE.dbd\" names the files of an earlier database"},
        {"an action's Strings with a repeated text",
         R"({"pages": [{"objects": [{"Kind": 6, "data": {"actions": [{"Code": 13, "Strings": ["a.exe", "a.exe"]}]}}]}]})",
         "d.json: pages[0].objects[0].data.actions[0].Strings[1]: the text of Strings[0] again (each text once)\n"},
        {"a key given twice", "{\n  \"pages\": [\n    {\"Name\": \"a\", \"Name\": \"b\"}\n  ]\n}",
         "d.json: line 3, column 19: key \"Name\" given twice in one object\n"},
        {"a key given twice, once escaped", R"({"pages": [{"objects": [{"Kind": 0, "K\u0069nd": 1}]}]})",
         "d.json: line 1, column 37: key \"Kind\" given twice in one object\n"},
        // Messages quote what the user wrote, escaped where it cannot be shown.
        {"a key holding NUL", R"({"options": {"Ti\u0000tle": "x"}})", "d.json: options: unknown key \"Ti\\u0000tle\"\n"},
        {"a key of a lone surrogate", R"({"options": {"\ud800": "x"}})", "d.json: options: unknown key \"\\ud800\"\n"},
        {"a key holding NUL given twice", R"({"pages": [{"N\u0000": 1, "N\u0000": 2}]})",
         "d.json: line 1, column 27: key \"N\\u0000\" given twice in one object\n"},
        {"a text holding a lone surrogate", R"({"options": {"Title": "a\ud800b"}})",
         "d.json: options.Title: lone surrogate \\ud800 is no character\n"},
        {"a lone surrogate shown", R"({"options": {"Background": {"Color1": "\udc00\n"}}})",
         "d.json: options.Background.Color1: integer expected, got \"\\udc00\\n\"\n"},
        {"an id above 2^53", R"({"pages": [{"PageId": 9007199254740993}]})",
         "d.json: pages[0].PageId: 9007199254740993 does not fit in 32 bits\n"},
        {"an id beyond 64 bits", R"({"pages": [{"PageId": 99999999999999999999}]})",
         "d.json: pages[0].PageId: 99999999999999999999 does not fit in 64 bits\n"},
        {"a fraction as written", R"({"pages": [{"PageId": 1.50}]})",
         "d.json: pages[0].PageId: integer expected, got 1.50\n"},
        {"a long number for a text", R"({"pages": [{"Name": 12345678901234567890}]})",
         "d.json: pages[0].Name: text expected, got 12345678901234567890\n"},
        {"a big number in a list", R"({"pages": [{"hidden": [1, 4294967296000]}]})",
         "d.json: pages[0].hidden[1]: 4294967296000 does not fit in 32 bits\n"},
        {"page actions a 2.5 book does not store", R"({"version": "2.5", "pages": [{"enter": []}]})",
         "d.json: pages[0].enter: a book of version 2.5 does not store it\n"},
        {"page database a 2.7 book does not store", R"({"version": "2.7", "pages": [{"database": {}}]})",
         "d.json: pages[0].database: a book of version 2.7 does not store it\n"},
        {"action texts a 3.2 book does not store",
         R"({"version": "3.2", "pages": [{"objects": [{"Kind": 6, "data": {"actions": [{"Code": 11, "Strings": ["a"]}]}}]}]})",
         "d.json: pages[0].objects[0].data.actions[0].Strings: a book of version 3.2 does not store it\n"},
        {"tab order a 3.1 book does not store", R"({"version": "3.1", "pages": [{"tabOrder": [1]}]})",
         "d.json: pages[0].tabOrder: a book of version 3.1 does not store it\n"},
        {"a version written as a number", R"({"version": 3.10, "pages": [{}]})",
         "d.json: version: \"MAJOR.MINOR\" as a text expected, got 3.10\n"},
        {"two objects of a page with one Id",
         R"({"pages": [{"objects": [{"Kind": 0, "Id": 1}, {"Kind": 0, "Id": 7}, {"Kind": 0, "Id": 2}, {"Kind": 0, "Id": 7}]}]})",
         "d.json: pages[0].objects[3].Id: 7 is also pages[0].objects[1].Id\n"},
        {"an Id 0 given beside an object without one",
         R"({"pages": [{"objects": [{"Kind": 0}, {"Kind": 0, "Id": 0}]}]})",
         "d.json: pages[0].objects[1].Id: 0 is also pages[0].objects[0].Id (not given: 0)\n"},
        {"a page object with the Id of a book-wide object",
         R"({"global": [{"Kind": 0, "Id": 3}], "pages": [{}, {"objects": [{"Kind": 0, "Id": 4}, {"Kind": 0, "Id": 3}]}]})",
         "d.json: pages[1].objects[1].Id: 3 is also global[0].Id\n"},
        {"two book-wide objects with one Id",
         R"({"global": [{"Kind": 0, "Id": 3}], "pageData": [{"Kind": 0, "Id": 5}, {"Kind": 1, "Id": 3}]})",
         "d.json: pageData[1].Id: 3 is also global[0].Id\n"},
        {"output folder missing", R"({"pages": [{}]})",
         "fehlt/o.zqv: No such file or directory\n", "fehlt/o.zqv"},
        {"output a folder", R"({"pages": [{}]})", "ordner: Is a directory\n", "ordner"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const fs::path dir = testenv::MakeDir("refusals");
        Write(dir / "d.json", c.desc);
        Write(dir / "b.bmp", SmallBmp());
        Write(dir / "seiten/mehr.json", R"({"pages": [{}, {"objects": [{"Kind": 0, "Rect": [0, 0, "x", 1]}]}]})");
        Write(dir / "seiten/kaputt.json", "{\"pages\": [\n");
        Write(dir / "seiten/db.json", R"({"databases": [{"Name": "../tiere.dbd"}]})");
        Write(dir / "seiten/tiere2.json", R"({"databases": [{"Name": "TIERE.dbd"}]})");
        Write(dir / "seiten/ids.json", R"({"pages": [{"PageId": 4}, {"PageId": 3}]})");
        fs::create_directories(dir / "ordner");
        // The previous book and database, which a refusal keeps.
        Write(dir / "o.zqv", "previous book");
        Write(dir / "tiere.dbd", "previous rows");
        const std::set<std::string> before = Listing(dir);
        const Outcome r = RunProgram(kZqvmake, {"d.json", QString::fromStdString(c.out)}, dir);
        EXPECT_EQ(r.code, 1);
        EXPECT_EQ(r.out, "");
        const std::string expected = "zqvmake: " + c.message;
        EXPECT_EQ(r.err.substr(0, expected.size()), expected);
        EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
        EXPECT_EQ(Listing(dir), before);
        EXPECT_EQ(ReadAll(dir / "o.zqv"), "previous book");
        EXPECT_EQ(ReadAll(dir / "tiere.dbd"), "previous rows");
    }
}

// --help prints the usage to standard output (exit 0); a wrong call is one
// line naming its cause (exit 2); an unreadable description names file and cause.
TEST(ZqvmakeProgram, CommandLine) {
    struct Case {
        const char* what;
        QStringList args;
        int code;
        bool usageOut;
        std::string err;
    } cases[] = {
        {"--help", {"--help"}, 0, true, ""},
        {"--help among others", {"d.json", "--help"}, 0, true, ""},
        {"-h, a wrong option", {"d.json", "-h"}, 2, false, "zqvmake: unknown option -h; try 'zqvmake --help'\n"},
        {"no arguments", {}, 2, false, "zqvmake: no operand given; try 'zqvmake --help'\n"},
        {"one argument", {"d.json"}, 2, false, "zqvmake: too few operands; try 'zqvmake --help'\n"},
        {"three arguments", {"d.json", "o.zqv", "x"}, 2, false, "zqvmake: too many operands: x; try 'zqvmake --help'\n"},
        {"missing description", {"fehlt.json", "o.zqv"}, 1, false, "zqvmake: fehlt.json: No such file or directory\n"},
        {"description a folder", {"ordner", "o.zqv"}, 1, false, "zqvmake: ordner: Is a directory\n"},
        {"empty description", {"leer.json", "o.zqv"}, 1, false,
         "zqvmake: leer.json: line 1, column 1: illegal value\n"},
    };
    const std::string usage = "usage: zqvmake DESC.json OUT.zqv\n";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const fs::path dir = testenv::MakeDir("calls");
        fs::create_directories(dir / "ordner");
        Write(dir / "leer.json", "");
        const Outcome r = RunProgram(kZqvmake, c.args, dir);
        EXPECT_EQ(r.code, c.code);
        EXPECT_EQ(r.out.rfind(usage, 0) == 0, c.usageOut) << r.out;
        EXPECT_EQ(r.err, c.err);
        EXPECT_FALSE(fs::exists(dir / "o.zqv"));
    }
}

// A database's files after a run are those its description asks for: a book
// rebuilt without bindings loses its old .dbi (whose actions the player would
// attach), and a folder in the .dbi's place is refused.
TEST(ZqvmakeProgram, RebuiltDatabaseKeepsNoOldBindings) {
    const fs::path dir = testenv::MakeDir("rebuilt");
    const std::string entries =
        R"("categories": [{"Name": "Fische", "Id": 1, "subcategories": [{"Name": "Teich", "Id": 2, "entries": [{"Name": "Hecht", "Id": 3}]}]}])";
    const std::string page = R"(, "pages": [{"database": {"Name": "tiere.dbd", "Flags": 1}}]})";
    Write(dir / "mit.json", R"({"databases": [{"Name": "tiere.dbd", )" + entries +
                                R"(, "bindings": [{"Id": 1, "actions": [{"Code": 8, "Enabled": true}]}]}])" + page);
    Write(dir / "ohne.json", R"({"databases": [{"Name": "tiere.dbd", )" + entries + "}]" + page);
    ASSERT_EQ(RunProgram(kZqvmake, {"mit.json", "o.zqv"}, dir).code, 0);
    ASSERT_TRUE(fs::exists(dir / "tiere.dbi"));
    const Outcome r = RunProgram(kZqvmake, {"ohne.json", "o.zqv"}, dir);
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(Listing(dir), (std::set<std::string>{"mit.json", "ohne.json", "o.zqv", "tiere.dbd", "tiere.dbx"}));
    const Outcome dump = RunProgram(kZqvdump, {"o.zqv"}, dir);
    const QJsonObject db = QJsonDocument::fromJson(QByteArray::fromStdString(dump.out))
                               .object()["pages"].toArray()[0].toObject()["database"].toObject();
    EXPECT_EQ(db["categories"].toArray().size(), 1);
    EXPECT_EQ(db["bindings"].toArray().size(), 0);
    // A folder where the old bindings were: refused, nothing changes.
    fs::create_directories(dir / "tiere.dbi");
    const std::set<std::string> before = Listing(dir);
    const std::string book = ReadAll(dir / "o.zqv");
    const Outcome refused = RunProgram(kZqvmake, {"ohne.json", "o.zqv"}, dir);
    EXPECT_EQ(refused.code, 1);
    EXPECT_EQ(refused.err, "zqvmake: ohne.json: databases[0]: tiere.dbi: Is a directory\n");
    EXPECT_EQ(Listing(dir), before);
    EXPECT_EQ(ReadAll(dir / "o.zqv"), book);
}

// No file of a run takes another's place: the book, the font file and each
// database's files are compared as the file system sees their names (the
// same name, a link, a hard link) before anything is staged; a clash names
// both roles, exit 1, and every previous file stays.
TEST(ZqvmakeProgram, RefusesFilesThatWouldShareAName) {
    struct Case {
        const char* what;
        std::string desc, out;
        std::string message;  // after "zqvmake: "
        const char* link = nullptr;  // made to name `linkTo` first
        const char* linkTo = nullptr;
        bool hard = false;
    };
    const std::string db = R"({"pages": [{}], "databases": [{"Name": "tiere.dbd"}]})";
    const std::string fonts = R"("fonts": [{"Face": "Zierschrift", "DataHex": "00010000"}])";
    const std::vector<Case> cases = {
        {"book as the key index", db, "tiere.dbx",
         "d.json: databases[0].Name: the book and the key index of database tiere would both be tiere.dbx\n"},
        {"book as the records", db, "tiere.dbd",
         "d.json: databases[0].Name: the book and the records of database tiere would both be tiere.dbd\n"},
        {"book as the bindings", R"({"databases": [{"Name": "tiere", "bindings": [{"Id": 1}]}]})", "tiere.dbi",
         "d.json: databases[0].Name: the book and the bindings of database tiere would both be tiere.dbi\n"},
        {"book as the font file", "{" + fonts + "}", "o.fdt",
         "d.json: fonts: the book and the font file would both be o.fdt\n"},
        {"book as a database of an included file", R"({"include": ["seiten/db.json"]})", "fische.dbx",
         "seiten/db.json: databases[0].Name: the book and the key index of database fische would both be fische.dbx\n"},
        {"a link to the book in the key index's place", db, "o.zqv",
         "d.json: databases[0].Name: the book and the key index of database tiere would both be o.zqv (tiere.dbx "
         "names the same file)\n",
         "tiere.dbx", "o.zqv"},
        {"a hard link of the font file as the records",
         R"({"databases": [{"Name": "tiere.dbd"}], )" + fonts + "}", "o.zqv",
         "d.json: databases[0].Name: the font file and the records of database tiere would both be o.fdt (tiere.dbd "
         "names the same file)\n",
         "tiere.dbd", "o.fdt", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const fs::path dir = testenv::MakeDir("clashes");
        Write(dir / "d.json", c.desc);
        Write(dir / "seiten/db.json", R"({"databases": [{"Name": "fische.dbd"}]})");
        for (const char* name : {"o.zqv", "o.fdt", "tiere.dbi", c.out.c_str()}) Write(dir / name, std::string("previous ") + name);
        if (c.link && c.hard) fs::create_hard_link(dir / c.linkTo, dir / c.link);
        else if (c.link) fs::create_symlink(c.linkTo, dir / c.link);
        const std::set<std::string> before = Listing(dir);
        std::map<std::string, std::string> contents;
        for (const std::string& name : before)
            if (fs::is_regular_file(dir / name)) contents[name] = ReadAll(dir / name);
        const Outcome r = RunProgram(kZqvmake, {"d.json", QString::fromStdString(c.out)}, dir);
        EXPECT_EQ(r.code, 1);
        EXPECT_EQ(r.err, "zqvmake: " + c.message);
        EXPECT_EQ(Listing(dir), before);
        for (const auto& [name, bytes] : contents) EXPECT_EQ(ReadAll(dir / name), bytes) << name;
    }
}

// Names that only a folder ignoring case would take for one are two files
// where the folder tells them apart.
TEST(ZqvmakeProgram, NamesDifferingInCaseAreTwoFilesWhereTheFolderSaysSo) {
    const fs::path dir = testenv::MakeDir("case");
    Write(dir / "probe", "");
    if (fs::exists(dir / "PROBE")) GTEST_SKIP() << "the test folder ignores case";
    fs::remove(dir / "probe");
    Write(dir / "d.json", R"({"pages": [{}], "databases": [{"Name": "tiere.dbd"}]})");
    const Outcome r = RunProgram(kZqvmake, {"d.json", "Tiere.DBX"}, dir);
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(Listing(dir), (std::set<std::string>{"d.json", "Tiere.DBX", "tiere.dbd", "tiere.dbx"}));
    EXPECT_NE(ReadAll(dir / "Tiere.DBX"), ReadAll(dir / "tiere.dbx"));
}

// A rebuilt book keeps no file of the old one that the player would read: a
// book without fonts loses the old font file (and one whose name differs only
// in case, which the player finds for a book opened by a book's action), a
// database without bindings its old bindings alike; files of databases no
// longer described stay.
TEST(ZqvmakeProgram, RebuiltBookKeepsNoOldFontFile) {
    const fs::path dir = testenv::MakeDir("rebuilt-fonts");
    Write(dir / "mit.json", R"({"pages": [{}], "fonts": [{"Face": "Zierschrift", "DataHex": "00010000"}],
        "databases": [{"Name": "tiere.dbd", "bindings": [{"Id": 1}]}, {"Name": "alt.dbd"}]})");
    Write(dir / "ohne.json", R"({"pages": [{}], "databases": [{"Name": "tiere.dbd"}]})");
    ASSERT_EQ(RunProgram(kZqvmake, {"mit.json", "o.zqv"}, dir).code, 0);
    ASSERT_TRUE(fs::exists(dir / "o.fdt"));
    const auto described = [&] {
        const Outcome d = RunProgram(kZqvdump, {"--description", "o.zqv"}, dir);
        EXPECT_EQ(d.code, 0) << d.err;
        return QJsonDocument::fromJson(QByteArray::fromStdString(d.out)).object();
    };
    EXPECT_EQ(described()["fonts"].toArray().size(), 1);
    Write(dir / "O.FDT", "an old font file in other letters");
    Write(dir / "TIERE.DBI", "old bindings in other letters");
    const Outcome r = RunProgram(kZqvmake, {"ohne.json", "o.zqv"}, dir);
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(Listing(dir), (std::set<std::string>{"alt.dbd", "alt.dbx", "mit.json", "ohne.json", "o.zqv", "tiere.dbd",
                                                   "tiere.dbx"}));
    EXPECT_EQ(described()["fonts"].toArray().size(), 0);
    // A folder where the old font file was: refused, nothing changes.
    fs::create_directories(dir / "o.fdt");
    const std::set<std::string> before = Listing(dir);
    const std::string book = ReadAll(dir / "o.zqv");
    const Outcome refused = RunProgram(kZqvmake, {"ohne.json", "o.zqv"}, dir);
    EXPECT_EQ(refused.code, 1);
    EXPECT_EQ(refused.err, "zqvmake: o.fdt: Is a directory\n");
    EXPECT_EQ(Listing(dir), before);
    EXPECT_EQ(ReadAll(dir / "o.zqv"), book);
}

// Identifiers: one per object of a page and per page, the same on other pages
// is fine, and objects that give none share 0.
TEST(ZqvmakeProgram, IdentifiersAreUniqueWhereThePlayerLooksThemUp) {
    const fs::path dir = testenv::MakeDir("ids");
    Write(dir / "d.json", R"({"pageData": [{"Kind": 0, "Id": 9}], "pages": [
        {"objects": [{"Kind": 0, "Id": 1}, {"Kind": 0}, {"Kind": 0}], "data": [{"Id": 9, "Kind": 0}]},
        {"PageId": 7, "objects": [{"Kind": 0, "Id": 1}, {"Kind": 0, "Id": 2}]}]})");
    const Outcome r = RunProgram(kZqvmake, {"d.json", "o.zqv"}, dir);
    ASSERT_EQ(r.code, 0) << r.err;
    const QJsonArray pages = Dump(dir / "o.zqv")["pages"].toArray();
    ASSERT_EQ(pages.size(), 2);
    EXPECT_EQ(pages[1].toObject()["PageId"].toInt(), 7);
}

// Books of other writers repeat PageIds (the player finds the first page of
// one): such pages are written as given, with one warning line each.
TEST(ZqvmakeProgram, RepeatedPageIdsAreWrittenWithAWarning) {
    const struct Case {
        const char* what;
        std::string desc;
        std::string warnings;
        QList<int> pageIds;
    } cases[] = {
        {"two pages with one PageId", R"({"pages": [{"PageId": 5}, {"PageId": 6}, {"PageId": 5}]})",
         "zqvmake: d.json: pages[2].PageId: 5 is also pages[0].PageId; written, the player finds the first\n",
         {5, 6, 5}},
        {"a PageId that a later page has by its place", R"({"pages": [{"PageId": 2}, {}]})",
         "zqvmake: d.json: pages[1].PageId: 2 (not given) is also pages[0].PageId; written, the player finds the first\n",
         {2, 2}},
        {"an included page with the PageId of the description's",
         R"({"pages": [{"PageId": 3}], "include": ["seiten/ids.json"]})",
         "zqvmake: seiten/ids.json: pages[1].PageId: 3 is also pages[0].PageId of the description; written, the player "
         "finds the first\n",
         {3, 4, 3}},
        {"three pages with one PageId", R"({"pages": [{"PageId": 7}, {"PageId": 7}, {"PageId": 7}]})",
         "zqvmake: d.json: pages[1].PageId: 7 is also pages[0].PageId; written, the player finds the first\n"
         "zqvmake: d.json: pages[2].PageId: 7 is also pages[0].PageId; written, the player finds the first\n",
         {7, 7, 7}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const fs::path dir = testenv::MakeDir("page_ids");
        Write(dir / "d.json", c.desc);
        Write(dir / "seiten/ids.json", R"({"pages": [{"PageId": 4}, {"PageId": 3}]})");
        const Outcome r = RunProgram(kZqvmake, {"d.json", "o.zqv"}, dir);
        EXPECT_EQ(r.code, 0);
        EXPECT_EQ(r.err, c.warnings);
        QList<int> ids;
        for (const QJsonValue& p : Dump(dir / "o.zqv")["pages"].toArray()) ids.append(p.toObject()["PageId"].toInt());
        EXPECT_EQ(ids, c.pageIds);
    }
}

// Every file is written and synced before any is renamed: a sync that fails
// on the last file (planted by a preloaded fsync) leaves all previous files.
TEST(ZqvmakeProgram, FailedSyncKeepsEveryPreviousFile) {
    const fs::path dir = testenv::MakeDir("sync");
    Write(dir / "d.json", R"({"pages": [{}], "databases": [{"Name": "tiere.dbd"}]})");
    for (const char* name : {"o.zqv", "tiere.dbd", "tiere.dbx", "tiere.dbi"}) Write(dir / name, std::string("previous ") + name);
    const std::set<std::string> before = Listing(dir);
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("LD_PRELOAD", FAIL_SYNC_SHIM);
    env.insert("FAIL_SYNC_TARGET", "tiere.dbx");
    // A sanitized program takes the shim ahead of its runtime.
    env.insert("ASAN_OPTIONS", env.value("ASAN_OPTIONS") + ":verify_asan_link_order=0");
    p.setProcessEnvironment(env);
    p.setWorkingDirectory(QString::fromStdString(dir.string()));
    p.start(QString::fromStdString(kZqvmake), {"d.json", "o.zqv"});
    ASSERT_TRUE(testenv::WaitFinished(p, 60000));
    EXPECT_EQ(p.exitCode(), 1);
    EXPECT_EQ(p.readAllStandardError().toStdString(), "zqvmake: tiere.dbx: Input/output error\n");
    EXPECT_EQ(Listing(dir), before);
    for (const char* name : {"o.zqv", "tiere.dbd", "tiere.dbx", "tiere.dbi"})
        EXPECT_EQ(ReadAll(dir / name), std::string("previous ") + name) << name;
}

// What a description says is what the book holds: the runtime-file marker is
// set whatever options.Flags say, and a background with a stored picture
// keeps it without "Flags": 0.
TEST(ZqvmakeProgram, WrittenBooksAreReadable) {
    const fs::path dir = testenv::MakeDir("written");
    Write(dir / "b.bmp", SmallBmp());
    Write(dir / "d.json", R"({"options": {"Flags": "0x1008"},
        "pages": [{"background": {"Kind": 3, "PictureBmp": "b.bmp"},
                   "objects": [{"Kind": "Text", "Id": 1, "data": {"Text": "Grüße €"}}]}]})");
    Write(dir / "o.zqv", "previous book");
    const Outcome r = RunProgram(kZqvmake, {"d.json", "o.zqv"}, dir);
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(Listing(dir), (std::set<std::string>{"b.bmp", "d.json", "o.zqv"}));
    const QJsonObject dump = Dump(dir / "o.zqv");
    EXPECT_EQ(dump["options"].toObject()["Flags"].toInt(), 0x100A);
    ASSERT_EQ(dump["pages"].toArray().size(), 1);
    // The stored picture: the background record holds the bitmap after its fields.
    const std::string book = ReadAll(dir / "o.zqv");
    EXPECT_NE(book.find(SmallBmp().substr(14, 40)), std::string::npos);
}

// A BMP of 2 x 2 pixels, 24 bits, with an info header of the given size (12:
// the OS/2 core header); the bytes past 40 are zero.
std::string BmpWithHeader(uint32_t headerSize) {
    std::string b = "BM", info;
    auto le = [](std::string& to, uint32_t v, int n) {
        for (int i = 0; i < n; ++i) to += char((v >> (8 * i)) & 0xFF);
    };
    if (headerSize == 12) {
        le(info, 12, 4), le(info, 2, 2), le(info, 2, 2), le(info, 1, 2), le(info, 24, 2);
    } else {
        le(info, headerSize, 4), le(info, 2, 4), le(info, 2, 4), le(info, 1, 2), le(info, 24, 2);
        info += std::string(24, '\0');
        info.resize(std::max<size_t>(headerSize, 16), '\0');
    }
    le(b, uint32_t(14 + info.size() + 16), 4), le(b, 0, 4), le(b, uint32_t(14 + info.size()), 4);
    return b + info + std::string(16, '\x40');
}

// A stored picture is the BMP file without its file header: the player draws
// it from an info header of 40 bytes or more (the 108- and 124-byte ones
// too), never from the OS/2 core header or another short one, which are
// refused with the file and the header's size.
TEST(ZqvmakeProgram, StoredPicturesTakeTheHeadersThePlayerDraws) {
    const std::vector<std::string> places = {
        R"({"pages": [{"background": {"Kind": 3, "PictureBmp": "bild.bmp"}}]})",
        R"({"pages": [{"objects": [{"Kind": 12, "Id": 1, "data": {"Flags": 0, "ClosedBmp": "bild.bmp"}}]}]})",
    };
    const std::vector<std::string> keys = {"pages[0].background.PictureBmp", "pages[0].objects[0].data.ClosedBmp"};
    const struct {
        uint32_t header;
        const char* refusal;  // nullptr: stored
    } cases[] = {
        {12, "bild.bmp: a BMP core header of 12 bytes is not stored; write it with BMP3:"},
        {16, "bild.bmp: a BMP info header of 16 bytes is not stored; write it with BMP3:"},
        {40, nullptr}, {56, nullptr}, {108, nullptr}, {124, nullptr},
    };
    for (size_t p = 0; p < places.size(); ++p)
        for (const auto& c : cases) {
            SCOPED_TRACE(places[p] + " " + std::to_string(c.header));
            const fs::path dir = testenv::MakeDir("stored_headers");
            const std::string bmp = BmpWithHeader(c.header);
            Write(dir / "bild.bmp", bmp);
            Write(dir / "d.json", places[p]);
            const Outcome r = RunProgram(kZqvmake, {"d.json", "o.zqv"}, dir);
            if (c.refusal) {
                EXPECT_EQ(r.code, 1);
                EXPECT_EQ(r.err, "zqvmake: d.json: " + keys[p] + ": " + c.refusal + "\n");
                EXPECT_FALSE(fs::exists(dir / "o.zqv"));
            } else {
                ASSERT_EQ(r.code, 0) << r.err;
                EXPECT_NE(ReadAll(dir / "o.zqv").find(bmp.substr(14)), std::string::npos);
            }
        }
}

// A BMP of 3 x 2 pixels whose pixels start `gap` bytes after its colour table
// (or masks); pixelOffset, when given, replaces the offset in the file header.
std::string BmpWithGap(int bits, uint32_t gap, int64_t pixelOffset = -1) {
    std::string info, table;
    auto le = [](std::string& to, uint32_t v, int n) {
        for (int i = 0; i < n; ++i) to += char((v >> (8 * i)) & 0xFF);
    };
    const uint32_t colours = bits == 8 ? 4 : 0;
    const uint32_t compression = bits == 16 ? 3 : 0;  // 16 bits: masks behind the header
    le(info, 40, 4), le(info, 3, 4), le(info, 2, 4), le(info, 1, 2), le(info, uint32_t(bits), 2);
    le(info, compression, 4), le(info, 0, 4), le(info, 2835, 4), le(info, 2835, 4), le(info, colours, 4), le(info, 0, 4);
    for (uint32_t i = 0; i < colours; ++i) le(table, 0x00102030u * (i + 1), 4);
    if (bits == 16) le(table, 0xF800, 4), le(table, 0x07E0, 4), le(table, 0x001F, 4);
    std::string pixels;
    for (int i = 0; i < 2 * int(((3 * bits + 31) / 32) * 4); ++i) pixels += char(i * 7 + 1);
    const uint32_t start = uint32_t(14 + info.size() + table.size() + gap);
    std::string b = "BM";
    le(b, uint32_t(start + pixels.size()), 4), le(b, 0, 4), le(b, pixelOffset < 0 ? start : uint32_t(pixelOffset), 4);
    return b + info + table + std::string(gap, '\xEE') + pixels;
}

// A stored picture is the packed form the player draws: header, colour table
// (or masks) and then the pixels from where the file header says they start,
// so a BMP with a gap before its pixels stores what the same BMP without one
// does. An offset inside the header or table, or past the end, is refused.
TEST(ZqvmakeProgram, StoredPicturesTakeThePixelsFromTheirOffset) {
    const fs::path dir = testenv::MakeDir("pixel_offset");
    Write(dir / "d.json", R"({"pages": [{"background": {"Kind": 3, "PictureBmp": "bild.bmp"},
        "objects": [{"Kind": 12, "Id": 1, "data": {"Flags": 0, "ClosedBmp": "bild.bmp"}}]}]})");
    const auto make = [&](const std::string& bmp) {
        Write(dir / "bild.bmp", bmp);
        fs::remove(dir / "o.zqv");
        return RunProgram(kZqvmake, {"d.json", "o.zqv"}, dir);
    };
    for (int bits : {8, 16, 24}) {
        SCOPED_TRACE(bits);
        const Outcome plain = make(BmpWithGap(bits, 0));
        ASSERT_EQ(plain.code, 0) << plain.err;
        const std::string book = ReadAll(dir / "o.zqv");
        EXPECT_NE(book.find(BmpWithGap(bits, 0).substr(14)), std::string::npos);
        for (uint32_t gap : {1u, 6u, 1024u}) {
            SCOPED_TRACE(gap);
            const Outcome gapped = make(BmpWithGap(bits, gap));
            ASSERT_EQ(gapped.code, 0) << gapped.err;
            EXPECT_EQ(ReadAll(dir / "o.zqv"), book);
        }
        const std::string plainBmp = BmpWithGap(bits, 0);
        const uint32_t start = uint32_t(plainBmp.size() - 2 * (((3 * bits + 31) / 32) * 4));
        const struct {
            int64_t offset;
            std::string cause;
        } refused[] = {
            {start - 1, "the pixel offset " + std::to_string(start - 1) +
                            " lies inside the header or colour table (which end at " + std::to_string(start) + ")"},
            {0, "the pixel offset 0 lies inside the header or colour table (which end at " + std::to_string(start) + ")"},
            {int64_t(plainBmp.size()) + 1, "the pixel offset " + std::to_string(plainBmp.size() + 1) +
                                               " lies past the end of the file (" + std::to_string(plainBmp.size()) +
                                               " bytes)"},
        };
        for (const auto& c : refused) {
            SCOPED_TRACE(c.offset);
            const Outcome r = make(BmpWithGap(bits, 0, c.offset));
            EXPECT_EQ(r.code, 1);
            EXPECT_EQ(r.err, "zqvmake: d.json: pages[0].background.PictureBmp: bild.bmp: " + c.cause + "\n");
            EXPECT_FALSE(fs::exists(dir / "o.zqv"));
        }
    }
}

// A book of an older version is written in that version's record forms:
// before 2.5 a text's shadow offsets are 16-bit and a button's system icon and
// cursor are stored by resource number, up to 3.2 an action stores no texts
// of its list; the player reads back what was described.
TEST(ZqvmakeProgram, OlderBooksAreWrittenInTheirOwnForms) {
    const fs::path dir = testenv::MakeDir("older_forms");
    for (const char* version : {"2.4", "2.5", "3.2", "3.3", "3.9"}) {
        SCOPED_TRACE(version);
        Write(dir / "d.json", std::string(R"({"version": ")") + version + R"(", "pages": [{"objects": [
            {"Kind": "Text", "Id": 1, "data": {"ShadowOffset": [3, -4], "Angle": 900, "Text": "Schatten"}},
            {"Kind": "Schalter", "Id": 2, "data": {"Style": 2, "IconIndex": 3, "Caption": "Symbol",
                "actions": [{"Code": 11, )" + std::string(std::string(version) >= "3.3" ? R"("Strings": ["eins"], )" : "") +
                                         R"("ExtraText": "danach"}]}},
            {"Kind": "Schalter", "Id": 3, "data": {"Style": 3, "CursorIndex": 5}}]}]})");
        const Outcome r = RunProgram(kZqvmake, {"d.json", "o.zqv"}, dir);
        ASSERT_EQ(r.code, 0) << r.err;
        std::map<int, QJsonObject> data;  // by object id
        for (const auto& o : Dump(dir / "o.zqv")["pages"].toArray()[0].toObject()["objects"].toArray())
            data[o.toObject()["Id"].toInt()] = o.toObject()["data"].toObject();
        ASSERT_EQ(data.size(), 3u);
        EXPECT_EQ(data[1]["ShadowOffset"].toArray(), (QJsonArray{3, -4}));
        EXPECT_EQ(data[1]["Angle"].toInt(), 900);
        EXPECT_EQ(data[1]["Text"].toString(), "Schatten");
        EXPECT_EQ(data[2]["IconIndex"].toInt(), 3);
        EXPECT_EQ(data[2]["Caption"].toString(), "Symbol");
        const QJsonObject action = data[2]["actions"].toArray()[0].toObject();
        EXPECT_EQ(action["Strings"].toArray().size(), std::string(version) >= "3.3" ? 1 : 0);
        EXPECT_EQ(action["ExtraText"].toString(), "danach");
        EXPECT_EQ(data[3]["CursorIndex"].toInt(), 5);
        // The stored numbers: icon 3 is resource 32515, cursor 5 is 32641 (little-endian).
        const std::string book = ReadAll(dir / "o.zqv");
        const bool older = std::string(version) == "2.4";
        EXPECT_EQ(book.find("\x03\x7F") != std::string::npos, older);
        EXPECT_EQ(book.find("\x81\x7F") != std::string::npos, older);
    }
}

// The first book of docs/zqvmake.md, as a newcomer copies it: written, and
// read back by zqvdump with its text, picture, list, sound and buttons, the
// database on, and the first object of the page drawn on top.
TEST(ZqvmakeProgram, TheFirstBookOfTheDocumentation) {
    const std::string doc = ReadAll(QMV_SOURCE_DIR "/docs/zqvmake.md");
    const size_t section = doc.find("## A first book");
    ASSERT_NE(section, std::string::npos);
    const size_t begin = doc.find("```json\n", section);
    const size_t end = doc.find("```\n", begin + 8);
    ASSERT_NE(end, std::string::npos);
    const fs::path dir = testenv::MakeDir("first-book");
    Write(dir / "tiere.json", doc.substr(begin + 8, end - begin - 8));
    const Outcome r = RunProgram(kZqvmake, {"tiere.json", "tiere.zqv"}, dir);
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_TRUE(fs::exists(dir / "tiere.dbd"));
    const QJsonObject dump = Dump(dir / "tiere.zqv");
    EXPECT_EQ(dump["options"].toObject()["Title"].toString(), "Tiere");
    EXPECT_EQ(dump["options"].toObject()["Flags"].toInt() & 0x2, 0x2);
    const QJsonObject page = dump["pages"].toArray()[0].toObject();
    EXPECT_FALSE(page.contains("error"));
    // zqvdump lists the objects lowest first: the description's last object.
    std::vector<int> ids, kinds;
    for (const QJsonValue& o : page["objects"].toArray()) {
        ids.push_back(o.toObject()["Id"].toInt());
        kinds.push_back(o.toObject()["Kind"].toInt());
    }
    EXPECT_EQ(ids, (std::vector<int>{7, 6, 5, 4, 3, 2, 1}));
    EXPECT_EQ(kinds, (std::vector<int>{6, 6, 4, 0, 9, 1, 0}));
    const QJsonObject db = page["database"].toObject();
    EXPECT_EQ(db["Name"].toString(), "tiere.dbd");
    const QJsonArray cats = db["categories"].toArray();
    ASSERT_EQ(cats.size(), 1);
    const QJsonArray entries =
        cats[0].toObject()["subcategories"].toArray()[0].toObject()["entries"].toArray();
    ASSERT_EQ(entries.size(), 2);
    EXPECT_EQ(entries[1].toObject()["Row"].toArray()[1].toString(), "Gründelt im Schlamm.");
}

}  // namespace
