#pragma once
// Animated GIFs as bitmap lists: every image of the file becomes a frame.
#include <string>

#include "drawing/AnimatedBmpList.h"

namespace img { class TByteFile; }

inline constexpr int kMaxGifImportImages = 32000;

// Appends the GIF's images (at most maxImages) to the list and brings its
// header up to date; the number of images read. firstError, when given, gets
// the reader's code when not even the first image is read (else 0): a logical
// screen past img::kMaxGifScreenPixels is refused so, before any allocation.
int ImportGifFrames(TAnimatedBmpList& list, img::TByteFile& file, int maxImages = kMaxGifImportImages,
                    int* firstError = nullptr);
int ImportGifFrames(TAnimatedBmpList& list, const std::string& winPath, int maxImages = kMaxGifImportImages);
