/*
 * Turns a list of actions into keyed copies in the book's key list and tells a callback of each
 * one so that its due message can be posted. The two convenience overloads only gather pointers
 * and pass them to the pointer-span overload, which does all the work. Keys refer to their
 * neighbours by number, not by pointer, and the forward number is read from the counter before the
 * next key exists.
 */
#include "core/ActionQueue.h"

#include <string>
#include <vector>

#include "sys/Trace.h"

namespace {
// The number NextKeyNumber will hand out next.
int32_t UpcomingKey(const TActionKeyList& keys) { return keys.Counter >= 0x7FFFFFFE ? 0 : keys.Counter; }
}  // namespace

void QueueActionList(TActionKeyList& keys, std::span<const TActionStruct* const> actions, int32_t senderId,
                     TNextKeyRule rule, const TPostActionKey& post) {
    int32_t previous = -1;
    TActionKeyStruct* last = nullptr;  // posting only queues a message: the key stays
    for (size_t i = 0; i < actions.size(); ++i) {
        const bool chained = rule != TNextKeyRule::Unchained;
        if (!actions[i] || (chained && !actions[i]->IsEnabled())) continue;
        auto key = std::make_unique<TActionKeyStruct>();
        key->Action = std::make_unique<TActionStruct>(*actions[i]);
        key->Action->SourceId = senderId;
        key->PreviousKey = chained ? previous : -1;
        key->Key = keys.NextKeyNumber();
        const bool lastSlot = i + 1 == actions.size();
        // BySlot with two slots, the second disabled: the first gets key 5 and NextKey 6, though
        // this list never queues a 6. ByLastQueued writes the same 6 here and takes it back after
        // the loop.
        key->NextKey = !chained || (rule == TNextKeyRule::BySlot && lastSlot) ? -1 : UpcomingKey(keys);
        // Number, reference and last are taken before the move empties key; they stay good because
        // the list receives the same heap object.
        const int32_t number = key->Key;
        const TActionStruct& action = *key->Action;
        last = key.get();
        keys.Insert(std::move(key));
        if (plat::TraceOn())
            plat::Trace("queue key=" + std::to_string(number) + " code=" + std::to_string(action.Code) + " sender=" +
                        std::to_string(senderId) + " target=" + std::to_string(action.TargetId) +
                        " start=" + std::to_string(action.StartDelay));
        if (post) post(number, action);
        previous = number;
    }
    if (rule == TNextKeyRule::ByLastQueued && last) last->NextKey = -1;
}

void QueueActionList(TActionKeyList& keys, std::span<const TActionStruct> actions, int32_t senderId,
                     TNextKeyRule rule, const TPostActionKey& post) {
    std::vector<const TActionStruct*> list;
    list.reserve(actions.size());
    for (const TActionStruct& a : actions) list.push_back(&a);
    QueueActionList(keys, std::span<const TActionStruct* const>(list), senderId, rule, post);
}

void QueueActionList(TActionKeyList& keys, const TActionList& actions, int32_t senderId, TNextKeyRule rule,
                     const TPostActionKey& post) {
    std::vector<const TActionStruct*> list;
    list.reserve(actions.size());
    for (const auto& a : actions) list.push_back(a.get());
    QueueActionList(keys, std::span<const TActionStruct* const>(list), senderId, rule, post);
}
