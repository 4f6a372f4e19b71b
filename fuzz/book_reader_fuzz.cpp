// Arbitrary bytes as a runtime file: header, options, page table, book-wide
// objects, every page with every object; the same bytes as a font file.

#include <cstddef>
#include <cstdint>
#include <memory>

#include "FuzzFile.h"
#include "controls/DrawHelpers.h"
#include "core/BookStruct.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // Linked pictures named by the input are not looked for on disk.
    static const bool noPictures = (SetPictureLoader({[](const std::string&) { return plat::HGlobal(); }, {}, {}, {}}), true);
    (void)noPictures;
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
