// The tree model, the tree window's list and drawing, the navigation tree's
// record byte for byte, and the tree on a page of a book with a database.
#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>

#include "DbBookSupport.h"
#include "core/BookStruct.h"
#include "core/DrawInfo.h"
#include "core/tests/ByteFixture.h"
#include "database/Database.h"
#include "controls/DrawHelpers.h"
#include "objects/DocumentHost.h"
#include "objects/TextObject.h"
#include "objects/TreeList.h"
#include "objects/TreeModel.h"
#include "objects/TreeWindow.h"

// ---- the model ----

TEST(TreeModel, LinksKeepTheirSiblingListsAndOwnTheirChildren) {
    TUserTreeLink root(nullptr);
    TUserTreeItem a("a", 0), b("b", 0), c("c", 0);
    TUserTreeLink* la = root.AddLastChild(a);
    TUserTreeLink* lb = root.AddLastChild(b);
    TUserTreeLink* lc = root.AddLastChild(c);
    EXPECT_EQ(root.FirstChild, la);
    EXPECT_EQ(root.LastChild, lc);
    EXPECT_EQ(la->NextSibling, lb);
    EXPECT_EQ(lb->NextSibling, lc);
    EXPECT_EQ(lc->PrevSibling, lb);
    EXPECT_EQ(lb->PrevSibling, la);
    EXPECT_TRUE(la->IsFirstChild() && lc->IsLastChild() && !lb->IsFirstChild());
    EXPECT_STREQ(lb->Item->Text(), "b");
    // Deleting the middle child links its neighbours.
    EXPECT_TRUE(lb->Remove());
    EXPECT_EQ(la->NextSibling, lc);
    EXPECT_EQ(lc->PrevSibling, la);
    // The only child: the parent is left without children.
    TUserTreeLink* only = la->AddFirstChild(c);
    EXPECT_TRUE(la->HasChildren());
    delete only;
    EXPECT_FALSE(la->HasChildren());
    EXPECT_EQ(la->FirstChild, nullptr);
    EXPECT_FALSE(root.Remove());
    // Sibling insertions.
    TUserTreeLink* first = lc->InsertFirstSibling(b);
    EXPECT_EQ(root.FirstChild, first);
    TUserTreeLink* last = la->InsertLastSibling(b);
    EXPECT_EQ(root.LastChild, last);
    TUserTreeLink* after = la->InsertAfter(c);
    EXPECT_EQ(la->NextSibling, after);
    EXPECT_EQ(after->NextSibling, lc);
}

TEST(TreeModel, HandlesThatCannotWalkOrInsertGiveNoLinkAndTheirCause) {
    TUserTreeLink root(nullptr);
    TUserTreeLink* a = root.AddLastChild(TUserTreeItem("a", 0));
    TUserTreeLink* b = root.AddLastChild(TUserTreeItem("b", 0));
    const std::string next = "Default case occured in TUserTreeNode::GetNextItem";
    struct Case {
        TUserTreeLink* link;
        int direction;
    } cases[] = {{b, 1}, {&root, 3}, {a, 5}, {a, 2}, {b, 4}};
    for (const Case& c : cases) {
        std::string cause;
        EXPECT_EQ(TUserTreeNode(c.link).GetNextItem(c.direction, &cause).Link, nullptr) << c.direction;
        EXPECT_EQ(cause, next);
    }
    std::string cause;
    EXPECT_EQ(TUserTreeNode(a).GetNextItem(1, &cause).Link, b);
    EXPECT_EQ(TUserTreeNode(b).GetNextItem(3, &cause).Link, &root);
    EXPECT_EQ(cause, "");
    for (TUserTreeLink* link : {a, static_cast<TUserTreeLink*>(nullptr)}) {
        cause.clear();
        EXPECT_EQ(TUserTreeNode(link).InsertChild(TUserTreeItem("x", 0), link ? 2 : 0, &cause).Link, nullptr);
        EXPECT_EQ(cause, "Not yet currently implemented in TUserTreeNode::InsertChild");
    }
    EXPECT_EQ(root.FirstChild, a);
    EXPECT_EQ(root.LastChild, b);
    TUserTreeNode made = TUserTreeNode(b).InsertChild(TUserTreeItem("x", 0), 0);
    EXPECT_EQ(root.FirstChild, made.Link);
    TUserTreeNode node(nullptr, "Text");
    uint32_t value = 0;
    EXPECT_TRUE(node.SetItemData(7) && node.GetItemData(value));
    EXPECT_EQ(value, 7u);
    EXPECT_STREQ(node.GetText(), "Text");
}

TEST(TreeModel, HandlesInsertWalkAndDeleteLinks) {
    int owner = 0;  // any window pointer: new links take the window of their place
    auto* window = reinterpret_cast<TUserTreeWindow*>(&owner);
    TUserTreeLink root(window);
    TUserTreeLink* a = root.AddLastChild(TUserTreeItem("a", 0));
    EXPECT_EQ(a->Window, window);
    EXPECT_EQ(a->Expanded, 0);
    EXPECT_EQ(a->Level, 0);
    a->ToggleExpanded();
    EXPECT_EQ(a->Expanded, 1);
    a->ToggleExpanded();
    EXPECT_EQ(a->Expanded, 0);
    // InsertChild 1, AppendSibling: behind the last sibling; InsertItem after the last: the new last child.
    TUserTreeNode b = TUserTreeNode(a).InsertChild(TUserTreeItem("b", 0), 1);
    TUserTreeNode c = TUserTreeNode(a).AppendSibling(TUserTreeItem("c", 0));
    TUserTreeNode d = c.InsertItem(TUserTreeItem("d", 0));
    EXPECT_EQ(root.LastChild, d.Link);
    EXPECT_EQ(d.Link->PrevSibling, c.Link);
    EXPECT_EQ(c.Link->PrevSibling, b.Link);
    EXPECT_EQ(b.Link->Window, window);
    // A handle made with a direction; GetItem copies the link's item.
    EXPECT_EQ(TUserTreeNode(b, 2).Link, a);
    TUserTreeItem out;
    EXPECT_TRUE(TUserTreeNode(c).GetItem(out));
    EXPECT_STREQ(out.Text(), "c");
    // Delete: the middle link goes, the root stays.
    EXPECT_TRUE(c.Delete());
    EXPECT_EQ(b.Link->NextSibling, d.Link);
    EXPECT_EQ(d.Link->PrevSibling, b.Link);
    TUserTreeNode top(&root);
    EXPECT_FALSE(top.Delete());
    EXPECT_EQ(root.FirstChild, a);
    // Without a parent the sibling list is found through the sibling pointers.
    TUserTreeLink* loose = a->AddLastChild(TUserTreeItem("x", 0));
    loose->Parent = nullptr;
    a->FirstChild = a->LastChild = nullptr;
    TUserTreeLink* front = loose->InsertFirstSibling(TUserTreeItem("f", 0));
    TUserTreeLink* back = loose->InsertLastSibling(TUserTreeItem("l", 0));
    EXPECT_EQ(front->NextSibling, loose);
    EXPECT_EQ(loose->PrevSibling, front);
    EXPECT_EQ(back->PrevSibling, loose);
    EXPECT_EQ(loose->NextSibling, back);
    EXPECT_EQ(front->Parent, nullptr);
    delete front;
    delete loose;
    delete back;
}

TEST(TreeModel, ItemTextsKeepTheStatedLength) {
    TUserTreeItem item;
    item.SetText("Fuchs", 0);
    EXPECT_EQ(item.Length(), 5);
    item.SetText("Fuchs", 3);
    EXPECT_EQ(item.Length(), 3);
    char buffer[8];
    std::memset(buffer, '#', sizeof buffer);
    item.GetText(buffer, 3);  // size equal to the length: three characters, no terminator
    EXPECT_EQ(std::string(buffer, 4), "Fuc#");
    item.GetText(buffer, 8);
    EXPECT_STREQ(buffer, "Fuchs");
    std::memset(buffer, '#', sizeof buffer);
    item.GetText(buffer, 4);  // a length below the size with a longer text: still only size bytes
    EXPECT_EQ(std::string(buffer, 5), std::string("Fuc\0#", 5));
    item.SetText("ab", 6);  // a stated length beyond the text reads nothing past it
    std::memset(buffer, '#', sizeof buffer);
    item.GetText(buffer, 6);
    EXPECT_EQ(std::string(buffer, 7), std::string("ab\0\0\0\0#", 7));
    TUserTreeItem none;
    TUserTreeItem copy(none);
    EXPECT_STREQ(copy.Text(), "");
}

// ---- the window ----

namespace {

constexpr plat::COLORREF kLine = plat::RGB(255, 0, 0);
constexpr plat::COLORREF kBox = plat::RGB(0, 0, 255);

struct TestTree {
    explicit TestTree(int32_t flags, int extraIndent = 0) {
        data.Flags = flags;
        data.LineColor = kLine;
        data.BoxColor = kBox;
        data.ExtraIndent = int16_t(extraIndent);
        window = std::make_unique<TUserTreeWindow>(nullptr, &data, 1, 0, 0, 200, 200);
        window->show();
    }
    TUserTreeLink* Add(TUserTreeLink* parent, const char* text) {
        return parent->AddLastChild(TUserTreeItem(text, 0));
    }
    plat::COLORREF At(int x, int y) {
        window->PaintAll();
        const QRgb p = window->Buffer().Image().pixel(x, y);
        return plat::RGB(uint8_t(qRed(p)), uint8_t(qGreen(p)), uint8_t(qBlue(p)));
    }
    std::vector<int> Levels() {
        std::vector<int> out;
        for (int i = 0; i < window->ItemCount(); ++i) out.push_back(window->GetNodeAt(i)->Level);
        return out;
    }
    TTreeListItemData data;
    std::unique_ptr<TUserTreeWindow> window;
};

}  // namespace

TEST(TreeWindow, VerticalConnectorsOfOneAndOfThreeTopLevelNodes) {
    TestTree t(kTreeLines);
    TUserTreeLink* root = t.window->Root();
    for (const char* n : {"A", "B", "C"}) t.Add(root, n);
    t.window->RebuildList();
    ASSERT_EQ(t.window->ItemCount(), 3);
    const int midX = t.window->GetIndent() / 2;
    struct Case {
        int item;
        bool above, below;  // line pixels in the upper and the lower half
    } cases[] = {{0, false, true}, {1, true, true}, {2, true, false}};
    for (const Case& c : cases) {
        const plat::TRect rc = t.window->ItemRect(c.item);
        EXPECT_EQ(t.At(midX, rc.top + 1) == kLine, c.above) << c.item;
        EXPECT_EQ(t.At(midX, rc.bottom - 1) == kLine, c.below) << c.item;
    }
    TestTree one(kTreeLines);
    one.Add(one.window->Root(), "A");
    one.window->RebuildList();
    const plat::TRect rc = one.window->ItemRect(0);
    EXPECT_NE(one.At(midX, rc.top + 1), kLine);
    EXPECT_NE(one.At(midX, rc.bottom - 1), kLine);
    EXPECT_EQ(one.At(midX + 2, rc.top + rc.Height() / 2), kLine);  // the horizontal part stays
    // Dotted: every second pixel from the smaller coordinate on.
    TestTree dotted(kTreeLines | kTreeDotted);
    for (const char* n : {"A", "B", "C"}) dotted.Add(dotted.window->Root(), n);
    dotted.window->RebuildList();
    const plat::TRect mid = dotted.window->ItemRect(1);
    EXPECT_EQ(dotted.At(midX, mid.top), kLine);
    EXPECT_NE(dotted.At(midX, mid.top + 1), kLine);
    EXPECT_EQ(dotted.At(midX, mid.top + 2), kLine);
}

TEST(TreeWindow, GeometryOfALevelTwoItem) {
    for (bool noBitmaps : {false, true}) {
        // U = 20 either from the 16-pixel folders + 4 or from the minimum 10 + 10.
        TestTree t(kTreeLines | kTreeBoxes | (noBitmaps ? kTreeNoBitmaps : 0), noBitmaps ? 10 : 4);
        TUserTreeLink* top = t.Add(t.window->Root(), "A");
        TUserTreeLink* child = t.Add(top, "B");
        t.Add(child, "C");
        // No pictures drawn over the connector's end; the column keeps 16 pixels without 0x4000.
        t.data.ClosedBitmap.reset();
        t.data.OpenBitmap.reset();
        t.window->RebuildList();
        t.window->BitmapWidth = noBitmaps ? 0 : 16;
        ASSERT_EQ(t.window->GetIndent(), 20);
        t.window->Expand(top, 0);
        ASSERT_EQ(t.window->ItemCount(), 2);
        const plat::TRect rc = t.window->ItemRect(1);
        const int midY = rc.top + rc.Height() / 2;
        const int end = noBitmaps ? 60 : 50;
        EXPECT_EQ(t.At(36, midY), kLine);
        EXPECT_EQ(t.At(end - 1, midY), kLine) << noBitmaps;
        EXPECT_NE(t.At(end, midY), kLine) << noBitmaps;
        // The box: x 26 to 34, rows midY - 4 to midY + 4, a plus while collapsed.
        EXPECT_EQ(t.At(26, midY), kBox);
        EXPECT_EQ(t.At(34, midY), kBox);
        EXPECT_NE(t.At(25, midY), kBox);
        EXPECT_NE(t.At(35, midY), kBox);
        EXPECT_EQ(t.At(30, midY - 4), kBox);
        EXPECT_EQ(t.At(30, midY + 4), kBox);
        EXPECT_NE(t.At(30, midY + 5), kBox);
        EXPECT_EQ(t.At(30, midY - 2), kBox);  // the plus stroke
        EXPECT_EQ(t.At(30, midY - 5), kLine);  // the last child's connector above the box
        // The clicked box toggles the node.
        t.window->SetSelectedIndex(1);
        EXPECT_TRUE(t.window->HitExpandBox(QPoint(30, midY)));
        EXPECT_FALSE(t.window->HitExpandBox(QPoint(36, midY)));
    }
}

TEST(TreeWindow, ExpandAndCollapseInsertAndRemoveItems) {
    TestTree t(kTreeLines);
    TUserTreeLink* root = t.window->Root();
    t.Add(root, "A");
    TUserTreeLink* b = t.Add(root, "B");
    t.Add(root, "C");
    TUserTreeLink* b1 = t.Add(b, "B1");
    t.Add(b, "B2");
    t.Add(b1, "B1a");
    t.window->RebuildList();
    t.window->Expand(b, 1);
    EXPECT_EQ(t.Levels(), (std::vector<int>{1, 1, 2, 2, 1}));
    EXPECT_EQ(t.window->GetNodeAt(2), b1);
    t.window->Expand(b1, 2);
    EXPECT_EQ(t.Levels(), (std::vector<int>{1, 1, 2, 3, 2, 1}));
    t.window->Collapse(b, 1);  // children and grandchildren go
    EXPECT_EQ(t.Levels(), (std::vector<int>{1, 1, 1}));
    t.window->Expand(b, 1);  // one level again: the child is collapsed now
    EXPECT_EQ(t.Levels(), (std::vector<int>{1, 1, 2, 2, 1}));
    EXPECT_FALSE(b1->Expanded);
    // '+' on a node without children changes nothing; on B1 it expands.
    t.window->SetSelectedIndex(0);
    QKeyEvent plus(QEvent::KeyPress, Qt::Key_Plus, Qt::NoModifier, "+");
    QApplication::sendEvent(t.window.get(), &plus);
    EXPECT_EQ(t.window->ItemCount(), 5);
    t.window->SetSelectedIndex(2);
    QApplication::sendEvent(t.window.get(), &plus);
    EXPECT_EQ(t.window->ItemCount(), 6);
    // SelectNode expands the path and selects without notification.
    t.window->Collapse(b, 1);
    t.window->SelectNode(b1->FirstChild);
    EXPECT_EQ(t.window->SelectedIndex(), 3);
    // A link the list cannot reach opens nothing and clears the selection.
    TUserTreeLink other(t.window.get());
    TUserTreeLink* stray = t.Add(t.Add(&other, "X"), "Y");
    const int listed = t.window->ItemCount();
    t.window->SelectNode(stray);
    EXPECT_EQ(t.window->SelectedIndex(), -1);
    EXPECT_EQ(t.window->ItemCount(), listed);
    EXPECT_FALSE(stray->Parent->Expanded);
    t.window->SelectNode(b1->FirstChild);
    // The handle's expand codes.
    TUserTreeNode nb(b);
    EXPECT_TRUE(nb.ExpandItem(0));
    EXPECT_EQ(t.window->ItemCount(), 3);
    EXPECT_TRUE(nb.ExpandItem(2));
    EXPECT_EQ(t.window->ItemCount(), 5);  // collapsing B collapsed B1 as well
    EXPECT_FALSE(nb.ExpandItem(3));
    EXPECT_FALSE(TUserTreeNode(root->FirstChild).ExpandItem(1));  // no children
}

TEST(TreeWindow, MeasuringAndIndent) {
    TestTree t(kTreeLines);
    TUserTreeLink link(t.window.get());  // no item: no text
    EXPECT_EQ(t.window->MeasureNode(&link, 16, 11, nullptr).cy, 14);  // 11 + 2 = 13 -> 14
    EXPECT_EQ(t.window->MeasureNode(&link, 16, 11, nullptr).cx, 16 + 4);
    t.data.ExtraHeight = 0;
    t.data.Flags |= kTreeNoBitmaps;
    t.data.ClosedBitmap.reset();
    t.data.OpenBitmap.reset();
    t.Add(t.window->Root(), "");
    t.window->RebuildList();
    EXPECT_EQ(t.window->ItemHeight(0), 12);  // raised to 12
    t.window->SetIndent(5);
    EXPECT_EQ(t.window->MinIndent, 12);
    t.window->SetStyle(0x4000);
    EXPECT_TRUE(t.window->HasStyle(0x4000) && t.window->HasStyle(TUserTreeWindow::kChildStyle));
    int nodes = 0;
    t.window->CountNodes(t.window->Root(), nodes);
    EXPECT_EQ(nodes, 2);  // the root and its one child
}

// ---- the record ----

namespace {

template <class F>
std::string Written(F write) {
    auto f = NewFile(nullptr);
    write(*f);
    return ReadBack(*f);
}

std::string Dib(bool open) {
    auto dib = MakeTreeFolderBitmap(open);
    return Written([&](TFile& f) { WriteDib(f, dib.get()); });
}

std::string TreeRecord(int32_t flags, const std::string& pictures, int16_t textGap) {
    TFontData font{};
    InitFontRecord(font, 8, false, "MS Sans Serif");
    CreateFontFromData(font);
    Bytes b;
    b.i32(0).i32(flags).i32(-1).i32(-1);
    b.i32(0xFFFFFF).raw(Written([&](TFile& f) { WriteBookFont(font, f); })).i32(0x00C0C0C0);
    b.u8(1).u8(0).i32(0x00FF00FF).i32(0xFFFFFF).u8(0).u8(1).i32(0).u8(1).i32(0xFFFFFF).i16(3).i16(5);
    b.str("").str("").raw(pictures).i16(textGap).raw(std::string(30, '\x07'));
    b.patch32(0, int64_t(b.size()));
    return b.str();
}

}  // namespace

TEST(TreeRecord, PictureFormsAndTheTextGapRule) {
    struct Case {
        const char* name;
        int32_t flags;
        std::string pictures;
        bool closed, open;
        int16_t stored, gap;
    } cases[] = {
        {"presence bytes", 0x0FF | kTreePresenceBytes | kTreeStoredTextGap, "\x01" + Dib(false) + std::string(1, '\0'),
         true, false, 9, 9},
        {"peeked pictures", 0x0FF, Dib(false) + Dib(true), true, true, 9, 4},
        {"no BM: none", 0x0FF | kTreeStoredTextGap, "", false, false, 7, 7},
        {"built-in", 0x1FF, "", true, true, 6, 4},
    };
    for (const Case& c : cases) {
        const std::string bytes = TreeRecord(c.flags, c.pictures, c.stored);
        TTreeListItemData d;
        auto f = OpenBytes(bytes + "more");
        d.Read(*f);
        EXPECT_EQ(f->Position(), int64_t(bytes.size())) << c.name;
        EXPECT_EQ(d.ClosedBitmap != nullptr, c.closed) << c.name;
        EXPECT_EQ(d.OpenBitmap != nullptr, c.open) << c.name;
        EXPECT_EQ(d.TextGap, c.gap) << c.name;
        EXPECT_EQ(d.ClosedTransparent, 1);
        EXPECT_EQ(d.ClosedKeyColor, 0x00FF00FFu);
        EXPECT_EQ(d.OptionByte, 1);
        EXPECT_EQ(d.BoxHollow, 1);
        EXPECT_EQ(d.ExtraIndent, 3);
        EXPECT_EQ(d.ExtraHeight, 5);
        EXPECT_EQ(d.Reserved[29], 7);
        if (c.closed && !(c.flags & kTreeBuiltInBitmaps)) { EXPECT_EQ(d.ClosedBitmap->Width(), 16); }
        EXPECT_EQ(Written([&](TFile& out) { d.Write(out); }), bytes) << c.name;
        TTreeListItemData copy;
        copy.Assign(&d);
        EXPECT_EQ(Written([&](TFile& out) { copy.Write(out); }), bytes) << c.name;
    }
}

TEST(TreeRecord, BuiltInFoldersAreSmallPalettePictures) {
    for (bool open : {false, true}) {
        auto dib = LoadTreeFolderBitmap(open ? "TREELIST_FOLDER_OPEN" : "TREELIST_FOLDER_CLOSED");
        ASSERT_TRUE(dib && dib->Valid());
        EXPECT_EQ(dib->Width(), 16);
        EXPECT_EQ(dib->Height(), 13);
        EXPECT_EQ(dib->BitsPixel(), 8);
        EXPECT_EQ(dib->Row(0)[0], 0);  // white around the folder
        const plat::RGBQUAD body = dib->Colors()[1];
        EXPECT_EQ(int(body.rgbRed), 192);
        EXPECT_EQ(int(body.rgbBlue), 128);
    }
    EXPECT_FALSE(LoadTreeFolderBitmap("OTHER"));
}

// ---- on a page ----

namespace {

// Categories by name: Fische (See: Barsch, Hecht), Vögel (Wald: Specht; Wasser: Ente, Reiher, Schwan, Taucher).
const char* kTreeBook = R"({
 "databases": [{"Name": "tiere.dbd", "categories": [
   {"Name": "Vögel", "Id": 5, "subcategories": [
     {"Name": "Wasser", "Id": 9, "entries": [{"Name": "Ente", "Id": 10, "Row": ["Ente"]},
       {"Name": "Reiher", "Id": 11, "Row": ["Reiher"]}, {"Name": "Schwan", "Id": 12, "Row": ["Schwan"]},
       {"Name": "Taucher", "Id": 13, "Row": ["Taucher"]}]},
     {"Name": "Wald", "Id": 6, "entries": [{"Name": "Specht", "Id": 7, "Row": ["Specht"]}]}]},
   {"Name": "Fische", "Id": 1, "Row": ["Fische-Reihe"], "subcategories": [
     {"Name": "See", "Id": 2, "entries": [
       {"Name": "Hecht", "Id": 3, "Row": ["Hecht"]}, {"Name": "Barsch", "Id": 4, "Row": ["Barsch"]}]}]}]}],
 "pages": [
  {"PageId": 1, "database": {"Name": "tiere.dbd", "Flags": 1}, "background": {"Kind": 2, "Color1": "0xF08020"},
   "objects": [
     {"Kind": "Text", "Id": 1, "Rect": [0, 0, 100, 20], "DataFieldName": "Feld01", "data": {"Text": "-"}},
     {"Kind": "NaviBaum", "Id": 2, "Rect": [0, 20, 150, 220], "data": {"Flags": "0x1D4"}},
     {"Kind": "NaviBaum", "Id": 3, "Rect": [150, 20, 300, 220], "data": {"Flags": "0x1C8"}},
     {"Kind": "NaviBaum", "Id": 4, "Rect": [300, 20, 450, 220], "data": {"Flags": "0x1CC"}}
   ]},
  {"PageId": 2, "database": {"Name": "tiere.dbd", "Flags": 1},
   "objects": [
     {"Kind": "Text", "Id": 1, "Rect": [0, 0, 100, 20], "DataFieldName": "Feld01", "data": {"Text": "-"}},
     {"Kind": "NaviBaum", "Id": 2, "Rect": [0, 20, 150, 220], "data": {"Flags": "0x5DC"}}
   ]}]})";

class JumpHost : public TDocumentHost {
public:
    JumpHost() { SetDocumentHost(this); }
    ~JumpHost() override { SetDocumentHost(nullptr); }
    void GoToDBRecord(int c, int s, int e, bool flag) override {
        jumps.push_back({c, s, e, flag ? 1 : 0});
        TDocumentHost::GoToDBRecord(c, s, e, flag);
    }
    void PageKeyDown(int qtKey, Qt::KeyboardModifiers) override { keys.push_back(qtKey); }
    std::vector<std::vector<int>> jumps;
    std::vector<int> keys;
};

class TreeOnPage : public DbBookTest {
protected:
    void SetUp() override { OpenBook(kTreeBook, "tree-book"); }
    TTreeDBFListItemObject* Tree(int32_t id) { return dynamic_cast<TTreeDBFListItemObject*>(page->FindObject(id)); }
    std::vector<std::string> Listed(int32_t id) {
        std::vector<std::string> out;
        TDbTreeWindow* w = Tree(id)->Window();
        for (int i = 0; i < w->ItemCount(); ++i) out.push_back(w->GetNodeAt(i)->Item->Text());
        return out;
    }
    std::vector<int32_t> At() { return {index->CurrentCategory, index->CurrentSubcategory, index->CurrentEntry}; }
    // Selects item i as the user does (the list's own click).
    void Choose(int32_t id, int item) {
        TDbTreeWindow* w = Tree(id)->Window();
        const plat::TRect rc = w->ItemRect(item);
        w->TUserTreeWindow::EvLButtonDown(QPoint(rc.right - 2, rc.top + 1));
    }

    JumpHost host;
};

}  // namespace

TEST_F(TreeOnPage, LevelsChosenByTheFlags) {
    TTreeDBFListItemObject* catsAndEntries = Tree(2);
    EXPECT_STREQ(catsAndEntries->GetName(), "BaumListen-Objekt");
    // The page start's record (0, 0, 0) opened Fische and selected Barsch.
    EXPECT_EQ(Listed(2), (std::vector<std::string>{"Fische", "Barsch", "Hecht", "V\xF6gel"}));
    TDbTreeWindow* w = catsAndEntries->Window();
    EXPECT_EQ(w->SelectedIndex(), 1);
    w->Expand(w->GetNodeAt(3), 3);  // entries of Wald and Wasser directly under Vögel, in subcategory order
    EXPECT_EQ(Listed(2), (std::vector<std::string>{"Fische", "Barsch", "Hecht", "V\xF6gel", "Specht", "Ente", "Reiher",
                                                   "Schwan", "Taucher"}));
    EXPECT_EQ(Listed(3), (std::vector<std::string>{"See", "Wald", "Wasser"}));  // subcategories only
    bool flag = true;
    std::string path;
    EXPECT_TRUE(catsAndEntries->GetFile(1, flag, path));
    EXPECT_FALSE(catsAndEntries->GetFile(2, flag, path));
    EXPECT_FALSE(flag);
    EXPECT_FALSE(catsAndEntries->AutoSelectsFirst());
    EXPECT_TRUE(Tree(3)->IsSubcategoryRooted());
    EXPECT_FALSE(Tree(3)->IsEntryRooted());
}

TEST_F(TreeOnPage, ChoosingANodeJumpsWithItsRecord) {
    struct Case {
        int32_t tree;
        int item;
        std::vector<int> jump;
    } cases[] = {
        {3, 2, {1, 1, 0, 1}},     // subcategories only: (i, j, X) with X = 0
        {2, 3, {1, 0, 0, 1}},     // a category node without 0x400: (i, 0, 0)
        {4, 0, {0, -1, -1, 1}},   // with 0x400: (i, -1, -1)
    };
    auto* autoSelect = new TTreeListItemData();
    autoSelect->Flags = 0x5C4;
    Tree(4)->SetData(autoSelect);
    for (const Case& c : cases) {
        host.jumps.clear();
        Choose(c.tree, c.item);
        ASSERT_EQ(host.jumps.size(), 1u) << c.tree;
        EXPECT_EQ(host.jumps[0], c.jump) << c.tree;
    }
    Choose(3, 2);  // Wasser: the bound text shows its first entry, and the tree keeps its node
    EXPECT_EQ(Text(1), "Ente");
    EXPECT_EQ(Tree(3)->Window()->SelectedIndex(), 2);
}

TEST_F(TreeOnPage, TreesFollowTheDatabase) {
    ASSERT_TRUE(book->GoToDBRecord(1, 1, 0, false));  // Vögel / Wasser / Ente
    TDbTreeWindow* w = Tree(4)->Window();             // categories and subcategories
    EXPECT_EQ(Listed(4), (std::vector<std::string>{"Fische", "See", "V\xF6gel", "Wald", "Wasser"}));
    EXPECT_EQ(w->SelectedIndex(), 4);
    ASSERT_TRUE(book->GoToDBRecord(1, 1, 3, false));  // entry 3 is no node of this tree
    EXPECT_EQ(w->SelectedIndex(), 4);
    ASSERT_TRUE(book->GoToDBRecord(0, 0, 1, false));  // Fische / See / Hecht
    EXPECT_EQ(w->SelectedIndex(), 4);                  // no node of (0, 0, 1) here
    EXPECT_EQ(Tree(2)->Window()->GetNodeAt(Tree(2)->Window()->SelectedIndex())->Item->Text(), std::string("Hecht"));
    ASSERT_TRUE(book->GoToDBRecord(0, 0, 0, false));
    EXPECT_EQ(Listed(4), (std::vector<std::string>{"Fische", "See", "V\xF6gel", "Wald", "Wasser"}));
    EXPECT_EQ(w->SelectedIndex(), 1);
    EXPECT_EQ(Tree(3)->Window()->SelectedIndex(), 0);
}

TEST_F(TreeOnPage, NoBitmapsMeansAZeroColumn) {
    auto* d = new TTreeListItemData();
    d->Flags = 0x40C4 | kTreeHScroll;
    Tree(2)->SetData(d);
    EXPECT_EQ(Tree(2)->Window()->BitmapWidth, 0);
    EXPECT_EQ(Tree(2)->Window()->GetIndent(), 10);
    EXPECT_GT(Tree(2)->Window()->HorizontalExtent(), 10);
    EXPECT_EQ(Tree(2)->StyleFlags() & (kStyleHScroll | kStyleVScroll), kStyleHScroll);
}

TEST_F(TreeOnPage, AnAutoSelectingTreeStartsThePageOnItsFirstNode) {
    ASSERT_TRUE(book->GoToPage(1, false));
    page = book->PageManager.get();
    TTreeDBFListItemObject* tree = Tree(2);
    ASSERT_TRUE(tree && tree->AutoSelectsFirst());
    EXPECT_EQ(tree->Window()->SelectedIndex(), 0);
    EXPECT_EQ(Listed(2), (std::vector<std::string>{"Fische", "V\xF6gel"}));  // no node opened by the start
    EXPECT_EQ(Text(1), "Fische-Reihe");  // the record (0, -1, -1): category 0's own row
    // A record asked for by a search dialog wins: the tree makes no move.
    TDbJumpRequest request{1, 1, 2};
    ASSERT_TRUE(book->GoToPage(1, false, &request));
    page = book->PageManager.get();
    EXPECT_EQ(Text(1), "-");
    EXPECT_EQ(Tree(2)->Window()->SelectedIndex(), 0);
}

TEST_F(TreeOnPage, NodePicturesAndFontsFromBindingRecords) {
    auto special = std::make_shared<TDBSpecial>();
    special->Id = 1;  // Fische
    special->Kind = 1;
    special->Flags = 0x1 | 0x2 | 0x8;  // shared with siblings, picture 1 transparent, own font
    special->Picture1 = std::make_unique<plat::TDib>(24, 10, 24);
    special->Color1 = plat::RGB(1, 2, 3);
    InitFontRecord(special->Font, 20, false, "Arial");
    special->Font.Color = plat::RGB(200, 0, 0);
    InsertDBSpecial(*page, special);
    auto* d = new TTreeListItemData();
    d->Flags = 0x1C4;  // categories only
    Tree(2)->SetData(d);
    TDbTreeWindow* w = Tree(2)->Window();
    ASSERT_EQ(Listed(2), (std::vector<std::string>{"Fische", "V\xF6gel"}));
    EXPECT_EQ(w->BitmapWidth, 24);  // the widest picture of the page's binding records
    struct Case {
        int item, which;
        int width;        // of the picture found
        bool ownFont;
    } cases[] = {{0, 0, 24, true}, {0, 1, 16, true}, {1, 0, 24, true}, {1, 1, 16, true}};
    for (const Case& c : cases) {
        plat::COLORREF key = 0;
        bool transparent = false;
        TFontData font{};
        const plat::TDib* b = Tree(2)->GetNodeBitmap(w->GetNodeAt(c.item), c.which, key, transparent, font);
        ASSERT_TRUE(b) << c.item << c.which;
        EXPECT_EQ(b->Width(), c.width) << c.item << c.which;
        if (c.width == 24) {
            EXPECT_EQ(key, plat::RGB(1, 2, 3));
            EXPECT_TRUE(transparent);
        }
        // The sibling's record lends its font as well.
        EXPECT_EQ(font.Color == plat::RGB(200, 0, 0), c.ownFont) << c.item << c.which;
    }
    EXPECT_GE(w->ItemHeight(0), 20);  // measured in the node's own font
    d->Flags |= kTreeNoBitmaps;
    plat::COLORREF key = 0;
    bool transparent = false;
    TFontData font{};
    EXPECT_FALSE(Tree(2)->GetNodeBitmap(w->GetNodeAt(0), 0, key, transparent, font));
}

TEST_F(TreeOnPage, ClicksAndKeysOpenAndCloseNodes) {
    auto* d = new TTreeListItemData();
    d->Flags = 0x1C4 | kTreeEntries | kTreeSingleClickExpands;
    Tree(2)->SetData(d);
    TDbTreeWindow* w = Tree(2)->Window();
    Choose(2, 0);  // a single click opens Fische
    EXPECT_EQ(Listed(2), (std::vector<std::string>{"Fische", "Barsch", "Hecht", "V\xF6gel"}));
    Choose(2, 0);  // and closes it again
    EXPECT_EQ(w->ItemCount(), 2);
    d->Flags &= ~kTreeSingleClickExpands;
    Choose(2, 1);
    EXPECT_EQ(w->ItemCount(), 2);
    w->EvDblClk();  // a double click toggles the selected node: Vögel's five entries
    EXPECT_EQ(w->ItemCount(), 7);
    QKeyEvent minus(QEvent::KeyPress, Qt::Key_Minus, Qt::NoModifier, "-");
    QApplication::sendEvent(w, &minus);
    EXPECT_EQ(w->ItemCount(), 2);
    EXPECT_EQ(host.keys, (std::vector<int>{Qt::Key_Minus}));  // the key reaches the page as well
    host.jumps.clear();
    QKeyEvent up(QEvent::KeyPress, Qt::Key_Up, Qt::NoModifier);
    QApplication::sendEvent(w, &up);  // the arrow moves the selection: a user's choice
    EXPECT_EQ(w->SelectedIndex(), 0);
    ASSERT_EQ(host.jumps.size(), 1u);
    EXPECT_EQ(host.jumps[0], (std::vector<int>{0, 0, 0, 1}));
}

TEST_F(TreeOnPage, ATransparentTreeShowsThePageBehindIt) {
    auto* d = new TTreeListItemData();
    d->Flags = 0x1C4;
    d->TransparentBack = 1;
    d->BackColor = plat::RGB(0, 255, 0);
    Tree(3)->SetData(d);
    TDbTreeWindow* w = Tree(3)->Window();
    w->resize(150, 200);
    w->Buffer().Resize(150, 200);
    w->PaintAll();
    ASSERT_TRUE(w->Background);
    const QRgb behind = w->Buffer().Image().pixel(100, 190);  // below the two items
    EXPECT_EQ(behind & 0xFFFFFF, 0x2080F0u);                   // the page's background colour
    EXPECT_FALSE(w->BackgroundStale);
    TObjectDrawInfo info{};
    Tree(3)->Paint(info);  // the page paints the tree: capture again before the next draw
    EXPECT_TRUE(w->BackgroundStale);
}

TEST_F(TreeOnPage, ScrollBarsFollowBothFlags) {
    struct Case {
        int32_t flags;
        bool vertical, horizontal;
    } cases[] = {{0x1D4 | kTreeVScroll, true, false},
                 {0x1D4, false, false},
                 {0x1D4 | kTreeHScroll, false, true},
                 {0x1D4 | kTreeVScroll | kTreeHScroll, true, true}};
    TDbTreeWindow* w = Tree(2)->Window();
    w->resize(40, 40);  // four items and their names overflow both ways
    for (const Case& c : cases) {
        auto* d = new TTreeListItemData();
        d->Flags = c.flags;
        Tree(2)->SetData(d);
        ASSERT_EQ(w->ItemCount(), 2) << c.flags;  // Fische, Vögel
        w->Expand(w->GetNodeAt(1), 1);
        EXPECT_EQ(w->VerticalBarShown(), c.vertical) << c.flags;
        EXPECT_EQ(w->HorizontalBarShown(), c.horizontal) << c.flags;
        EXPECT_EQ(Tree(2)->StyleFlags() & (kStyleHScroll | kStyleVScroll),
                  (c.vertical ? kStyleVScroll : 0) | (c.horizontal ? kStyleHScroll : 0)) << c.flags;
    }
}

TEST_F(TreeOnPage, SiblingsBorrowTheNearestSharedRecordBeforeThemElseAfter) {
    // Vögel / Wasser: Ente, Reiher, Schwan, Taucher (ids 10 to 13).
    auto shared = [&](int32_t id, int width) {
        auto s = std::make_shared<TDBSpecial>();
        s->Id = id;
        s->Kind = 1;
        s->Flags = 0x1;
        s->Picture1 = std::make_unique<plat::TDib>(width, 10, 24);
        InsertDBSpecial(*page, s);
    };
    shared(11, 20);  // Reiher
    shared(13, 22);  // Taucher
    auto* d = new TTreeListItemData();
    d->Flags = 0x1C0 | kTreeEntries;  // entries only: every entry of every branch at the top
    Tree(2)->SetData(d);
    TDbTreeWindow* w = Tree(2)->Window();
    ASSERT_EQ(Listed(2), (std::vector<std::string>{"Barsch", "Hecht", "Specht", "Ente", "Reiher", "Schwan", "Taucher"}));
    // One branch here (the root's children): the nearest earlier sibling with a
    // shared record lends it, else the nearest later one; a node's own record
    // stays its own.
    const int widths[] = {20, 20, 20, 20, 20, 20, 22};
    for (int i = 0; i < 7; ++i) {
        plat::COLORREF key = 0;
        bool transparent = false;
        TFontData font{};
        const plat::TDib* b = Tree(2)->GetNodeBitmap(w->GetNodeAt(i), 0, key, transparent, font);
        ASSERT_TRUE(b) << i;
        EXPECT_EQ(b->Width(), widths[i]) << i;
    }
    // A record added later counts from the next look-up on.
    shared(3, 24);  // Hecht
    plat::COLORREF key = 0;
    bool transparent = false;
    TFontData font{};
    EXPECT_EQ(Tree(2)->GetNodeBitmap(w->GetNodeAt(2), 0, key, transparent, font)->Width(), 24);  // Specht
}

namespace {
// One category with one subcategory of n entries, a tree of every level.
std::string BranchBook(int n) {
    std::string entries;
    for (int i = 0; i < n; ++i)
        entries += std::string(i ? "," : "") + R"({"Name": "Eintrag )" + std::to_string(100000 + (i * 7919) % 90000) + R"(", "Row": ["x"]})";
    return R"({"databases": [{"Name": "tiere.dbd", "categories": [{"Name": "Alle", "subcategories": [{"Name": "Liste", "entries": [)" +
           entries + R"(]}]}]}],
 "pages": [{"PageId": 1, "database": {"Name": "tiere.dbd", "Flags": 1}, "objects": [
   {"Kind": "NaviBaum", "Id": 2, "Rect": [0, 0, 300, 400], "data": {"Flags": "0x1FF"}}]}]})";
}

class TreeBranch : public DbBookTest {};
}  // namespace

TEST_F(TreeBranch, ALongBranchLooksUpEachNodeOnce) {
    constexpr int kEntries = 6000;
    OpenBook(BranchBook(kEntries).c_str(), "tree-branch");
    auto* tree = dynamic_cast<TTreeDBFListItemObject*>(page->FindObject(2));
    ASSERT_TRUE(tree);
    // The page start opened the branch of the first record: Alle, Liste and the entries.
    ASSERT_EQ(tree->Window()->ItemCount(), kEntries + 2);
    const size_t before = tree->KeyLooks();
    const int32_t first[3] = {0, 0, 0};
    tree->Refresh();
    tree->SelectDbPosition(first);
    tree->Window()->PaintAll();
    EXPECT_EQ(tree->Window()->ItemCount(), kEntries + 2);
    // A fill, its measures and a paint of every item: each node's record once.
    // A search of its siblings per node made this millions.
    EXPECT_LE(tree->KeyLooks() - before, size_t(2 * (kEntries + 2)));
}
