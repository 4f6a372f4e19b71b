// Vialoid's settings record config.dat: values in range after reading, stable when written back.
#include <cstddef>
#include <cstdint>

#include "Config.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    auto c = vialoid::ConfigRecord::Parse(std::span(data, size));
    if (!c) return 0;
    if (c->language > 4 || c->volume < 0 || c->volume > 100) __builtin_trap();
    for (const auto& n : c->names)
        if (n.size() > 16) __builtin_trap();
    const std::string bytes = c->Serialize();
    auto again = vialoid::ConfigRecord::Parse(std::span(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()));
    if (!again || again->Serialize() != bytes) __builtin_trap();
    return 0;
}
