// Arbitrary bytes as the data record of an object kind: the first byte's
// number (modulo the kinds of QMV_OBJECT_KINDS, core/ObjectKind.h) picks the
// kind, whose registered factory makes the record; the rest is read as a book
// of the writer's version reads it, then written again and read back. A new
// kind is fuzzed as soon as its library registers it.

#include "FuzzFile.h"

#include <cstddef>
#include <cstdint>
#include <memory>

#include "controls/DrawHelpers.h"
#include "core/ObjectFactory.h"
#include "core/ObjectKind.h"
#include "kinds/KindLibraries.h"

// The font library keeps its configuration for the life of the process.
extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig\n"; }

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // Every kind's record, as the book tools take them; picture files named
    // by the input are not looked for.
    static const bool ready = (RegisterKindLibraries(TKindParts::Records),
                               SetPictureLoader({[](const std::string&) { return plat::HGlobal(); }, {}, {}, {}}), true);
    (void)ready;
    if (size < 1) return 0;
    const int kind = data[0] % kObjectKindCount;
    auto file = FuzzMemoryFile(data + 1, size - 1);
    if (!file) return 0;
    std::unique_ptr<TData> record(CreateDataOfKind(kind));
    if (!record) return 0;
    record->Read(*file);
    auto out = FuzzMemoryFile(nullptr, 0);
    if (!out) return 0;
    record->Write(*out);
    out->Seek(0);
    std::unique_ptr<TData>(CreateDataOfKind(kind))->Read(*out);
    return 0;
}
