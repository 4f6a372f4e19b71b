// Books of another writer (ForeignBook.h), in every version form: zqvdump
// --description reads them as the player does, zqvmake writes a book of the
// description, and zqvdump reads that book as the original (offsets aside);
// the book made so is written again with the same bytes.
#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <filesystem>
#include <fstream>

#include "BookDump.h"
#include "DumpCompare.h"
#include "ForeignBook.h"
#include "bookdesc/BookDescription.h"
#include "bookdesc/RecordJson.h"
#include "core/BookStruct.h"
#include "core/ObjectKind.h"
#include "media/dxshow/DXShowKinds.h"
#include "media/web/IEKinds.h"
#include "testing/TestEnv.h"

namespace {

// The records of the two kinds these books hold; the others stay placeholders.
void RegisterWebKinds() {
    RegisterKindLibrary(DXShowKindLibrary(), TKindParts::Records);
    RegisterKindLibrary(IEKindLibrary(), TKindParts::Records);
}

std::string FileBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

QList<int> Ids(const QJsonValue& objects) {
    QList<int> ids;
    for (const QJsonValue& o : objects.toArray()) ids.append(o.toObject()["Id"].toInt());
    return ids;
}

// The data the page-data object 500 holds once page n is loaded.
QJsonObject PageDataOf(const std::string& book, int n) {
    TBookStruct b;
    if (!b.OpenRuntimeFile(book, true)) return {};
    b.LoadPageRecord(n);
    const fields::TDumpedVersion forms(b.Options.Major, b.Options.Minor);
    TObjectElement* o = b.PageManager->FindObject(500);
    return o && o->GetData() ? fields::DumpData(o->Kind(), *o->GetData()) : QJsonObject{};
}

std::string Remake(const QJsonObject& desc, const std::filesystem::path& out) {
    std::string error;
    EXPECT_TRUE(MakeBookFromJson(QJsonDocument(desc).toJson().toStdString(), out.string(), error, out.parent_path().string()))
        << error;
    return out.string();
}

TEST(ForeignBooks, EveryVersionComesBackAsThePlayerReadsIt) {
    RegisterWebKinds();
    const struct {
        uint8_t major, minor;
    } versions[] = {{1, 5}, {2, 4}, {2, 5}, {2, 7}, {2, 8}, {3, 1}, {3, 2}, {3, 3}, {3, 9}, {3, 10}};
    const std::filesystem::path dir = testenv::MakeDir("foreign_books");
    uint32_t seed = 0;
    for (const auto& v : versions) {
        const std::string name = std::to_string(v.major) + "." + std::to_string(v.minor);
        SCOPED_TRACE(name);
        const std::string original = (dir / (name + ".zqv")).string();
        std::ofstream(original, std::ios::binary) << MakeForeignBook({v.major, v.minor, ++seed});

        bool ok = false;
        const QJsonObject dump = DumpBook(original, ok);
        ASSERT_TRUE(ok) << QJsonDocument(dump).toJson().toStdString();
        // What the player holds: the reachable entries, up to the kind that ends page 1.
        const QJsonArray pages = dump["pages"].toArray();
        ASSERT_EQ(pages.size(), 3);
        EXPECT_EQ(Ids(pages[0].toObject()["objects"]), (QList<int>{3, 1, 2}));
        EXPECT_FALSE(pages[0].toObject().contains("error"));
        EXPECT_EQ(Ids(pages[1].toObject()["objects"]), (QList<int>{1, 2}));
        EXPECT_TRUE(pages[1].toObject().contains("error"));
        EXPECT_EQ(Ids(dump["global"]), (QList<int>{500, 600}));
        const QJsonObject replaced = pages[0].toObject()["objects"].toArray()[2].toObject()["data"].toObject();
        EXPECT_EQ(replaced["Address"].toString(), "ersetzt.htm") << "data entry of a page object";

        std::vector<std::string> notes;
        const QJsonObject desc = DescribeStoredBook(original, ok, &notes);
        ASSERT_TRUE(ok);
        EXPECT_FALSE(desc.contains("tableShift")) << "tables corrected each their own way";
        const QJsonArray described = desc["pages"].toArray();
        EXPECT_EQ(described[1].toObject()["endKind"].toInt(), kObjectKindCount);
        EXPECT_EQ(described[0].toObject()["data"].toArray().size(), 2) << "the unknown id and the unreachable entry left out";
        // Notes: two unreachable entries of page 0, the unknown id, the end of page 1, the global one.
        EXPECT_EQ(notes.size(), 5u);

        const std::string again = Remake(desc, dir / (name + "-again.zqv"));
        const QJsonObject dumpAgain = DumpBook(again, ok);
        ASSERT_TRUE(ok);
        EXPECT_EQ(WithoutOffsets(dumpAgain), WithoutOffsets(dump))
            << QJsonDocument(WithoutOffsets(dumpAgain)).toJson().toStdString();
        for (int n : {0, 2}) {
            const QJsonObject held = PageDataOf(original, n);
            EXPECT_FALSE(held.isEmpty());
            EXPECT_EQ(PageDataOf(again, n), held) << "page " << n << " supplies the data of object 500";
        }

        // zqvmake's own book keeps its bytes through its description.
        const std::string third = Remake(DescribeStoredBook(again, ok), dir / (name + "-third.zqv"));
        EXPECT_EQ(FileBytes(third), FileBytes(again));
    }
}

// A page the player cannot read, and tables whose heads are unreadable, come
// back as the same failures.
TEST(ForeignBooks, UnreadablePartsAreDescribedAsSuch) {
    RegisterWebKinds();
    const std::filesystem::path dir = testenv::MakeDir("foreign_damaged");
    const std::string original = (dir / "b.zqv").string();
    std::string bytes = MakeForeignBook({3, 9, 7});
    // Page 2's header loses its magic.
    const int32_t table = int32_t(uint8_t(bytes[0]) | uint8_t(bytes[1]) << 8 | uint8_t(bytes[2]) << 16 | uint8_t(bytes[3]) << 24);
    const size_t entry2 = size_t(table) + 8 + 2 * 8;
    const int32_t page2 = int32_t(uint8_t(bytes[entry2]) | uint8_t(bytes[entry2 + 1]) << 8 |
                                  uint8_t(bytes[entry2 + 2]) << 16 | uint8_t(bytes[entry2 + 3]) << 24);
    bytes[size_t(page2)] = 0;
    std::ofstream(original, std::ios::binary) << bytes;
    bool ok = false;
    const QJsonObject dump = DumpBook(original, ok);
    ASSERT_TRUE(ok);
    EXPECT_TRUE(dump["pages"].toArray()[2].toObject().contains("error"));
    std::vector<std::string> notes;
    const QJsonObject desc = DescribeStoredBook(original, ok, &notes);
    ASSERT_TRUE(ok);
    EXPECT_EQ(desc["pages"].toArray()[2].toObject(), (QJsonObject{{"PageId", 13}, {"readable", false}}));
    const std::string again = Remake(desc, dir / "again.zqv");
    EXPECT_EQ(WithoutOffsets(DumpBook(again, ok)), WithoutOffsets(dump));
}

}  // namespace
