#pragma once
// The records the book tools know, registered once per test program: every
// kind's record, the page database's describer and its record moves.
#include "database/DatabaseDescribe.h"
#include "database/RecordMoves.h"
#include "kinds/KindLibraries.h"

inline void RegisterToolRecords() {
    static const bool done = [] {
        RegisterKindLibraries(TKindParts::Records);
        RegisterDatabaseDescriber();
        RegisterDatabase();
        return true;
    }();
    (void)done;
}
