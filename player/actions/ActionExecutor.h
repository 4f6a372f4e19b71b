#pragma once
// Runs one action: its code, then the repeat step that re-queues it.
#include <cstdint>
#include <functional>
#include <vector>

#include "actions/ActionHost.h"

// Flag bits of an action.

// Expiry of the message the repeat step posts.
constexpr int32_t kRepeatLifeTime = 600000;

// Performs action on the host's book. key: the action key it was queued
// under, -1 when nothing was queued.
void ExecuteAction(TActionHost& host, const TActionStruct& action, int32_t key);

TActionStruct* FindKeyedAction(TActionHost& host, int32_t key);
TActionKeyStruct* FindActionKey(TActionHost& host, int32_t key);
void RemoveActionKey(TActionHost& host, int32_t key);
void RemoveActionKeyOf(TActionHost& host, int32_t objectId, int16_t code);
// Sets RepeatDelay of the first queued repeating code-24 action.
void SetAutoStepDelay(TActionHost& host, int32_t delay);
bool QuitPresentation(TActionHost& host);
void ShowBookInfoText(TActionHost& host);

// Codes carried out by other parts of the player register here. The handler
// works on the executor's copy; clearing repeatAllowed skips the repeat step
// and the key removal.
using TActionCodeHandler = std::function<void(TActionHost& host, TActionStruct& action, int32_t key, bool& repeatAllowed)>;
void RegisterActionCode(int16_t code, TActionCodeHandler handler);
void UnregisterActionCode(int16_t code);
// The codes from 1 to 72 that have a body but neither the executor nor a
// registered handler carries out.
std::vector<int16_t> UnhandledActionCodes();

// Frame of a page of size w x h on a screen of sw x sh: centred, clipped.
TRect CentredFrame(int32_t w, int32_t h, int32_t sw, int32_t sh);
