#pragma once
// The book database of a page: the record file (.dbd), the key index file
// (.dbx) and the binding file (.dbi) beside the runtime file, their loading
// into a page manager, rows and single columns, binding records, and the
// writers of the three files.
#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "KeyIndex.h"
#include "core/Action.h"
#include "core/FileIO.h"
#include "dib/Dib.h"

class TObjectManager;
class TdBaseInfo;

constexpr uint32_t kBindingMagic = 4485799;  // bytes A7 72 44 00
constexpr int kDatabaseHeaderSize = 12;

// Kinds of a binding record.
enum : int16_t {
    kBindingActions = 0,   // four actions, queued when the record is selected
    kBindingTreeNode = 1,  // the look of a tree node
};
// Bits of TDBSpecial::Flags (tree-node looks).
enum : int32_t {
    kBindingForSiblings = 0x1,      // applies to siblings that have no record of their own
    kBindingTransparent1 = 0x2,     // picture 1 drawn with colour 1 transparent
    kBindingTransparent2 = 0x4,     // picture 2 drawn with colour 2 transparent
    kBindingFont = 0x8,             // the record's font applies
};

// A binding record: four actions or the look of a tree node for the key
// record with its identifier.
class TDBSpecial {
public:
    TDBSpecial();
    virtual ~TDBSpecial() = default;
    bool Read(TFile& file);
    bool Write(TFile& file) const;

    int32_t Id = -1;
    int32_t Flags = 0;
    int16_t Kind = -1;
    std::string Text1, Text2;
    std::unique_ptr<plat::TDib> Picture1, Picture2;
    uint32_t Color1 = 0, Color2 = 0;
    std::array<TActionStruct, 4> Actions;
    TFontData Font{};
};

// The record buffer all record blocks are read through (64000 bytes at start).
struct TReadCache {
    std::vector<unsigned char> Buffer = std::vector<unsigned char>(64000);
    size_t Position = 0;
    size_t Capacity() const { return Buffer.size(); }
};
TReadCache& ReadCache();

// The 12-byte header: "DBD" in any case, column count 0..33, format 1.
bool IsDatabaseHeader(const unsigned char header[kDatabaseHeaderSize], int16_t* columns = nullptr);
bool IsDatabaseFile(const std::string& nativePath);
// Reads one record block at the file's position into columns 0..n-1 (at most 33).
bool ReadDbdRecord(TdbfMemoryKey& row, TFile& file, int n);
// Bytes of one record file read in one go, for a walk that reads many
// records near each other: it lives for one walk of one file, which is not
// written meanwhile.
struct TRecordWindow {
    const TFile* File = nullptr;
    int64_t Start = 0;
    std::vector<uint8_t> Bytes;
    size_t Size = 0;  // of the next read: grows while the records follow each other
};
// The same at an offset, without moving the file's position; through the
// window when given (its bytes read again where the record lies outside).
bool ReadDbdRecordAt(TdbfMemoryKey& row, const TFile& file, int64_t offset, int n, TRecordWindow* window = nullptr);

// Rows held in memory by the key index.
bool LoadMemoryRecord(TKeyEntryArrayManager& index, TKeyEntry& key, TFile& file, int n, TRecordWindow* window = nullptr);
void FreeMemoryRecord(TKeyEntryArrayManager& index, TKeyEntry& key);
void CreateMemoryRecord(TKeyEntryArrayManager& index, TKeyEntry& key);
std::string TrimTrailingChar(const char* text, char c);

// The page manager's database (the key index and binding list it holds).
TKeyEntryArrayManager* KeyIndexOf(const TObjectManager& page);
bool LoadDatabase(TObjectManager& page, const std::string& nativePath);
void FreeRecords(TObjectManager& page);
// The row of a key record (a copy); false when the database is off or there is no row.
bool GetRecord(const TObjectManager& page, const TKeyEntry& key, TdbfMemoryKey& row, TRecordWindow* window = nullptr);
// One column (0..32) of a key record's row.
bool GetFieldValue(const TObjectManager& page, const TKeyEntry& key, int column, std::string& value);
// The first binding record of that kind and identifier, or null.
TDBSpecial* FindDBSpecial(const TObjectManager& page, int32_t id, int16_t kind);
// Inserts after every record of the same kind and identifier.
void InsertDBSpecial(TObjectManager& page, std::shared_ptr<TDBSpecial> record);

// Where a page's settings put the record file: the runtime file's folder joined with the name.
std::string DatabasePath(const std::string& runtimeFolder, const std::string& name);
// The loader TdBaseInfo::Read hands its settings to.
void LoadPageDatabase(TdBaseInfo& info, TObjectManager* page);

// ---- writers ----
void WriteDatabaseHeader(TFile& file, int16_t columns);
// Appends a record block of the first n columns; its offset.
uint32_t WriteDbdRecord(TFile& file, const TdbfMemoryKey& row, int n);
// The key index file: header, identifier counter, the index.
bool WriteDbxFile(const std::string& nativePath, TKeyEntryArrayManager& index, int16_t columns, uint32_t idCounter);
bool WriteDbiFile(TFile& file, const std::vector<const TDBSpecial*>& records);
