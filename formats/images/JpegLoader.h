#pragma once
// JPEG files through libjpeg: 8-bit grey or 24-bit colour packed DIB blocks.
#include "dib/Dib.h"

#include <cstdint>
#include <span>
#include <string>

namespace img {

// The block, or null (a message naming the native path on stderr when the file
// cannot be opened). A
// Windows-form path, read through the path module.
plat::HGlobal LoadJpegAsDib(const std::string& winPath);
plat::HGlobal LoadJpegFromMemory(std::span<const uint8_t> bytes);
// Library messages go to stderr unless turned off (fuzzing).
void SetJpegMessages(bool on);

}  // namespace img
