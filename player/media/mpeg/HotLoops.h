#pragma once
// Hot loops get a second build for processors with AVX2 and FMA, chosen at load time.
#if defined(__x86_64__) && defined(__GNUC__) && !defined(__clang__) && !defined(__SANITIZE_ADDRESS__)
#define MPEG_HOT __attribute__((target_clones("arch=haswell", "default")))
#else
#define MPEG_HOT
#endif

