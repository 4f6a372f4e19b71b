#include "audio/WaveOut.h"
namespace plat {
SinkChoice ChooseSink() { return {}; }
bool HasAudioOutput() { return false; }
bool HasWaveDevice() { return false; }
std::unique_ptr<WaveOut> WaveOut::Open(const WaveFormat& f, std::string* e) { return Open(f, ChooseSink(), e); }
std::unique_ptr<WaveOut> WaveOut::Open(const WaveFormat&, const SinkChoice&, std::string*) { return nullptr; }
}  // namespace plat
