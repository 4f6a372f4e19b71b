// Arbitrary bytes as a runtime file: header, options, page table, book-wide
// objects, every page with every object, each object's record read through
// its kind's registered record (QMV_OBJECT_KINDS, as the book tools read
// them); the same bytes as a font file.

#include <cstddef>
#include <cstdint>
#include <memory>

#include "FuzzFile.h"
#include "controls/DrawHelpers.h"
#include "core/BookStruct.h"
#include "kinds/KindLibraries.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // Every kind's record; linked pictures named by the input are not looked for on disk.
    static const bool ready = (RegisterKindLibraries(TKindParts::Records),
                               SetPictureLoader({[](const std::string&) { return plat::HGlobal(); }, {}, {}, {}}), true);
    (void)ready;
    TBookStruct book;
    book.FontManager.SetInstaller({});
    if (auto fonts = FuzzMemoryFile(data, size)) book.FontManager.Load(*fonts, true);
    if (!book.OpenRuntimeStream(FuzzMemoryFile(data, size))) return 0;
    // Enough pages to reach every page record a small input can hold.
    const int pages = book.PageCount() < 64 ? book.PageCount() : 64;
    for (int n = 0; n < pages; ++n) {
        book.LoadPageRecord(n);
        for (const auto& object : book.PageManager->Objects) (void)object->Info.GetName();
    }
    return 0;
}
