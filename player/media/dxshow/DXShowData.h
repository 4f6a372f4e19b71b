#pragma once
// The data record of the DirectShow window (kind 17): the media file and 16
// reserved bytes that are kept and copied, never interpreted.
#include <cstdint>
#include <string>

#include "core/Data.h"
#include "core/RecordFields.h"

// TData flags the DirectShow window reads.
enum : int32_t {
    kDxsEndless = 0x0001,
    kDxsShowWindow = 0x0002,
    kDxsInternalMp3 = 0x0004,
    kDxsFileFlag = 0x1000,
    kDxsDefaultBit = 0x2000,  // set by the defaults, not read
};

class TDXShowData : public TData {
public:
    TDXShowData();
    TData& SetDefaults() override;
    void FreeResources() override {}
    TData& Assign(const TData* other) override;
    void Read(TFile& file) override;
    void Write(TFile& file) override;

    // The stored fields in file order (core/RecordFields.h).
    template <class V>
    void Fields(V& v) {
        v.Text("Path", Path, "");
        v.Raw("Reserved", Reserved);
    }

    std::string Path;
    uint8_t Reserved[16] = {};
};

TData* CreateDXShowData();
