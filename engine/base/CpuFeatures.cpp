/*
 * Asks the processor once whether it has AVX2 and remembers the answer.
 */
#include "engine/base/CpuFeatures.h"

namespace eng {

bool cpuHasAvx2() {
#if defined(__x86_64__) && defined(__GNUC__)
  static const bool yes = (__builtin_cpu_init(), __builtin_cpu_supports("avx2"));
  return yes;
#else
  return false;
#endif
}

}  // namespace eng
