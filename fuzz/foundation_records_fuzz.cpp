// Record readers of the foundation: strings, string lists, stored bitmaps, font
// records and the memory stream over the same bytes. The first byte picks a
// reader sequence; the rest is the file.
#include <cstdint>
#include <cstdio>
#include <string>
#include <unistd.h>

#include "foundation/MemStream.h"
#include "foundation/Persist.h"
#include "foundation/USStrings.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    std::FILE* tmp = std::tmpfile();
    if (!tmp) return 0;
    std::fwrite(data + 1, 1, size - 1, tmp);
    std::fflush(tmp);
    TFile file(fileno(tmp), false);
    file.Seek(0);
    const uint8_t pick = data[0];
    std::string s;
    TChooseFontDialog::TData font;
    TUSStrings list;
    for (int i = 0; i < 8 && file.Good(); ++i) {
        switch ((pick >> (i % 4 * 2)) & 3) {
            case 0: ReadString(s, file); break;
            case 1: ReadStringList(list, file); break;
            case 2:
                if (PeekDib(file)) plat::TDib(ReadDib(file)).Valid();
                else ReadFontData(font, file);
                break;
            case 3: {
                TMemStream ms(file, file.Position() < 0 ? 0 : file.Position());
                ReadString(s, ms);
                ReadFontData(font, ms);
                plat::TDib(ReadDib(ms)).Valid();
                ms.Seek(0);
                uint32_t v;
                ReadLong(v, ms);
                break;
            }
        }
    }
    std::fclose(tmp);
    return 0;
}
