// Action records (both version forms, print settings, bad id counts), action
// lists, the action-key list and its counter, and page-menu items.
#include <gtest/gtest.h>

#include "ByteFixture.h"
#include "core/ActionCode.h"
#include "RecordBytes.h"
#include "core/Action.h"
#include "core/BookStruct.h"
#include "core/MenuData.h"

namespace {

// Makes a book of the given version for the test to run under. OpenBytes takes the record forms
// from the current book, so declare this before opening the file; without a book the writer's
// version counts.
struct BookOfVersion {
    TBookStruct book;
    BookOfVersion(uint8_t major, uint8_t minor) {
        book.Options.Major = major;
        book.Options.Minor = minor;
    }
};

TEST(Action, ReadsBothVersionForms) {
    for (bool newer : {true, false}) {
        // The string list belongs to versions above 3.2, so 3.3 and 3.2 lie on either side of the
        // limit.
        BookOfVersion v(3, newer ? 3 : 2);
        ActionSpec s;
        s.ids = {5, 6, 7};
        s.stringList = newer;
        // Three strings with one repeat: the 3.3 record reads back two, and the 3.2 record stores
        // none of them.
        s.strings = {"x", "y", "x"};
        s.printInfo = true;
        Bytes b;
        AppendAction(b, s);
        // A marker right behind the record. Reading it back intact shows that Read consumed
        // exactly the record's bytes, print settings included.
        b.i32(0x99);
        auto f = OpenBytes(b.str());
        TActionStruct a;
        ASSERT_TRUE(a.Read(*f));
        EXPECT_EQ(a.Code, 11);
        EXPECT_EQ(a.TargetId, 7);
        EXPECT_EQ(a.Param, 42);
        EXPECT_EQ(a.IdCount, 3);
        EXPECT_EQ(a.IdList, (std::vector<int32_t>{5, 6, 7}));
        EXPECT_EQ(a.Text1, "A.AVI");
        EXPECT_EQ(a.Folder2, "\\DATA\\");
        EXPECT_EQ(a.RepeatDelay, 1000);
        EXPECT_EQ(a.Strings.Count(), newer ? 2 : 0) << "duplicates are dropped";
        EXPECT_EQ(a.Separator, 44);
        ASSERT_TRUE(a.PrintInfo);
        EXPECT_TRUE(a.PrintInfo->ShowPageNumber);
        EXPECT_EQ(a.PrintInfo->PageTitle, "Kopf");
        EXPECT_EQ(a.PrintInfo->MarginTop, 20.0);
        EXPECT_STREQ(a.PrintInfo->TitleFontData.LogFont.lfFaceName, "Courier New");
        EXPECT_EQ(a.SearchOptions, 5);
        int32_t marker = 0;
        ReadLong(marker, *f);
        EXPECT_EQ(marker, 0x99);
    }
}

TEST(Action, WriterMatchesNewestFixture) {
    BookOfVersion v(3, 9);
    ActionSpec s;
    s.ids = {1};
    s.strings = {"a", "b"};
    s.printInfo = true;
    s.startDelay = 250;
    Bytes expected;
    AppendAction(expected, s);

    TActionStruct a;
    a.Code = ActionCode::GoToPageId;
    a.TargetId = 7;
    // Write adds the print and extra-text flags to the object itself, as checked at the end, so
    // they are not set here.
    a.Flags = 0x1;
    a.Param = 42;
    // IdCount is not set; the stored count must still come out as 1.
    a.IdList = {1};
    a.Text1 = "A.AVI";
    a.StartDelay = 250;
    a.Strings.Add("a");
    a.Strings.Add("b");
    TBasePrintOutInfo& p = a.GetPrintOutInfo();
    p.ShowPageNumber = true;
    p.PageTitle = "Kopf";
    p.MarginLeft = p.MarginRight = 10;
    p.MarginTop = p.MarginBottom = 20;
    // Reserved values are not carried over: Write stores zeros and clears them in the object too.
    a.Reserved[0] = 9;
    std::string path;
    auto f = NewFile(&path);
    a.Write(*f);
    EXPECT_EQ(ReadBack(*f), expected.str());
    EXPECT_EQ(a.Flags, 0x1 | 0x8000000 | 0x20000000);
    EXPECT_EQ(a.Reserved[0], 0);
}

// The print flag is written even when there are no settings. What leaves PrintInfo empty on
// reading is the presence byte 0 behind the flag, so the flag alone must not be taken as proof of
// settings.
TEST(Action, WriteWithoutPrintSettingsReadsBackWithout) {
    BookOfVersion v(3, 9);
    TActionStruct a;
    std::string path;
    auto f = NewFile(&path);
    a.Write(*f);
    f->Seek(0);
    TActionStruct back;
    ASSERT_TRUE(back.Read(*f));
    EXPECT_FALSE(back.PrintInfo);
    EXPECT_EQ(back.Flags, kActionDefaultFlags | kActionHasPrintInfo | kActionHasExtraText);
    EXPECT_FALSE(back.IsEnabled());
}

// Negative counts must make Read return false, and so must 20000, whose ids would take 80000 bytes
// in a far shorter file.
TEST(Action, BadIdCountsFailTheRead) {
    BookOfVersion v(3, 9);
    struct Case {
        int16_t idCount;
    } cases[] = {{-1}, {-32768}, {20000}};
    for (const Case& c : cases) {
        ActionSpec s;
        s.idCountOverride = c.idCount;
        Bytes b;
        AppendAction(b, s);
        auto f = OpenBytes(b.str());
        TActionStruct a;
        // Set beforehand to show that a failed read stops at the count and leaves the later fields
        // with their old values.
        a.Text1 = "before";
        EXPECT_FALSE(a.Read(*f)) << c.idCount;
        EXPECT_TRUE(a.IdList.empty());
        EXPECT_EQ(a.Text1, "before") << "nothing after the count is read";
    }
}

// The copy gets print settings of its own, at another address but with the same title, so changing
// them in one action leaves the other alone. The lists and SourceId are copied, while Reserved is
// zero in the copy.
TEST(Action, CopyCopiesListsButNotReserved) {
    TActionStruct a;
    a.IdList = {3, 4};
    a.IdCount = 2;
    a.Strings.Add("s");
    a.GetPrintOutInfo().PageTitle = "T";
    a.Reserved[1] = 7;
    a.SourceId = 12;
    TActionStruct b(a);
    EXPECT_EQ(b.IdList, a.IdList);
    EXPECT_EQ(b.Strings.Count(), 1);
    ASSERT_TRUE(b.PrintInfo);
    EXPECT_NE(b.PrintInfo.get(), a.PrintInfo.get());
    EXPECT_EQ(b.PrintInfo->PageTitle, "T");
    EXPECT_EQ(b.Reserved[1], 0);
    EXPECT_EQ(b.SourceId, 12);
}

TEST(ActionList, KeptInStartDelayOrder) {
    TActionList list;
    for (int32_t delay : {500, 0, 500, 100}) {
        auto a = std::make_unique<TActionStruct>();
        a->StartDelay = delay;
        // Param holds the insertion index, which makes the order among equal delays visible: the
        // two actions of 500 come out as 0, then 2.
        a->Param = int32_t(list.size());
        InsertByStartDelay(list, std::move(a));
    }
    std::vector<std::pair<int32_t, int32_t>> got;
    for (auto& a : list) got.push_back({a->StartDelay, a->Param});
    EXPECT_EQ(got, (std::vector<std::pair<int32_t, int32_t>>{{0, 1}, {100, 3}, {500, 0}, {500, 2}}));
}

TEST(ActionKeys, CounterRestartsAndListStaysSorted) {
    TActionKeyList keys;
    // 0x7FFFFFFD is the last number given out before the counter restarts at 0, so numbers stay
    // non-negative but can come up again.
    keys.Counter = 0x7FFFFFFC;
    std::vector<int32_t> numbers;
    for (int i = 0; i < 4; ++i) numbers.push_back(keys.NextKeyNumber());
    EXPECT_EQ(numbers, (std::vector<int32_t>{0x7FFFFFFC, 0x7FFFFFFD, 0, 1}));

    for (int32_t k : {5, 2, 5, 9}) {
        auto key = std::make_unique<TActionKeyStruct>();
        key->Key = k;
        key->Action = std::make_unique<TActionStruct>();
        key->Action->TargetId = k * 10;
        // Code records how many keys were there before this one. The list becomes 2, 5, 5, 9 with
        // the codes 1, 0, 2, 3.
        key->Action->Code = int16_t(keys.Count());
        keys.Insert(std::move(key));
    }
    ASSERT_EQ(keys.Count(), 4u);
    EXPECT_EQ(keys.At(1).Key, 5);
    EXPECT_EQ(keys.At(1).Action->Code, 0) << "equal keys keep insertion order";
    EXPECT_EQ(keys.At(2).Action->Code, 2);
    ASSERT_TRUE(keys.FindKeyedAction(9));
    EXPECT_EQ(keys.FindKeyedAction(9)->TargetId, 90);
    EXPECT_EQ(keys.FindActionKey(3), nullptr);
    // Both keys 5 lead to target 50, but their codes are 0 and 2, so the two values together pick
    // out one entry and the other stays.
    keys.RemoveActionKeyOf(50, 2);
    EXPECT_EQ(keys.Count(), 3u);
    keys.RemoveActionKey(2);
    EXPECT_EQ(keys.At(0).Key, 5);
}

TEST(MenuData, ParseMenuGroup) {
    struct Case {
        const char* text;
        int32_t menu, group;
    } cases[] = {{"2,1", 2, 1}, {"3", 3, 0}, {"1,-1", 1, -1}, {"", 0, 0}, {"4,5,6", 4, 5}, {",7", 0, 7}};
    for (const Case& c : cases) {
        TQMVMenuData item;
        item.MenuGroup = c.text;
        // No case expects -9, so both results must be set even for an empty text. A missing number
        // becomes 0, a sign is kept, and what follows a second comma is ignored.
        int32_t menu = -9, group = -9;
        ParseMenuGroup(item, menu, group);
        EXPECT_EQ(menu, c.menu) << c.text;
        EXPECT_EQ(group, c.group) << c.text;
    }
}

TEST(MenuData, RecordRoundTripsAndSortsActions) {
    BookOfVersion v(3, 9);
    Bytes b;
    b.i16(2);
    ActionSpec late;
    late.startDelay = 500;
    ActionSpec early;
    early.code = 8;
    // The action with delay 500 is stored first. Read sorts by start delay, so the one of code 8
    // with delay 0 has to move to the front.
    AppendAction(b, late);
    AppendAction(b, early);
    b.str("Datei").str("0,0").i32(-1).i32(0x2).zeros(32);
    auto f = OpenBytes(b.str());
    TQMVMenuData item;
    ASSERT_TRUE(item.Read(*f));
    ASSERT_EQ(item.Actions.size(), 2u);
    EXPECT_EQ(item.Actions[0]->Code, 8);
    EXPECT_EQ(item.Title, "Datei");
    EXPECT_EQ(item.Flags, 0x2);
    // Ending exactly at the end of the file shows that the 32 trailing bytes belong to the item.
    EXPECT_EQ(f->Position(), f->Length());
}

}  // namespace

namespace {

TEST(ActionList, CountLongerThanTheFileFails) {
    BookOfVersion v(3, 9);
    Bytes b;
    // Claims three actions but holds one. The list must stay empty instead of keeping the one that
    // was readable, so a caller does not go on with part of a list.
    b.i16(3);
    AppendAction(b, ActionSpec{});
    auto f = OpenBytes(b.str());
    TActionList list;
    EXPECT_FALSE(ReadActionList(list, *f));
    EXPECT_TRUE(list.empty());
    Bytes one;
    one.i16(1);
    AppendAction(one, ActionSpec{});
    auto g = OpenBytes(one.str());
    EXPECT_TRUE(ReadActionList(list, *g));
    EXPECT_EQ(list.size(), 1u);
}

}  // namespace

namespace {

TEST(MenuData, WriterMatchesFixture) {
    BookOfVersion v(3, 9);
    ActionSpec a;
    a.code = 8;
    // The flags as they stand after writing; the item's own action below starts with 0x1 alone and
    // gets the other two bits from Write.
    a.flags = 0x1 | 0x8000000 | 0x20000000;
    a.param = 0;
    a.target = 0;
    a.text1 = "";
    Bytes expected;
    expected.i16(1);
    AppendAction(expected, a);
    expected.str("Datei").str("0,0").i32(-1).i32(0x2).zeros(32);

    TQMVMenuData item;
    auto action = std::make_unique<TActionStruct>();
    action->Code = ActionCode::Quit;
    action->Flags = 0x1;
    item.Actions.push_back(std::move(action));
    item.Title = "Datei";
    item.MenuGroup = "0,0";
    item.Flags = 0x2;
    std::string path;
    auto f = NewFile(&path);
    item.Write(*f);
    EXPECT_EQ(ReadBack(*f), expected.str());
}

}  // namespace
