#include "IEData.h"

#include <cstring>

#include "core/FileIO.h"
#include "objects/DocumentHost.h"

void ResolveIEAddress(std::string& address) {
    if (address.find(":\\") != std::string::npos && address.find("://") == std::string::npos)
        DocumentHost().ResolveMediaPath(address);
}

TIEData::TIEData() { SetDefaults(); }

TData& TIEData::SetDefaults() {
    Address.clear();
    std::memset(Reserved, 0, sizeof Reserved);
    Flags = 0x1000;
    return *this;
}

TData& TIEData::Assign(const TData* other) {
    if (other == this) return *this;
    FreeResources();
    SetDefaults();
    auto* src = dynamic_cast<const TIEData*>(other);
    if (!src) return *this;
    TData::Assign(other);
    Address = src->Address;
    std::memcpy(Reserved, src->Reserved, sizeof Reserved);
    return *this;
}

void TIEData::Read(TFile& file) {
    const int64_t start = file.Position();
    SetDefaults();
    TData::Read(file);
    ReadString(Address, file);
    ReadBytes(Reserved, sizeof Reserved, file);
    SkipToRecordEnd(file, start);
    ResolveIEAddress(Address);
}

void TIEData::Write(TFile& file) {
    const int64_t start = file.Position();
    TData::Write(file);
    WriteString(Address, file);
    WriteBytes(Reserved, sizeof Reserved, file);
    Length = EndRecord(file, start);
}

TData* CreateIEData() { return new TIEData; }
