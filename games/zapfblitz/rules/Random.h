#pragma once
// The game's random source: a small generator with an explicit seed, so a
// game can be replayed from a fixed seed.
#include <cstdint>

namespace zapf {

class TRandom {
public:
    explicit TRandom(uint32_t seed = 1) { Seed(seed); }
    virtual ~TRandom() = default;

    virtual void Seed(uint32_t seed);
    // Uniform whole number 0 .. n - 1; n < 1 gives 0.
    virtual int Below(int n);

private:
    uint64_t State = 0;
    uint32_t Next();
};

}  // namespace zapf
