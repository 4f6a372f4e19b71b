/*
 * Fills, copies, reads and writes the HTML window's record through its single field list, and
 * hands drive paths to the document's path resolver as a record is read.
 */
#include "IEData.h"

#include "core/FileIO.h"
#include "objects/DocumentHost.h"

void ResolveIEAddress(std::string& address) {
    if (address.find(":\\") != std::string::npos && address.find("://") == std::string::npos)
        DocumentHost().ResolveMediaPath(address);
}

TIEData::TIEData() { SetDefaults(); }

TData& TIEData::SetDefaults() {
    fields::SetDefaults(*this);
    Flags = kIEFileFlag;
    return *this;
}

TData& TIEData::Assign(const TData* other) {
    if (other == this) return *this;
    FreeResources();
    SetDefaults();
    // A null source or one of another type leaves this record at its defaults, because the reset
    // comes before the cast.
    auto* src = dynamic_cast<const TIEData*>(other);
    if (!src) return *this;
    TData::Assign(other);
    fields::Copy(*this, *src);
    return *this;
}

void TIEData::Read(TFile& file) {
    SetDefaults();
    fields::ReadRecord(*this, file);
    ResolveIEAddress(Address);
}

void TIEData::Write(TFile& file) { fields::WriteRecord(*this, file); }

TData* CreateIEData() { return new TIEData; }
