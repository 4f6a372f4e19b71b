// Arbitrary bytes as a list file, read into a file list (first byte: bit 0
// nested loading, bit 1 existence checks), then built into a play list.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "playlist/PlayList.h"
#include "sys/MessageBox.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) return 0;
    plat::MessageBoxResponder boxes;
    const std::string text(reinterpret_cast<const char*>(data + 1), size - 1);
    const std::string path = "C:\\FUZZ\\liste.lst";
    FileList l;
    l.CheckExists = data[0] & 2;
    const int n = l.LoadFromText(&text, path, false, data[0] & 1);
    if (n < 0 || n > l.Count() || l.Count() > FileList::kMaxLoaded || l.Depth != 0) std::abort();
    for (int i = 0; i < l.Count(); ++i) {
        const PlayListItem& it = *l.Item(i);
        if (it.Path.size() <= 1 || it.Factor < 0 || !l.ItemText(i)) std::abort();
    }
    PlayList p;
    p.BuildFrom(l);
    if (p.Count() > FileList::kMaxLoaded || p.Current() != 0) std::abort();
    return 0;
}
