// Lists, combo boxes and the quick-search field: their records byte for byte,
// and on a page of a book with a database written by the book writer.
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QScrollBar>

#include <functional>

#include "core/BookEvent.h"
#include "DbBookSupport.h"
#include "core/BookStruct.h"
#include "core/PlayerServices.h"
#include "core/tests/ByteFixture.h"
#include "database/Database.h"
#include "controls/DrawHelpers.h"
#include "objects/DocumentHost.h"
#include "objects/FastSearch.h"
#include "objects/ListCombo.h"
#include "objects/TextObject.h"
#include "sys/MessageBox.h"
#include "testing/UserInput.h"

namespace {

template <class F>
std::string Written(F write) {
    auto f = NewFile(nullptr);
    write(*f);
    return ReadBack(*f);
}

std::string FontBytes(int height, uint32_t color) {
    TFontData font{};
    InitFontRecord(font, height, false, "Arial");
    font.Color = color;
    CreateFontFromData(font);  // as a record's reader leaves it: antialiased quality
    return Written([&](TFile& f) { WriteBookFont(font, f); });
}

// TData head with the record length patched in at the end.
Bytes Head(int32_t flags) {
    Bytes b;
    b.i32(0).i32(flags).i32(-1).i32(-1);
    return b;
}

}  // namespace

TEST(DbControlRecords, ListRecordReadsFieldByFieldAndWritesBack) {
    Bytes b = Head(0x11);
    b.i32(0x00FF8040).raw(FontBytes(20, 0x000080)).i16(3).i32(100).i32(-7).i32(5).raw(std::string(16, '\x5A'));
    b.patch32(0, int64_t(b.size()));
    for (bool combo : {false, true}) {
        std::unique_ptr<TListItemData> d(combo ? new TComboItemData() : new TListItemData());
        auto f = OpenBytes(b.str());
        d->Read(*f);
        EXPECT_EQ(d->Flags, 0x11);
        EXPECT_EQ(d->BackColor, 0x00FF8040u);
        EXPECT_EQ(d->Font.Color, 0x000080u);
        EXPECT_EQ(d->PageIdCount, 3);
        EXPECT_EQ(d->PageIds, (std::vector<int32_t>{100, -7, 5}));
        EXPECT_EQ(d->Reserved[15], 0x5A);
        EXPECT_EQ(Written([&](TFile& out) { d->Write(out); }), b.str());
        // Assign copies within one class only.
        TListItemData same;
        TComboItemData other;
        (combo ? static_cast<TListItemData&>(other) : same).Assign(d.get());
        EXPECT_EQ((combo ? static_cast<TListItemData&>(other) : same).PageIds, d->PageIds);
        (combo ? same : static_cast<TListItemData&>(other)).Assign(d.get());
        EXPECT_TRUE((combo ? same : static_cast<TListItemData&>(other)).PageIds.empty());
    }
}

TEST(DbControlRecords, ListRecordCountsAreBounded) {
    struct Case {
        int16_t count;
        int ids;  // ids actually stored
        size_t expect;
    } cases[] = {{-5, 0, 0}, {4, 1, 1}, {30000, 2, 2}};
    for (const Case& c : cases) {
        Bytes b = Head(5);
        b.i32(0).raw(FontBytes(17, 0)).i16(c.count);
        for (int i = 0; i < c.ids; ++i) b.i32(10 + i);
        b.patch32(0, int64_t(b.size()));
        TListItemData d;
        auto f = OpenBytes(b.str());
        d.Read(*f);
        EXPECT_EQ(d.PageIds.size(), c.expect) << c.count;
        EXPECT_EQ(size_t(d.PageIdCount), c.expect);
        EXPECT_EQ(f->Position(), int64_t(b.size()));
    }
}

TEST(DbControlRecords, QuickSearchRecordReadsFieldByFieldAndWritesBack) {
    Bytes b = Head(0);
    b.i32(0x00C0FFEE).raw(FontBytes(18, 0x0000FF)).str("Start").str("Feld01").raw(std::string(32, '\x11'));
    b.patch32(0, int64_t(b.size()));
    TFastSearchData d;
    auto f = OpenBytes(b.str() + "tail");
    d.Read(*f);
    EXPECT_EQ(d.BackColor, 0x00C0FFEEu);
    EXPECT_EQ(d.Text, "Start");
    EXPECT_EQ(d.ColumnName, "Feld01");
    EXPECT_EQ(d.Font.Color, 0x0000FFu);
    EXPECT_EQ(d.Reserved[31], 0x11);
    EXPECT_EQ(f->Position(), int64_t(b.size()));
    EXPECT_EQ(Written([&](TFile& out) { d.Write(out); }), b.str());
}

TEST(QuickSearchList, SortedInsertAndTheBinarySearch) {
    std::vector<TSearchTripelAndString> list;
    const char* values[] = {"karpfen", "aal", "hecht", "aal", "zander"};
    for (int i = 0; i < 5; ++i) InsertSorted(list, {0, 0, i, values[i]});
    ASSERT_EQ(list.size(), 5u);
    EXPECT_EQ(list[0].Value, "aal");
    EXPECT_EQ(list[0].Entry, 1);
    EXPECT_EQ(list[1].Entry, 3);  // an equal value goes after
    for (const char* v : {"aal", "hecht", "karpfen", "zander"}) EXPECT_EQ(list[size_t(FindExact(list, v))].Value, v);
    for (const char* v : {"", "hec", "zz", "a"}) EXPECT_EQ(FindExact(list, v), -1) << v;
    EXPECT_EQ(FindExact({}, "aal"), -1);
}

namespace {

// Categories by name: Fische (See: Barsch, Hecht, Zander), Vögel (Wald: Specht; Wasser: Ente, Reiher).
const char* kBook = R"({
 "databases": [{"Name": "tiere.dbd", "categories": [
   {"Name": "Vögel", "Id": 5, "subcategories": [
     {"Name": "Wasser", "Id": 9, "entries": [{"Name": "Ente", "Id": 10, "Row": ["Ente", "quakt"]},
                                            {"Name": "Reiher", "Id": 11, "Row": ["Reiher", "steht"]}]},
     {"Name": "Wald", "Id": 6, "entries": [{"Name": "Specht", "Id": 7, "Row": ["Specht", "klopft"]}]}]},
   {"Name": "Fische", "Id": 1, "subcategories": [
     {"Name": "See", "Id": 2, "entries": [
       {"Name": "Hecht", "Id": 3, "Row": ["Hecht", "Raubfisch"]},
       {"Name": "Barsch", "Id": 4, "Row": ["Barsch", "Raubfisch"]},
       {"Name": "Zander", "Id": 8, "Row": ["Zander", "Edelfisch"]}]}]}]}],
 "pages": [
  {"PageId": 1, "Name": "Erste", "database": {"Name": "tiere.dbd", "Flags": 1},
   "objects": [
     {"Kind": "Text", "Id": 1, "Rect": [0, 0, 100, 20], "DataFieldName": "Feld01", "data": {"Text": "-"}},
     {"Kind": "Listenfenster", "Id": 2, "Rect": [0, 20, 100, 120], "data": {"Flags": "0x31"}},
     {"Kind": "Kombifenster", "Id": 3, "Rect": [100, 20, 200, 40], "data": {"Flags": "0x40"}},
     {"Kind": "Listenfenster", "Id": 4, "Rect": [200, 20, 300, 120], "data": {"Flags": "0xD", "PageIds": [2, 1, 77, 3]}},
     {"Kind": "Kombifenster", "Id": 5, "Rect": [300, 20, 400, 40], "data": {"Flags": "0x80", "PageIds": [2, 3]}},
     {"Kind": "Schnellsuche", "Id": 6, "Rect": [0, 130, 100, 150], "data": {"ColumnName": "fELD01"}},
     {"Kind": "Kombifenster", "Id": 7, "Rect": [300, 50, 400, 150], "data": {"Flags": "0x4", "PageIds": [2, 3]}},
     {"Kind": "Schnellsuche", "Id": 8, "Rect": [100, 160, 300, 220],
      "data": {"Text": "Igel", "ColumnName": "Feld01", "BackColor": "0xFFFFFF"}}
   ]},
  {"PageId": 2, "Name": "Zweite", "info": {"Keyword": "zwei"}, "objects": []},
  {"PageId": 3, "Name": "Dritte", "info": {"Keyword": "drei"}, "objects": []}]})";

// Records what the controls post and pass on to the page; the rest as the player does.
class RecordingHost : public TDocumentHost {
public:
    RecordingHost() { SetDocumentHost(this); }
    ~RecordingHost() override { SetDocumentHost(nullptr); }
    void PostToBook(TSysTimeManagerMsg& msg) override { posted.push_back(msg); }
    void PageKeyDown(int qtKey, Qt::KeyboardModifiers) override { keys.push_back(qtKey); }
    void PageLButtonDown(uint32_t, plat::TPoint p) override { clicks.push_back({p.x, p.y}); }
    std::vector<TSysTimeManagerMsg> posted;
    std::vector<std::vector<int>> clicks;
    std::vector<int> keys;
};

class CountingSearch : public TFastSearchObject {
public:
    using TFastSearchObject::TFastSearchObject;
    int builds = 0;

protected:
    void BuildHitList(TObjectManager& page, int column) override {
        ++builds;
        TFastSearchObject::BuildHitList(page, column);
    }
};

class DbControls : public DbBookTest {
protected:
    void SetUp() override { OpenBook(kBook, "dbcontrols-book"); }
    TKeyListObject* List(int32_t id) { return dynamic_cast<TKeyListObject*>(page->FindObject(id)); }
    std::vector<std::string> Items(int32_t id) {
        std::vector<std::string> out;
        for (int i = 0; i < List(id)->ItemCount(); ++i) out.push_back(List(id)->ItemText(i));
        return out;
    }
    void Jump(int32_t c, int32_t s, int32_t e) { ASSERT_TRUE(book->GoToDBRecord(c, s, e, false)); }
    // What the combo box does when the user picks an entry of its drop-down list.
    static void Choose(QComboBox* combo, int row) {
        combo->setCurrentIndex(row);
        emit combo->activated(row);
    }

    static void Press(QWidget* w, int key, const QString& text = {}, Qt::KeyboardModifiers mods = Qt::NoModifier) {
        QKeyEvent e(QEvent::KeyPress, key, mods, text);
        QApplication::sendEvent(w, &e);
    }

    RecordingHost host;
};

TEST_F(DbControls, SectionsFollowOneAnotherAndPageListsNamePages) {
    EXPECT_EQ(Items(2), (std::vector<std::string>{"Fische", "V\xF6gel", "See"}));
    EXPECT_EQ(Items(3), (std::vector<std::string>{"Barsch", "Hecht", "Zander"}));
    // Keywords with 0x8; a page id the table does not hold gives an empty item.
    EXPECT_EQ(Items(4), (std::vector<std::string>{"zwei", "", "", "drei"}));
    EXPECT_EQ(Items(5), (std::vector<std::string>{"Zweite", "Dritte"}));
    EXPECT_STREQ(List(2)->GetName(), "Listen-Objekt");
    EXPECT_STREQ(List(3)->GetName(), "ComboBox-Objekt");
    EXPECT_STREQ(page->FindObject(6)->GetName(), "Schnellsucheingabe");
    // The page start selected the first record in each level a control lists.
    EXPECT_EQ(List(2)->SelectedRow(), 2);
    EXPECT_EQ(List(3)->SelectedRow(), 0);
}

TEST_F(DbControls, RecordMovesRefillAndSelectWithoutPosting) {
    Jump(1, 1, 1);  // Vögel / Wasser / Reiher
    EXPECT_EQ(Items(2), (std::vector<std::string>{"Fische", "V\xF6gel", "Wald", "Wasser"}));
    EXPECT_EQ(List(2)->SelectedRow(), 3);  // the subcategory's row, after the categories
    EXPECT_EQ(Items(3), (std::vector<std::string>{"Ente", "Reiher"}));
    EXPECT_EQ(List(3)->SelectedRow(), 1);
    // Another entry of the same subcategory only moves the selection.
    auto* combo = static_cast<QComboBox*>(List(3)->ChildWidget());
    combo->setItemText(0, "marked");
    Jump(1, 1, 0);
    EXPECT_EQ(combo->itemText(0).toStdString(), "marked");
    EXPECT_EQ(List(3)->SelectedRow(), 0);
    EXPECT_TRUE(host.posted.empty());  // selection by program posts nothing
}

TEST_F(DbControls, RefillingTheRecordListsTakesTheIndexAsItStands) {
    auto* combo = static_cast<QComboBox*>(List(3)->ChildWidget());
    combo->setItemText(0, "marked");
    index->CurrentCategory = 1;  // Vögel, set without a record move
    index->CurrentSubcategory = 0;
    EXPECT_EQ(Items(2), (std::vector<std::string>{"Fische", "V\xF6gel", "See"}));
    page->RefillRecordLists();
    EXPECT_EQ(Items(2), (std::vector<std::string>{"Fische", "V\xF6gel", "Wald", "Wasser"}));
    EXPECT_EQ(Items(4), (std::vector<std::string>{"zwei", "", "", "drei"}));
    // Combo boxes are not list boxes: they keep what they show.
    EXPECT_EQ(combo->itemText(0).toStdString(), "marked");
    EXPECT_TRUE(host.posted.empty());
}

TEST_F(DbControls, ChoosingPostsTheSectionsOwnKindAndIndex) {
    auto* list = static_cast<QListWidget*>(List(2)->ChildWidget());
    struct Case {
        int row;
        int32_t kind;
        uint32_t p1;
    } cases[] = {{1, 14, 1}, {2, 15, 0}};
    for (const Case& c : cases) {
        host.posted.clear();
        list->setCurrentRow(c.row);  // as the user's click does
        ASSERT_EQ(host.posted.size(), 1u) << c.row;
        EXPECT_EQ(host.posted[0].Kind, c.kind);
        EXPECT_EQ(host.posted[0].Param1, c.p1);
        EXPECT_EQ(host.posted[0].LifeTime, 600000);
    }
    // Subcategory 1 of a categories-and-subcategories list.
    Jump(1, 0, 0);
    host.posted.clear();
    list->setCurrentRow(3);
    ASSERT_EQ(host.posted.size(), 1u);
    EXPECT_EQ(host.posted[0].Kind, BookEvent::SetSubcategory);
    EXPECT_EQ(host.posted[0].Param1, 1u);
    // The combo box's entries: every choice posts once, also of the entry chosen already.
    Jump(1, 1, 0);  // Vögel / Wasser: Ente, Reiher
    auto* combo = static_cast<QComboBox*>(List(3)->ChildWidget());
    for (const int row : {1, 1, 0, 0}) {
        host.posted.clear();
        Choose(combo, row);
        ASSERT_EQ(host.posted.size(), 1u) << row;
        EXPECT_EQ(host.posted[0].Kind, BookEvent::SetEntry);
        EXPECT_EQ(host.posted[0].Param1, uint32_t(row));
    }
    // A click on the list's selected category chooses it again.
    list->setCurrentRow(0);
    host.posted.clear();
    testenv::ClickRow(list, 0);
    ASSERT_EQ(host.posted.size(), 1u);
    EXPECT_EQ(host.posted[0].Kind, BookEvent::SetCategory);
    EXPECT_EQ(host.posted[0].Param1, 0u);
    // With Ctrl too, and the row stays selected.
    host.posted.clear();
    testenv::ClickRow(list, 0, Qt::ControlModifier);
    EXPECT_EQ(host.posted.size(), 1u);
    EXPECT_TRUE(list->item(0)->isSelected());
}

// Filled lists select nothing until the record step or the user does: the
// first page of a page list is reached by choosing it, and taking the focus
// chooses nothing.
TEST_F(DbControls, PageListsStartWithNothingSelected) {
    auto* combo = static_cast<QComboBox*>(List(7)->ChildWidget());
    auto* list = static_cast<QListWidget*>(List(4)->ChildWidget());
    EXPECT_EQ(List(7)->SelectedRow(), -1);
    EXPECT_EQ(combo->currentText(), "");
    EXPECT_EQ(List(4)->SelectedRow(), -1);
    window->show();
    QApplication::setActiveWindow(window.get());
    for (QWidget* w : {static_cast<QWidget*>(list), static_cast<QWidget*>(combo)}) {
        w->show();
        w->setFocus(Qt::TabFocusReason);
        QApplication::processEvents();
        EXPECT_TRUE(host.posted.empty()) << w->objectName().toStdString();
    }
    EXPECT_EQ(List(4)->SelectedRow(), -1);
    EXPECT_EQ(List(7)->SelectedRow(), -1);
    // Choosing the first page shows it; so does a typed letter, Down from nothing selects the first.
    struct Case {
        std::function<void()> act;
        uint32_t page;
    } cases[] = {
        {[&] { Choose(combo, 0); }, 1},
        {[&] { Press(combo, Qt::Key_D, "d"); }, 2},
        {[&] { List(7)->SelectRow(-1); Press(combo, Qt::Key_Down); }, 1},
        {[&] { List(7)->SelectRow(-1); Press(combo, Qt::Key_End); }, 2},
        // Page keys move by the dropped list's rows less one (two of three here).
        {[&] { List(7)->SelectRow(-1); Press(combo, Qt::Key_PageDown); }, 2},
        {[&] { Press(combo, Qt::Key_PageUp); }, 1},
    };
    for (size_t i = 0; i < std::size(cases); ++i) {
        host.posted.clear();
        cases[i].act();
        ASSERT_EQ(host.posted.size(), 1u) << i;
        EXPECT_EQ(host.posted[0].Kind, BookEvent::GoToPage) << i;
        EXPECT_EQ(host.posted[0].Param1, cases[i].page) << i;
    }
}

// In the dropped list an arrow key chooses the row it reaches, and the field shows it.
TEST_F(DbControls, KeysInTheDroppedListChooseAtOnce) {
    auto* combo = static_cast<QComboBox*>(List(7)->ChildWidget());
    window->show();
    combo->show();
    combo->showPopup();
    ASSERT_TRUE(combo->view()->isVisible());
    const struct {
        int key;
        uint32_t page;
    } cases[] = {{Qt::Key_Down, 1}, {Qt::Key_Down, 2}, {Qt::Key_Up, 1}, {Qt::Key_End, 2}, {Qt::Key_Home, 1}};
    EXPECT_FALSE(combo->view()->currentIndex().isValid());  // opened with nothing chosen: no row marked
    for (const auto& c : cases) {
        host.posted.clear();
        Press(combo->view(), c.key);
        ASSERT_EQ(host.posted.size(), 1u) << c.key;
        EXPECT_EQ(host.posted[0].Param1, c.page) << c.key;
        EXPECT_EQ(combo->currentIndex(), int(c.page) - 1) << c.key;
    }
    combo->hidePopup();
}

// The wheel over a combo box without the focus turns nothing; with the focus it chooses.
TEST_F(DbControls, TheWheelTurnsOnlyTheFocusedCombo) {
    auto* combo = static_cast<QComboBox*>(List(7)->ChildWidget());
    window->show();
    QApplication::setActiveWindow(window.get());
    combo->show();
    testenv::WheelDown(combo);
    EXPECT_TRUE(host.posted.empty());
    EXPECT_EQ(combo->currentIndex(), -1);
    combo->setFocus();
    testenv::WheelDown(combo);
    ASSERT_EQ(host.posted.size(), 1u);
    EXPECT_EQ(host.posted[0].Kind, BookEvent::GoToPage);
}

// Each typed letter is a search of its own, in the closed field and in the dropped list.
TEST_F(DbControls, EachLetterTypedIntoAComboIsASearchOfItsOwn) {
    auto* pages = static_cast<QComboBox*>(List(5)->ChildWidget());
    auto* entries = static_cast<QComboBox*>(List(3)->ChildWidget());
    window->show();
    pages->show();
    Press(pages, Qt::Key_D, "d");
    Press(pages, Qt::Key_Z, "z");
    EXPECT_EQ(pages->currentIndex(), 0);
    EXPECT_EQ(host.keys, (std::vector<int>{Qt::Key_D, Qt::Key_Z}));
    pages->showPopup();
    ASSERT_TRUE(pages->view()->isVisible());
    Press(pages->view(), Qt::Key_D, "d");
    Press(pages->view(), Qt::Key_Z, "z");
    EXPECT_EQ(pages->currentIndex(), 0);
    pages->hidePopup();
    EXPECT_TRUE(host.posted.empty());
    // A letter that reaches an entry moves the record there.
    entries->show();
    Press(entries, Qt::Key_H, "h");
    ASSERT_EQ(host.posted.size(), 1u);
    EXPECT_EQ(host.posted[0].Kind, BookEvent::SetEntry);
    EXPECT_EQ(host.posted[0].Param1, 1u);
}

// Alt with a character is the page's hot key: the controls search and type nothing, the page gets it.
TEST_F(DbControls, AltWithACharacterOnlyReachesThePage) {
    auto* pages = static_cast<QComboBox*>(List(5)->ChildWidget());
    auto* list = static_cast<QListWidget*>(List(4)->ChildWidget());
    auto* field = dynamic_cast<TFastSearchObject*>(page->FindObject(8));
    ASSERT_TRUE(field);
    window->show();
    for (QWidget* w : {static_cast<QWidget*>(pages), static_cast<QWidget*>(list), static_cast<QWidget*>(field->Edit())})
        w->show();
    Press(pages, Qt::Key_D, "d", Qt::AltModifier);
    Press(list, Qt::Key_D, "d", Qt::AltModifier);
    Press(field->Edit(), Qt::Key_X, "x", Qt::AltModifier);
    EXPECT_EQ(pages->currentIndex(), -1);
    EXPECT_EQ(list->currentRow(), -1);
    EXPECT_EQ(field->Edit()->text().toStdString(), "Igel");
    EXPECT_TRUE(host.posted.empty());
    EXPECT_EQ(host.keys, (std::vector<int>{Qt::Key_D, Qt::Key_D, Qt::Key_X}));
    // AltGr (Alt with Ctrl) types.
    Press(field->Edit(), Qt::Key_At, "@", Qt::AltModifier | Qt::ControlModifier);
    EXPECT_NE(field->Edit()->text().toStdString(), "Igel");
}

// Tab and a click give a list or combo box the focus, the wheel does not.
TEST_F(DbControls, TheWheelGivesNoFocus) {
    for (int id : {2, 3, 4, 7}) EXPECT_EQ(List(id)->ChildWidget()->focusPolicy(), Qt::StrongFocus) << id;
}

// Space is no key of the drop-down list: it drops nothing and reaches the page.
TEST_F(DbControls, SpaceInAComboOnlyReachesThePage) {
    auto* combo = static_cast<QComboBox*>(List(7)->ChildWidget());
    window->show();
    combo->show();
    Press(combo, Qt::Key_Space, " ");
    EXPECT_FALSE(combo->view()->isVisible());
    EXPECT_TRUE(host.posted.empty());
    EXPECT_EQ(host.keys, (std::vector<int>{Qt::Key_Space}));
}

// The field's text starts at its top, with the caret before it: typing after
// the focus arrives puts the letters in front.
TEST_F(DbControls, QuickSearchTextStartsAtTheTopWithTheCaretBeforeIt) {
    auto* field = dynamic_cast<TFastSearchObject*>(page->FindObject(8));
    ASSERT_TRUE(field);
    QLineEdit* edit = field->Edit();
    ASSERT_EQ(edit->height(), 60);
    const QImage shot = edit->grab().toImage();
    int top = -1;
    for (int y = 0; y < shot.height() && top < 0; ++y)
        for (int x = 0; x < shot.width(); ++x)
            if (qGray(shot.pixel(x, y)) < 128) {
                top = y;
                break;
            }
    EXPECT_GE(top, 0);
    EXPECT_LT(top, 8);
    window->show();
    edit->show();
    edit->setFocus();
    Press(edit, Qt::Key_X, "x");
    EXPECT_EQ(edit->text().toStdString(), "xIgel");
}

// The drop-down list's closed field is one line; the object's rectangle holds the dropped list.
TEST_F(DbControls, AComboFieldIsOneLineAndItsListFillsTheRectangle) {
    auto* combo = static_cast<QComboBox*>(List(7)->ChildWidget());
    const int line = QFontMetrics(combo->font()).height();
    EXPECT_EQ(combo->geometry().topLeft(), QPoint(300, 50));
    EXPECT_EQ(combo->width(), 100);
    EXPECT_GE(combo->height(), line);
    EXPECT_LE(combo->height(), line + 8);
    // A one-line rectangle keeps its height.
    EXPECT_EQ(static_cast<QComboBox*>(List(3)->ChildWidget())->height(), 20);
    window->show();
    combo->show();
    combo->showPopup();
    QWidget* popup = combo->view()->window();
    ASSERT_TRUE(popup->isVisible());
    const QRect dropped(popup->mapToGlobal(QPoint(0, 0)), popup->size());
    const QRect object(combo->parentWidget()->mapToGlobal(QPoint(300, 50)), QSize(100, 100));
    EXPECT_GE(dropped.top(), object.top() + combo->height() - 1);
    EXPECT_LE(dropped.bottom(), object.bottom());
    EXPECT_GE(combo->view()->visualRect(combo->model()->index(1, 0)).bottom(), 0);  // both pages fit
    combo->hidePopup();
    // A name longer than the field is cut, the list keeps the field's width.
    combo->setItemText(1, QString(80, 'W'));
    combo->showPopup();
    EXPECT_EQ(popup->width(), 100);
    combo->hidePopup();
}

TEST_F(DbControls, PageListsShowPagesOnlyWhenTheyJump) {
    auto* pages = static_cast<QListWidget*>(List(4)->ChildWidget());
    struct Case {
        int row;
        int posts;
        uint32_t page;
    } cases[] = {{0, 1, 1}, {1, 0, 0} /* the page shown now */, {2, 0, 0} /* no such page */, {3, 1, 2}};
    for (const Case& c : cases) {
        host.posted.clear();
        pages->setCurrentRow(c.row);
        ASSERT_EQ(int(host.posted.size()), c.posts) << c.row;
        if (c.posts) {
            EXPECT_EQ(host.posted[0].Kind, BookEvent::GoToPage);
            EXPECT_EQ(host.posted[0].Param1, c.page);
        }
    }
    host.posted.clear();
    Choose(static_cast<QComboBox*>(List(5)->ChildWidget()), 1);  // 0x80 without 0x4
    EXPECT_TRUE(host.posted.empty());
}

TEST_F(DbControls, ScrollBarsFollowTheDataFlags) {
    auto* list = static_cast<QListWidget*>(List(2)->ChildWidget());
    EXPECT_EQ(list->verticalScrollBarPolicy(), Qt::ScrollBarAsNeeded);
    EXPECT_EQ(List(2)->StyleFlags() & (kStyleHScroll | kStyleVScroll), kStyleVScroll);
    auto* d = new TListItemData();
    d->Flags = 0x12;  // horizontal only
    List(2)->SetData(d);
    EXPECT_EQ(list->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
    EXPECT_EQ(list->horizontalScrollBarPolicy(), Qt::ScrollBarAsNeeded);
    EXPECT_EQ(List(2)->StyleFlags() & (kStyleHScroll | kStyleVScroll), kStyleHScroll);
    EXPECT_EQ(Items(2).size(), 2u);  // refilled from the new record
}

TEST_F(DbControls, KeysGoOnToThePageAndLettersSelect) {
    auto* list = static_cast<QListWidget*>(List(2)->ChildWidget());
    list->setCurrentRow(0);
    host.posted.clear();
    QKeyEvent v(QEvent::KeyPress, Qt::Key_V, Qt::NoModifier, "v");
    QApplication::sendEvent(list, &v);
    EXPECT_EQ(list->currentRow(), 1);  // the standard control's letter search
    // Letters typed at once are each their own search.
    QKeyEvent f(QEvent::KeyPress, Qt::Key_F, Qt::NoModifier, "f");
    QApplication::sendEvent(list, &f);
    EXPECT_EQ(list->currentRow(), 0);
    QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QApplication::sendEvent(list, &esc);
    EXPECT_EQ(host.keys, (std::vector<int>{Qt::Key_V, Qt::Key_F, Qt::Key_Escape}));
    // A click selects in the control first, then reaches the page at page coordinates.
    host.posted.clear();
    testenv::ClickRow(list, 0);
    const QPoint at = list->visualItemRect(list->item(0)).center();
    ASSERT_EQ(host.posted.size(), 1u);
    EXPECT_EQ(host.posted[0].Kind, BookEvent::SetCategory);
    EXPECT_EQ(host.clicks, (std::vector<std::vector<int>>{{at.x(), 20 + at.y()}}));
}

TEST_F(DbControls, QuickSearchFindsWholeValuesIgnoringCaseAndBlanks) {
    auto* field = dynamic_cast<TFastSearchObject*>(page->FindObject(6));
    ASSERT_TRUE(field);
    plat::MessageBoxResponder boxes;
    struct Case {
        const char* typed;
        std::vector<int32_t> at;  // empty: not found
    } cases[] = {{"  zANDER ", {0, 0, 2}}, {"Specht", {1, 0, 0}}, {"Zan", {}}, {"", {}}};
    for (const Case& c : cases) {
        Jump(1, 0, 0);
        boxes.Clear();
        field->Edit()->setText(c.typed);
        QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, "\r");
        QApplication::sendEvent(field->Edit(), &enter);
        if (c.at.empty()) {
            ASSERT_EQ(boxes.Calls().size(), 1u) << c.typed;
            EXPECT_EQ(boxes.Calls()[0].text, "Der Eintrag wurde nicht gefunden.");
            EXPECT_EQ(boxes.Calls()[0].flags & 0xF0, 0x40u);
            EXPECT_EQ(index->CurrentEntry, 0);
        } else {
            EXPECT_TRUE(boxes.Calls().empty()) << c.typed;
            EXPECT_EQ((std::vector<int32_t>{index->CurrentCategory, index->CurrentSubcategory, index->CurrentEntry}),
                      c.at);
        }
    }
    EXPECT_TRUE(host.keys.empty());  // Enter went nowhere else
    EXPECT_EQ(Text(1), "Specht");
}

TEST_F(DbControls, QuickSearchBuildsOncePerDatabaseAndColumn) {
    plat::MessageBoxResponder boxes;
    auto* data = new TFastSearchData();
    data->ColumnName = "feld02";
    CountingSearch field(window.get(), page->FindObject(6)->Info, data);
    field.Edit()->setText("raubfisch");
    field.RunQuickSearch();
    field.RunQuickSearch();
    EXPECT_EQ(field.builds, 1);
    EXPECT_EQ(field.HitList.size(), 6u);
    EXPECT_EQ(index->CurrentCategory, 0);
    EXPECT_LT(index->CurrentEntry, 2);  // one of the two equal values
    data->ColumnName = "Feld01";        // a new column is searched
    field.Edit()->setText("ente");
    field.RunQuickSearch();
    EXPECT_EQ(field.builds, 2);
    EXPECT_EQ(index->CurrentCategory, 1);
    EXPECT_TRUE(boxes.Calls().empty());
    // No column of that name: the list stays unbuilt and the next search tries again.
    data->ColumnName = "nichts";
    field.RunQuickSearch();
    field.RunQuickSearch();
    ASSERT_EQ(boxes.Calls().size(), 2u);
    EXPECT_EQ(boxes.Calls()[0].text, "Es wurde noch kein Datenfeld ausgew\xE4hlt.");
    EXPECT_EQ(field.builds, 2);
    // A page without its database switched on.
    boxes.Clear();
    page->DBInfo.DbFlags = 0;
    field.RunQuickSearch();
    ASSERT_EQ(boxes.Calls().size(), 1u);
    EXPECT_EQ(boxes.Calls()[0].text, "Kann Datenbank nicht finden.");
}

}  // namespace
