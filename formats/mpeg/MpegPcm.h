#pragma once
// A whole MPEG audio file decoded into PCM at once, for players that seek and
// loop in memory (the DirectShow library's audio-only elements).
#include <optional>
#include <string_view>

#include "audio/WavFile.h"

namespace mpeg {

// 16-bit PCM of every frame of the file (Windows-form path), both channels of a
// two-channel stream; nothing when the file holds no decodable frame.
std::optional<plat::WavData> DecodeMpegFileToPcm(std::string_view path);

}  // namespace mpeg
