#pragma once
// Playing WAV files: one sound at a time, like the Windows sound call.
#include <filesystem>
#include <string>

namespace plat {

// Plays a WAV file (native path). async: returns at once and plays in the
// background; otherwise returns when the sound has ended. A new call stops the
// sound still playing. False (with a reason in error) for a missing or bad file.
bool PlayWavFile(const std::filesystem::path& path, bool async, std::string* error = nullptr);
// Stops the sound playing, if any.
void StopSound();
// True while a sound plays.
bool IsSoundPlaying();

}  // namespace plat
