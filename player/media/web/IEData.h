#pragma once
// The data record of the HTML window (kind 18): the address (a URL or a file
// path) and 16 reserved bytes, kept and copied, never interpreted.
#include <cstdint>
#include <string>

#include "core/Data.h"
#include "core/RecordFields.h"

enum : int32_t { kIEHideHScroll = 0x0001, kIEHideVScroll = 0x0002, kIEFileFlag = 0x1000 };

class TIEData : public TData {
public:
    TIEData();
    TData& SetDefaults() override;
    void FreeResources() override {}
    TData& Assign(const TData* other) override;
    void Read(TFile& file) override;
    void Write(TFile& file) override;

    // The stored fields in file order (core/RecordFields.h).
    template <class V>
    void Fields(V& v) {
        v.Text("Address", Address, "");
        v.Raw("Reserved", Reserved);
    }

    std::string Address;
    uint8_t Reserved[16] = {};
};

// A path with a drive (":\" and no "://") goes through the book's path resolver; others stay.
void ResolveIEAddress(std::string& address);

TData* CreateIEData();
