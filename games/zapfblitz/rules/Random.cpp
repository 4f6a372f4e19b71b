/*
 * Produces repeatable numbers from a 64-bit state; Below draws from Next until a value falls in
 * the evenly divisible range.
 */
#include "Random.h"

namespace zapf {

void TRandom::Seed(uint32_t seed) {
    State = 0x9E3779B97F4A7C15ull ^ seed;
    Next();
}

// PCG-style step: 64-bit LCG with a xorshift-rotate output.
uint32_t TRandom::Next() {
    const uint64_t old = State;
    State = old * 6364136223846793005ull + 1442695040888963407ull;
    const uint32_t xorshifted = static_cast<uint32_t>(((old >> 18u) ^ old) >> 27u);
    const uint32_t rot = static_cast<uint32_t>(old >> 59u);
    // The mask turns a left shift of 32, undefined for a 32-bit value, into 0 when rot is 0.
    return (xorshifted >> rot) | (xorshifted << ((32u - rot) & 31u));
}

int TRandom::Below(int n) {
    if (n < 1) return 0;
    const uint32_t range = static_cast<uint32_t>(n);
    // For n = 4 the limit is 4294967292, a multiple of 4, so each remainder is equally likely.
    const uint32_t limit = UINT32_MAX - UINT32_MAX % range;  // reject the uneven tail
    uint32_t v;
    do {
        v = Next();
    } while (v >= limit);
    return static_cast<int>(v % range);
}

}  // namespace zapf
