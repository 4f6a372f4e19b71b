// Arbitrary bytes as the data record of a text (first byte '0'), picture ('1'),
// button ('2'), slide-window ('3', when built), list ('4'), combo box ('5'),
// quick-search ('6') or navigation-tree ('7') object, read as a book of the
// current version reads it, then written again and read back.

#include "FuzzFile.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>

#include "controls/DrawHelpers.h"
#include "pictures/PictureObject.h"
#include "objects/Button.h"
#include "objects/FastSearch.h"
#include "objects/ListCombo.h"
#include "objects/TextObject.h"
#include "objects/TreeListData.h"
#include "slideshow/DiaData.h"

namespace {
std::unique_ptr<TData> MakeRecord(uint8_t kind) {
    switch (kind % 8) {
        case 1: return std::make_unique<TPictureData>();
        case 2: return std::make_unique<TButtonData>();
        case 3: return std::make_unique<TDiaWindowData>();
        case 4: return std::make_unique<TListItemData>();
        case 5: return std::make_unique<TComboItemData>();
        case 6: return std::make_unique<TFastSearchData>();
        case 7: return std::make_unique<TTreeListItemData>();
        default: return std::make_unique<TTextData>();
    }
}
}  // namespace

// The font library keeps its configuration for the life of the process.
extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig\n"; }

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // Picture files named by the input are not looked for.
    static const bool noPictures = (SetPictureLoader({[](const std::string&) { return plat::HGlobal(); }, {}, {}, {}}), true);
    (void)noPictures;
    if (size < 1) return 0;
    auto file = FuzzMemoryFile(data + 1, size - 1);
    if (!file) return 0;
    std::unique_ptr<TData> record = MakeRecord(data[0]);
    record->Read(*file);
    auto out = FuzzMemoryFile(nullptr, 0);
    if (!out) return 0;
    record->Write(*out);
    out->Seek(0);
    MakeRecord(data[0])->Read(*out);
    return 0;
}
