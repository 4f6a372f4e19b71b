#pragma once
// Animated GIFs as bitmap lists: every image of the file becomes a frame.
#include <string>

#include "drawing/AnimatedBmpList.h"

namespace img { class TByteFile; }

inline constexpr int kMaxGifImportImages = 32000;

// Appends the GIF's images (at most maxImages) to the list and brings its
// header up to date; the number of images read.
int ImportGifFrames(TAnimatedBmpList& list, img::TByteFile& file, int maxImages = kMaxGifImportImages);
int ImportGifFrames(TAnimatedBmpList& list, const std::string& winPath, int maxImages = kMaxGifImportImages);
