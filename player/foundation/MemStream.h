#pragma once
// A stream over one block of memory: a read-only copy of a file's tail, or a
// growable buffer that may spill into a file once it reaches its maximum.
#include <cstdint>
#include <string>

#include "dib/Dib.h"
#include "foundation/File.h"
#include "foundation/FontData.h"
#include "gdi/WinTypes.h"

class TMemStream {
public:
    // Copies the file from baseOffset to its end into memory. When the copy
    // fails the stream stays closed: reads fail and Tell gives -1.
    TMemStream(TFile& source, int64_t baseOffset);
    // An empty growable stream. With a file the stream may grow (by at least
    // growStep), spill into the file when maximum (0: none) would be passed,
    // and falls back to writing the file when memory runs out.
    TMemStream(TFile* file, bool ownsFile, int64_t growStep, int64_t maximum);
    ~TMemStream();
    TMemStream(const TMemStream&) = delete;
    TMemStream& operator=(const TMemStream&) = delete;

    // n on success; -1 when the data would be passed (nothing moves); 0 when not open.
    int64_t Read(void* buffer, int64_t n);
    int64_t Write(const void* buffer, int64_t n);
    // Absolute; ignored outside 0..Length in memory mode.
    void Seek(int64_t position);
    int64_t Tell() const;

    bool IsOpen() const { return isOpen_; }
    bool InMemory() const { return memoryMode_; }
    int64_t Length() const { return length_; }
    int64_t Allocated() const { return allocated_; }
    const uint8_t* Data() const { return data_; }
    const std::string& Name() const { return name_; }

    // Sticky failure of the record overloads.
    bool Good() const { return !failed_; }
    void SetFailed() { failed_ = true; }
    void ClearFailed() { failed_ = false; }

private:
    bool SpillToFile();
    int64_t CopyIn(const void* buffer, int64_t n);
    int64_t FileWrite(const void* buffer, int64_t n);
    int64_t SwitchToFile(const void* buffer, int64_t n);
    bool CanUseFile() const { return fileAllowed_ && file_ != nullptr; }

    plat::HGlobal block_;
    bool memoryMode_ = true;
    bool isOpen_ = false;
    bool fileAllowed_ = false;
    int64_t allocated_ = 0;
    int64_t length_ = 0;
    int64_t position_ = 0;
    int64_t growStep_ = 0;
    int64_t maximum_ = 0;
    uint8_t* data_ = nullptr;
    TFile* file_ = nullptr;
    int64_t baseOffset_ = 0;
    std::string name_;
    bool ownsFile_ = false;
    bool failed_ = false;
    bool spilled_ = false;
};

bool WriteString(const std::string& s, TMemStream& stream);
bool ReadString(std::string& s, TMemStream& stream);
bool WriteLong(int32_t value, TMemStream& stream);
bool WriteLong(uint32_t value, TMemStream& stream);
bool ReadLong(int32_t& value, TMemStream& stream);
bool ReadLong(uint32_t& value, TMemStream& stream);
bool WriteRect(const plat::TRect& r, TMemStream& stream);
bool ReadRect(plat::TRect& r, TMemStream& stream);
bool WritePoint(const plat::TPoint& p, TMemStream& stream);
bool ReadPoint(plat::TPoint& p, TMemStream& stream);
bool WriteSize(const plat::TSize& s, TMemStream& stream);
bool ReadSize(plat::TSize& s, TMemStream& stream);
// The font record in the fields of a form (FontData.h).
bool WriteFontData(const TChooseFontDialog::TData& data, TMemStream& stream, int form = kEveryFontField);
bool ReadFontData(TChooseFontDialog::TData& data, TMemStream& stream, int form = kEveryFontField);
// As ReadDib on a file: the block size is checked against the data left.
plat::HGlobal ReadDib(TMemStream& stream);
