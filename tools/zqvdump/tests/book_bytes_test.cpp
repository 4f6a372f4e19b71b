// Every book the project writes keeps its bytes: the descriptions of the
// documentation, the object demos and the stored test books are written
// again and compared with the digests in books/reference.txt; every book (the
// demo book and the fuzz corpus books too) has each object record read and
// written back, compared with the digest and with the bytes on file.
// QMV_BOOK_DIGESTS=record writes the digests found into books/reference.txt
// in place of the stored ones instead of comparing them.
#include <gtest/gtest.h>

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QRegularExpression>

#include <filesystem>
#include <cstdio>
#include <fstream>
#include <map>
#include <set>
#include <sstream>

#include "BookDump.h"
#include "bookdesc/BookDescription.h"
#include "bookdesc/RecordJson.h"
#include "core/BookStruct.h"
#include "core/ObjectFactory.h"
#include "ToolRecords.h"
#include "testing/TestEnv.h"

namespace {

const std::string kSource = QMV_SOURCE_DIR;
const std::string kBooks = kSource + "/tools/zqvdump/tests/books";

std::string FileBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

std::string Digest(const std::string& bytes) {
    return QCryptographicHash::hash(QByteArray::fromStdString(bytes), QCryptographicHash::Sha256).toHex().toStdString();
}

// Descriptions by name: the json blocks of docs/zqvmake.md, the object demos
// and the stored test books.
std::map<std::string, std::string> Descriptions() {
    std::map<std::string, std::string> out;
    const std::string doc = FileBytes(kSource + "/docs/zqvmake.md");
    const QRegularExpression block("```json\\n(.*?)```", QRegularExpression::DotMatchesEverythingOption);
    int n = 0;
    for (auto it = block.globalMatch(QString::fromStdString(doc)); it.hasNext();)
        out["docs/zqvmake.md#" + std::to_string(++n)] = it.next().captured(1).toStdString();
    for (const char* demo : {"player/objects/demo/objects-demo.json", "player/objects/demo/textdoc-demo.json"})
        out[demo] = FileBytes(kSource + "/" + demo);
    for (const auto& e : std::filesystem::directory_iterator(kBooks))
        if (e.path().extension() == ".json") out["books/" + e.path().filename().string()] = FileBytes(e.path().string());
    return out;
}

// Each object record of every page, read afresh from the file and written
// back: the digest of all written records, and whether each equals the
// bytes on file.
struct TRecordCheck {
    std::string DigestOfWritten;
    int Records = 0;
    int Different = 0;
    // zqvdump's "data" of a record, described again, writes other bytes.
    std::vector<std::string> NotRemade;
};

std::string RecordBytes(TData& data, const std::string& scratch) {
    TFile out;
    if (!out.OpenNative(scratch, TFile::ReadWrite | TFile::Create | TFile::Truncate)) return {};
    data.Write(out);
    out.Close();
    return FileBytes(scratch);
}

// Each record is read and dumped in the forms of the book's version, and
// written back in them too when ownForms (a book the project writes, which
// holds them), else in the writer's.
TRecordCheck CheckRecords(const std::string& path, const std::string& scratch, bool ownForms) {
    TRecordCheck result;
    TBookStruct book;
    if (!book.OpenRuntimeFile(path, true)) return result;
    const TWritingVersion writing(ownForms ? book.Options.Version() : WritingVersion());
    const fields::TDumpedVersion dumped(book.Options.Major, book.Options.Minor);
    const std::string bytes = FileBytes(path);
    TObjectManager& manager = *book.PageManager;
    std::string written;
    std::set<int32_t> seen;
    auto check = [&](TObjectElement& obj) {
        if (obj.DataPosition < 0 || !seen.insert(obj.DataPosition).second) return;
        TFile in;
        if (!in.OpenNative(path, TFile::ReadOnly) || !SeekTo(in, obj.DataPosition)) return;
        in.SetRecordForms(VersionCode(book.Options.Major, book.Options.Minor));
        std::unique_ptr<TData> data(CreateDataOfKind(obj.Kind()));
        if (!data) return;
        data->Read(in);
        const std::string again = RecordBytes(*data, scratch);
        written += again;
        ++result.Records;
        if (bytes.compare(size_t(obj.DataPosition), again.size(), again) != 0) ++result.Different;
        if (!fields::HasDataDumper(obj.Kind())) return;
        const QJsonObject dump = fields::DumpData(obj.Kind(), *data);
        std::string error;
        std::unique_ptr<TData> remade = DescribeDataRecord(obj.Kind(), dump, error);
        if (!remade || RecordBytes(*remade, scratch) != again)
            result.NotRemade.push_back("kind " + std::to_string(obj.Kind()) + " object " + std::to_string(obj.Info.Header.Id) +
                                       (error.empty() ? "" : ": " + error));
    };
    for (const auto& obj : manager.Objects) check(*obj);
    for (int n = 0; n < book.PageCount(); ++n) {
        manager.ClearPage();
        book.LoadPageRecord(n);
        for (const auto& obj : manager.Objects) check(*obj);
    }
    result.DigestOfWritten = Digest(written);
    return result;
}

std::map<std::string, std::string> Reference() {
    std::map<std::string, std::string> out;
    std::ifstream in(kBooks + "/reference.txt");
    std::string name, rest;
    while (in >> name && std::getline(in, rest)) out[name] = rest.substr(rest.find_first_not_of(' '));
    return out;
}

// Whether the digests found are recorded (QMV_BOOK_DIGESTS=record).
bool Recording() {
    const char* mode = std::getenv("QMV_BOOK_DIGESTS");
    return mode && std::string(mode) == "record";
}

// The stored digests with the found ones in place of theirs (new names at the
// end), written beside reference.txt and renamed over it when whole; "" or why not.
std::string WriteReference(const std::map<std::string, std::string>& found) {
    std::vector<std::pair<std::string, std::string>> lines;
    std::set<std::string> stored;
    std::ifstream in(kBooks + "/reference.txt");
    std::string name, rest;
    while (in >> name && std::getline(in, rest)) {
        const auto it = found.find(name);
        lines.push_back({name, it != found.end() ? it->second : rest.substr(rest.find_first_not_of(' '))});
        stored.insert(name);
    }
    for (const auto& [n, line] : found)
        if (!stored.count(n)) lines.push_back({n, line});
    const std::string target = kBooks + "/reference.txt", staged = kBooks + "/.reference.txt.recording";
    {
        std::ofstream out(staged, std::ios::binary | std::ios::trunc);
        for (const auto& [name, line] : lines) out << name << " " << line << "\n";
        out.flush();
        if (!out) return "cannot write " + staged;
    }
    std::error_code ec;
    std::filesystem::rename(staged, target, ec);
    return ec ? "cannot rename " + staged + ": " + ec.message() : "";
}

class BookBytes : public ::testing::Test {
protected:
    void SetUp() override {
        RegisterToolRecords();
        const char* mode = std::getenv("QMV_BOOK_DIGESTS");
        ASSERT_TRUE(!mode || Recording()) << "QMV_BOOK_DIGESTS=record rewrites books/reference.txt; not " << mode;
    }
    // The digests found by the tests run, written into reference.txt at the end.
    static void TearDownTestSuite() {
        if (!Recording() || Found().empty()) return;
        const std::string fault = WriteReference(Found());
        if (!fault.empty()) ADD_FAILURE() << fault;
        else std::printf("books/reference.txt: %zu digests recorded\n", Found().size());
    }
    static std::map<std::string, std::string>& Found() {
        static std::map<std::string, std::string> found;
        return found;
    }
    // Compares the line found with the stored one, or collects it.
    void Expect(const std::string& name, const std::string& line) {
        if (Recording()) {
            Found()[name] = line;
            return;
        }
        const auto it = reference.find(name);
        ASSERT_NE(it, reference.end()) << name << " has no stored digest (QMV_BOOK_DIGESTS=record records it)";
        EXPECT_EQ(line, it->second) << name;
    }
    std::map<std::string, std::string> reference = Reference();
};

std::string RecordsLine(const TRecordCheck& c) {
    return c.DigestOfWritten + " " + std::to_string(c.Records) + " " + std::to_string(c.Different);
}

TEST_F(BookBytes, DescriptionsAreWrittenAsBefore) {
    const std::filesystem::path dir = testenv::MakeDir("book_bytes");
    int n = 0;
    for (const auto& [name, json] : Descriptions()) {
        SCOPED_TRACE(name);
        const std::filesystem::path base = dir / ("b" + std::to_string(++n));
        std::filesystem::create_directories(base);
        const std::string out = (base / "book.zqv").string();
        std::string error;
        ASSERT_TRUE(MakeBookFromJson(json, out, error, base.string())) << error;
        std::string line = Digest(FileBytes(out));
        if (std::filesystem::exists(base / "book.fdt")) line += " fdt:" + Digest(FileBytes((base / "book.fdt").string()));
        Expect(name, line);
        const TRecordCheck c = CheckRecords(out, (base / "record.bin").string(), true);
        EXPECT_EQ(c.Different, 0) << name << ": a record read and written back differs from the file";
        EXPECT_TRUE(c.NotRemade.empty()) << name << ": " << c.NotRemade.front();
        Expect(name + ":records", RecordsLine(c));
    }
}

TEST_F(BookBytes, StoredBooksReadAndWrittenBack) {
    const std::filesystem::path dir = testenv::MakeDir("book_bytes_stored");
    std::vector<std::pair<std::string, std::string>> books = {{"examples/demo.zqv",
                                                              std::string(QMV_BINARY_DIR) + "/examples/demo.zqv"}};
    for (const auto& e : std::filesystem::directory_iterator(kSource + "/fuzz/corpus/book_reader_fuzz"))
        if (e.path().extension() == ".zqv")
            books.push_back({"corpus/" + e.path().filename().string(), e.path().string()});
    for (const auto& [name, path] : books) {
        SCOPED_TRACE(name);
        ASSERT_TRUE(std::filesystem::exists(path)) << path;
        // The demo book is the project's own: its records keep its version's forms.
        const bool own = name.rfind("examples/", 0) == 0;
        if (own) Expect(name, Digest(FileBytes(path)));
        const TRecordCheck c = CheckRecords(path, (dir / "record.bin").string(), own);
        EXPECT_TRUE(!own || c.Different == 0) << name << ": a record read and written back differs from the file";
        Expect(name + ":records", RecordsLine(c));
        EXPECT_TRUE(c.NotRemade.empty()) << name << ": " << c.NotRemade.front();
    }
}

// The book as zqvdump --description prints it, given to zqvmake again as
// DIR/again.zqv: "" when that is written, else why not.
std::string RemakeFromDescription(const std::string& book, const std::filesystem::path& dir) {
    bool ok = false;
    const QJsonObject desc = DescribeStoredBook(book, ok);
    if (!ok) return "zqvdump refuses the book";
    std::filesystem::create_directories(dir);
    std::string error;
    const std::string json = QJsonDocument(desc).toJson().toStdString();
    if (!MakeBookFromJson(json, (dir / "again.zqv").string(), error, dir.string()))
        return "zqvmake refuses the dump: " + error;
    return "";
}

// The same, and the bytes (and the font file) compared: "" when they are the same.
std::string RemadeFromDescription(const std::string& book, const std::filesystem::path& dir) {
    if (std::string fault = RemakeFromDescription(book, dir); !fault.empty()) return fault;
    const std::string a = FileBytes(book), b = FileBytes((dir / "again.zqv").string());
    if (a != b) {
        size_t at = 0;
        while (at < a.size() && at < b.size() && a[at] == b[at]) ++at;
        return "other bytes from offset " + std::to_string(at) + " (" + std::to_string(a.size()) + " and " +
               std::to_string(b.size()) + " bytes)";
    }
    const std::string stem = book.substr(0, book.rfind('.'));
    if (FileBytes(stem + ".fdt") != FileBytes((dir / "again.fdt").string())) return "another font file";
    return "";
}

// zqvmake -> zqvdump --description -> zqvmake gives the same bytes for every
// book the project writes, and for the book made from any other book's dump.
TEST_F(BookBytes, EveryBookIsWrittenAgainFromItsDump) {
    const std::filesystem::path dir = testenv::MakeDir("book_dump_again");
    std::vector<std::pair<std::string, std::string>> books;
    int n = 0;
    for (const auto& [name, json] : Descriptions()) {
        const std::filesystem::path base = dir / ("d" + std::to_string(++n));
        std::filesystem::create_directories(base);
        std::string error;
        ASSERT_TRUE(MakeBookFromJson(json, (base / "book.zqv").string(), error, base.string())) << name << ": " << error;
        books.push_back({name, (base / "book.zqv").string()});
    }
    books.push_back({"examples/demo.zqv", std::string(QMV_BINARY_DIR) + "/examples/demo.zqv"});
    for (const auto& [name, path] : books)
        EXPECT_EQ(RemadeFromDescription(path, dir / ("again" + std::to_string(++n))), "") << name;
    // Corpus books that no code of the project wrote (older record forms,
    // flags the writer sets, a kind that ends a page): the book made from
    // one's dump is written again from its own dump.
    int corpus = 0;
    for (const auto& e : std::filesystem::directory_iterator(kSource + "/fuzz/corpus/book_reader_fuzz")) {
        if (e.path().extension() != ".zqv") continue;
        const std::string name = e.path().filename().string();
        const std::filesystem::path first = dir / ("corpus" + std::to_string(++n));
        ASSERT_EQ(RemakeFromDescription(e.path().string(), first), "") << name;
        EXPECT_EQ(RemadeFromDescription((first / "again.zqv").string(), dir / ("corpus" + std::to_string(++n))), "")
            << name;
        ++corpus;
    }
    EXPECT_GE(corpus, 5);
}

}  // namespace
