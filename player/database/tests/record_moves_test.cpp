// Record moves on a page of a book written by the book writer: the book's
// database events, the database jump, bound texts, buttons and record actions.
#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonDocument>

#include "bookdesc/BookDescription.h"
#include "core/BookEvent.h"
#include "core/BookStruct.h"
#include "core/ObjectWindow.h"
#include "core/PlayerServices.h"
#include "database/Database.h"
#include "database/DatabaseDescribe.h"
#include "database/RecordMoves.h"
#include "fs/Drives.h"
#include "objects/Button.h"
#include "objects/DocumentHost.h"
#include "objects/ListCombo.h"
#include "objects/ObjectKinds.h"
#include "objects/TextObject.h"
#include "objects/TreeList.h"
#include "objects/TreeWindow.h"
#include "testing/TestEnv.h"

namespace {

// Categories by name: Fische (See: Barsch, Hecht), Vögel (Wald: Meise, Specht; Wasser: Ente).
const char* kBook = R"({
 "databases": [{"Name": "tiere.dbd", "categories": [
   {"Name": "Vögel", "Id": 5, "Row": ["Vögel-Reihe"], "subcategories": [
     {"Name": "Wasser", "Id": 9, "entries": [{"Name": "Ente", "Id": 10, "Row": ["Ente", "quakt"]}]},
     {"Name": "Wald", "Id": 6, "Row": ["Wald-Reihe"], "entries": [
       {"Name": "Specht", "Id": 7, "Row": ["Specht", "klopft"]}, {"Name": "Meise", "Id": 8}]}]},
   {"Name": "Fische", "Id": 1, "Row": ["Fische-Reihe"], "subcategories": [
     {"Name": "See", "Id": 2, "entries": [
       {"Name": "Hecht", "Id": 3, "Row": ["Hecht", "Raubfisch"]},
       {"Name": "Barsch", "Id": 4, "Row": ["Barsch", "Stachelflosser"]}]}]}],
   "bindings": [
     {"Id": 10, "Kind": 0, "actions": [{"Code": 9, "Enabled": true, "StartDelay": 100}, {"Code": 9},
                                       {"Code": 9, "Enabled": true, "StartDelay": 300, "WaitForPrevious": 1}]},
     {"Id": 5, "Kind": 0, "actions": [{"Code": 9, "Enabled": true, "StartDelay": 50}]},
     {"Id": 6, "Kind": 0, "actions": [{"Code": 9, "Enabled": true, "StartDelay": 60}]}]}],
 "pages": [{"PageId": 1, "database": {"Name": "tiere.dbd", "Flags": FLAGS},
   "objects": [
     {"Kind": "Text", "Id": 1, "Rect": [0, 0, 100, 20], "DataFieldName": "Feld01", "data": {"Text": "-"}},
     {"Kind": "Text", "Id": 2, "Rect": [0, 20, 100, 40], "DataFieldName": "FELD01", "data": {"Text": "-"}},
     {"Kind": "Text", "Id": 3, "Rect": [0, 40, 100, 60], "DataFieldName": "Feld02", "data": {"Text": "-"}},
     {"Kind": "Text", "Id": 4, "Rect": [0, 60, 100, 80], "DataFieldName": "CAT", "data": {"Text": "-"}},
     {"Kind": "Schalter", "Id": 5, "Rect": [0, 80, 100, 100],
      "data": {"Style": 0, "Caption": "Wasser", "actions": [{"Code": 24, "Enabled": true, "Flags": "0xA1", "Param": 1}]}},
     {"Kind": "Schalter", "Id": 6, "Rect": [0, 100, 100, 120],
      "data": {"Style": 0, "Caption": "Vögel", "actions": [{"Code": 24, "Enabled": true, "Flags": "0x91", "Param": 1}]}}
   ]}]})";

// Writes the book "tiere.zqv" of a description into a new folder that drive E: maps.
std::filesystem::path WriteBook(const std::string& json, const char* folderName) {
    const std::filesystem::path folder = testenv::MakeDir(folderName);
    plat::SetDriveRoot('E', folder);
    RegisterObjectKinds();
    RegisterDatabaseDescriber();
    RegisterDatabase();
    std::string error;
    EXPECT_TRUE(MakeBookFromJson(json, (folder / "tiere.zqv").string(), error)) << error;
    // The queue of action keys is shared between books, so keys left by an earlier test are
    // dropped before a new one counts them.
    ActionKeys().Clear();
    return folder;
}

// Writes and opens the book afresh for each test, with the test parameter as the Flags of the
// page's database: 1 keeps a record file open, 3 leaves that file null and holds the rows in the
// index. The raw pointers are borrowed from the window and are valid only while it lives; index
// must also be fetched again after a page load.
class RecordMoves : public ::testing::TestWithParam<int> {
protected:
    void SetUp() override {
        std::string json = kBook;
        json.replace(json.find("FLAGS"), 5, std::to_string(GetParam()));
        folder = WriteBook(json, "db-book");
        window = std::make_unique<TObjectWindow>("E:\\tiere.zqv", false);
        ASSERT_TRUE(window->SetupWindow(false));
        book = window->Book();
        ASSERT_TRUE(book && book->PageManager);
        page = book->PageManager.get();
        index = KeyIndexOf(*page);
        ASSERT_TRUE(index);
    }
    void TearDown() override {
        // The window goes before the drive mapping, because with Flags 1 its page still holds an
        // open record file in the folder behind E:.
        window.reset();
        plat::ClearDriveRoot('E');
        ActionKeys().Clear();
    }
    std::string Text(int32_t id) {
        auto* d = dynamic_cast<TTextData*>(page->FindObject(id)->Data.get());
        return d ? d->Text : "?";
    }
    int32_t ButtonState(int32_t id) {
        return dynamic_cast<TButtonItem*>(page->FindObject(id))->GetData()->State;
    }
    // Hands the message straight to the book instead of queuing it in the time manager, so its
    // effect can be checked at once. Negative values pass through unsigned fields: -1 is stored as
    // 0xFFFFFFFF.
    void Send(int32_t kind, int32_t p1, int32_t p2) {
        TSysTimeManagerMsg m;
        m.Receiver = book;
        m.Kind = kind;
        m.Param1 = uint32_t(p1);
        m.Param2 = uint32_t(p2);
        book->HandleMessage(book->TimeManager, m);
    }
    std::vector<int32_t> At() { return {index->CurrentCategory, index->CurrentSubcategory, index->CurrentEntry}; }
    // Only for records that have a row, since GoToDBRecord returns false for a key without one. A
    // failed assertion ends this helper, not the calling test.
    void Jump(int32_t c, int32_t s, int32_t e) { ASSERT_TRUE(book->GoToDBRecord(c, s, e, false)); }

    std::filesystem::path folder;
    std::unique_ptr<TObjectWindow> window;
    TBookStruct* book = nullptr;
    TObjectManager* page = nullptr;
    TKeyEntryArrayManager* index = nullptr;
};

// Keys are sorted by name, not by Id or by their order in the description, so position 0, 0, 0 is
// Fische, See, Barsch, although Vögel and Hecht are written first.
TEST_P(RecordMoves, PageStartsOnTheFirstRecordWithBoundTexts) {
    EXPECT_EQ(At(), (std::vector<int32_t>{0, 0, 0}));
    EXPECT_EQ(Text(1), "Barsch");
    EXPECT_EQ(Text(2), "Barsch");  // the same column name in capitals
    EXPECT_EQ(Text(3), "Stachelflosser");
    EXPECT_EQ(Text(4), "-");  // a key column is never given to objects
    EXPECT_EQ(page->DBInfo.RecordFile != nullptr, GetParam() == 1);
    if (GetParam() == 3) {
        // Seven keys have a Row: both categories, Wald, Ente, Specht, Hecht and Barsch. See,
        // Wasser and Meise have none and do not count.
        EXPECT_EQ(index->RowCount(), 7u);
    }
}

// Message kind 19 moves the entry by Param1, and Param2 chooses what happens past the end of the
// subcategory. Each case starts on the last entry of its subcategory, so a step of 1 has to use
// that mode.
TEST_P(RecordMoves, StepEntryAtTheLastEntryByWrapMode) {
    struct Case {
        std::vector<int32_t> from;
        int32_t p2;
        std::vector<int32_t> to;
        const char* text;
    } cases[] = {
        {{0, 0, 1}, 0, {0, 0, 1}, "Hecht"},   // no wrap: unchanged
        {{0, 0, 1}, 1, {0, 0, 0}, "Barsch"},  // wrap: first entry of the same subcategory
        {{1, 0, 1}, 2, {1, 1, 0}, "Ente"},    // carry: the next subcategory
        {{0, 0, 1}, 2, {1, 0, 0}, "Meise"},   // carry: subcategory 0 of the next category
        {{1, 1, 0}, 2, {0, 0, 0}, "Barsch"},  // carry past the last category
    };
    for (const Case& c : cases) {
        Jump(c.from[0], c.from[1], c.from[2]);
        // Saved for the fourth case, which lands on Meise: a step onto a key without a row keeps
        // "Hecht", whereas a failed GoToDBRecord empties the text.
        const std::string before = Text(1);
        Send(19, 1, c.p2);
        EXPECT_EQ(At(), c.to) << c.p2;
        // Meise has no row: the position moves, the texts stay.
        EXPECT_EQ(Text(1), std::string(c.text) == "Meise" ? before : c.text);
    }
}

// Kinds 14, 15 and 16 set the category, subcategory and entry to Param1; 17 and 18 step the
// category and subcategory by it. Setting the category also resets the levels below: 1, 0, 1
// becomes 0, 0, 0.
TEST_P(RecordMoves, SetAndStepEachLevel) {
    Send(17, -1, 1);  // before the first category with wrap: the last one
    EXPECT_EQ(At(), (std::vector<int32_t>{1, 0, 0}));
    Send(17, 1, 0);  // past the end without wrap: nothing
    EXPECT_EQ(At(), (std::vector<int32_t>{1, 0, 0}));
    Send(18, 1, 0);
    EXPECT_EQ(At(), (std::vector<int32_t>{1, 1, 0}));
    EXPECT_EQ(Text(1), "Ente");
    // This goes from Ente to Wald, whose first entry Meise has no row. The text is therefore
    // checked only after the next message has reached Specht.
    Send(15, 0, 0);
    Send(16, 1, 0);
    EXPECT_EQ(At(), (std::vector<int32_t>{1, 0, 1}));
    EXPECT_EQ(Text(3), "klopft");
    Send(16, 2, 0);  // outside the entries: nothing
    EXPECT_EQ(At(), (std::vector<int32_t>{1, 0, 1}));
    Send(14, 0, 0);
    EXPECT_EQ(At(), (std::vector<int32_t>{0, 0, 0}));
    EXPECT_EQ(Text(1), "Barsch");
}

TEST_P(RecordMoves, SetCategoryOutOfRangeChangesAndShowsNothing) {
    Jump(0, 0, 1);
    ActionKeys().Clear();
    for (int32_t p1 : {2, -1, 99}) {
        Send(14, p1, 0);
        EXPECT_EQ(At(), (std::vector<int32_t>{0, 0, 1}));
        EXPECT_EQ(Text(1), "Hecht");
    }
    EXPECT_EQ(ActionKeys().Count(), 0u);
}

// Kind 21 with -1 in both parameters lands on a category's own record. The position reads 0, 0, 0
// as for Barsch, but the texts come from the row of Fische. That row has one column, so Feld02
// becomes empty.
TEST_P(RecordMoves, JumpOfANewPageToTheCategoryRecord) {
    Jump(1, 1, 0);
    Send(21, -1, -1);
    EXPECT_EQ(At(), (std::vector<int32_t>{0, 0, 0}));
    EXPECT_EQ(Text(1), "Fische-Reihe");
    EXPECT_EQ(Text(3), "");
}

TEST_P(RecordMoves, JumpToAMissingRecordEmptiesBoundTexts) {
    Jump(0, 0, 1);
    // See has only the entries 0 and 1. The position stays on Hecht, yet the bound texts are
    // emptied, so position and texts no longer belong together after a failed jump.
    EXPECT_FALSE(book->GoToDBRecord(0, 0, 5, false));
    EXPECT_EQ(At(), (std::vector<int32_t>{0, 0, 1}));
    EXPECT_EQ(Text(1), "");
    EXPECT_EQ(Text(3), "");
    // A key record without a row: the position moves, the texts are emptied.
    EXPECT_FALSE(book->GoToDBRecord(1, 0, 0, false));
    EXPECT_EQ(At(), (std::vector<int32_t>{1, 0, 0}));
    EXPECT_EQ(Text(1), "");
    // Partial: a subcategory's own record; subcategory -1 with an entry selects nothing.
    EXPECT_TRUE(book->GoToDBRecord(1, 0, -1, true));
    // The open entry level reads as 0, but the text shows that the row of Wald was used, as Meise
    // at this position has none.
    EXPECT_EQ(At(), (std::vector<int32_t>{1, 0, 0}));
    EXPECT_EQ(Text(1), "Wald-Reihe");
    EXPECT_FALSE(book->GoToDBRecord(0, -1, 1, true));
}

// The two buttons watch different levels. Position 1, 0, 1 tells them apart: category 1 sets
// button 6, while subcategory 0 leaves button 5 at 0.
TEST_P(RecordMoves, ButtonsFollowThePosition) {
    // Button 5: subcategory 1 whatever the category; button 6: category 1.
    struct Case {
        std::vector<int32_t> at;
        int32_t sub, cat;
    } cases[] = {{{0, 0, 0}, 0, 0}, {{1, 1, 0}, 1, 1}, {{1, 0, 1}, 0, 1}, {{0, 0, 1}, 0, 0}};
    for (const Case& c : cases) {
        book->GoToDBRecord(c.at[0], c.at[1], c.at[2], false);
        EXPECT_EQ(ButtonState(5), c.sub);
        EXPECT_EQ(ButtonState(6), c.cat);
    }
}

TEST_P(RecordMoves, BindingActionsQueueAChainOfKeys) {
    ActionKeys().Clear();
    Jump(1, 1, 0);  // Ente: actions 1 and 3 enabled
    ASSERT_EQ(ActionKeys().Count(), 2u);
    const TActionKeyStruct& first = ActionKeys().At(0);
    const TActionKeyStruct& second = ActionKeys().At(1);
    EXPECT_EQ(first.PreviousKey, -1);
    // The link goes to the last queued key, not to the previous action in the list, so the action
    // without Enabled leaves no gap.
    EXPECT_EQ(second.PreviousKey, first.Key);
    EXPECT_EQ(first.Action->StartDelay, 100);
    EXPECT_EQ(second.Action->StartDelay, 300);
    EXPECT_TRUE(book->TimeManager->HasKind(BookEvent::ActionDue));

    ActionKeys().Clear();
    // With -1 for the lower levels the binding is found by the Id of the category itself, 5 for
    // Vögel, which has the delay 50.
    RunRecordActions(*book, *page, 1, -1, -1);  // the category's own binding
    ASSERT_EQ(ActionKeys().Count(), 1u);
    EXPECT_EQ(ActionKeys().At(0).Action->StartDelay, 50);
    ActionKeys().Clear();
    // Wald is at index 0 but has Id 6: bindings go by Id, positions by sorted name.
    RunRecordActions(*book, *page, 1, 0, -1);  // subcategory 0 of category 1
    ASSERT_EQ(ActionKeys().Count(), 1u);
    EXPECT_EQ(ActionKeys().At(0).Action->StartDelay, 60);
    ActionKeys().Clear();
    RunRecordActions(*book, *page, 0, 0, 0);  // no binding
    RunRecordActions(*book, *page, 7, -1, -1);  // no such category
    EXPECT_EQ(ActionKeys().Count(), 0u);
}

TEST_P(RecordMoves, ColumnsOutsideTheDataColumnsChangeNothing) {
    SetFieldValue(*page, 30, "x");
    SetFieldValue(*page, -1, "x");
    EXPECT_EQ(Text(1), "Barsch");
    TObjectElement* first = nullptr;
    // Objects 1 and 2 are both bound to Feld01, so the expected one is whichever comes first in
    // the page's own order.
    for (const auto& o : page->Objects)
        if (!first && (o->Info.Header.Id == 1 || o->Info.Header.Id == 2)) first = o.get();
    EXPECT_EQ(FindColumnObject(*page, 0), first);
    EXPECT_EQ(FindColumnObject(*page, 2), nullptr);
    std::string value;
    TKeyEntry key;
    ASSERT_TRUE(index->GetKey(2, 0, 0, 1, key));
    // Here the three key columns count too: 0 is the category name, 3 is the first data column,
    // and 33 is one past the last, 3 + 30.
    EXPECT_TRUE(GetFieldValue(*page, key, 3, value));
    EXPECT_EQ(value, "Hecht");
    EXPECT_TRUE(GetFieldValue(*page, key, 0, value));
    EXPECT_EQ(value, "Fische");
    EXPECT_FALSE(GetFieldValue(*page, key, 33, value));
}

// Runs the suite once with Flags 1 and once with Flags 3. The TEST_P cases defined further down
// are included, because GoogleTest combines tests and parameters at run time.
INSTANTIATE_TEST_SUITE_P(OnDemandAndInMemory, RecordMoves, ::testing::Values(1, 3));

}  // namespace

namespace {
TEST_P(RecordMoves, EveryPageLoadReloadsTheDatabase) {
    Jump(1, 1, 0);
    // A weak pointer does not keep the file alive, so it expires only when the page load has
    // released the last owner. With Flags 3 there is no file and it is expired from the start.
    std::weak_ptr<TFile> before = page->DBInfo.RecordFile;
    ASSERT_TRUE(book->GoToPage(0, false));
    index = KeyIndexOf(*page);
    EXPECT_EQ(At(), (std::vector<int32_t>{0, 0, 0}));
    EXPECT_EQ(Text(1), "Barsch");
    EXPECT_TRUE(before.expired());  // the old record file was closed
    EXPECT_EQ(page->DBInfo.RecordFile != nullptr, GetParam() == 1);
}

TEST_P(RecordMoves, DocumentLinksJumpInTheCurrentBook) {
    // A rich-text link's GOTODBREC= reaches the current book through the document host.
    DocumentHost().GoToDBRecord(1, 1, 0, false);
    EXPECT_EQ(At(), (std::vector<int32_t>{1, 1, 0}));
    EXPECT_EQ(Text(1), "Ente");
}

TEST_P(RecordMoves, DumpShowsTheIndexRowsAndBindings) {
    const QJsonObject dump = DumpPageDatabase(*page);
    EXPECT_EQ(dump["Name"].toString(), "tiere.dbd");
    EXPECT_EQ(dump["Flags"].toInt(), GetParam());
    EXPECT_EQ(dump["Columns"].toArray()[3].toString(), "Feld01");
    const QJsonArray cats = dump["categories"].toArray();
    ASSERT_EQ(cats.size(), 2);
    EXPECT_EQ(cats[0].toObject()["Name"].toString(), "Fische");
    EXPECT_EQ(cats[1].toObject()["Name"].toString(), QString::fromUtf8("Vögel"));
    const QJsonObject hecht = cats[0].toObject()["subcategories"].toArray()[0].toObject()["entries"].toArray()[1].toObject();
    EXPECT_EQ(hecht["Name"].toString(), "Hecht");
    EXPECT_EQ(hecht["Id"].toInt(), 3);
    EXPECT_EQ(hecht["Row"].toArray(), (QJsonArray{"Hecht", "Raubfisch"}));
    EXPECT_EQ(hecht["Keys"].toArray(), (QJsonArray{"Fische", "See", "Hecht"}));
    const QJsonObject meise = cats[1].toObject()["subcategories"].toArray()[0].toObject()["entries"].toArray()[0].toObject();
    // A key without a row has no Row member at all, which keeps it distinct from a row of empty
    // texts.
    EXPECT_FALSE(meise.contains("Row"));
    EXPECT_EQ(dump["bindings"].toArray().size(), 3);
}
}  // namespace

namespace {
// Page 1 with its database, then pages whose database cannot be loaded.
const char* kUnloadableBook = R"({
 "databases": [{"Name": "tiere.dbd", "categories": [
   {"Name": "Fische", "Id": 1, "subcategories": [
     {"Name": "See", "Id": 2, "entries": [{"Name": "Hecht", "Id": 3, "Row": ["Hecht"]}]}]}],
   "bindings": [{"Id": 3, "Kind": 0, "actions": [{"Code": 9, "Enabled": true}]}]}],
 "pages": [PAGES]})";
const char* kUnloadablePage = R"({"database": {"Name": "NAME", "Flags": 1}, "objects": [
   {"Kind": "Text", "Id": 1, "Rect": [0, 0, 100, 20], "DataFieldName": "Feld01", "data": {"Text": "-"}},
   {"Kind": "Listenfenster", "Id": 2, "Rect": [0, 20, 100, 120], "data": {"Flags": "0x71"}},
   {"Kind": "NaviBaum", "Id": 3, "Rect": [100, 20, 200, 120], "data": {"Flags": "0x1DD"}}]})";
}  // namespace

// Goes from a page with a working database to each broken one and checks that index, binding
// records, text, list and tree are empty. Page 0 is loaded again before each case, so leftovers
// would show.
TEST(UnloadableDatabase, LeavesNothingOfThePageBefore) {
    struct Case {
        const char* name;
        const char* why;
    } cases[] = {{"fehlt.dbd", "missing"}, {"text.dbd", "not a database"}, {"kaputt.dbd", "damaged key index"}};
    std::string pages = std::string(kUnloadablePage).replace(std::string(kUnloadablePage).find("NAME"), 4, "tiere.dbd");
    for (const Case& c : cases) {
        std::string p = kUnloadablePage;
        pages += "," + p.replace(p.find("NAME"), 4, c.name);
    }
    std::string json = kUnloadableBook;
    json.replace(json.find("PAGES"), 5, pages);
    // This must come before the copying below, because it creates the tiere files. The description
    // names the other databases only in its pages.
    const auto folder = WriteBook(json, "db-unloadable");
    testenv::WriteFile("db-unloadable/text.dbd", "Reh, Fuchs, Igel");
    // The copy gets intact .dbd and .dbi files and junk only as .dbx, so this case differs from
    // the good database in that one file.
    for (const char* ext : {".dbd", ".dbi"})
        std::filesystem::copy_file(folder / (std::string("tiere") + ext), folder / (std::string("kaputt") + ext));
    testenv::WriteFile("db-unloadable/kaputt.dbx", "XYZ kein Index");
    auto window = std::make_unique<TObjectWindow>("E:\\tiere.zqv", false);
    ASSERT_TRUE(window->SetupWindow(false));
    TBookStruct* book = window->Book();
    for (int n = 1; n <= 3; ++n) {
        const Case& c = cases[n - 1];
        ASSERT_TRUE(book->GoToPage(0, false));
        TObjectManager* page = book->PageManager.get();
        ASSERT_EQ(KeyIndexOf(*page)->Count(), 1) << c.why;
        ASSERT_TRUE(book->GoToPage(n, false)) << c.why;
        page = book->PageManager.get();
        // After a failed load the page still has an index object, which is empty and not null.
        ASSERT_TRUE(KeyIndexOf(*page)) << c.why;
        EXPECT_EQ(KeyIndexOf(*page)->Count(), 0) << c.why;
        EXPECT_TRUE(page->DBSpecials.empty()) << c.why;
        EXPECT_EQ(FindDBSpecial(*page, 3, 0), nullptr) << c.why;
        EXPECT_EQ(dynamic_cast<TTextData*>(page->FindObject(1)->Data.get())->Text, "") << c.why;
        EXPECT_EQ(dynamic_cast<TKeyListObject*>(page->FindObject(2))->ItemCount(), 0) << c.why;
        EXPECT_EQ(dynamic_cast<TTreeDBFListItemObject*>(page->FindObject(3))->Window()->ItemCount(), 0) << c.why;
        EXPECT_FALSE(book->GoToDBRecord(0, 0, 0, false)) << c.why;
    }
    window.reset();
    plat::ClearDriveRoot('E');
    ActionKeys().Clear();
}

TEST(DatabaseDescription, BadEntriesAreErrors) {
    // Columns includes the three key columns: 5 leaves 2 for data, so a row of three texts is
    // refused. Without Columns the limit is 30, which the second database exceeds with 31 texts.
    struct Case {
        const char* json;
        const char* error;
        const char* end = nullptr;  // how the message ends, where it matters
    } cases[] = {
        {R"([{"Name": "../x.dbd"}])", "[0].Name: a plain file name expected"},
        {R"([{"Name": "x.dbd", "Colour": 1}])", "[0]: unknown key \"Colour\""},
        {R"([{"Name": "x.dbd"}, {"Name": "y.dbd", "categories": [{"Name": "a", "Row": ["1","2","3","4","5","6","7","8","9","10","11","12","13","14","15","16","17","18","19","20","21","22","23","24","25","26","27","28","29","30","31"]}]}])",
         "[1].categories[0].Row: at most 30 data columns"},
        {R"([{"Name": "x.dbd", "Columns": 5, "categories": [{"Name": "a", "Row": ["1", "2", "3"]}]}])",
         "[0].categories[0].Row: at most 2 data columns"},
        {R"([{"Name": "x.dbd", "categories": [{"Name": "a", "Row": [1]}]}])", "[0].categories[0].Row[0]: text expected"},
        {R"([{"Name": "x.dbd", "bindings": [{"Id": 1, "Picture1": "missing.bmp"}]}])",
         "[0].bindings[0].Picture1: ", "/missing.bmp: No such file or directory"},
    };
    const auto dir = testenv::MakeDir("db-desc");
    for (const Case& c : cases) {
        std::string error;
        const QJsonValue list = QJsonDocument::fromJson(c.json).array();
        // Files reach the folder only through CommitAll. A refused description must leave nothing
        // staged, so the commit below has to succeed and still leave the folder empty.
        plat::StagedFiles files;
        EXPECT_FALSE(WriteDescribedDatabases(list, (dir / "b.zqv").string(), dir.string(), files, error)) << c.json;
        EXPECT_EQ(error.rfind(c.error, 0), 0u) << error;
        // Only the picture case sets an end, because the middle of its message holds the path of
        // the test folder.
        if (c.end) {
            EXPECT_TRUE(error.ends_with(c.end)) << error;
        }
        // Nothing was written beside the book.
        EXPECT_TRUE(files.CommitAll(error));
        EXPECT_TRUE(std::filesystem::is_empty(dir)) << c.json;
    }
}
