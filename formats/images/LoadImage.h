#pragma once
// Picture files of every supported kind into packed DIB blocks, chosen by extension.
#include "dib/Dib.h"

#include <string>
#include <vector>

namespace img {

// The block (owned by the caller), or null for an empty path, an unknown kind or a
// failed load. The path is in Windows form (drive letter, either separator) and
// is opened through the path module, like every file the readers touch. The kind is the first extension found anywhere in the file name
// (folder names do not count), tested in the order of the formats' rows in
// LoadImage.cpp: .WMF .EMF .BMP .DIB .PCX .TGA .GIF .TIF .PCD .JPG.
// On failure *cause gets why, in words ("No such file or directory", "empty file",
// "not a picture of the kind its extension names" ...).
plat::HGlobal LoadImageAsDib(const std::string& path, std::string* cause = nullptr);
// Why a picture file that was not handed to a reader is not shown: what keeps the
// file from being read, else the words for its kind (known, or "unknown picture kind").
std::string NotLoadedText(const std::string& path);
// The loader's own line for a picture file that cannot be opened, for callers
// that find so before they load: the JPEG loader's "can't open PATH" (the other readers have none).
void TellCannotOpen(const std::string& path);
// True when the text from the last dot of the name on is one of the formats' extensions.
bool IsImageFileName(const char* name);
// The formats' extensions, in the order above.
void AddImageExtensions(std::vector<std::string>& list);

}  // namespace img
