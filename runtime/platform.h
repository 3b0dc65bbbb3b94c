// The few platform services the core needs, behind one seam.
#pragma once
#include <cstddef>

namespace vq::platform {

// The executable's path as the system reports it, NUL-terminated, cut to
// size - 1 bytes. Returns its length.
size_t executable_path(char* buffer, size_t size);
void sleep_ms(int milliseconds);
// Case-insensitive comparison of two ASCII strings, 0 when equal.
int compare_no_case(const char* a, const char* b);
// The processor's features (AVX2 and FMA only where the system saves the
// vector state).
bool cpu_has_mmx();
bool cpu_has_sse2();
bool cpu_has_avx2();
// AVX-512 with byte and word lanes on 16- and 32-byte vectors (BW and VL).
bool cpu_has_avx512bw();
bool cpu_has_fma();  // fused multiply-add

}  // namespace vq::platform
