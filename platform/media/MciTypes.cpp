#include "media/MciBackends.h"

namespace plat {

void RegisterBuiltinMciDeviceTypes() {
    RegisterMciDeviceType({"waveaudio", OpenWaveAudio, {".wav"}, true, {"milliseconds", "samples", "bytes"}});
    RegisterMciDeviceType({"sequencer", OpenSequencer, {".mid", ".rmi"}, true, {"milliseconds"}});
}

}  // namespace plat
