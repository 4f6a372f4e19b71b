#pragma once
// Record moves on the page: the book's database jump and stepwise navigation,
// and the record update that follows them (bound columns, lists, buttons,
// trees, the record's actions). Objects follow through TRecordView.
#include <cstdint>
#include <string>
#include <vector>

class TBookStruct;
class TObjectElement;
class TObjectManager;
struct TObjectInfo;
struct TSysTimeManagerMsg;

// Installs the settings loader, the default key index of every new page
// manager and the book's record moves.
void RegisterDatabase();

// Data column n (0..29) to every object bound to it; nothing when the database is off.
void SetFieldValue(TObjectManager& page, int n, const std::string& value);
// The first object, or stored object record, bound to data column n; null / -1 when none.
TObjectElement* FindColumnObject(TObjectManager& page, int n);
int FindColumnInfo(const TObjectManager& page, const std::vector<TObjectInfo>& infos, int n);
// True when a data field name binds to column `column` (0..32) of the page's settings.
bool IsBoundTo(const TObjectManager& page, const char* dataFieldName, int column);

void UpdateRecordLists(TObjectManager& page, int32_t cat, int32_t sub, int32_t entry);
void UpdateRecordButtons(TObjectManager& page, int32_t cat, int32_t sub, int32_t entry);
void UpdateRecordTrees(TObjectManager& page, int32_t cat, int32_t sub, int32_t entry);
// Queues the four actions of the selected key record's action binding; -1: level not chosen.
void RunRecordActions(TBookStruct& book, TObjectManager& page, int32_t cat, int32_t sub, int32_t entry);

// The book's moves (TBookStruct::GoToDBRecord and NavigateDBRecord run these).
bool GoToDBRecord(TBookStruct& book, int32_t category, int32_t subcategory, int32_t entry, bool levelOnly);
void NavigateDBRecord(TBookStruct& book, const TSysTimeManagerMsg& msg);
