#pragma once
// CpuFeatures: what the processor running the program can do beyond the build's baseline, for
// the pixel loops that have a wider form.

namespace eng {

// True on an x86-64 processor with AVX2.
bool cpuHasAvx2();

}  // namespace eng
