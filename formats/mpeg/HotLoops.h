#pragma once
// Hot loops are built twice on x86-64: once for any processor and once with
// AVX2 and FMA, chosen once at run time by what the processor offers.
#if defined(__x86_64__) && defined(__GNUC__)
#define MPEG_AVX2 __attribute__((target("avx2,fma")))
#define MPEG_INLINE __attribute__((always_inline)) inline
namespace mpeg {
inline bool HasAvx2Fma() {
    static const bool v = __builtin_cpu_supports("avx2") && __builtin_cpu_supports("fma");
    return v;
}
}  // namespace mpeg
#else
#define MPEG_AVX2
#define MPEG_INLINE inline
namespace mpeg {
inline bool HasAvx2Fma() { return false; }
}  // namespace mpeg
#endif
