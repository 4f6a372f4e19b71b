#include "DXShowData.h"

#include <cstring>

#include "core/FileIO.h"
#include "objects/DocumentHost.h"

TDXShowData::TDXShowData() { SetDefaults(); }

TData& TDXShowData::SetDefaults() {
    Path.clear();
    std::memset(Reserved, 0, sizeof Reserved);
    Flags = 0x3000;
    return *this;
}

TData& TDXShowData::Assign(const TData* other) {
    if (other == this) return *this;
    FreeResources();
    SetDefaults();
    auto* src = dynamic_cast<const TDXShowData*>(other);
    if (!src) return *this;
    TData::Assign(other);
    Path = src->Path;
    std::memcpy(Reserved, src->Reserved, sizeof Reserved);
    return *this;
}

void TDXShowData::Read(TFile& file) {
    const int64_t start = file.Position();
    SetDefaults();
    TData::Read(file);
    ReadString(Path, file);
    ReadBytes(Reserved, sizeof Reserved, file);
    SkipToRecordEnd(file, start);
    DocumentHost().ResolveMediaPath(Path);
}

void TDXShowData::Write(TFile& file) {
    const int64_t start = file.Position();
    TData::Write(file);
    WriteString(Path, file);
    WriteBytes(Reserved, sizeof Reserved, file);
    Length = EndRecord(file, start);
}

TData* CreateDXShowData() { return new TDXShowData; }
