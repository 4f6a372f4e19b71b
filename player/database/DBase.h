#pragma once
// dBase III tables: a .dbf table file with a .DBT memo file (its name matched
// ignoring case, an exact one first). The writer makes
// a table of a fixed record count and fills values in any order; the reader
// also takes dBase IV memo files. TFieldNameMap matches field names.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class TFile;

// Values of TDBASE_HEADER::Version.
enum : uint8_t {
    kDbfVersion3 = 0x03,      // dBase III, no memo file
    kDbfVersion3Memo = 0x83,  // dBase III with a memo file
    kDbfVersion4Memo = 0x8B,  // dBase IV with a memo file
};

#pragma pack(push, 1)
struct TDBASE_HEADER {
    uint8_t Version = 0;
    uint8_t Date[3] = {};
    uint32_t RecordCount = 0;
    uint16_t HeaderLength = 0;
    uint16_t RecordLength = 0;
    uint8_t Zero[20] = {};
};
struct TDBASE_FELD_DESCR {
    char Name[11] = {};
    char Type = 0;
    uint8_t Zero1[4] = {};
    uint8_t Width = 0;
    uint8_t Decimals = 0;
    uint8_t Zero2[14] = {};
};
#pragma pack(pop)
static_assert(sizeof(TDBASE_HEADER) == 32 && sizeof(TDBASE_FELD_DESCR) == 32);

// Type indices of SetField: C, D, N, L, M, B.
enum : int { kDbfChar = 0, kDbfDate = 1, kDbfNumber = 2, kDbfLogical = 3, kDbfMemo = 4, kDbfBinary = 5 };

class TDBASE {
public:
    enum : int { kErrNone = 0, kErrVersion = 4, kErrOpen = 6 };
    enum : uint8_t { kModeRead = 0, kModeWrite = 1 };  // opened for reading, created for writing

    // A table to be written (native path).
    TDBASE(const std::string& tableName, uint32_t recordCount, int fieldCount);
    // An existing table, opened for reading.
    explicit TDBASE(const std::string& tableName);
    virtual ~TDBASE();
    TDBASE(const TDBASE&) = delete;
    TDBASE& operator=(const TDBASE&) = delete;
    virtual void Reset();

    // Writer.
    bool SetField(int i, const std::string& name, int type, int width, int decimals);
    bool Create();
    void PutValue(uint32_t record, int field, const char* value, size_t length);
    void PutValue(uint32_t record, int field, const std::string& value) {
        PutValue(record, field, value.data(), value.size());
    }
    // Closes a written table; false when any write or the close failed
    // (WriteError holds the cause).
    bool Finish();

    // Reader: a value's bytes (C, D, N, L: the whole width; M, B: the memo
    // text). False when there is nothing.
    bool GetValue(uint32_t record, int field, std::string& text);
    bool GetField(int i, TDBASE_FELD_DESCR& out) const;
    int FieldCount() const { return int(Fields.size()); }
    bool HasMemoFile() const { return memo_ != nullptr; }
    int64_t TableFileSize() const;
    // The deletion mark of a record; 0 when the record cannot be read.
    char RecordMark(uint32_t record);

    int Error = kErrNone;
    int WriteError = 0;  // errno of the first failed write of the writer
    bool WriteErrorInMemo = false;  // that write was the memo file's
    // errno when the memo file is there but cannot be opened (the table is read without memos).
    int MemoOpenError = 0;
    TDBASE_HEADER Header;
    std::vector<TDBASE_FELD_DESCR> Fields;
    std::vector<uint16_t> Offsets;
    uint8_t Mode = kModeRead;
    std::string TableName, MemoName;
    bool DBase4 = false;
    uint16_t BlockSize = 512;

private:
    bool HasMemo() const;
    void SetDate();
    void ComputeOffsets();
    int64_t ValuePosition(uint32_t record, int field) const;
    void WriteHeader();
    void WriteBlankRecords();
    void WriteEof();
    void WriteBlank();
    void PutMemo(int64_t at, const TDBASE_FELD_DESCR& d, const char* value, size_t length);
    // Writes of the writer; the first failure is kept in WriteError.
    bool Put(TFile& f, const void* data, size_t n);
    bool PutAt(TFile& f, int64_t at, const void* data, size_t n);
    void NoteWriteError(const TFile* f);

    std::unique_ptr<TFile> table_, memo_;
};

class TFieldNameMap {
public:
    TFieldNameMap(int count, bool mapped);
    void Set(int i, const std::string& name, int32_t number);
    const char* GetName(int i) const;
    bool GetNumber(int i, int32_t& number) const;
    bool GetMapped(int i, int32_t& number) const;
    int FindName(const std::string& name) const;
    int FindNumber(int32_t number) const;
    void Match(TFieldNameMap& other) const;
    int Count() const { return int(Names.size()); }

    bool Mapped;
    std::vector<std::string> Names;
    std::vector<int32_t> Numbers, MappedNumbers;
};
