// Books zqvmake did not write, through the shipped programs: zqvdump
// --description reads each, zqvmake writes a book of that description, and
// zqvdump reads the new book as the original but for the file offsets and the
// bits zqvmake's writer always sets (docs/zqvdump.md). The books are the
// stored corpus books and books assembled byte by byte (ForeignBook.h).
#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "DumpCompare.h"
#include "ForeignBook.h"
#include "testing/RunProgram.h"
#include "testing/TestEnv.h"

namespace {

namespace fs = std::filesystem;

const std::string kZqvmake = QMV_BINARY_DIR "/bin/zqvmake/zqvmake";
const std::string kZqvdump = QMV_BINARY_DIR "/bin/zqvdump/zqvdump";
const fs::path kCorpus = QMV_SOURCE_DIR "/fuzz/corpus/book_reader_fuzz";

using Outcome = testenv::ProgramOutcome;
using testenv::RunProgram;

QJsonObject Json(const std::string& text) { return QJsonDocument::fromJson(QByteArray::fromStdString(text)).object(); }

void Write(const fs::path& path, const std::string& bytes) { std::ofstream(path, std::ios::binary) << bytes; }

// The bits zqvmake's writer always sets, as the documentation names them.
constexpr int64_t kActionWriterBits = 0x8000000 | 0x20000000;
constexpr int64_t kBackgroundWriterBits = 0x4;
struct TKindBits {
    int kind;
    const char* key;
    int64_t bits;
};
constexpr TKindBits kDataWriterBits[] = {
    {1, "Flags", 0x4},    // picture: presence byte of the stored picture
    {6, "Flags", 0x4},    // button: presence bytes of the stored pictures
    {6, "ExtFlags", 0x10},  // button: caption, font and frames whatever the style
    {7, "Flags", 0x8},    // control bar: scroll-bar settings
    {8, "Flags", 0x40},   // document: scroll-bar settings
    {15, "Flags", 0x40},  // rich-text document: scroll-bar settings
};

void Clear(QJsonObject& o, const char* key, int64_t bits) {
    if (o.contains(key)) o[key] = double(int64_t(o[key].toDouble()) & ~bits);
}

// v without the writer bits, wherever they stand.
QJsonValue WithoutWriterBits(const QJsonValue& v, const QString& key = {}) {
    if (v.isArray()) {
        QJsonArray a;
        for (const QJsonValue& e : v.toArray()) a.append(WithoutWriterBits(e));
        return a;
    }
    if (!v.isObject()) return v;
    QJsonObject o = v.toObject();
    for (auto it = o.begin(); it != o.end(); ++it) *it = WithoutWriterBits(*it, it.key());
    if (o.contains("Code") && o.contains("StartDelay")) Clear(o, "Flags", kActionWriterBits);
    if (key.compare("Background", Qt::CaseInsensitive) == 0) Clear(o, "Flags", kBackgroundWriterBits);
    if (o.contains("Kind") && o["data"].isObject()) {
        QJsonObject data = o["data"].toObject();
        for (const TKindBits& b : kDataWriterBits)
            if (o["Kind"].toInt(-1) == b.kind) Clear(data, b.key, b.bits);
        o["data"] = data;
    }
    return o;
}

// The dump without the file offsets and the writer bits, which differ between writers.
QJsonObject WithoutWriterDifferences(const QJsonObject& dump) { return WithoutWriterBits(WithoutOffsets(dump)).toObject(); }

// A font file: magic, then each entry (text, temporary name, face, bytes).
std::string FontFile(uint32_t magic, const std::string& face) {
    std::string s;
    auto i32 = [&](uint32_t v) { for (int i = 0; i < 4; ++i) s += char((v >> (8 * i)) & 0xFF); };
    auto str = [&](const std::string& t) { s += char(t.size() & 0xFF), s += char(t.size() >> 8), s += t; };
    i32(magic), i32(1), str("Erster Text"), str("C:\\TEMP\\qmv1.tmp"), str(face), i32(8);
    s += "TTFDATEN";
    return s;
}

struct TOriginal {
    std::string name;   // the book's file name
    std::string bytes;  // the book
    std::string fontName, fontBytes;  // a font file beside it, when named
    std::string notes;  // zqvmake's lines on standard error
    const char* face = nullptr;  // the face the description lists, if any
    std::string shows;  // a text the dumps hold
};

std::string ReadAll(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

TOriginal Book(const std::string& name, const std::string& bytes, const std::string& notes = {}) {
    TOriginal b;
    b.name = name;
    b.bytes = bytes;
    b.notes = notes;
    return b;
}

std::vector<TOriginal> Originals() {
    std::vector<TOriginal> books;
    for (const auto& e : fs::directory_iterator(kCorpus))
        if (e.path().extension() == ".zqv") books.push_back(Book(e.path().filename().string(), ReadAll(e.path())));
    const std::string repeated =
        "zqvmake: d.json: pages[2].PageId: 11 is also pages[0].PageId; written, the player finds the first\n";
    auto foreign = [](TForeignBookSpec spec) { return MakeForeignBook(spec); };
    // Other table positions and gaps, in two version forms.
    books.push_back(Book("fremd24.zqv", foreign({2, 4, 3})));
    books.push_back(Book("fremd39.zqv", foreign({3, 9, 4})));
    // A PageId twice, one record under two entries, and both.
    books.push_back(Book("ids.zqv", foreign({3, 9, 5, {11, 12, 11}}), repeated));
    books.push_back(Book("zweimal.zqv", foreign({3, 9, 6, {11, 12, 13}, {0, 1, 0}})));
    books.push_back(Book("beides.zqv", foreign({2, 7, 7, {11, 12, 11}, {0, 1, 0}}), repeated));
    // A document record in the old form, whose text the player reads from the record.
    TForeignBookSpec oldDocument{3, 9, 10};
    oldDocument.OldDocument = true;
    books.push_back(Book("doku.zqv", foreign(oldDocument)));
    books.back().shows = "\"Text\": \"Alter Text\"";
    // The font file in capitals, which the player finds; one with a wrong magic, which it passes over.
    TOriginal capitals = Book("buch.zqv", foreign({3, 9, 8}));
    capitals.fontName = "BUCH.FDT";
    capitals.fontBytes = FontFile(0x02D5C7C7, "Fremdschrift");
    capitals.face = "Fremdschrift";
    books.push_back(capitals);
    TOriginal wrongMagic = Book("falsch.zqv", foreign({3, 9, 9}));
    wrongMagic.fontName = "falsch.fdt";
    wrongMagic.fontBytes = FontFile(0x02D5C7C8, "Falsch");
    books.push_back(wrongMagic);
    return books;
}

TEST(OtherWriters, EveryBookThePlayerReadsComesBack) {
    const fs::path dir = testenv::MakeDir("other_writers");
    const std::vector<TOriginal> books = Originals();
    ASSERT_GE(books.size(), 15u) << "the corpus books are found";
    for (const TOriginal& b : books) {
        SCOPED_TRACE(b.name);
        const fs::path folder = dir / fs::path(b.name).stem();
        fs::create_directories(folder);
        Write(folder / b.name, b.bytes);
        if (!b.fontName.empty()) Write(folder / b.fontName, b.fontBytes);

        const Outcome dump = RunProgram(kZqvdump, {QString::fromStdString(b.name)}, folder);
        EXPECT_EQ(dump.code, 0) << dump.err;
        const Outcome desc = RunProgram(kZqvdump, {"--description", QString::fromStdString(b.name)}, folder);
        EXPECT_EQ(desc.code, 0) << desc.err;
        Write(folder / "d.json", desc.out);
        // The fonts are those the player's loader takes from the file it finds.
        const QJsonArray fonts = Json(desc.out)["fonts"].toArray();
        EXPECT_EQ(fonts.size(), b.face ? 1 : 0);
        if (b.face) {
            EXPECT_EQ(fonts[0].toObject()["Face"].toString().toStdString(), b.face);
        }

        const Outcome made = RunProgram(kZqvmake, {"d.json", "neu.zqv"}, folder);
        EXPECT_EQ(made.code, 0) << made.err;
        EXPECT_EQ(made.err, b.notes);
        EXPECT_EQ(fs::exists(folder / "neu.fdt"), b.face != nullptr);
        const Outcome again = RunProgram(kZqvdump, {"neu.zqv"}, folder);
        EXPECT_EQ(again.code, 0) << again.err;
        EXPECT_NE(again.out.find(b.shows), std::string::npos) << again.out;
        const QJsonObject before = WithoutWriterDifferences(Json(dump.out)), after = WithoutWriterDifferences(Json(again.out));
        EXPECT_EQ(after, before) << QJsonDocument(after).toJson().toStdString();
        const Outcome descAgain = RunProgram(kZqvdump, {"--description", "neu.zqv"}, folder);
        EXPECT_EQ(Json(descAgain.out)["fonts"], Json(desc.out)["fonts"]);
    }
}

}  // namespace
