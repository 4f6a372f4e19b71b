// Arbitrary bytes as a DirectShow window record (first byte even) or an HTML
// window record (odd): read, written and read back to the same fields.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "FuzzFile.h"
#include "media/dxshow/DXShowData.h"
#include "media/web/IEData.h"

namespace {
// Reads the input into a record, writes it to a memory file, reads that into a second record and
// aborts if the two differ. The first byte picks the kind for both records, and the rest is the
// record's data.
std::unique_ptr<TData> MakeRecord(uint8_t kind) {
    if (kind & 1) return std::make_unique<TIEData>();
    return std::make_unique<TDXShowData>();
}

// Compares flags, then the fields of the kind that a has. If b is of the other kind its cast gives
// null and the result is false.
bool Same(const TData& a, const TData& b) {
    if (a.Flags != b.Flags) return false;
    if (auto* x = dynamic_cast<const TDXShowData*>(&a)) {
        auto* y = dynamic_cast<const TDXShowData*>(&b);
        return y && x->Path == y->Path && std::memcmp(x->Reserved, y->Reserved, 16) == 0;
    }
    auto* x = dynamic_cast<const TIEData*>(&a);
    auto* y = dynamic_cast<const TIEData*>(&b);
    return x && y && x->Address == y->Address && std::memcmp(x->Reserved, y->Reserved, 16) == 0;
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) return 0;
    auto file = FuzzMemoryFile(data + 1, size - 1);
    if (!file) return 0;
    std::unique_ptr<TData> record = MakeRecord(data[0]);
    record->Read(*file);
    auto out = FuzzMemoryFile(nullptr, 0);
    if (!out) return 0;
    record->Write(*out);
    // Writing leaves the position behind the record, so reading must start over from 0.
    out->Seek(0);
    auto again = MakeRecord(data[0]);
    again->Read(*out);
    if (!Same(*record, *again)) std::abort();
    return 0;
}
