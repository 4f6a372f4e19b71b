/*
 * Fills the MCI device type table, tying each type name to its opener, file extensions and time
 * formats. The three video names share OpenVideo and differ only in their extensions, while
 * cdaudio claims none.
 */
#include "media/MciBackends.h"

namespace plat {

void RegisterBuiltinMciDeviceTypes() {
    RegisterMciDeviceType({"waveaudio", OpenWaveAudio, {".wav"}, true, {"milliseconds", "samples", "bytes"}});
    RegisterMciDeviceType({"sequencer", OpenSequencer, {".mid", ".rmi"}, true, {"milliseconds"}});
    RegisterMciDeviceType({"avivideo", OpenVideo, {".avi"}, true, {"frames", "milliseconds"}});
    RegisterMciDeviceType({"qtwvideo", OpenVideo, {".mov"}, true, {"frames", "milliseconds"}});
    RegisterMciDeviceType({"mpegvideo", OpenVideo, {".mpg", ".vpg", ".dat"}, true, {"frames", "milliseconds"}});
    RegisterMciDeviceType({"cdaudio", OpenCdAudio, {}, false, {"msf", "tmsf", "milliseconds"}});
}

}  // namespace plat
