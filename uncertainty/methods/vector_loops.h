#pragma once
// The loops over a block of trials are compiled twice on x86-64: for AVX2,
// where they run four lanes at a time, and for the processors without it;
// the loader picks the one the processor has. Both give the same bits: the
// same IEEE operations, lane by lane, and no fused multiply-adds. Only with
// g++: clang 14 gives a cloned member function no symbol that other units
// can call.

#if defined(__x86_64__) && !defined(__EMSCRIPTEN__) && !defined(__clang__)
#define KORVANEX_VECTOR_LOOPS __attribute__((target_clones("avx2", "default")))
#else
#define KORVANEX_VECTOR_LOOPS
#endif
