/*
 * Fills the DirectShow window's record: Read and Assign both set the defaults before they bring in
 * stored fields, and Read then resolves the media path.
 */
#include "DXShowData.h"

#include "core/FileIO.h"
#include "objects/DocumentHost.h"

TDXShowData::TDXShowData() { SetDefaults(); }

TData& TDXShowData::SetDefaults() {
    fields::SetDefaults(*this);
    Flags = kDxsFileFlag | kDxsDefaultBit;
    return *this;
}

TData& TDXShowData::Assign(const TData* other) {
    // Without this, self-assignment would reset the source before the copy.
    if (other == this) return *this;
    FreeResources();
    SetDefaults();
    auto* src = dynamic_cast<const TDXShowData*>(other);
    // A null or foreign record leaves the defaults.
    if (!src) return *this;
    TData::Assign(other);
    fields::Copy(*this, *src);
    return *this;
}

void TDXShowData::Read(TFile& file) {
    SetDefaults();
    fields::ReadRecord(*this, file);
    DocumentHost().ResolveMediaPath(Path);
}

void TDXShowData::Write(TFile& file) { fields::WriteRecord(*this, file); }

TData* CreateDXShowData() { return new TDXShowData; }
