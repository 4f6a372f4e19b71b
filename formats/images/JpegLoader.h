#pragma once
// JPEG files through libjpeg: 8-bit grey or 24-bit colour packed DIB blocks.
#include "dib/Dib.h"

#include <cstdint>
#include <span>
#include <string>

namespace img {

// Why a JPEG gives no picture. A file whose pixels the library could not all
// decode (its data ends early or is corrupt) gives none, although the library
// only warns; a warning that loses no pixel (extraneous bytes before a marker)
// does not count.
enum class JpegFault { None, NotJpeg, EndsEarly, Damaged, Variant, TooLarge };

// The block, or null ("can't open PATH" on stderr when the file cannot be
// opened). A Windows-form path, read through the path module.
plat::HGlobal LoadJpegAsDib(const std::string& winPath);
plat::HGlobal LoadJpegFromMemory(std::span<const uint8_t> bytes);
// Why the bytes give no picture (None when they give one), found without a message.
JpegFault DiagnoseJpeg(std::span<const uint8_t> bytes);
// The loader's line for a file it cannot open, naming the native path.
void TellJpegCannotOpen(const std::string& winPath);
// Library messages go to stderr unless turned off (fuzzing, the tools).
void SetJpegMessages(bool on);

// The JPEG reader the picture loader runs (LoadJpegAsDib).
class TJpegReader {
public:
    int LoadByName(const std::string& winPath);  // kErrNone or kErrNoCode
    plat::HGlobal TakeBlock() { return std::move(block_); }
    // The fault DiagnoseJpeg finds in the file, in words; empty when it finds none.
    static std::string FailureText(const std::string& winPath, int error);
    static void TellCannotOpen(const std::string& winPath) { TellJpegCannotOpen(winPath); }

private:
    plat::HGlobal block_;
};

}  // namespace img
