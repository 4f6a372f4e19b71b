// Every place of the player that queues actions, on one book: the keys it
// makes and how they name their neighbours.
#include <gtest/gtest.h>

#include <QApplication>
#include <QVBoxLayout>

#include <functional>
#include <map>

#include "app/PlayerStart.h"
#include "bookdesc/BookDescription.h"
#include "core/BookEvent.h"
#include "core/BookStruct.h"
#include "core/ObjectElement.h"
#include "core/ObjectManager.h"
#include "core/ObjectWindow.h"
#include "core/PlayerServices.h"
#include "display/DisplayServices.h"
#include "display/PageMenu.h"
#include "testing/TestEnv.h"

namespace {

// Four action slots (Param tells them apart): the first two enabled, the last
// two not, so that "the list's last slot" and "the last action queued" differ.
const char* kSlots = R"([{"Code": 7, "Param": 1, "Enabled": true}, {"Code": 7, "Param": 2, "Enabled": true, "StartDelay": 40},
                        {"Code": 7, "Param": 3, "Enabled": false}, {"Code": 7, "Param": 4, "Enabled": false}])";

std::string QueueBook() {
    const std::string list = kSlots;
    return R"({"options": {"Rect": [0, 0, 320, 240]}, "pages": [{"PageId": 1,
      "objects": [{"Kind": "Schalter", "Id": 5, "Rect": [0, 0, 100, 40], "data": {"Caption": "Los", "actions": )" +
           list + R"(}}],
      "enter": )" + list + R"(, "leave": )" + list + R"(,
      "menu": {"MenuBarOn": 1, "items": [{"Title": "Datei", "MenuGroup": "0,0", "Flags": 0},
        {"Title": "Los", "MenuGroup": "0,0", "Flags": 0, "actions": [{"Code": 7, "Param": 1, "Enabled": true},
          {"Code": 7, "Param": 2, "Enabled": true, "StartDelay": 40},
          {"Code": 7, "Param": 3, "Enabled": false, "StartDelay": 90}]}]}}]})";  // kept in start-delay order
}

// The number the key after `key` gets.
int32_t Following(int32_t key) { return key >= 0x7FFFFFFD ? 0 : key + 1; }

// One queued key: the action it holds, the entry queued before it (-1: none)
// and whether it names the key that follows it.
struct Link {
    int32_t param;
    int previous;
    bool next;
};

class ActionQueue : public ::testing::Test {
protected:
    void SetUp() override {
        InstallPlayerServices();
        const auto path = testenv::MakeDir("queue") / "queue.zqv";
        std::string error;
        ASSERT_TRUE(MakeBookFromJson(QueueBook(), path.string(), error)) << error;
        frame = std::make_unique<QWidget>();
        auto* layout = new QVBoxLayout(frame.get());
        layout->setContentsMargins(0, 0, 0, 0);
        window = new TObjectWindow(path.string(), true, frame.get());
        layout->addWidget(window);
        frame->resize(320, 240);
        frame->show();
        ASSERT_TRUE(window->SetupWindow(false));
        QApplication::processEvents();
        BuildPageMenuBar(*window->Book()->PageManager);
    }
    void TearDown() override {
        TPageMenuBar::Instance().Remove();
        frame.reset();
        ActionKeys().Clear();
    }
    std::unique_ptr<QWidget> frame;
    TObjectWindow* window = nullptr;
};

TEST_F(ActionQueue, EachCallerChainsItsKeysByItsOwnRule) {
    TBookStruct& book = *window->Book();
    struct Case {
        const char* caller;
        std::function<void()> queue;
        int32_t sender;
        std::vector<Link> chain;
    } cases[] = {
        // Slots 0 to 2 name the next key, slot 3 none: slot 1 names one although slot 2 is skipped.
        {"button click", [&] {
             TObjectElement* button = book.PageManager->FindObject(5);
             button->LButtonDown(0, {10, 10});
             button->LButtonUp(0, {10, 10});
         }, 5, {{1, -1, true}, {2, 0, true}}},
        {"page enter", [&] { book.QueueEnterActions(); }, kBookSenderId, {{1, -1, true}, {2, 0, true}}},
        {"page leave", [&] { book.QueueLeaveActions(); }, kBookSenderId, {{1, -1, true}, {2, 0, true}}},
        // The item's last action queued names none.
        {"menu item", [&] { EXPECT_TRUE(PageMenuCommand(book, *book.PageManager, 100)); }, kBookSenderId,
         {{1, -1, true}, {2, 0, false}}},
        // The repeat step queues the action it finds as it is, on its own.
        {"repeat step", [&] {
             TActionStruct again;
             again.Code = 7;
             again.Param = 9;
             again.Flags = kActionRepeat;  // not enabled: a queued action is repeated as found
             again.RepeatDelay = 250;
             auto key = std::make_unique<TActionKeyStruct>();
             key->Action = std::make_unique<TActionStruct>(again);
             key->Key = ActionKeys().NextKeyNumber();
             const int32_t number = key->Key;
             ActionKeys().Insert(std::move(key));
             PlayerServices().ExecuteAction(book, again, number);
         }, kBookSenderId, {{9, -1, false}}},
    };
    for (const Case& c : cases) {
        ActionKeys().Clear();
        book.TimeManager->RemoveKind(BookEvent::ActionDue);
        ActionKeys().Counter = 0x7FFFFFFD;  // the second key wraps to 0
        c.queue();
        ASSERT_EQ(ActionKeys().Count(), c.chain.size()) << c.caller;
        std::map<int32_t, const TActionKeyStruct*> byParam;
        for (size_t i = 0; i < ActionKeys().Count(); ++i) byParam[ActionKeys().At(i).Action->Param] = &ActionKeys().At(i);
        std::vector<int32_t> keys;
        for (const Link& l : c.chain) {
            ASSERT_TRUE(byParam.count(l.param)) << c.caller << " action " << l.param;
            keys.push_back(byParam[l.param]->Key);
        }
        for (size_t i = 0; i < c.chain.size(); ++i) {
            const TActionKeyStruct& k = *byParam[c.chain[i].param];
            if (i > 0) {
                EXPECT_EQ(k.Key, Following(keys[i - 1])) << c.caller << " key " << i;
            }
            EXPECT_EQ(k.PreviousKey, c.chain[i].previous < 0 ? -1 : keys[size_t(c.chain[i].previous)]) << c.caller << " key " << i;
            EXPECT_EQ(k.NextKey, c.chain[i].next ? Following(k.Key) : -1) << c.caller << " key " << i;
            EXPECT_EQ(k.Action->SourceId, c.sender) << c.caller << " key " << i;
        }
    }
}

}  // namespace
