// The list box that notifies as LBS_NOTIFY does, driven by clicks and keys.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QScrollBar>
#include <QStringListModel>

#include "testing/UserInput.h"
#include "controls/ListBox.h"

namespace {

// The list box with an item per row and the one over a model: the same notices.
template <class L>
struct Notices {
    explicit Notices(L& l) {
        l.OnSelChange = [this, &l] { changes.push_back(l.currentRow()); };
        l.OnDblClk = [this] { ++doubles; };
    }
    std::vector<int> changes;
    int doubles = 0;
};

const QStringList kRows = {"Anton", "Berta", "Bruno", "Caesar"};

void Fill(TNotifyListBox& l, const QStringList& rows = kRows) {
    l.resize(200, 300);
    l.addItems(rows);
    l.show();
}

void Fill(TNotifyListView& l, const QStringList& rows = kRows) {
    l.resize(200, 300);
    l.setModel(new QStringListModel(rows, &l));
    l.show();
}

template <class L>
void EveryClickAndNavigationKeyNotifies() {
    struct Case {
        const char* what;
        int start;  // the row selected first (by the program)
        std::function<void(L&)> act;
        std::vector<int> changes;  // the current row at each notice
    } cases[] = {
        {"a click on the selected item", 1, [](L& l) { testenv::ClickRow(&l, 1); }, {1}},
        {"a click on another item", 1, [](L& l) { testenv::ClickRow(&l, 3); }, {3}},
        {"Home on the first item", 0, [](L& l) { testenv::Key(&l, Qt::Key_Home); }, {0}},
        {"End on the last item", 3, [](L& l) { testenv::Key(&l, Qt::Key_End); }, {3}},
        {"Down, Up and Page Down", 0,
         [](L& l) {
             testenv::Key(&l, Qt::Key_Down);
             testenv::Key(&l, Qt::Key_Up);
             testenv::Key(&l, Qt::Key_PageDown);
         },
         {1, 0, 3}},
        {"a typed letter that begins an item", 0, [](L& l) { testenv::Key(&l, Qt::Key_C, "c"); }, {3}},
        {"a typed letter that begins no item", 0, [](L& l) { testenv::Key(&l, Qt::Key_X, "x"); }, {}},
        {"letters typed at once: each its own search", 0,
         [](L& l) {
             testenv::Key(&l, Qt::Key_B, "b");
             testenv::Key(&l, Qt::Key_C, "C");
         },
         {1, 3}},
        {"the same letter again: the next item, round to the first", 0,
         [](L& l) {
             for (int i = 0; i < 3; ++i) testenv::Key(&l, Qt::Key_B, "b");
         },
         {1, 2, 1}},
        {"a selection by the program", 0, [](L& l) { l.setCurrentRow(2); }, {}},
        // Nothing selected: the caret stands on the first item, and each key moves from there.
        {"Down with nothing selected: the second item", -1, [](L& l) { testenv::Key(&l, Qt::Key_Down); }, {1}},
        {"Up with nothing selected: the first", -1, [](L& l) { testenv::Key(&l, Qt::Key_Up); }, {0}},
        {"Home with nothing selected: the first", -1, [](L& l) { testenv::Key(&l, Qt::Key_Home); }, {0}},
        {"End with nothing selected: the last", -1, [](L& l) { testenv::Key(&l, Qt::Key_End); }, {3}},
        {"Page Down with nothing selected: the last shown", -1, [](L& l) { testenv::Key(&l, Qt::Key_PageDown); }, {3}},
        {"Page Up with nothing selected: the first", -1, [](L& l) { testenv::Key(&l, Qt::Key_PageUp); }, {0}},
        {"a letter with nothing selected: from the item after the first", -1,
         [](L& l) { testenv::Key(&l, Qt::Key_A, "a"); }, {0}},
    };
    for (const Case& c : cases) {
        L l;
        Fill(l);
        l.setCurrentRow(c.start);
        Notices n(l);
        c.act(l);
        EXPECT_EQ(n.changes, c.changes) << c.what;
        EXPECT_EQ(n.doubles, 0) << c.what;
        // The item a key lands on is the one selected, and only it.
        if (!c.changes.empty()) {
            EXPECT_EQ(l.selectionModel()->selectedIndexes(), QModelIndexList{l.currentIndex()}) << c.what;
        }
    }
}

template <class L>
void DoubleClickFocusWheelAndTheEmptyList() {
    L l;
    Fill(l);
    Notices n(l);
    // Focus alone selects nothing.
    QFocusEvent in(QEvent::FocusIn, Qt::TabFocusReason);
    QApplication::sendEvent(&l, &in);
    EXPECT_EQ(l.currentRow(), -1);
    EXPECT_TRUE(n.changes.empty());
    testenv::DoubleClickRow(&l, 2);
    EXPECT_EQ(n.changes, std::vector<int>{2});
    EXPECT_EQ(n.doubles, 1);
    L empty;
    Fill(empty, {});
    Notices none(empty);
    testenv::Click(empty.viewport(), QPoint(10, 10));
    testenv::Key(&empty, Qt::Key_Down);
    EXPECT_TRUE(none.changes.empty());

    // The wheel scrolls the list with the focus only, and selects nothing.
    QWidget window;
    window.resize(300, 200);
    auto* other = new QLineEdit(&window);
    auto* many = new L(&window);
    QStringList rows;
    for (int i = 0; i < 100; ++i) rows.push_back(QString::number(i));
    Fill(*many, rows);
    many->setGeometry(0, 40, 200, 100);
    window.show();
    QApplication::setActiveWindow(&window);
    other->setFocus();
    Notices wheeled(*many);
    testenv::WheelDown(many->viewport());
    EXPECT_EQ(many->verticalScrollBar()->value(), 0);
    many->setFocus();
    testenv::WheelDown(many->viewport());
    EXPECT_GT(many->verticalScrollBar()->value(), 0);
    EXPECT_TRUE(wheeled.changes.empty());
    EXPECT_EQ(many->currentRow(), -1);
}

}  // namespace

TEST(NotifyListBox, EveryClickAndNavigationKeyNotifiesAlsoOnTheSelectedItem) {
    EveryClickAndNavigationKeyNotifies<TNotifyListBox>();
    // The row signal tells each key's item, also the first one that was the caret's.
    for (int key : {Qt::Key_Up, Qt::Key_End}) {
        TNotifyListBox l;
        Fill(l);
        std::vector<int> rows;
        QObject::connect(&l, &QListWidget::currentRowChanged, [&rows](int r) { rows.push_back(r); });
        testenv::Key(&l, key);
        EXPECT_EQ(rows, std::vector<int>{key == Qt::Key_Up ? 0 : 3}) << key;
    }
}

TEST(NotifyListBox, DoubleClickFocusWheelAndTheEmptyList) { DoubleClickFocusWheelAndTheEmptyList<TNotifyListBox>(); }

// The list over a model does all the list box does.
TEST(NotifyListView, EveryClickAndNavigationKeyNotifiesAlsoOnTheSelectedItem) {
    EveryClickAndNavigationKeyNotifies<TNotifyListView>();
}

TEST(NotifyListView, DoubleClickFocusWheelAndTheEmptyList) { DoubleClickFocusWheelAndTheEmptyList<TNotifyListView>(); }

TEST(NotifyComboBox, EveryKeyAndChoiceNotifiesAlsoOnTheShownItem) {
    struct Case {
        const char* what;
        int start;
        std::function<void(TNotifyComboBox&)> act;
        std::vector<int> changes;
    } cases[] = {
        {"Home on the first item", 0, [](TNotifyComboBox& c) { testenv::Key(&c, Qt::Key_Home); }, {0}},
        {"Up on the first item", 0, [](TNotifyComboBox& c) { testenv::Key(&c, Qt::Key_Up); }, {0}},
        {"End on the last item", 3, [](TNotifyComboBox& c) { testenv::Key(&c, Qt::Key_End); }, {3}},
        {"Down moves once, one notice", 0, [](TNotifyComboBox& c) { testenv::Key(&c, Qt::Key_Down); }, {1}},
        {"a typed letter that begins an item", 0, [](TNotifyComboBox& c) { testenv::Key(&c, Qt::Key_C, "c"); }, {3}},
        {"a typed letter that begins no item", 0, [](TNotifyComboBox& c) { testenv::Key(&c, Qt::Key_X, "x"); }, {}},
        {"letters typed at once: each its own search", 0,
         [](TNotifyComboBox& c) {
             testenv::Key(&c, Qt::Key_B, "b");
             testenv::Key(&c, Qt::Key_B, "b");
             testenv::Key(&c, Qt::Key_C, "c");
         },
         {1, 2, 3}},
        {"the shown item chosen in the open list", 2, [](TNotifyComboBox& c) { emit c.activated(2); }, {2}},
        {"a selection by the program", 0, [](TNotifyComboBox& c) { c.setCurrentIndex(2); }, {}},
    };
    for (const Case& k : cases) {
        TNotifyComboBox c;
        for (const char* t : {"Anton", "Berta", "Bruno", "Caesar"}) c.addItem(t);
        c.setCurrentIndex(k.start);
        std::vector<int> changes;
        c.OnSelChange = [&] { changes.push_back(c.currentIndex()); };
        k.act(c);
        EXPECT_EQ(changes, k.changes) << k.what;
    }
}

// Tab and a click give the focus, the wheel does not; the wheel turns the focused control only.
TEST(NotifyComboBox, TheWheelTurnsOnlyTheFocusedControl) {
    QWidget window;
    window.resize(300, 100);
    auto* other = new QLineEdit(&window);
    auto* c = new TNotifyComboBox(&window);
    c->move(0, 40);
    for (const char* t : {"Anton", "Berta", "Bruno"}) c->addItem(t);
    c->setCurrentIndex(0);
    window.show();
    QApplication::setActiveWindow(&window);
    other->setFocus();
    std::vector<int> changes;
    c->OnSelChange = [&] { changes.push_back(c->currentIndex()); };
    EXPECT_EQ(c->focusPolicy(), Qt::StrongFocus);
    testenv::WheelDown(c);
    EXPECT_EQ(c->currentIndex(), 0);
    EXPECT_TRUE(changes.empty());
    c->setFocus();
    testenv::WheelDown(c);
    EXPECT_EQ(c->currentIndex(), 1);
    EXPECT_EQ(changes, std::vector<int>{1});
}

// The list drops below the box, never over it: whole items within the drop
// height, a scroll bar for the rest; a list that fits has none.
TEST(NotifyComboBox, TheListDropsBelowTheBoxWithinItsHeight) {
    struct Case {
        int items;
        bool scrolls;
    } cases[] = {{24, true}, {3, false}};
    for (const Case& k : cases) {
        QWidget window;
        window.setGeometry(100, 50, 300, 400);
        auto* c = new TNotifyComboBox(&window);
        c->setGeometry(10, 40, 160, 20);
        c->SetDropHeight(197);
        for (int i = 0; i < k.items; ++i) c->addItem(QStringLiteral("Eintrag %1").arg(i));
        c->setCurrentIndex(k.items - 1);
        window.show();
        // Its list made before it first opens (a size asked for) keeps no menu's settings.
        c->view();
        c->showPopup();
        const QWidget* list = c->view()->window();
        ASSERT_TRUE(list->isVisible()) << k.items;
        EXPECT_EQ(list->geometry().top(), c->mapToGlobal(QPoint(0, c->height())).y()) << k.items;
        EXPECT_EQ(list->geometry().left(), c->mapToGlobal(QPoint(0, 0)).x()) << k.items;
        EXPECT_LE(list->height(), 197 - c->height()) << k.items;
        EXPECT_EQ(c->view()->verticalScrollBar()->isVisible(), k.scrolls) << k.items;
        c->hidePopup();
    }
}

// In the open list a key that moves the highlight selects at once and notifies;
// the mouse only highlights; Esc closes the list keeping the keyed selection.
TEST(NotifyComboBox, KeysInTheOpenListSelect) {
    QWidget window;
    window.setGeometry(100, 50, 300, 400);
    auto* c = new TNotifyComboBox(&window);
    c->setGeometry(10, 40, 160, 20);
    for (const char* t : {"Anton", "Berta", "Bruno", "Caesar"}) c->addItem(t);
    c->setCurrentIndex(0);
    window.show();
    std::vector<int> changes;
    c->OnSelChange = [&] { changes.push_back(c->currentIndex()); };
    c->showPopup();
    ASSERT_TRUE(c->view()->isVisible());
    c->view()->setFocus();
    testenv::Key(c->view(), Qt::Key_Down);
    EXPECT_EQ(c->currentIndex(), 1);
    testenv::Key(c->view(), Qt::Key_Down);
    EXPECT_EQ(c->currentIndex(), 2);
    EXPECT_EQ(changes, (std::vector<int>{1, 2}));
    // A hover moves the highlight only.
    c->view()->selectionModel()->setCurrentIndex(c->model()->index(3, 0), QItemSelectionModel::ClearAndSelect);
    EXPECT_EQ(c->currentIndex(), 2);
    testenv::Key(c->view(), Qt::Key_Escape);
    EXPECT_FALSE(c->view()->isVisible());
    EXPECT_EQ(c->currentIndex(), 2);
    EXPECT_EQ(changes, (std::vector<int>{1, 2}));
}
