#include "audio/Sound.h"
namespace plat {
bool PlayWavFile(const std::filesystem::path&, bool, std::string*) { return false; }
void StopSound() {}
bool IsSoundPlaying() { return false; }
}  // namespace plat
