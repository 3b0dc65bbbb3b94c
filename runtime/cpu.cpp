// Processor features, from the compiler's run-time checks: they read the
// identification instruction once at start-up and count AVX, AVX2, FMA and
// AVX-512 only where the system saves the vector state (XGETBV), which is
// what this program needs before it runs such instructions. (The explicit start-up
// call makes them safe from other start-up code too.)
#include "runtime/platform.h"

namespace vq::platform {

#if defined(__i386__) || defined(__x86_64__)
bool cpu_has_mmx() { return __builtin_cpu_init(), __builtin_cpu_supports("mmx"); }
bool cpu_has_sse2() { return __builtin_cpu_init(), __builtin_cpu_supports("sse2"); }
bool cpu_has_avx2() { return __builtin_cpu_init(), __builtin_cpu_supports("avx2"); }
bool cpu_has_avx512bw() {
    return __builtin_cpu_init(), __builtin_cpu_supports("avx512bw") && __builtin_cpu_supports("avx512vl");
}
bool cpu_has_fma() { return __builtin_cpu_init(), __builtin_cpu_supports("fma"); }
#else
bool cpu_has_mmx() { return false; }
bool cpu_has_sse2() { return false; }
bool cpu_has_avx2() { return false; }
bool cpu_has_avx512bw() { return false; }
bool cpu_has_fma() { return false; }
#endif

}  // namespace vq::platform
