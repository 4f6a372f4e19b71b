// MIDI files and RMID wrappers: any bytes give song facts or a refusal.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>

#include "media/Smf.h"

// Unwraps the input, parses the song inside and checks that its length and tick conversion agree.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::span<const uint8_t> bytes(data, size);
    const auto inner = plat::UnwrapRmid(bytes);
    if (!inner) return 0;
    // The unwrapped span must be a view into the input.
    if (inner->data() < data || inner->data() + inner->size() > data + size) std::abort();
    std::string error;
    const auto info = plat::ParseSmf(*inner, &error);
    if (!info) {
        if (error.empty()) std::abort();
        return 0;
    }
    const double ms = info->LengthMs();
    // Written as a negation so that NaN aborts too.
    if (!(ms >= 0)) std::abort();
    // Rounding may lose two ticks: 478 passes for a lastTick of 480.
    if (info->TickAtMs(ms) + 2 < info->lastTick && !info->smpte) std::abort();
    (void)info->DivisionType();
    (void)info->Tempo();
    return 0;
}
