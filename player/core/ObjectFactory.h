#pragma once
// The two factory tables of the 19 object kinds. Every slot starts with a
// placeholder (a plain object over a record that is skipped by its length);
// each kind's library registers its own factories when the program starts.
#include "core/Data.h"
#include "core/ObjectInfo.h"

class TObjectElement;
class TObjectWindow;

using TObjectFactory = TObjectElement* (*)(TObjectWindow* pageWindow, TObjectInfo& info, TData* data);
using TDataFactory = TData* (*)();

// False for a kind outside 0..18; a null factory restores the placeholder.
bool RegisterObjectFactory(int kind, TObjectFactory factory);
bool RegisterDataFactory(int kind, TDataFactory factory);
// Null outside 0..18.
TObjectFactory GetObjectFactory(int kind);
TDataFactory GetDataFactory(int kind);
// Whether the slot still holds the placeholder.
bool IsPlaceholderKind(int kind);

// A new default data record of the kind, or null outside 0..18.
TData* CreateDataOfKind(int kind);
