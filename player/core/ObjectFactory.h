#pragma once
// The two factory tables of the object kinds. Every slot starts with a
// placeholder (a plain object over a record that is skipped by its length);
// each kind's library registers its own factories when the program starts.
#include "core/Data.h"
#include "core/ObjectInfo.h"

class TObjectElement;
class TObjectWindow;

using TObjectFactory = TObjectElement* (*)(TObjectWindow* pageWindow, TObjectInfo& info, TData* data);
using TDataFactory = TData* (*)();

// How the search walk reads the text of an object bound to a database column.
enum class TSearchText : uint8_t {
    None,        // not searched
    Stored,      // the column's value as it is
    MediaFile,   // a media file name, resolved by the book
    Document,    // the text of the document file that the value names
    WebAddress,  // an address as it is, or a file name resolved by the book
};

// A null factory restores the placeholder. A kind outside the kinds is a fault of
// the program: these throw std::out_of_range, so that it shows at start-up.
void RegisterObjectFactory(int kind, TObjectFactory factory);
void RegisterDataFactory(int kind, TDataFactory factory);
void RegisterSearchText(int kind, TSearchText how);
// None for a kind that registered none, and outside the kinds.
TSearchText GetSearchText(int kind);
// Null outside the kinds.
TObjectFactory GetObjectFactory(int kind);
TDataFactory GetDataFactory(int kind);
// Whether the slot still holds the placeholder.
bool IsPlaceholderKind(int kind);
// Whether the kind's library registered its own factory (false outside the kinds).
bool HasObjectFactory(int kind);
bool HasDataFactory(int kind);

// A new default data record of the kind, or null outside the kinds.
TData* CreateDataOfKind(int kind);
