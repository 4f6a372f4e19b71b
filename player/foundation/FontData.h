#pragma once
// The font-dialog record as pages and objects store it.
#include <cstdint>

#include "gdi/WinTypes.h"

// Bits of TChooseFontDialog::TData::Flags, the font dialog's options stored
// with the record.
enum : uint32_t {
    CF_SCREENFONTS = 0x1,
    CF_PRINTERFONTS = 0x2,
    CF_INITTOLOGFONTSTRUCT = 0x40,  // added by RunFontDialog
    CF_EFFECTS = 0x100,
    CF_LIMITSIZE = 0x2000,
    CF_FORCEFONTEXIST = 0x10000,
    CF_TTONLY = 0x40000,
};

class TChooseFontDialog {
public:
    struct TData {
        uint32_t Flags = 0;
        uint32_t Error = 0;
        uintptr_t DC = 0;
        plat::LOGFONT LogFont{};
        int32_t PointSize = 0;  // tenths of a point
        plat::COLORREF Color = 0;
        const char* Style = nullptr;
        uint16_t FontType = 0;
        int32_t SizeMin = 0;
        int32_t SizeMax = 0;
    };
};

// Bytes of the stored font record.
inline constexpr size_t kFontRecordSize = 82;
