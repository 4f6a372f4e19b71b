// Page loading: the page record in each version form, the object and data
// tables, insertion order, scaling, clearing and the failure cases.
#include <gtest/gtest.h>

#include <functional>

#include "core/ObjectKind.h"
#include "PageBytes.h"
#include "core/BookStruct.h"
#include "core/ObjectManager.h"

namespace {

// Assembles page records from a PageSpec, loads them through a TObjectManager and checks the
// result by field, version, scale and kind of damage; further cases compare the writer's bytes
// with the same records and register factories. Loaded is the usual path: it puts the version into
// book.Options, lets AppendPage add the record to a block of bytes and calls LoadPage with the
// offset that came back. The manager holds a bare pointer to the file, so file is declared first
// and destroyed after it.
struct Loaded {
    TBookStruct book;
    std::unique_ptr<TFile> file;
    TObjectManager manager;
    size_t offset = 0;
    bool ok = false;

    explicit Loaded(const PageSpec& s, double x = 1.0, double y = 1.0, bool load = true) {
        book.Options.Major = s.major;
        book.Options.Minor = s.minor;
        Bytes b;
        // The record lies behind 16 zero bytes, so a loader that ignored the offset and read from
        // the start would find zeros instead of a page.
        b.zeros(16);
        offset = AppendPage(b, s);
        file = OpenBytes(b.str());
        manager.File = file.get();
        manager.Init();
        // With load false the caller can put objects into the manager first and call LoadPage
        // itself, as DataTableAndClearing does; ok then stays false.
        if (load) ok = manager.LoadPage(int32_t(offset), nullptr, x, y);
    }
    // Gives the ids in list order, which runs from the bottom object to the top one.
    std::vector<int32_t> Ids() const {
        std::vector<int32_t> ids;
        for (const auto& o : manager.Objects) ids.push_back(o->Id());
        return ids;
    }
};

// Gives an object 20 wide and 40 high at (10, 20). The scaling and factory cases have results
// worked out from these numbers, so a change here changes them too.
InfoSpec Obj(int32_t id, int16_t group = 0, int16_t kind = 0) {
    InfoSpec s;
    s.kind = kind;
    s.id = id;
    s.group = group;
    s.styleFlags = 0x104;
    s.l = 10, s.t = 20, s.r = 30, s.b = 60;
    return s;
}

TEST(PageLoad, NewestFormFieldByField) {
    PageSpec s;
    // Object 2 is in group 1 and so lies above object 1, which makes the ids read 1, 2. In one
    // common group they would read 2, 1.
    s.objects = {Obj(1), Obj(2, 1, 6)};
    s.hidden = {7};
    s.enter0.code = 11;
    s.enter0.param = 42;
    s.tabOrder = {2, 1};
    s.shift = 1000;
    Loaded p(s);
    ASSERT_TRUE(p.ok);
    TObjectManager& m = p.manager;
    EXPECT_EQ(m.Header.ObjectCount, 2);
    EXPECT_EQ(m.Background.Color1, 0x00AA00u);
    EXPECT_EQ(m.HiddenObjects.Items, std::vector<int32_t>{7});
    EXPECT_STREQ(m.PageInfo.Header.Name, "Seite A");
    EXPECT_EQ(m.PageInfo.Header.Kind, kPageKind);
    EXPECT_EQ(m.DBInfo.Name, "REC.DBD");
    EXPECT_EQ(p.Ids(), (std::vector<int32_t>{1, 2}));
    TObjectElement* two = m.FindObject(2);
    ASSERT_TRUE(two);
    EXPECT_EQ(two->Kind(), 6);
    EXPECT_STREQ(two->Info.Header.Name, "Schalter3");
    // Loading alone shows no object; nothing in this case starts the page.
    EXPECT_FALSE(two->Visible);
    EXPECT_GT(two->DataPosition, 0);
    // The length covers the whole data record: 16 bytes and then the three of the tail "obj". The
    // entry with the tail "abcd" further down has 20 for the same reason.
    EXPECT_EQ(two->GetData()->Length, 19);
    EXPECT_EQ(m.Extension[0], 24);
    EXPECT_EQ(m.EnterActions[0].Code, 11);
    EXPECT_EQ(m.EnterActions[0].Param, 42);
    // Code 9 is what an action holds that was not given another one. The cases below use it to
    // tell a default action from the first enter action with its 11.
    EXPECT_EQ(m.LeaveActions[3].Code, 9);
    ASSERT_EQ(m.MenuItems.size(), 1u);
    EXPECT_EQ(m.MenuItems[0]->Title, "Datei");
    EXPECT_EQ(m.MenuBarOn, 1);
    EXPECT_EQ(m.TabOrder.Items, (std::vector<int32_t>{2, 1}));
    EXPECT_EQ(FocusObject(), two) << "the first of two tab-order objects takes the focus";
    EXPECT_EQ(m.HasPageOptions, 1);
    EXPECT_STREQ(m.PageOptions.Title, "Seitentitel");
    EXPECT_EQ(m.PageOptions.Geometry.Rect.right, 320);
}

TEST(PageLoad, VersionForms) {
    // The flags say which parts a record of that version holds. By the table the actions are there
    // from 2.7 on, DBInfo.Name from 2.8 on, and the menu, tab order and page options from 3.2 on.
    // Version 2.6 is not among the cases.
    struct Case {
        uint8_t major, minor;
        bool db, actions, laterParts;
    } cases[] = {
        {2, 4, false, false, false}, {2, 5, false, false, false}, {2, 7, false, true, false},
        {2, 8, true, true, false},   {3, 1, true, true, false},   {3, 2, true, true, true},
        {3, 3, true, true, true},    {3, 9, true, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.major) + "." + std::to_string(c.minor));
        PageSpec s;
        s.major = c.major;
        s.minor = c.minor;
        s.objects = {Obj(1), Obj(2)};
        s.enter0.code = 11;
        s.tabOrder = {1, 2};
        Loaded p(s);
        ASSERT_TRUE(p.ok);
        EXPECT_EQ(p.Ids().size(), 2u);
        EXPECT_EQ(p.manager.DBInfo.Name, c.db ? "REC.DBD" : "");
        // The spec asks for 11 in each round, so a 9 here means that the loader took the default
        // and did not read the following bytes as an action.
        EXPECT_EQ(p.manager.EnterActions[0].Code, c.actions ? 11 : 9);
        EXPECT_EQ(p.manager.MenuItems.size(), c.laterParts ? 1u : 0u);
        EXPECT_EQ(p.manager.TabOrder.Count(), c.laterParts ? 2 : 0);
        EXPECT_EQ(p.manager.HasPageOptions, c.laterParts ? 1 : 0);
        EXPECT_EQ(p.manager.Objects[0]->Info.Style.ToolTip.Text, "ToolTip");
    }
}

TEST(PageLoad, FailuresAndSkips) {
    {
        PageSpec s;
        s.goodMagic = false;
        s.objects = {Obj(1)};
        Loaded p(s);
        EXPECT_FALSE(p.ok);
        EXPECT_TRUE(p.manager.Objects.empty());
        // Kind 2 and colour 0xC0C0C0 are what the manager holds before a page is read; a record
        // that was read would have brought the colour 0x00AA00.
        EXPECT_EQ(p.manager.Background.Kind, 2) << "nothing else is read";
        EXPECT_EQ(p.manager.Background.Color1, 0xC0C0C0u);
    }
    {
        PageSpec s;
        // kObjectKindCount is the first number past the valid kinds. Object 1 is already in the
        // list when the load stops there, and object 3 is not reached.
        s.objects = {Obj(1), Obj(2, 0, kObjectKindCount), Obj(3)};
        Loaded p(s);
        EXPECT_FALSE(p.ok) << "the first number that is no kind fails the page";
        EXPECT_EQ(p.Ids(), std::vector<int32_t>{1}) << "objects made before the failure stay";
    }
    {
        PageSpec s;
        s.objects = {Obj(1), Obj(2)};
        // One offset is negative and the other lies far beyond the end of the file. Unlike an
        // invalid kind, neither fails the load.
        s.objectOffsetOverride = {-5, 0x7FFFFF00};
        Loaded p(s);
        EXPECT_TRUE(p.ok) << "unreachable entries are skipped";
        EXPECT_TRUE(p.manager.Objects.empty());
    }
    {
        PageSpec s;
        s.objects = {Obj(1)};
        // The count belongs to the first enter action, which is read after the objects, so object
        // 1 has been made by the time the load fails.
        s.enter0.idCountOverride = -1;
        Loaded p(s);
        EXPECT_FALSE(p.ok) << "a negative IdCount fails the page load";
        EXPECT_EQ(p.Ids(), std::vector<int32_t>{1});
    }
    {
        PageSpec s;
        s.objects = {Obj(1)};
        s.extension = false;
        Loaded p(s);
        EXPECT_TRUE(p.ok);
        EXPECT_EQ(p.manager.EnterActions[0].Code, 9) << "no extension block: default actions";
    }
}

TEST(PageLoad, Scaling) {
    // With factors 1.5 and 2.0, left becomes 10 * 1.5 = 15 and top 20 * 2 = 40, while width 20 and
    // height 40 stay: {15, 40, 35, 80}. Style bit 0x80 scales the size too, to 30 and 80, which
    // gives {15, 40, 45, 120}.
    struct Case {
        double x, y;
        int32_t styleExtra;
        TRect expected;
    } cases[] = {
        {1.0, 1.0, 0, {10, 20, 30, 60}},
        {1.5, 1.0, 0, {15, 20, 35, 60}},   // either factor differing from 1 scales
        {1.5, 2.0, 0, {15, 40, 35, 80}},   // position only
        {1.5, 2.0, 0x80, {15, 40, 45, 120}},
        {0.0, 2.0, 0, {10, 20, 30, 60}},   // a factor of 0 means no scaling
    };
    for (const Case& c : cases) {
        PageSpec s;
        InfoSpec o = Obj(1);
        o.styleFlags |= c.styleExtra;
        s.objects = {o};
        Loaded p(s, c.x, c.y);
        ASSERT_TRUE(p.ok);
        ASSERT_EQ(p.manager.Objects.size(), 1u);
        EXPECT_EQ(p.manager.Objects[0]->Info.Geometry.Rect, c.expected) << c.x << "," << c.y;
        // StoredRect keeps the rectangle of the file whatever the factors are.
        EXPECT_EQ(p.manager.Objects[0]->StoredRect, (TRect{10, 20, 30, 60}));
    }
}

TEST(PageLoad, InsertionOrderByGroup) {
    PageSpec s;
    // A higher group lies above a lower one, and inside a group each object read goes below those
    // read before. So 2 lies under 1 in group 0, 5 under 4 in group 1, and 3 is on top in group 2.
    s.objects = {Obj(1, 0), Obj(2, 0), Obj(3, 2), Obj(4, 1), Obj(5, 1)};
    Loaded p(s);
    ASSERT_TRUE(p.ok);
    EXPECT_EQ(p.Ids(), (std::vector<int32_t>{2, 1, 5, 4, 3}));
}

TEST(PageLoad, DataTableAndClearing) {
    PageSpec s;
    s.objects = {Obj(1)};
    // Id 99 has to come first: the entry for 50 can be read correctly only if the loader has
    // stepped over the whole entry of the object it does not know.
    s.data = {{99, "x"}, {50, "abcd"}};
    Loaded p(s, 1.0, 1.0, false);
    TObjectInfo shared;
    shared.Header.Kind = ObjectKind::Text;
    shared.Header.Id = 50;
    // Both objects belong to the book and not to the page, but this one takes its data from the
    // page while the next keeps its own. They must be in the list before LoadPage, which matches
    // the page's data table against the objects present.
    shared.Style.Flags = kStyleDefaultBit | kStyleGlobalPageData;
    ASSERT_TRUE(p.manager.AddNewObject(shared, nullptr, false));
    TObjectInfo own;
    own.Header.Kind = ObjectKind::Picture;
    own.Header.Id = 60;
    own.Style.Flags = kStyleDefaultBit | kStyleGlobalOwnData;
    ASSERT_TRUE(p.manager.AddNewObject(own, nullptr, false));
    ASSERT_TRUE(p.manager.LoadPage(int32_t(p.offset), nullptr, 1.0, 1.0));
    TObjectElement* target = p.manager.FindObject(50);
    ASSERT_TRUE(target);
    EXPECT_EQ(target->GetData()->Flags, 0x1234) << "the unknown id 99 is skipped, the next entry read";
    EXPECT_EQ(target->GetData()->Length, 20);
    EXPECT_EQ(p.Ids(), (std::vector<int32_t>{1, 60, 50})) << "a page object lies below book-wide ones of its group";

    // ClearPage deletes object 1, which came with the page, and keeps the two of the book, so
    // target can still be used below. After ClearGlobalObjects it points to a deleted object.
    p.manager.ClearPage();
    EXPECT_EQ(p.Ids(), (std::vector<int32_t>{60, 50}));
    EXPECT_EQ(target->GetData()->Flags, 0x1000) << "page-supplied data is reset";
    EXPECT_EQ(target->GetData()->Length, 0);

    p.manager.ClearGlobalObjects();
    EXPECT_TRUE(p.manager.Objects.empty());
}

TEST(PageLoad, SingleTabOrderEntryGivesNoFocus) {
    PageSpec s;
    s.objects = {Obj(1), Obj(2)};
    // A single entry sets no focus, although object 2 exists; with two entries the first one gets
    // it.
    s.tabOrder = {2};
    Loaded p(s);
    ASSERT_TRUE(p.ok);
    EXPECT_EQ(FocusObject(), nullptr);
}

TEST(PageLoad, DeletedObjectsLeaveNoPointers) {
    PageSpec s;
    s.objects = {Obj(1), Obj(2)};
    s.tabOrder = {1, 2};
    Loaded p(s);
    ASSERT_TRUE(p.ok);
    // Loading presses nothing, so the pointer is set by hand. Focus and pressed object are kept
    // outside the manager as bare pointers, and ClearPage has to null both when it deletes what
    // they point to.
    PressedObject() = p.manager.FindObject(2);
    EXPECT_EQ(FocusObject(), p.manager.FindObject(1));
    p.manager.ClearPage();
    EXPECT_EQ(FocusObject(), nullptr);
    EXPECT_EQ(PressedObject(), nullptr);
}

}  // namespace

#include <cstring>

#include "core/BookWriter.h"

namespace {

// The target, parameter and text must be the ones AppendPage writes for its actions, since the
// record is compared byte by byte.
TActionStruct FixtureAction(int16_t code, int32_t flags) {
    TActionStruct a;
    a.Code = code;
    a.TargetId = 7;
    a.Flags = flags;
    a.Param = 42;
    a.Text1 = "A.AVI";
    return a;
}

TEST(PageWrite, WriterMatchesTheHandAssembledRecord) {
    PageSpec s;
    s.objects = {Obj(1), Obj(2, 1, 6)};
    s.data = {{50, "abcd"}};
    s.hidden = {7};
    s.tabOrder = {2, 1};

    TWriterBook book;
    book.Options.Flags |= kOptRuntimeFile;
    TWriterPage& page = book.Pages.emplace_back();
    page.PageId = 1;
    page.Info.Header.Id = 1;
    std::strcpy(page.Info.Header.Name, "Seite A");
    page.Info.Timing.Init(0, 0, 0, 0, 1);
    page.Background.Kind = 2;
    page.Background.Color1 = 0x00AA00;
    page.HiddenObjects.Add(7);
    page.DBInfo.Name = "REC.DBD";
    std::memset(page.DBInfo.Columns, 0, sizeof(page.DBInfo.Columns));
    // The objects are copied from the same InfoSpec list that AppendPage uses, so the two sides
    // cannot differ in kind, id, rectangle, group or style.
    for (const InfoSpec& o : s.objects) {
        TWriterObject& w = page.Objects.emplace_back();
        w.Info.Header.Kind = o.kind;
        w.Info.Header.Id = o.id;
        w.Info.Geometry = {{o.l, o.t, o.r, o.b}, o.group};
        w.Info.Style.Flags = o.styleFlags;
        auto data = std::make_unique<TPlaceholderData>();
        data->Tail = "obj";
        w.Data = std::move(data);
    }
    // No object of this page has id 50. The entry is written all the same, as a page may carry
    // data for an object of the book.
    TWriterDataEntry& d = page.DataEntries.emplace_back();
    d.ObjectId = 50;
    auto data = std::make_unique<TPlaceholderData>();
    data->Flags = 0x1234;
    data->Tail = "abcd";
    d.Data = std::move(data);
    // A PageSpec left alone has code 11 in its first enter action and 9 in the others, so these
    // must be set in the same way here.
    page.EnterActions[0] = FixtureAction(11, 0x1);
    for (int i = 1; i < 4; ++i) page.EnterActions[size_t(i)] = FixtureAction(9, kActionDefaultFlags);
    for (auto& a : page.LeaveActions) a = FixtureAction(9, kActionDefaultFlags);
    page.HasMenu = true;
    page.MenuBarOn = 1;
    auto item = std::make_unique<TQMVMenuData>();
    item->Title = "Datei";
    item->MenuGroup = "1,0";
    item->Flags = 0;
    page.MenuItems.push_back(std::move(item));
    page.HasTabOrder = true;
    page.TabOrder.Add(2);
    page.TabOrder.Add(1);
    page.HasPageOptions = true;
    TBookStructOptions& o = page.PageOptions;
    std::memset(o.InfoText, 0, sizeof(o.InfoText));
    std::strcpy(o.Title, "Seitentitel");
    o.Flags = kOptFitWorkArea;
    o.Geometry = {{0, 0, 320, 240}, 0};
    o.Background.Kind = 0;

    std::string path;
    auto f = NewFile(&path);
    ASSERT_TRUE(WriteRuntimeFile(book, *f, 3, 9));
    const std::string written = ReadBack(*f);
    // The page follows the 16 bytes at the start and the book's options. That front part is copied
    // from the written file, so AppendPage places its record at the same position and the offsets
    // inside it can agree. The comparison covers the page record alone.
    const size_t pageAt = size_t(16 + book.Options.Length);
    Bytes expected;
    expected.raw(written.substr(0, pageAt));
    ASSERT_EQ(AppendPage(expected, s), pageAt);
    EXPECT_EQ(written.substr(pageAt, expected.size() - pageAt), expected.str().substr(pageAt));
}

}  // namespace

#include "core/ObjectFactory.h"

namespace {

// A kind's own record: the base fields, then one extra field.
class TTestData : public TData {
public:
    TData& SetDefaults() override {
        TData::SetDefaults();
        Extra = 0;
        return *this;
    }
    void Read(TFile& file) override {
        // Length counts from the start of the record, so the position is taken before the base
        // class reads. The Seek at the end then leaves the file behind the record, however much of
        // the tail was read here.
        const int64_t start = file.Position();
        TData::Read(file);
        char tag[3] = {};
        ReadBytes(tag, 3, file);
        // The fixture's objects have the tail "obj", so Extra becomes 'o', the value the factory
        // case looks for.
        Extra = tag[0];
        file.Seek(start + Length);
    }
    int Extra = 0;
};

int gMade = 0;
TData* CreateTestData() { return new TTestData; }
// Counts its calls and sets the right edge to left + 33, which is 43 for the fixture's left of 10.
// The test sees by these two that the object came from here.
TObjectElement* CreateTestObject(TObjectWindow* w, TObjectInfo& info, TData* data) {
    ++gMade;
    info.Geometry.Rect.right = info.Geometry.Rect.left + 33;  // factories may change the caller's record
    return new TObjectElement(w, info, data);
}
TObjectElement* RefuseObject(TObjectWindow*, TObjectInfo&, TData*) { return nullptr; }

TEST(Factories, RegisteredKindsReplaceThePlaceholder) {
    EXPECT_TRUE(IsPlaceholderKind(ObjectKind::Button));
    // These two numbers lie just outside the valid kinds at either end; each of the three
    // registration calls must refuse them with an exception.
    for (int kind : {-1, kObjectKindCount}) {
        EXPECT_THROW(RegisterObjectFactory(kind, &CreateTestObject), std::out_of_range) << kind;
        EXPECT_THROW(RegisterDataFactory(kind, &CreateTestData), std::out_of_range) << kind;
        EXPECT_THROW(RegisterSearchText(kind, TSearchText::Stored), std::out_of_range) << kind;
    }
    RegisterObjectFactory(ObjectKind::Button, &CreateTestObject);
    RegisterDataFactory(ObjectKind::Button, &CreateTestData);
    EXPECT_FALSE(IsPlaceholderKind(ObjectKind::Button));
    PageSpec s;
    s.objects = {Obj(1), Obj(2, 0, 6)};
    gMade = 0;
    Loaded p(s);
    ASSERT_TRUE(p.ok);
    // Object 1 has kind 0 and still gets the placeholder, so the factory runs once, for object 2.
    EXPECT_EQ(gMade, 1);
    auto* data = dynamic_cast<TTestData*>(p.manager.FindObject(2)->GetData());
    ASSERT_TRUE(data);
    EXPECT_EQ(data->Extra, 'o');
    EXPECT_EQ(p.manager.FindObject(2)->Info.Geometry.Rect.right, 43);
    EXPECT_EQ(p.manager.FindObject(2)->StoredRect.right, 30) << "the stored rectangle is the one on file";

    // The load stops at object 2, so object 1, which the placeholder made before it, stays in the
    // list.
    RegisterObjectFactory(ObjectKind::Button, &RefuseObject);
    Loaded refused(s);
    EXPECT_FALSE(refused.ok) << "a factory that makes no object fails the page";
    EXPECT_EQ(refused.Ids(), std::vector<int32_t>{1});

    // The registrations outlast this case. A null pointer brings the placeholder back; otherwise
    // later pages with kind 6 would still meet the factory that refuses.
    RegisterObjectFactory(ObjectKind::Button, nullptr);
    RegisterDataFactory(ObjectKind::Button, nullptr);
    EXPECT_TRUE(IsPlaceholderKind(ObjectKind::Button));
}

// Whatever stops a page load, the previous page's actions, menu and tab order are gone.
TEST(PageLoad, FailedLoadKeepsNothingOfThePreviousPage) {
    struct Case {
        const char* name;
        // Changes a copy of the good page so that its load stops at a different depth in each
        // case: at the start of the record, at an object, or inside the first enter action.
        std::function<void(PageSpec&)> damage;
    };
    const Case cases[] = {
        {"bad magic", [](PageSpec& s) { s.goodMagic = false; }},
        {"refused kind", [](PageSpec& s) { s.objects = {Obj(3, 0, kObjectKindCount)}; }},
        {"negative id count", [](PageSpec& s) { s.enter0.idCountOverride = -1; }},
    };
    for (const Case& c : cases) {
        PageSpec good;
        good.objects = {Obj(1), Obj(2)};
        good.tabOrder = {1, 2};
        PageSpec bad = good;
        c.damage(bad);
        Bytes b;
        b.zeros(16);
        const size_t first = AppendPage(b, good);
        const size_t second = AppendPage(b, bad);
        TBookStruct book;
        // Both records lie in one file, because the manager reads from a single File and finds a
        // page by its offset.
        std::unique_ptr<TFile> file = OpenBytes(b.str());
        TObjectManager manager;
        manager.File = file.get();
        manager.Init();
        // These first checks make sure that there was something to lose; without them the later
        // ones could pass on a page that never had a menu or tab order.
        ASSERT_TRUE(manager.LoadPage(int32_t(first), nullptr, 1.0, 1.0)) << c.name;
        ASSERT_EQ(manager.EnterActions[0].Code, 11) << c.name;
        ASSERT_FALSE(manager.MenuItems.empty()) << c.name;
        ASSERT_EQ(manager.TabOrder.Count(), 2) << c.name;
        ASSERT_NE(FocusObject(), nullptr) << c.name;

        manager.ClearPage();
        EXPECT_FALSE(manager.LoadPage(int32_t(second), nullptr, 1.0, 1.0)) << c.name;
        // With the negative count the load fails inside this very action, whose code may have been
        // read by then, so it is not checked in that case.
        if (bad.enter0.idCountOverride >= 0) { EXPECT_EQ(manager.EnterActions[0].Code, 9) << c.name; }
        EXPECT_EQ(manager.LeaveActions[0].Code, 9) << c.name;
        EXPECT_TRUE(manager.MenuItems.empty()) << c.name;
        EXPECT_EQ(manager.MenuBarOn, 0) << c.name;
        EXPECT_EQ(manager.TabOrder.Count(), 0) << c.name;
        EXPECT_EQ(FocusObject(), nullptr) << c.name;
        EXPECT_EQ(manager.HasPageOptions, 0) << c.name;
    }
}

}  // namespace
