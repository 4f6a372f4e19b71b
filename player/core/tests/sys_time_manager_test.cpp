/*
 * Drives a TSysTimeManager by hand on a fake clock and checks which messages reach their receiver,
 * in what order, and what stays queued. A post lands in the incoming queue; a Tick delivers what
 * is due in the active queue and merges the incoming one at its end. A message posted between
 * ticks therefore needs two ticks, the first of which only makes it active. The last test leaves
 * the ticking to a TSystemTimer and Qt's posted events instead.
 */
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <functional>
#include <vector>

#include "core/SysTimeManager.h"
#include "sys/Clock.h"

namespace {

// Records every delivery and answers through a callback.
struct Recorder : TTimersFriend {
    std::vector<int32_t> seen;
    std::function<int(TSysTimeManager*, const TSysTimeManagerMsg&)> answer;
    int HandleMessage(TSysTimeManager* m, const TSysTimeManagerMsg& msg) override {
        // The kind is noted before the callback runs, so a callback already finds the current
        // message in seen.
        seen.push_back(msg.Kind);
        return answer ? answer(m, msg) : kMsgDone;
    }
};

TSysTimeManagerMsg Msg(TTimersFriend* r, int32_t kind, int32_t delay = 0, int32_t life = 600000) {
    TSysTimeManagerMsg m;
    m.Receiver = r;
    m.Kind = kind;
    m.Delay = delay;
    m.LifeTime = life;
    return m;
}

struct Engine : ::testing::Test {
    plat::FakeClock clock{1000};
    TSysTimeManager mgr;
    Recorder rec;
    void Post(int32_t kind, int32_t delay = 0, int32_t life = 600000) {
        auto m = Msg(&rec, kind, delay, life);
        mgr.Post(m);
    }
};

TEST_F(Engine, PostsWaitForTheEndOfTheNextTick) {
    Post(1);
    EXPECT_EQ(mgr.IncomingCount(), 1u);
    mgr.Tick();  // merges only
    EXPECT_TRUE(rec.seen.empty());
    mgr.Tick();
    EXPECT_EQ(rec.seen, std::vector<int32_t>{1});
    EXPECT_EQ(mgr.ActiveCount(), 0u);
}

TEST_F(Engine, DueExpiredAndOrder) {
    struct Case { int32_t delay, life; uint64_t advance; bool delivered; bool queued; };
    const Case cases[] = {
        {100, 600000, 99, false, true},      // not due
        {100, 600000, 100, true, false},     // due exactly
        {100, 100, 100, false, false},       // lifetime not greater than delay: dropped
        {0, 0x7FFFFFFF, 700000, true, false},// never expires
        {700000, 600000, 700000, false, false}, // due after its lifetime: never delivered
    };
    for (const auto& c : cases) {
        // Each case gets its own manager and recorder, but the clock runs on. It stands still
        // between Post and the merging tick, so advance is the message's whole age at the second
        // tick.
        TSysTimeManager m;
        Recorder r;
        auto msg = Msg(&r, 5, c.delay, c.life);
        m.Post(msg);
        m.Tick();
        clock.Advance(c.advance);
        m.Tick();
        // Delivery and queueing are checked apart, since a message that is neither delivered nor
        // queued was dropped.
        EXPECT_EQ(!r.seen.empty(), c.delivered) << c.delay << "/" << c.life;
        EXPECT_EQ(m.ActiveCount() == 1, c.queued) << c.delay << "/" << c.life;
    }
}

TEST_F(Engine, EqualKeysKeepPostingOrderAndPriorityComesFirst) {
    Post(1);
    Post(2);
    auto hi = Msg(&rec, 3);
    hi.Priority = -1;
    mgr.Post(hi);
    mgr.Tick();
    mgr.Tick();
    EXPECT_EQ(rec.seen, (std::vector<int32_t>{3, 1, 2}));
}

TEST_F(Engine, KeepAnswerRedeliversEachTick) {
    int calls = 0;
    // Calls 1 and 2 answer keep and call 3 answers done. Of the five ticks the first merges, the
    // next three deliver, and the last finds nothing.
    rec.answer = [&](TSysTimeManager*, const TSysTimeManagerMsg&) { return ++calls < 3 ? kMsgKeep : kMsgDone; };
    Post(10);
    for (int i = 0; i < 5; ++i) mgr.Tick();
    EXPECT_EQ(calls, 3);
    EXPECT_EQ(mgr.ActiveCount(), 0u);
}

TEST_F(Engine, PostFromDeliveryWaitsForNextTick) {
    rec.answer = [&](TSysTimeManager* m, const TSysTimeManagerMsg& msg) {
        if (msg.Kind == 1) {
            auto again = Msg(&rec, 2);
            m->Post(again);
        }
        return kMsgDone;
    };
    Post(1);
    mgr.Tick();
    mgr.Tick();
    EXPECT_EQ(rec.seen, std::vector<int32_t>{1});
    mgr.Tick();
    EXPECT_EQ(rec.seen, (std::vector<int32_t>{1, 2}));
}

TEST_F(Engine, RemovalDuringDeliveryKeepsKindZero) {
    rec.answer = [&](TSysTimeManager* m, const TSysTimeManagerMsg& msg) {
        // Kind 7 is due in this same tick, yet it must not arrive once the delivery of 3 has
        // removed it. Kind 0 waits for its delay of 125 and survives.
        if (msg.Kind == 3) m->RemoveAllExceptKind(0);
        return kMsgDone;
    };
    Post(3);
    Post(7);
    Post(0, 125);
    mgr.Tick();
    mgr.Tick();
    EXPECT_EQ(rec.seen, std::vector<int32_t>{3});
    ASSERT_EQ(mgr.ActiveCount(), 1u);
    // A negative start searches from the beginning. A hit at index 0 sets start to 1, so the next
    // call goes on behind it.
    int start = -5;
    TSysTimeManagerMsg found;
    EXPECT_TRUE(mgr.FindNext(0, start, found));
    EXPECT_EQ(start, 1);
    EXPECT_FALSE(mgr.FindNext(0, start, found));
}

TEST_F(Engine, StopAnswerDropsBothQueues) {
    rec.answer = [&](TSysTimeManager* m, const TSysTimeManagerMsg& msg) {
        // The 9 is posted before the stop is answered, so the stop has to clear the incoming queue
        // as well as the waiting 2.
        auto more = Msg(&rec, 9);
        m->Post(more);
        return msg.Kind == 1 ? kMsgStop : kMsgDone;
    };
    Post(1);
    Post(2);
    mgr.Tick();
    mgr.Tick();
    EXPECT_EQ(rec.seen, std::vector<int32_t>{1});
    EXPECT_EQ(mgr.ActiveCount(), 0u);
    EXPECT_EQ(mgr.IncomingCount(), 0u);
    EXPECT_TRUE(mgr.Enabled());
}

TEST_F(Engine, NestedTickDuringDeliveryDoesNothing) {
    int nested = 0;
    rec.answer = [&](TSysTimeManager* m, const TSysTimeManagerMsg& msg) {
        if (msg.Kind == 1) {
            // The count already includes message 1, so it grows only if the nested tick delivers
            // 2.
            const size_t before = rec.seen.size();
            m->Tick();  // as a modal loop inside a delivery would
            nested += rec.seen.size() != before;
        }
        return kMsgDone;
    };
    Post(1);
    Post(2);
    mgr.Tick();
    mgr.Tick();
    EXPECT_EQ(nested, 0);
    EXPECT_EQ(rec.seen, (std::vector<int32_t>{1, 2}));
}

TEST_F(Engine, RemoveObjectAndReceiver) {
    Recorder other;
    other.RemoveOnDestroy = 1;
    auto a = Msg(&rec, 9);
    a.Param1 = 77;
    mgr.Post(a);
    Post(12);
    auto b = Msg(&other, 4);
    mgr.Post(b);
    mgr.Tick();  // merge
    mgr.RemoveObjectMsgs(77);
    // Kinds 12 and 4 remain, as only the 9 carried Param1 77.
    EXPECT_EQ(mgr.ActiveCount(), 2u);
    // One posted since the last tick goes too.
    auto late = Msg(&rec, 7);
    late.Param1 = 77;
    mgr.Post(late);
    mgr.RemoveObjectMsgs(77);
    EXPECT_EQ(mgr.IncomingCount(), 0u);
    mgr.RemoveReceiver(&other);
    EXPECT_EQ(mgr.ActiveCount(), 1u);
    auto c = Msg(&other, 5);
    mgr.Post(c);
    { Recorder gone; gone.RemoveOnDestroy = 1; auto d = Msg(&gone, 6); mgr.Post(d); }
    // The 5 for other is what is left; the 6 went when its receiver was destroyed with
    // RemoveOnDestroy set.
    EXPECT_EQ(mgr.IncomingCount(), 1u);
}

TEST_F(Engine, RemoveKindTakesThatKindFromTheActiveQueueOnly) {
    for (int32_t kind : {4, 5, 4, 6}) Post(kind);
    mgr.Tick();  // merge
    Post(4);     // still incoming
    mgr.RemoveKind(4);
    EXPECT_EQ(mgr.ActiveCount(), 2u);
    EXPECT_EQ(mgr.IncomingCount(), 1u);
    mgr.RemoveKind(8);
    EXPECT_EQ(mgr.ActiveCount(), 2u);
    mgr.Tick();
    EXPECT_EQ(rec.seen, (std::vector<int32_t>{5, 6}));
    mgr.Tick();
    EXPECT_EQ(rec.seen, (std::vector<int32_t>{5, 6, 4}));
    EXPECT_TRUE(mgr.Enabled());
}

TEST_F(Engine, TimerTicksThroughTheHiddenWindow) {
    auto* owned = new TSysTimeManager;
    TSystemTimer timer(10, owned, true);
    EXPECT_EQ(owned->Timer, &timer);
    auto m = Msg(&rec, 1, 50);
    owned->Post(m);
    ASSERT_TRUE(timer.Start());
    // Ten steps of 10 make 100, well past the delay of 50, and still give a single delivery.
    for (int i = 0; i < 10; ++i) {
        clock.Advance(10);
        QCoreApplication::sendPostedEvents();
    }
    EXPECT_EQ(rec.seen, std::vector<int32_t>{1});
}

}  // namespace
