// The record export: RTF bytes, escapes, dBase fields (character and memo),
// names, both writers on one name, and what happens without a record.
#include <gtest/gtest.h>

#include <QFileDialog>
#include <csignal>
#include <sys/resource.h>
#include <sys/stat.h>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>

#include "actions/tests/FakeHost.h"
#include "TestEnv.h"
#include "actions/tests/ExternalTools.h"
#include "pictureactions/RecordExport.h"
#include "controls/DialogSupport.h"
#include "database/DBase.h"
#include "foundation/FailureText.h"
#include "fs/Path.h"
#include "sys/MessageBox.h"


namespace {

std::string ReadAll(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

TExportRecord TwoColumns() {
    TExportRecord r;
    r.Names[0] = "Kunden nummer";
    r.Values[0] = "4711";
    r.Names[1] = "Leer";
    r.Names[5] = "Ort";
    r.Values[5] = "a\tb\nC:\\DATA {x}";
    return r;
}

const char kCell[] = "\\clbrdrt\\brdrs\\brdrw15 \\clbrdrl\\brdrs\\brdrw15\\clbrdrb\\brdrs\\brdrw15 "
                     "\\clbrdrr\\brdrs\\brdrw15\\cellx";

TEST(RecordExport, RtfBytes) {
    const TExportRecord r = TwoColumns();
    const std::string head =
        "{\\rtf1\\ansi\\deff0\\deflang1024{\\fonttbl{\\f0\\froman Courier New; }}\r\n \r\n"
        "{\\stylesheet{\\fs10 \\lang1031 \\snext0 Normal;}}\r\n{\\info{\\author Demo \\{1\\} }}"
        " \r\n\\margt0\r\n\\margb0\r\n\\margl0\r\n\\margr0\r\n\\deftab240\r\n";
    const std::string cells = std::string(kCell) + "1120\r\n" + kCell + "2240\r\n";
    const std::string want = head + cells + "\\pard\\plain\\intbl\\fs10\\lang31\r\n" +
                             "\\ql\\b \\f0\\fs20 Kundennummer\\cell \\pard \\intbl\r\n" +
                             "\\ql\\b \\f0\\fs20 Ort\\cell \\pard \\intbl\r\n" + "\r\n\\row \\trowd\r\n" + cells +
                             "\\pard\\plain\\intbl\\fs10\\lang31\r\n" +
                             "\\ql\\f0\\fs\\f0\\fs20 4711\\cell \\pard \\intbl\r\n" +
                             "\\ql\\f0\\fs\\f0\\fs20 a\\tab b\\par C:\\\\DATA \\{x\\}\\cell \\pard \\intbl\r\n" +
                             "\r\n\\row \\trowd\r\n}";
    EXPECT_EQ(RecordRtf(&r, "Demo {1}"), want);
    EXPECT_EQ(RecordRtf(nullptr, "Demo {1}"), head + "}");
}

TEST(RecordExport, FieldNames) {
    TExportRecord r;
    for (int i : {0, 1, 2, 3}) r.Values[size_t(i)] = "v";
    r.Names[0] = "Kundennummer";
    r.Names[1] = "Kundennummer alt";
    r.Names[2] = "Kundennu_1";
    r.Names[3] = "Ort";
    EXPECT_EQ(DbfFieldNames(r), (std::vector<std::string>{"Kundennumm", "Kundennu_1", "Kundennu_2", "Ort"}));
}

struct ExportFiles : ::testing::Test {
    std::filesystem::path dir;
    void SetUp() override { dir = testenv::MakeDir("export"); }
    std::string Win(const char* name) { return plat::ToWindowsPath(dir / name); }
};

TEST_F(ExportFiles, DbaseTableReadBack) {
    TExportRecord r = TwoColumns();
    r.Names[7] = "Notiz";
    r.Values[7] = std::string(300, 'm');
    const TRecordSource src = [&](TExportRecord& out) { out = r; return true; };
    // Files of the user's under names a writer might stage to stay as they are.
    for (const char* name : {"~kunde.dbf.tmp", "~kunde.dbf.DBT"}) std::ofstream(dir / name) << "mine";
    ExportRecordAsDbf(Win("kunde.dbf"), src, nullptr, "Demo");
    ASSERT_TRUE(std::filesystem::exists(dir / "kunde.dbf"));
    std::set<std::string> left;
    for (const auto& e : std::filesystem::directory_iterator(dir)) left.insert(e.path().filename().string());
    EXPECT_EQ(left, (std::set<std::string>{"kunde.dbf", "kunde.DBT", "~kunde.dbf.tmp", "~kunde.dbf.DBT"}));
    for (const char* name : {"~kunde.dbf.tmp", "~kunde.dbf.DBT"}) EXPECT_EQ(ReadAll(dir / name), "mine") << name;
    // The new files get the permissions the umask allows, as any new file.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    for (const char* name : {"kunde.dbf", "kunde.DBT"}) {
        struct stat st{};
        ASSERT_EQ(::stat((dir / name).c_str(), &st), 0) << name;
        EXPECT_EQ(st.st_mode & 0777, 0666 & ~mask) << name;
    }
    // Three field descriptors of 32 bytes after the 32-byte header; byte 17,
    // the decimal count, is 2 for the memo field and 0 for the character
    // fields, whose readers take it as the high byte of the width.
    const std::string bytes = ReadAll(dir / "kunde.dbf");
    ASSERT_GE(bytes.size(), 32u + 3 * 32 + 1);
    const int decimals[3] = {0, 0, 2};
    for (size_t f = 0; f < 3; ++f) EXPECT_EQ(int(uint8_t(bytes[32 + 32 * f + 17])), decimals[f]) << "field " << f;
    EXPECT_EQ(bytes[32 + 3 * 32], '\r');
    // The system's Python, where the Debian module lives.
    const QString python = std::filesystem::exists("/usr/bin/python3") ? "/usr/bin/python3" : "python3";
    const QString script = QStringLiteral(
        "import sys\n"
        "try:\n"
        "    import dbfread\n"
        "except ImportError:\n"
        "    print('NODBFREAD'); sys.exit(0)\n"
        "t = dbfread.DBF(sys.argv[1], encoding='cp1252')\n"
        "print([(f.name, f.type, f.length) for f in t.fields])\n"
        "for rec in t: print(len(rec['Notiz']), repr(rec['Kundennumm']), repr(rec['Ort']))\n");
    const QString out = RunTool(python, {"-c", script, QString::fromStdString((dir / "kunde.dbf").string())});
    if (out.contains("NODBFREAD")) GTEST_SKIP() << "python3-dbfread missing";
    EXPECT_TRUE(out.contains("('Kundennumm', 'C', 4)")) << out.toStdString();
    EXPECT_TRUE(out.contains("('Notiz', 'M', 10)")) << out.toStdString();
    EXPECT_TRUE(out.contains("300 '4711'")) << out.toStdString();
    EXPECT_TRUE(out.contains("a\\tb\\nC:\\\\DATA {x}")) << out.toStdString();
    // dbview reads the same fields and values.
    ASSERT_TRUE(HaveTool("dbview")) << "installed by scripts/install-deps";
    const QString view = RunTool("dbview", {"-b", "-t", QString::fromStdString((dir / "kunde.dbf").string())});
    EXPECT_TRUE(view.startsWith("4711:")) << view.toStdString();
}

// A table whose memo file cannot be written whole (the file size limit stands
// for a full disk): the previous table and memo stay, nothing half written is
// left, and a box names the memo file (the one that failed, by its present
// name) and the cause.
TEST_F(ExportFiles, FailedWriteKeepsTheOldTableAndSaysWhy) {
    TExportRecord r = TwoColumns();
    r.Values[7] = std::string(300, 'm');
    const TRecordSource src = [&](TExportRecord& out) { out = r; return true; };
    const std::filesystem::path sub = dir / "voll";
    std::filesystem::create_directories(sub);
    std::ofstream(sub / "voll.dbf") << "alt";
    std::ofstream(sub / "voll.DBT") << "alt memo";
    plat::MessageBoxResponder boxes;
    rlimit old{};
    getrlimit(RLIMIT_FSIZE, &old);
    const auto previous = std::signal(SIGXFSZ, SIG_IGN);
    rlimit small = old;
    small.rlim_cur = 700;  // the table fits, the memo's second block does not
    setrlimit(RLIMIT_FSIZE, &small);
    ExportRecordAsDbf(Win("voll/voll.dbf"), src, nullptr, "Demo");
    setrlimit(RLIMIT_FSIZE, &old);
    std::signal(SIGXFSZ, previous);
    EXPECT_EQ(ReadAll(sub / "voll.dbf"), "alt");
    EXPECT_EQ(ReadAll(sub / "voll.DBT"), "alt memo");
    int files = 0;
    for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator(sub)) ++files;
    EXPECT_EQ(files, 2);
    ASSERT_EQ(boxes.Calls().size(), 1u);
    const std::string& text = boxes.Calls()[0].text;
    EXPECT_EQ(text.substr(text.find('\n')), "\n" + (sub / "voll.DBT").string() + "\n" + CauseText(EFBIG));
}

// A table that cannot take its place (a folder stands at its name): the
// earlier memo file stays as it was, not replaced by the new table's memo.
TEST_F(ExportFiles, ATableThatCannotBePlacedKeepsTheEarlierMemo) {
    TExportRecord r = TwoColumns();
    r.Values[7] = std::string(300, 'm');
    const TRecordSource src = [&](TExportRecord& out) { out = r; return true; };
    const std::filesystem::path sub = dir / "ordner";
    std::filesystem::create_directories(sub / "satz.dbf" / "drin");
    for (const bool earlierMemo : {true, false}) {
        std::filesystem::remove(sub / "satz.dbt");
        if (earlierMemo) std::ofstream(sub / "satz.dbt") << "alt memo";
        plat::MessageBoxResponder boxes;
        ExportRecordAsDbf(Win("ordner/satz.dbf"), src, nullptr, "Demo");
        EXPECT_EQ(boxes.Calls().size(), 1u) << earlierMemo;
        EXPECT_EQ(std::filesystem::exists(sub / "satz.dbt"), earlierMemo) << earlierMemo;
        if (earlierMemo) {
            EXPECT_EQ(ReadAll(sub / "satz.dbt"), "alt memo");
        }
        int files = 0;
        for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator(sub)) ++files;
        EXPECT_EQ(files, earlierMemo ? 2 : 1) << "nothing else beside them";
    }
}

// An earlier table and memo file whose names differ in case from the export's
// name are the ones replaced, as where the names were made: no second memo
// file stays beside them for a reader to take.
TEST_F(ExportFiles, EarlierFilesOfAnotherCaseAreReplaced) {
    TExportRecord r = TwoColumns();
    r.Names[7] = "Notiz";
    r.Values[7] = std::string(300, 'n');
    const TRecordSource src = [&](TExportRecord& out) { out = r; return true; };
    const std::filesystem::path sub = dir / "fall";
    std::filesystem::create_directories(sub);
    std::ofstream(sub / "Alt.DBF") << "alt";
    std::ofstream(sub / "ALT.dbt") << "alt memo";
    ExportRecordAsDbf(Win("fall/alt.dbf"), src, nullptr, "Demo");
    std::set<std::string> left;
    for (const auto& e : std::filesystem::directory_iterator(sub)) left.insert(e.path().filename().string());
    EXPECT_EQ(left, (std::set<std::string>{"Alt.DBF", "ALT.dbt"}));
    TDBASE table((sub / "Alt.DBF").string());
    ASSERT_EQ(table.Error, TDBASE::kErrNone);
    EXPECT_EQ(table.MemoName, (sub / "ALT.dbt").string());
    std::string memo;
    ASSERT_TRUE(table.GetValue(0, 2, memo));
    EXPECT_EQ(memo, std::string(300, 'n'));
}

TEST_F(ExportFiles, RtfReadableAndNoRecord) {
    const TExportRecord r = TwoColumns();
    const TRecordSource src = [&](TExportRecord& out) { out = r; return true; };
    ExportRecordAsRtf(Win("kunde.rtf"), src, nullptr, "Demo");
    ASSERT_TRUE(HaveTool("unrtf")) << "installed by scripts/install-deps";
    const QString text = RunTool("unrtf", {"--text", QString::fromStdString((dir / "kunde.rtf").string())});
    EXPECT_TRUE(text.contains("Kundennummer") && text.contains("4711") && text.contains("Ort"))
        << text.toStdString();
    const TRecordSource none = [](TExportRecord&) { return false; };
    ExportRecordAsRtf(Win("leer.rtf"), none, nullptr, "Demo");
    EXPECT_EQ(ReadAll(dir / "leer.rtf"), RecordRtf(nullptr, "Demo"));
    ExportRecordAsDbf(Win("leer.dbf"), none, nullptr, "Demo");
    EXPECT_FALSE(std::filesystem::exists(dir / "leer.dbf"));
    // A file that cannot be created says so, with its native path and the cause.
    plat::MessageBoxResponder boxes;
    ExportRecordAsDbf(Win("fehlt/x.dbf"), src, nullptr, "Demo");
    ExportRecordAsRtf(Win("fehlt/x.rtf"), src, nullptr, "Demo");
    ASSERT_EQ(boxes.Calls().size(), 2u);
    for (const char* name : {"x.dbf", "x.rtf"}) {
        const std::string& text = boxes.Calls()[name[2] == 'd' ? 0 : 1].text;
        EXPECT_EQ(text.substr(text.find('\n')), "\n" + (dir / "fehlt" / name).string() +
                                                    "\nDie Datei oder der Ordner existiert nicht.");
    }
}

TEST_F(ExportFiles, ChosenNameRunsBothWritersAndIsRemembered) {
    const TExportRecord r = TwoColumns();
    BookRecordSource() = [&](TExportRecord& out) { out = r; return true; };
    ExportFileName().clear();
    FakeHost h;
    const std::string chosen = (dir / "Liste.RTF.dbf").string();
    std::vector<QString> starts;
    ScopedDialogDriver driver([&](QDialog& d) {
        auto& f = static_cast<QFileDialog&>(d);
        starts.push_back(f.selectedFiles().value(0));
        f.selectFile(QString::fromStdString(chosen));
        return int(QDialog::Accepted);
    });
    ExportKeyEntryRecord(h);
    // The dBase writer ran last, over the RTF file.
    ASSERT_TRUE(std::filesystem::exists(dir / "Liste.RTF.dbf"));
    EXPECT_EQ(ReadAll(dir / "Liste.RTF.dbf").substr(0, 1), "\x03");
    ExportKeyEntryRecord(h);
    ASSERT_EQ(starts.size(), 2u);
    EXPECT_TRUE(starts[1].endsWith("Liste.RTF.dbf")) << starts[1].toStdString();
    BookRecordSource() = nullptr;
}

}  // namespace
