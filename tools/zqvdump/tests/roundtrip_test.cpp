// zqvmake descriptions of every version form, read back by the book reader
// and printed by zqvdump.
#include <gtest/gtest.h>

#include <functional>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <fstream>

#include "bookdesc/BookDescription.h"
#include "BookDump.h"
#include "TestEnv.h"
#include "core/BookStruct.h"
#include "core/ObjectKind.h"

namespace {

// toolTip: the text object gives a tool tip (stored from 3.2 on); actions: the
// first page gives enter and leave actions (from 2.7 on); laterParts: its menu,
// tab order and options (from 3.2 on).
// strings: the enter action gives its texts (from 3.3 on).
QJsonObject Description(const QString& version, bool toolTip = true, bool actions = true, bool laterParts = true,
                        bool strings = true) {
    // Object 1 in the returned book is the text that gets this tip, object 2 on the same page
    // never does.
    const QJsonObject tip{{"Text", "Hinweis"}, {"Kind", 0}};
    QJsonObject action{{"Code", 11}, {"Param", 20}, {"Enabled", true}, {"StartDelay", 250},
                       {"Strings", QJsonArray{"eins", "zwei"}}, {"Ids", QJsonArray{20, 10}}};
    if (!strings) action.remove("Strings");
    QJsonObject page1{
        {"PageId", 10},
        {"Name", "Anfang"},
        {"objects", QJsonArray{QJsonObject{{"Kind", "Text"}, {"Id", 1}, {"Rect", QJsonArray{1, 2, 3, 4}}, {"Group", 1}},
                               QJsonObject{{"Kind", 1}, {"Id", 2}, {"Name", "Bild \xC3\xBC"}, {"Keyword", "Natur"},
                                           {"data", QJsonObject{{"Flags", 0x1004}, {"TailHex", "0a0b"}}}}}},
        {"data", QJsonArray{QJsonObject{{"Id", 50}, {"Kind", 0}, {"data", QJsonObject{{"Reserved1", 5}}}}}},
        {"enter", QJsonArray{action}},
        {"leave", QJsonArray{QJsonObject{{"Code", 8}}}},
        {"menu", QJsonObject{{"MenuBarOn", 1}, {"items", QJsonArray{QJsonObject{{"Title", "Datei"}, {"MenuGroup", "0,0"}}}}}},
        {"tabOrder", QJsonArray{2, 1}},
        {"options", QJsonObject{{"Flag", 1}, {"Title", "Seite"}, {"Rect", QJsonArray{0, 0, 320, 200}}}},
    };
    // The keys are removed outright because the reader judges by presence: a part that the version
    // does not store makes it refuse the whole description.
    if (!actions) page1.remove("enter"), page1.remove("leave");
    if (!laterParts) page1.remove("menu"), page1.remove("tabOrder"), page1.remove("options");
    if (toolTip) {
        // toArray and toObject return copies, so the changed text object has to be put back into
        // the array and the array back into the page, or the tip would be lost.
        QJsonArray objects = page1["objects"].toArray();
        QJsonObject text = objects[0].toObject();
        text["ToolTip"] = tip;
        objects[0] = text;
        page1["objects"] = objects;
    }
    // This page gives no data for object 50, which lets the version test see what becomes of the
    // value that page 10 set for it.
    QJsonObject page2{{"PageId", 20}, {"objects", QJsonArray{QJsonObject{{"Kind", "Sound"}, {"Id", 3}}}}};
    return QJsonObject{
        {"version", version},
        {"options", QJsonObject{{"Title", "Buch"}, {"Rect", QJsonArray{0, 0, 640, 480}}, {"PageSequence", QJsonArray{20, 10}},
                                {"Background", QJsonObject{{"Kind", 3}, {"Flags", 0}, {"PictureSize", QJsonArray{4, 2, 8}}}}}},
        {"start", QJsonObject{{"ObjectIdCounter", 60}}},
        {"tableShift", 100},
        {"pages", QJsonArray{page1, page2}},
        {"global", QJsonArray{QJsonObject{{"Kind", "Schalter"}, {"Id", 40}, {"Group", 1}}}},
        {"pageData", QJsonArray{QJsonObject{{"Kind", "Text"}, {"Id", 50}}}},
    };
}

// patch: changes the described book before it is written (what a description cannot say).
std::string Make(const QJsonObject& desc, const std::string& name,
                 const std::function<void(TWriterBook&)>& patch = nullptr) {
    // EXPECT rather than ASSERT is needed here, since the ASSERT macros return without a value and
    // this function has to return the path.
    TDescribedBook described;
    std::string error;
    EXPECT_TRUE(ReadBookDescription(desc, described, error)) << error;
    // The patch runs after the description has been checked and before the files are written, so
    // it can put in values that the reader would have refused.
    if (patch) patch(described.Book);
    const std::string path = (testenv::MakeDir("books") / name).string();
    EXPECT_TRUE(WriteBookFiles(described.Book, path, described.Major, described.Minor, &error)) << error;
    return path;
}

// For each version the loop first probes one part at a time, then writes the description with the
// parts that version stores and checks the result twice: in the JSON from DumpBook and through
// TBookStruct itself.
TEST(ZqvRoundTrip, EveryVersionForm) {
    struct Case {
        const char* version;
        // The order differs from the parameters of Description, where toolTip comes first. All
        // four are bool, so a mix-up compiles silently.
        bool actions, laterParts, toolTip, strings;
    } cases[] = {
        {"2.4", false, false, false, false}, {"2.5", false, false, false, false}, {"2.7", true, false, false, false},
        {"3.1", true, false, false, false},  {"3.2", true, true, true, false},    {"3.3", true, true, true, true},
        {"3.9", true, true, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.version);
        // A tool tip or a page part the version does not store is refused, not dropped.
        const struct {
            // Also the key that the refusal message has to begin with, so it must be spelled as in
            // the description.
            const char* what;
            // One part is forced on and the others stay at what the version stores, so a refusal
            // can only come from that part.
            QJsonObject desc;
            // For Strings the row also counts as accepted when the version has no actions, because
            // the texts go away with the enter action. So 2.4 accepts that row, while 2.7, with
            // actions but no texts, refuses it.
            bool stored;
        } parts[] = {
            {"ToolTip", Description(c.version, true, c.actions, c.laterParts, c.strings), c.toolTip},
            {"enter", Description(c.version, c.toolTip, true, c.laterParts, c.strings), c.actions},
            {"menu", Description(c.version, c.toolTip, c.actions, true, c.strings), c.laterParts},
            {"Strings", Description(c.version, c.toolTip, c.actions, c.laterParts, true), c.strings || !c.actions},
        };
        for (const auto& part : parts) {
            TDescribedBook refused;
            std::string why;
            EXPECT_EQ(ReadBookDescription(part.desc, refused, why), part.stored) << part.what << ": " << why;
            if (!part.stored) {
                // For 2.7 and the menu row the text looked for is "menu: a book of version 2.7
                // does not store it".
                EXPECT_NE(why.find(std::string(part.what) + ": a book of version " + c.version + " does not store it"),
                          std::string::npos)
                    << why;
            }
        }
        const std::string path =
            Make(Description(c.version, c.toolTip, c.actions, c.laterParts, c.strings), std::string("v") + c.version + ".zqv");
        bool ok = false;
        const QJsonObject dump = DumpBook(path, ok);
        // A failing ASSERT leaves the whole test, so the versions after this one are not tried.
        ASSERT_TRUE(ok) << QJsonDocument(dump).toJson().toStdString();
        const QJsonObject options = dump["options"].toObject();
        EXPECT_EQ(QString("%1.%2").arg(options["Major"].toInt()).arg(options["Minor"].toInt()), c.version);
        EXPECT_EQ(options["Title"].toString(), "Buch");
        EXPECT_EQ(options["Rect"].toArray()[2].toInt(), 640);
        EXPECT_EQ(options["PageSequence"].toArray().size(), 2);
        EXPECT_EQ(dump["start"].toObject()["ObjectIdCounter"].toInt(), 60);

        const QJsonArray pages = dump["pages"].toArray();
        ASSERT_EQ(pages.size(), 2);
        const QJsonObject first = pages[0].toObject();
        EXPECT_FALSE(first.contains("error"));
        EXPECT_EQ(first["PageId"].toInt(), 10);
        const QJsonArray objects = first["objects"].toArray();
        ASSERT_EQ(objects.size(), 2);
        // The dump lists the page's objects in the reverse of the described order: 2 comes first,
        // then 1.
        EXPECT_EQ(objects[0].toObject()["Id"].toInt(), 2);
        EXPECT_EQ(objects[0].toObject()["Name"].toString(), QString::fromUtf8("Bild \xC3\xBC"));
        EXPECT_EQ(objects[0].toObject()["Keyword"].toString(), "Natur");
        // The description gives object 1 no Name, so this one is made up for it. Its number is not
        // the Id, which is 1.
        EXPECT_EQ(objects[1].toObject()["Name"].toString(), "Text2");
        EXPECT_EQ(objects[1].toObject()["Rect"].toArray(), (QJsonArray{1, 2, 3, 4}));
        const QJsonArray actions = first["actions"].toArray();
        // The count is fixed whatever the description gives: the first enter action is in slot 0
        // and the first leave action in slot 4. An unused slot shows Code 9 and no delay.
        ASSERT_EQ(actions.size(), 8);
        EXPECT_EQ(actions[0].toObject()["Code"].toInt(), c.actions ? 11 : 9);
        EXPECT_EQ(actions[0].toObject()["StartDelay"].toInt(), c.actions ? 250 : 0);
        EXPECT_EQ(actions[4].toObject()["Code"].toInt(), c.actions ? 8 : 9);
        const QJsonArray global = dump["global"].toArray();
        ASSERT_EQ(global.size(), 2);
        // Object 50 comes from pageData and 40 from global, yet the dump puts both in one list.
        EXPECT_EQ(global[0].toObject()["Id"].toInt(), 50);
        EXPECT_EQ(global[1].toObject()["Id"].toInt(), 40);

        TBookStruct book;
        ASSERT_TRUE(book.OpenRuntimeFile(path, true));
        // The picture is dereferenced on the next line, so a missing one has to end the test here.
        ASSERT_TRUE(book.Options.Background.Picture);
        EXPECT_EQ(book.Options.Background.Picture->Width(), 4);
        // The argument is the position in the book, not the PageId, which is 10 for this page.
        ASSERT_TRUE(book.LoadPageRecord(0));
        // The reference is used again after the second LoadPageRecord, so this test relies on the
        // book keeping the same manager object across a page change.
        TObjectManager& m = *book.PageManager;
        // Without a described tip the text reads "ToolTip", so a version that stores none still
        // yields a non-empty string.
        EXPECT_EQ(m.FindObject(1)->Info.Style.ToolTip.Text, c.toolTip ? "Hinweis" : "ToolTip");
        EXPECT_EQ(m.FindObject(2)->GetData()->Flags, 0x1004);
        // The description gives no Length, just the flags and a two-byte tail; the value is worked
        // out on the way to the file.
        EXPECT_EQ(m.FindObject(2)->GetData()->Length, 18);
        // Object 50 is not in the page's own object list, but the page's data entry with its Id
        // still reaches it.
        EXPECT_EQ(m.FindObject(50)->GetData()->Reserved1, 5);
        EXPECT_EQ(m.EnterActions[0].Strings.Count(), c.strings ? 2 : 0);
        // Ids come with the action from 2.7 on, unlike the texts checked above, so for 2.7 to 3.2
        // the list is filled while Strings is empty. The order 20, 10 is kept as described.
        EXPECT_EQ(m.EnterActions[0].IdList, c.actions ? (std::vector<int32_t>{20, 10}) : std::vector<int32_t>{});
        EXPECT_EQ(m.MenuItems.size(), c.laterParts ? 1u : 0u);
        EXPECT_EQ(m.TabOrder.Count(), c.laterParts ? 2 : 0);
        EXPECT_EQ(m.HasPageOptions, c.laterParts ? 1 : 0);
        ASSERT_TRUE(book.LoadPageRecord(1));
        // Objects of the first page go away with it, while object 50 outlives the change.
        EXPECT_EQ(m.FindObject(1), nullptr);
        EXPECT_EQ(m.FindObject(50)->GetData()->Reserved1, -1) << "page-supplied data reset by the page change";
    }
}

TEST(ZqvRoundTrip, FailedPageKeepsItsEntry) {
    QJsonObject desc = Description("3.9");
    QJsonArray pages = desc["pages"].toArray();
    // Three objects, so that the one spoiled below has a good neighbour on both sides.
    QJsonObject bad{{"PageId", 30},
                    {"objects", QJsonArray{QJsonObject{{"Kind", 0}, {"Id", 5}}, QJsonObject{{"Kind", 0}, {"Id", 6}},
                                           QJsonObject{{"Kind", 0}, {"Id", 7}}}}};
    pages.append(bad);
    desc["pages"] = pages;
    bool ok = false;
    // A kind the player has no object for; the writer refuses to describe one.
    const QJsonObject dump = DumpBook(
        Make(desc, "bad.zqv", [](TWriterBook& book) { book.Pages[2].Objects[1].Info.Header.Kind = kObjectKindCount; }),
        ok);
    // One unreadable page does not fail the dump; the error is reported in that page's own entry.
    ASSERT_TRUE(ok);
    const QJsonObject page = dump["pages"].toArray()[2].toObject();
    EXPECT_TRUE(page.contains("error"));
    // Reading stops at the spoiled object 6: object 5 before it is kept, and 7 is not reached
    // although it is valid.
    ASSERT_EQ(page["objects"].toArray().size(), 1);
    EXPECT_EQ(page["objects"].toArray()[0].toObject()["Id"].toInt(), 5);
}

TEST(ZqvRoundTrip, RefusedFilePrintsError) {
    QJsonObject desc = Description("3.9");
    QJsonObject options = desc["options"].toObject();
    options["Flags"] = 0x1000;
    desc["options"] = options;
    const std::string path = Make(desc, "plain.zqv");
    // The description always sets the runtime-file marker; clear it on file.
    std::fstream f(path, std::ios::in | std::ios::out | std::ios::binary);
    // The offset is tied to the layout of the file header and has to follow it if that changes.
    // The file was opened for both input and output, which keeps the rest of its content.
    f.seekp(20);
    // As a little-endian number the bytes are 0x1000, the value given in the description, so what
    // disappears is just what the writer added to it.
    const char flags[4] = {0, 0x10, 0, 0};
    f.write(flags, 4);
    // Closing flushes the four bytes before DumpBook opens the file by its path.
    f.close();
    // Starts as true so that the false expected below has to come from DumpBook.
    bool ok = true;
    const QJsonObject dump = DumpBook(path, ok);
    EXPECT_FALSE(ok);
    EXPECT_EQ(dump.keys(), QStringList{"error"});
    DumpBook(path + ".missing", ok);
    EXPECT_FALSE(ok);
}

TEST(ZqvMake, BadDescriptionsAreReported) {
    struct Case {
        std::string json;
        // A part of the expected error, not all of it. Two rows show the boundary at
        // kObjectKindCount: it is the first number refused as an object's Kind and the first
        // accepted as an endKind. Empty lists for enter and objects are refused too, since the key
        // alone counts.
        std::string message;
    } cases[] = {
        {"{\"version\": \"drei\"}", "version"},
        {"{\"pages\": [{\"objects\": [{\"Kind\": \"Gemaelde\"}]}]}", "unknown object kind"},
        {"{\"pages\": [{\"objects\": [{\"Kind\": " + std::to_string(kObjectKindCount) + "}]}]}",
         "pages[0].objects[0].Kind: no object kind " + std::to_string(kObjectKindCount) + " (kinds: 0 \"Text\""},
        {"{\"options\": {\"Rect\": [1, 2]}}", "Rect"},
        {"{\"pages\": [{\"enter\": [{}, {}, {}, {}, {}]}]}", "at most four"},
        {"[1, 2", "d.json: line 1, column 6: "},
        {"{\"pages\": [{\"endKind\": 5}]}", "pages[0].endKind: the kind of an object (5) ends no page: " +
                                                     std::to_string(kObjectKindCount) + " and up"},
        {"{\"pages\": [{\"endKind\": " + std::to_string(kObjectKindCount) + ", \"enter\": []}]}",
         "pages[0].enter: the player reads nothing"},
        {"{\"pages\": [{\"readable\": false, \"objects\": []}]}", "pages[0].objects: a page the player cannot read"},
    };
    for (const Case& c : cases) {
        const auto dir = testenv::MakeDir("desc");
        // The file name is part of one expected message. There the text "[1, 2" has five
        // characters, so the error is reported at column 6, just past the end.
        const std::string in = (dir / "d.json").string();
        // The temporary stream is destroyed at the end of the statement, which closes the file
        // before MakeBook reads it.
        std::ofstream(in) << c.json;
        std::string error;
        EXPECT_FALSE(MakeBook(in, (dir / "o.zqv").string(), error)) << c.json;
        EXPECT_NE(error.find(c.message), std::string::npos) << error;
    }
}

TEST(ZqvMake, FontsGoBesideTheBook) {
    QJsonObject desc = Description("3.9");
    desc["fonts"] = QJsonArray{QJsonObject{{"Face", "Eigene"}, {"DataHex", "00010203"}}};
    const std::string path = Make(desc, "fonts.zqv");
    // Cutting four characters takes off ".zqv", so fonts.zqv leads to fonts.fdt in the same
    // directory.
    std::ifstream fdt(path.substr(0, path.size() - 4) + ".fdt", std::ios::binary);
    ASSERT_TRUE(fdt);
    TBookStruct book;
    // Has to come before the book is opened, because opening is what fills the font entries
    // checked below.
    book.FontManager.SetInstaller({});
    ASSERT_TRUE(book.OpenRuntimeFile(path, true));
    ASSERT_EQ(book.FontManager.Entries.size(), 1u);
    EXPECT_EQ(book.FontManager.Entries[0].FaceName, "Eigene");
}

}  // namespace
