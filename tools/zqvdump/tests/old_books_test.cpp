// Books written once, in every version the reader takes, kept as they were
// written (old-books/book-V.zqv) beside what they read as then
// (book-V.json, zqvdump --description with its notes). Each is read with the
// code of today: every key stored then keeps its value, and a key added since
// holds its list's default (what a book of the same shape written today with
// no values given reads as: book-V.shape.json). The digests of
// books/reference.txt follow the writer; these bytes do not, so a field put
// where an older book has other bytes shows here however the digests change.
//
// QMV_OLD_BOOKS=record writes a book for a version that has none (its values
// made distinct field by field), and writes the description of a stored book
// again only when it passes the check above: no stored value ever changes.
#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "BookDump.h"
#include "bookdesc/BookDescription.h"
#include "bookdesc/RecordJson.h"
#include "core/BookStruct.h"
#include "core/ObjectKind.h"
#include "core/ObjectManager.h"
#include "ToolRecords.h"
#include "testing/TestEnv.h"

namespace {

namespace fs = std::filesystem;

const fs::path kDir = fs::path(QMV_SOURCE_DIR) / "tools/zqvdump/tests/old-books";

// Every version the reader takes whose forms differ somewhere, from the oldest.
const char* const kVersions[] = {"1.5", "2.4", "2.5", "2.7", "2.8", "3.1", "3.2", "3.3", "3.9", "3.10"};

std::string FileText(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

QJsonObject JsonFile(const fs::path& p) { return QJsonDocument::fromJson(QByteArray::fromStdString(FileText(p))).object(); }

// Written beside the file and renamed when whole, so a failed recording keeps the old one.
bool WriteJson(const fs::path& p, const QJsonObject& o) {
    const fs::path staged = p.parent_path() / ("." + p.filename().string() + ".recording");
    {
        std::ofstream out(staged, std::ios::binary | std::ios::trunc);
        out << QJsonDocument(o).toJson(QJsonDocument::Indented).toStdString();
        out.flush();
        if (!out) return false;
    }
    std::error_code ec;
    fs::rename(staged, p, ec);
    return !ec;
}

// The book as the code of today reads it, its notes under "notes".
QJsonObject ReadNow(const fs::path& book) {
    bool ok = false;
    std::vector<std::string> notes;
    QJsonObject d = DescribeStoredBook(book.string(), ok, &notes);
    QJsonArray n;
    for (const std::string& s : notes) n.append(QString::fromStdString(s));
    d["notes"] = n;
    return d;
}

std::string Text(const QJsonValue& v) {
    if (v.isObject()) return QJsonDocument(v.toObject()).toJson(QJsonDocument::Compact).toStdString();
    if (v.isArray()) return QJsonDocument(v.toArray()).toJson(QJsonDocument::Compact).toStdString();
    return QJsonDocument(QJsonArray{v}).toJson(QJsonDocument::Compact).toStdString();
}

// The keys of a record in the order it stores them, where its list is known:
// an object's properties and its kind's data; empty: the description's order.
std::vector<QString> StoredOrder(const QJsonObject& record, const QString& key) {
    std::vector<QString> order;
    auto add = [&](const std::vector<std::string>& keys) {
        for (const std::string& k : keys) order.push_back(QString::fromStdString(k));
    };
    if (key == "data" && record.contains("Kind")) {
        for (const TKindLibrary& library : KindLibraries())
            for (const TKindRegistration& k : library.Kinds)
                if (k.Kind == record["Kind"].toInt()) add(k.Keys);
    } else if (record.contains("Kind") && record.contains("Id")) {
        add(fields::Keys<TObjectInfo>());
        order.push_back("data");
    }
    return order;
}

// The keys of an object, those of the stored order first in that order.
std::vector<QString> KeysInOrder(const QJsonObject& o, const std::vector<QString>& order) {
    std::vector<QString> keys;
    for (const QString& k : order)
        if (o.contains(k)) keys.push_back(k);
    for (auto it = o.begin(); it != o.end(); ++it)
        if (std::find(keys.begin(), keys.end(), it.key()) == keys.end()) keys.push_back(it.key());
    return keys;
}

// What differs: `now` against `then`, with `fresh` the same place in a book
// of the same shape written today with every value left to its default.
// Records are walked in the order they are stored, their keys in the order of
// their lists where known, so the first fault is the first field that moved.
void Compare(const QJsonValue& now, const QJsonValue& then, const QJsonValue& fresh, const std::string& at,
             std::vector<std::string>& faults, const std::vector<QString>& order = {}) {
    if (then.isObject() && now.isObject()) {
        const QJsonObject n = now.toObject(), t = then.toObject(), f = fresh.toObject();
        for (const QString& key : KeysInOrder(t, order)) {
            const std::string place = at + "." + key.toStdString();
            if (!n.contains(key)) faults.push_back(place + ": stored, no longer read");
            else Compare(n[key], t[key], f[key], place, faults, StoredOrder(t, key));
        }
        for (auto it = n.begin(); it != n.end(); ++it) {
            if (t.contains(it.key())) continue;
            const std::string place = at + "." + it.key().toStdString();
            if (!f.contains(it.key()))
                faults.push_back(place + ": added since as " + Text(it.value()) + ", no default to hold");
            else if (it.value() != f[it.key()])
                faults.push_back(place + ": added since, reads " + Text(it.value()) + " for its default " +
                                 Text(f[it.key()]));
        }
        return;
    }
    if (then.isArray() && now.isArray()) {
        const QJsonArray n = now.toArray(), t = then.toArray(), f = fresh.toArray();
        if (n.size() != t.size()) {
            faults.push_back(at + ": " + std::to_string(n.size()) + " entries, stored " + std::to_string(t.size()));
            return;
        }
        for (qsizetype i = 0; i < n.size(); ++i)
            Compare(n[i], t[i], i < f.size() ? f[i] : QJsonValue(), at + "[" + std::to_string(i) + "]", faults,
                    order);
        return;
    }
    if (now != then) faults.push_back(at + ": reads " + Text(now) + ", stored " + Text(then));
}

// The failure's text: the first record and key that differ, then the first
// symptoms.
std::string FaultText(const std::vector<std::string>& faults) {
    if (faults.empty()) return "";
    const std::string& first = faults.front();
    const std::string place = first.substr(0, first.find(": "));
    const size_t dot = place.rfind('.');
    std::string text = "first the record " + place.substr(0, dot) + ", key " + place.substr(dot + 1) +
                       first.substr(place.size()) +
                       " (a field put before it in that record moves what follows it); " + std::to_string(faults.size()) +
                       " values differ from what the book read as when stored:";
    for (size_t i = 0; i < faults.size() && i < 12; ++i) text += "\n  " + faults[i];
    return text;
}

// The book of a shape written today and read back: every key at its default.
QJsonObject Fresh(const QJsonObject& shape, const fs::path& dir, std::string& error) {
    fs::create_directories(dir);
    const fs::path book = dir / "fresh.zqv";
    if (!MakeBookFromJson(QJsonDocument(shape).toJson().toStdString(), book.string(), error, dir.string())) return {};
    return ReadNow(book);
}

std::vector<std::string> Faults(const std::string& version, const fs::path& scratch) {
    const fs::path stem = kDir / ("book-" + version);
    std::string error;
    const QJsonObject fresh = Fresh(JsonFile(stem.string() + ".shape.json"), scratch / version, error);
    if (fresh.isEmpty()) return {"the shape is not written today: " + error};
    std::vector<std::string> faults;
    Compare(ReadNow(stem.string() + ".zqv"), JsonFile(stem.string() + ".json"), fresh, "book-" + version, faults);
    return faults;
}

class OldBooks : public ::testing::Test {
protected:
    void SetUp() override { RegisterToolRecords(); }
};

TEST_F(OldBooks, EveryStoredValueReadsAsRecorded) {
    const fs::path scratch = testenv::MakeDir("old_books");
    for (const char* version : kVersions) {
        SCOPED_TRACE(version);
        const std::string stem = (kDir / (std::string("book-") + version)).string();
        ASSERT_TRUE(fs::exists(stem + ".zqv") && fs::exists(stem + ".json") && fs::exists(stem + ".shape.json"))
            << "no stored book of version " << version << " (QMV_OLD_BOOKS=record writes one)";
        const std::vector<std::string> faults = Faults(version, scratch);
        EXPECT_TRUE(faults.empty()) << FaultText(faults);
    }
}

// The records of a page as the reader made them: each object's properties and
// data written again in the writer's forms.
std::string PageRecords(TBookStruct& book, int page) {
    if (!book.LoadPageRecord(page)) return "page " + std::to_string(page) + " not read";
    TFile out(memfd_create("records", 0), true);
    for (const auto& o : book.PageManager->Objects) {
        o->Info.Write(out, WriterVersion());
        if (TData* data = o->GetData()) data->Write(out);
    }
    std::string bytes(size_t(out.Length()), '\0');
    out.Seek(0);
    out.Read(bytes.data(), bytes.size());
    return bytes;
}

// Two books of other versions open at once, their pages read in turns: each
// reads in its own version's forms, as it does alone, whichever was opened last.
TEST_F(OldBooks, TwoBooksOfOtherVersionsReadInTurns) {
    const std::string older = (kDir / "book-2.4.zqv").string(), newer = (kDir / "book-3.10.zqv").string();
    std::string alone[2];
    for (int k = 0; k < 2; ++k) {
        TBookStruct book;
        ASSERT_TRUE(book.OpenRuntimeFile(k ? newer : older, true));
        alone[k] = PageRecords(book, 0);
    }
    ASSERT_NE(alone[0], alone[1]);
    TBookStruct a, b;
    ASSERT_TRUE(a.OpenRuntimeFile(older, true));
    ASSERT_TRUE(b.OpenRuntimeFile(newer, true));
    for (int round = 0; round < 2; ++round) {
        EXPECT_EQ(PageRecords(a, 0), alone[0]) << "the 2.4 book, round " << round;
        EXPECT_EQ(PageRecords(b, 0), alone[1]) << "the 3.10 book, round " << round;
    }
}

int Code(const std::string& version) {
    const size_t dot = version.find('.');
    return std::stoi(version.substr(0, dot)) * 10 + std::stoi(version.substr(dot + 1));
}

// Leaves of `then` (numbers, texts, flags), and how many of them equal the
// same place in `fresh`.
void CountLeaves(const QJsonValue& then, const QJsonValue& fresh, int& leaves, int& same) {
    if (then.isObject()) {
        const QJsonObject t = then.toObject(), f = fresh.toObject();
        for (auto it = t.begin(); it != t.end(); ++it) CountLeaves(it.value(), f[it.key()], leaves, same);
    } else if (then.isArray()) {
        const QJsonArray t = then.toArray(), f = fresh.toArray();
        for (qsizetype i = 0; i < t.size(); ++i) CountLeaves(t[i], i < f.size() ? f[i] : QJsonValue(), leaves, same);
    } else {
        ++leaves;
        same += then == fresh ? 1 : 0;
    }
}

// The stored books hold every part with values of their own (a field read
// from other bytes then shows as another value): every kind's record, the
// object properties with tool tip and timing, fonts, scroll bars, the media
// bar and the slide window; the player read each of them whole.
TEST_F(OldBooks, TheBooksHoldEveryPartWithValuesOfTheirOwn) {
    const fs::path scratch = testenv::MakeDir("old_books_parts");
    for (const char* version : kVersions) {
        SCOPED_TRACE(version);
        const std::string stem = (kDir / (std::string("book-") + version)).string();
        const QJsonObject then = JsonFile(stem + ".json");
        ASSERT_FALSE(then.isEmpty());
        EXPECT_TRUE(then["notes"].toArray().isEmpty()) << "the player read the whole book";
        EXPECT_FALSE(then["fonts"].toArray().isEmpty());
        std::string error;
        const QJsonObject fresh = Fresh(JsonFile(stem + ".shape.json"), scratch / version, error);
        ASSERT_FALSE(fresh.isEmpty()) << error;
        const QJsonArray objects = then["pages"][0]["objects"].toArray();
        std::set<int> kinds;
        for (qsizetype i = 0; i < objects.size(); ++i) {
            const QJsonObject o = objects[i].toObject();
            kinds.insert(o["Kind"].toInt());
            EXPECT_EQ(o.contains("ToolTip"), Code(version) >= Code("3.2")) << "object " << i;
            int leaves = 0, same = 0;
            CountLeaves(o["data"], fresh["pages"][0]["objects"][i]["data"], leaves, same);
            EXPECT_LT(same * 4, leaves) << "kind " << o["Kind"].toInt() << ": " << same << " of " << leaves
                                        << " values are today's defaults";
        }
        EXPECT_EQ(int(kinds.size()), int(objects.size()));
        int leaves = 0, same = 0;
        CountLeaves(then, fresh, leaves, same);
        EXPECT_LT(same * 4, leaves) << same << " of " << leaves << " values are today's defaults";
    }
}

// ---- recording ----

// A value distinct from the one given (and from the fields before it), small
// enough for any width: n counts the fields.
QJsonValue Distinct(const QString& key, const QJsonValue& v, int& n) {
    ++n;
    if (v.isBool()) return !v.toBool();
    if (v.isDouble()) {
        const int x = 1 + (n * 37) % 120;
        return x == v.toInt() ? x + 1 : x;
    }
    if (v.isString()) {
        const QString s = v.toString();
        if (key.endsWith("Hex")) return s;
        if (!s.isEmpty() && s.count('0') == s.size() && s.size() % 2 == 0) {
            QByteArray bytes(s.size() / 2, 0);
            for (qsizetype i = 0; i < bytes.size(); ++i) bytes[i] = char(1 + (n + i * 7) % 250);
            return QString::fromLatin1(bytes.toHex());
        }
        return QString("W%1").arg(n);
    }
    return v;
}

// Keys that give the book its shape, kept as they are.
bool ShapeKey(const QString& key) {
    static const std::set<QString> keys = {"version", "Kind", "Id", "PageId", "notes", "Flag", "StyleFlags",
                                           "extension", "globalTables", "readable", "endKind", "tableShift"};
    return keys.count(key) > 0;
}

QJsonValue Perturb(const QString& key, const QJsonValue& v, int& n) {
    if (v.isObject()) {
        QJsonObject o = v.toObject();
        for (auto it = o.begin(); it != o.end(); ++it)
            if (!ShapeKey(it.key())) it.value() = Perturb(it.key(), it.value(), n);
        return o;
    }
    if (v.isArray()) {
        QJsonArray a = v.toArray();
        for (qsizetype i = 0; i < a.size(); ++i) a[i] = Perturb(key, a[i], n);
        return a;
    }
    return Distinct(key, v, n);
}

// A book of every part: two pages, every kind on the first, page data, a
// menu, tab order, page options, book-wide objects and a font file.
QJsonObject Shape(const char* version) {
    QJsonArray objects;
    for (int kind = 0; kind < kObjectKindCount; ++kind) {
        QJsonObject o{{"Kind", kind}, {"Id", 10 + kind}, {"StyleFlags", 0x4 | 0x100 | 0x40}};
        // Lists with entries: the page lists and the slide window's pictures.
        if (kind == ObjectKind::ListBox || kind == ObjectKind::ComboBox)
            o["data"] = QJsonObject{{"PageIds", QJsonArray{1, 2}}};
        if (kind == ObjectKind::DiaWindow) o["data"] = QJsonObject{{"Pictures", QJsonArray{QJsonObject{}, QJsonObject{}}}};
        objects.append(o);
    }
    QJsonObject first{{"PageId", 1}, {"objects", objects}, {"hidden", QJsonArray{60}}};
    const bool extension = Code(version) >= Code("2.7");
    const bool later = Code(version) >= Code("3.2");
    if (later) {
        first["menu"] = QJsonObject{
            {"MenuBarOn", 1},
            {"items", QJsonArray{QJsonObject{{"Title", "Eins"}, {"actions", QJsonArray{QJsonObject{{"Code", 11}}}}}}}};
        first["tabOrder"] = QJsonArray{10, 16};
        first["options"] = QJsonObject{{"Flag", true}};
    }
    if (extension) first["enter"] = QJsonArray{QJsonObject{{"Code", 11}, {"Enabled", true}}};
    QJsonObject second{{"PageId", 2}, {"objects", QJsonArray{QJsonObject{{"Kind", 0}, {"Id", 40}}}},
                       {"data", QJsonArray{QJsonObject{{"Id", 50}, {"Kind", 6}, {"data", QJsonObject{}}}}}};
    return {{"version", version},
            {"options", QJsonObject{{"PageSequence", QJsonArray{2, 1}}}},
            {"pages", QJsonArray{first, second}},
            {"global", QJsonArray{QJsonObject{{"Kind", 0}, {"Id", 60}}}},
            {"pageData", QJsonArray{QJsonObject{{"Kind", 6}, {"Id", 50}}}},
            {"fonts", QJsonArray{QJsonObject{{"Face", "Probe"}, {"Text", "Probe"}, {"DataHex", "0001020304"}}}}};
}

TEST_F(OldBooks, Record) {
    const char* mode = std::getenv("QMV_OLD_BOOKS");
    if (!mode || std::string(mode) != "record") GTEST_SKIP() << "QMV_OLD_BOOKS=record writes the stored books";
    const fs::path scratch = testenv::MakeDir("old_books_record");
    fs::create_directories(kDir);
    for (const char* version : kVersions) {
        SCOPED_TRACE(version);
        const fs::path stem = kDir / (std::string("book-") + version);
        const fs::path book = stem.string() + ".zqv", expected = stem.string() + ".json",
                       shapeFile = stem.string() + ".shape.json";
        if (fs::exists(book)) {
            // Written again only when every stored value reads as it did.
            const std::vector<std::string> faults = Faults(version, scratch);
            ASSERT_TRUE(faults.empty()) << "not written: " << faults.front();
            ASSERT_TRUE(WriteJson(expected, ReadNow(book)));
            continue;
        }
        const QJsonObject shape = Shape(version);
        std::string error;
        const QJsonObject fresh = Fresh(shape, scratch / version, error);
        ASSERT_FALSE(fresh.isEmpty()) << error;
        int n = 0;
        QJsonObject desc = Perturb("", fresh, n).toObject();
        desc.remove("notes");
        desc["fonts"] = shape["fonts"];
        const fs::path made = scratch / version / "made.zqv";
        ASSERT_TRUE(MakeBookFromJson(QJsonDocument(desc).toJson().toStdString(), made.string(), error,
                                     (scratch / version).string()))
            << error;
        ASSERT_TRUE(WriteJson(shapeFile, shape));
        fs::copy_file(made, book);
        fs::copy_file(scratch / version / "made.fdt", stem.string() + ".fdt");
        ASSERT_TRUE(WriteJson(expected, ReadNow(book)));
        EXPECT_TRUE(Faults(version, scratch).empty());
    }
}

}  // namespace
