#pragma once
// Base of every object's data record: four 32-bit fields that open each
// record on file, and the operations every kind's record overrides.
#include <cstdint>
#include <string>

#include "core/FileIO.h"
#include "core/ObjectMemory.h"

// Bit of TData::Flags that GetFile hands out with a record's file, set in a
// new record (each kind names its other bits beside its record).
constexpr int32_t kDataFileFlag = 0x1000;

class TData {
public:
    TData() = default;
    QMV_CACHED_OBJECT_STORAGE
    virtual TData& SetDefaults();
    virtual ~TData();
    virtual void FreeResources() {}
    virtual void LoadResources() {}
    virtual TData& Assign(const TData* other);
    virtual void Read(TFile& file);
    virtual void Write(TFile& file);

    // Seeks to the end of a record read from start; a length shorter than the
    // base fields cannot be a record's end and leaves the position as it is.
    void SkipToRecordEnd(TFile& file, int64_t start) const;

    int32_t Length = 0;
    int32_t Flags = kDataFileFlag;
    int32_t Reserved1 = -1;
    int32_t Reserved2 = -1;
};

// Stand-in for a kind whose library has not registered: reads the base fields
// and skips the rest of the record by its length. Writes the base fields and
// any raw tail it was given, with the length patched.
class TPlaceholderData : public TData {
public:
    TData& SetDefaults() override;
    TData& Assign(const TData* other) override;
    void Read(TFile& file) override;
    void Write(TFile& file) override;

    std::string Tail;  // bytes after the base fields (writer side only)
};
