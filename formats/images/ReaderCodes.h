#pragma once
// The readers' own codes behind LoadImageAsDib. A code is read together with the
// reader that gave it (TIFF's 16 is not PCX's 16): callers outside the picture
// library take the words of LoadImage.h; the readers' tests and the GIF frame
// import, which runs the GIF reader itself, take the codes.
#include "dib/Dib.h"

#include <string>

namespace img {

// LoadImageAsDib giving the reader's code (kErrNone; kErrNoCode for an unknown kind
// or a load that has no code: Photo CD, JPEG, metafile).
plat::HGlobal LoadImageAsDibCode(const std::string& path, int& error);
// The words for a code the reader of the path's kind gave.
std::string LoadFailureText(const std::string& path, int error);

}  // namespace img
