#pragma once
// Queueing a list of actions: each enabled action becomes a key of the book's
// action-key list, chained to its neighbours, and its due message is posted.
#include <cstdint>
#include <functional>
#include <span>

#include "core/Action.h"

// Expiry of the message that makes a queued action fall due.
constexpr int32_t kActionKeyLifeTime = 3600000;

// How the keys of one queued list are chained (PreviousKey, NextKey).
enum class TNextKeyRule : uint8_t {
    BySlot,        // NextKey in every slot but the list's last one, also when the next slot is skipped
    ByLastQueued,  // NextKey in every key but the last one queued from the list
    Unchained,     // a re-queued action: no neighbours, queued as found (its enabled bit was
                   // tested when it was first queued)
};

// Told of each key just inserted, to post its due message.
using TPostActionKey = std::function<void(int32_t key, const TActionStruct& action)>;

// Queues a copy of every enabled action of `actions` (Unchained: of every
// action), in list order, with SourceId = senderId: the key number comes from
// the list's counter, PreviousKey names the key queued before from the same
// list (-1 for the first), NextKey the number the next key will get (after
// `rule`, else -1).
void QueueActionList(TActionKeyList& keys, std::span<const TActionStruct* const> actions, int32_t senderId,
                     TNextKeyRule rule, const TPostActionKey& post);
void QueueActionList(TActionKeyList& keys, std::span<const TActionStruct> actions, int32_t senderId,
                     TNextKeyRule rule, const TPostActionKey& post);
void QueueActionList(TActionKeyList& keys, const TActionList& actions, int32_t senderId, TNextKeyRule rule,
                     const TPostActionKey& post);
