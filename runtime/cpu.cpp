// Processor identification, read once.
#include "runtime/platform.h"
#if defined(__i386__) || defined(__x86_64__)
#include <cpuid.h>
#endif

namespace vq::platform {
namespace {
struct Features {
    bool mmx = false, sse2 = false, avx2 = false, fma = false;
    Features() {
#if defined(__i386__) || defined(__x86_64__)
        unsigned a, b, c, d;
        if (__get_cpuid(1, &a, &b, &c, &d)) {
            mmx = d & (1u << 23);
            sse2 = d & (1u << 26);
            const bool osxsave = c & (1u << 27), avx = c & (1u << 28);
            if (osxsave && avx && __get_cpuid_max(0, nullptr) >= 7) {
                unsigned xlo, xhi;
                __asm__("xgetbv" : "=a"(xlo), "=d"(xhi) : "c"(0));
                if ((xlo & 6) == 6) {
                    fma = c & (1u << 12);
                    __cpuid_count(7, 0, a, b, c, d);
                    avx2 = b & (1u << 5);
                }
            }
        }
#endif
    }
};
const Features& features() {
    static const Features f;
    return f;
}
}  // namespace

bool cpu_has_mmx() { return features().mmx; }
bool cpu_has_sse2() { return features().sse2; }
bool cpu_has_avx2() { return features().avx2; }
bool cpu_has_fma() { return features().fma; }

}  // namespace vq::platform
