// Arbitrary bytes as a media record (first byte even) or a media bar record
// (odd), read as the current version reads them, written and read back.

#include "FuzzFile.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>

#include "media/mci/MCIBar.h"
#include "media/mci/MCIData.h"
#include "media/mci/MediaAssets.h"

namespace {
std::unique_ptr<TData> MakeRecord(uint8_t kind) {
    if (kind & 1) return std::make_unique<TMCIBarData>();
    return std::make_unique<TMCIData>();
}

void Check(TData& r) {
    if (auto* m = dynamic_cast<TMCIData*>(&r)) {
        if (m->TrackCount < 0 || m->TrackCount > TMCIData::kMaxTracks) std::abort();
        if (m->DeviceType == kMciCdAudio && !m->FileName.empty()) std::abort();
    }
    if (auto* b = dynamic_cast<TMCIBarData*>(&r)) {
        if (b->CountButtons() < 0 || b->CountButtons() > kBarButtons) std::abort();
    }
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool assets = (RegisterMediaAssets(), true);
    (void)assets;
    if (size < 1) return 0;
    auto file = FuzzMemoryFile(data + 1, size - 1);
    if (!file) return 0;
    std::unique_ptr<TData> record = MakeRecord(data[0]);
    record->Read(*file);
    Check(*record);
    auto out = FuzzMemoryFile(nullptr, 0);
    if (!out) return 0;
    record->Write(*out);
    out->Seek(0);
    auto again = MakeRecord(data[0]);
    again->Read(*out);
    Check(*again);
    return 0;
}
