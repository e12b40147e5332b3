#pragma once
// CpuFeatures: what the processor running the program can do beyond the build's baseline, for
// the few pixel loops that have a wider form, and the vector instructions' declarations.
#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>
#define VELMORA_WIDE_PIXELS 1  // loops in an AVX2 form, chosen when cpuHasAvx2()
#endif

namespace eng {

// True on an x86-64 processor with AVX2.
bool cpuHasAvx2();

}  // namespace eng
