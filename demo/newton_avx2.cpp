// The Newton iteration four lanes at a time, with AVX2 and FMA.
//
// Only this file is compiled for AVX2 and FMA, and it calls nothing inline
// from elsewhere, so no AVX2 code leaks into shared inline functions.
#include <immintrin.h>
#include "demo/newton_lanes.h"

namespace demo {

namespace {

struct Avx2 {
    using D = __m256d;
    static constexpr int kLanes = 4;
#if defined(__x86_64__)
    static constexpr int kGroups = 3;
#else
    static constexpr int kGroups = 2;  // eight vector registers only
#endif
    static D set1(double v) { return _mm256_set1_pd(v); }
    static D zero() { return _mm256_setzero_pd(); }
    static D load(const double* p) { return _mm256_loadu_pd(p); }
    static void store(double* p, D v) { _mm256_storeu_pd(p, v); }
    static D add(D a, D b) { return _mm256_add_pd(a, b); }
    static D sub(D a, D b) { return _mm256_sub_pd(a, b); }
    static D mul(D a, D b) { return _mm256_mul_pd(a, b); }
    static D div(D a, D b) { return _mm256_div_pd(a, b); }
    static D min(D a, D b) { return _mm256_min_pd(a, b); }
    static D mul_add(D a, D b, D c) { return _mm256_fmadd_pd(a, b, c); }
    static D bit_and(D a, D b) { return _mm256_and_pd(a, b); }
    static D bit_or(D a, D b) { return _mm256_or_pd(a, b); }
    static D bit_xor(D a, D b) { return _mm256_xor_pd(a, b); }
    static D and_not(D a, D b) { return _mm256_andnot_pd(a, b); }
    static D ge(D a, D b) { return _mm256_cmp_pd(a, b, _CMP_GE_OQ); }
    static D le(D a, D b) { return _mm256_cmp_pd(a, b, _CMP_LE_OQ); }
    static D eq(D a, D b) { return _mm256_cmp_pd(a, b, _CMP_EQ_OQ); }
    static D nge(D a, D b) { return _mm256_cmp_pd(a, b, _CMP_NGE_UQ); }
    static int mask(D v) { return _mm256_movemask_pd(v); }
    static D lanes(int bits) {
        const __m256i bit = _mm256_set_epi64x(8, 4, 2, 1);
        return _mm256_castsi256_pd(_mm256_cmpeq_epi64(_mm256_and_si256(_mm256_set1_epi64x(bits), bit), bit));
    }
    static D select(D mask, D a, D b) { return _mm256_blendv_pd(b, a, mask); }
    static D gather(const double* p) { return _mm256_set_pd(p[3], p[2], p[1], p[0]); }
    static D square_low(D v, D s) { return _mm256_fmsub_pd(v, v, s); }
    static D third_remainder(D t, D q) { return _mm256_fnmadd_pd(q, _mm256_set1_pd(3.0), t); }
};

}  // namespace

#if defined(__i386__)
// Threads of 32-bit Windows may start with a stack aligned to 4 bytes only.
__attribute__((force_align_arg_pointer))
#endif
void newton_column_avx2(double x, const double* ys, int count, uint32_t* colours,
                        const ShadeTable& shades) {
    NewtonLanes<Avx2>::column(x, ys, count, colours, shades);
}

}  // namespace demo
