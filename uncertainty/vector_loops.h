#pragma once
// The loops over a block of trials are compiled twice on x86-64: for AVX2,
// where they run four lanes at a time, and for the processors without it;
// the loader picks the one the processor has. Both give the same bits: the
// same IEEE operations, lane by lane, and no fused multiply-adds. Clang 14
// gives a member function with clones no symbol the linker finds, so its
// builds have the one loop.

#if defined(__x86_64__) && !defined(__EMSCRIPTEN__) && !defined(__clang__)
#define KORVANEX_VECTOR_LOOPS __attribute__((target_clones("avx2", "default")))
#else
#define KORVANEX_VECTOR_LOOPS
#endif
