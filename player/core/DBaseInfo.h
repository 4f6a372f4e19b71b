#pragma once
// The database settings a page carries: database name, flags and the names
// of its 33 columns. Loading the database itself belongs to the search library.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/FileIO.h"

class TObjectManager;
class TBookStruct;
class TKeyEntryArrayManager;
struct TSysTimeManagerMsg;

// Bits of TdBaseInfo::DbFlags.
enum : uint8_t {
    kDbBound = 0x1,     // the page is bound to its database
    kDbInMemory = 0x2,  // the records are held in memory, not read from the record file
};

class TdBaseInfo {
public:
    TdBaseInfo() { SetDefaults(); }
    void SetDefaults();
    // Reads name, flag byte and column names, then hands the settings to the
    // installed database loader (none until the search library registers one).
    void Read(TFile& file, TObjectManager* manager);
    // Read in two steps: the settings alone, then the installed loader with them.
    void ReadSettings(TFile& file);
    void Load(TObjectManager* manager);
    void Write(TFile& file) const;
    bool IsBound() const { return DbFlags & kDbBound; }
    template <class V>
    void Fields(V& v) {
        v.Text("Name", Name, "");
        v.Int("Flags", DbFlags, 0);
        v.FixedList("Columns", Columns, kDefaultColumns);
    }
    static const char* const kDefaultColumns[33];

    std::string Name;
    uint8_t DbFlags = 0;
    char Columns[33][11] = {};
    // The open record file when rows are read on demand (closed by the next Read).
    std::shared_ptr<TFile> RecordFile;
};

using TDatabaseLoader = std::function<void(TdBaseInfo& info, TObjectManager* manager)>;
void SetDatabaseLoader(TDatabaseLoader loader);
bool HasDatabaseLoader();

// What the database library installs beside the loader: the key index every
// page manager starts with, and the book's record moves (none installed: no
// key index, and every move answers false).
struct TDatabaseServices {
    std::function<std::shared_ptr<TKeyEntryArrayManager>()> NewKeyIndex;
    std::function<bool(TBookStruct& book, int32_t category, int32_t subcategory, int32_t entry, bool levelOnly)>
        GoToRecord;
    std::function<void(TBookStruct& book, const TSysTimeManagerMsg& msg)> Navigate;
};
TDatabaseServices& DatabaseServices();
// The names of the slots still empty.
std::vector<std::string> EmptySlots(const TDatabaseServices& services);
