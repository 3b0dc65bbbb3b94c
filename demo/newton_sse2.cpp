// The Newton iteration two lanes at a time, with SSE2: the exact products
// that FMA gives elsewhere come from Dekker's splitting.
//
// Only this file is compiled for SSE2, and it calls nothing inline from
// elsewhere, so no SSE2 code leaks into shared inline functions of the
// 32-bit build.
#include <emmintrin.h>
#include "demo/newton_lanes.h"

namespace demo {

namespace {

struct Sse2 {
    using D = __m128d;
    static constexpr int kLanes = 2;
    static constexpr int kGroups = 2;
    static D set1(double v) { return _mm_set1_pd(v); }
    static D zero() { return _mm_setzero_pd(); }
    static D load(const double* p) { return _mm_loadu_pd(p); }
    static void store(double* p, D v) { _mm_storeu_pd(p, v); }
    static D add(D a, D b) { return _mm_add_pd(a, b); }
    static D sub(D a, D b) { return _mm_sub_pd(a, b); }
    static D mul(D a, D b) { return _mm_mul_pd(a, b); }
    static D div(D a, D b) { return _mm_div_pd(a, b); }
    static D min(D a, D b) { return _mm_min_pd(a, b); }
    static D mul_add(D a, D b, D c) { return _mm_add_pd(_mm_mul_pd(a, b), c); }
    static D bit_and(D a, D b) { return _mm_and_pd(a, b); }
    static D bit_or(D a, D b) { return _mm_or_pd(a, b); }
    static D bit_xor(D a, D b) { return _mm_xor_pd(a, b); }
    static D and_not(D a, D b) { return _mm_andnot_pd(a, b); }
    static D ge(D a, D b) { return _mm_cmpge_pd(a, b); }
    static D le(D a, D b) { return _mm_cmple_pd(a, b); }
    static D eq(D a, D b) { return _mm_cmpeq_pd(a, b); }
    static D nge(D a, D b) { return _mm_cmpnge_pd(a, b); }
    static int mask(D v) { return _mm_movemask_pd(v); }
    static D lanes(int bits) {
        return _mm_castsi128_pd(_mm_set_epi64x(bits & 2 ? -1 : 0, bits & 1 ? -1 : 0));
    }
    static D select(D mask, D a, D b) { return _mm_or_pd(_mm_and_pd(mask, a), _mm_andnot_pd(mask, b)); }
    static D gather(const double* p) { return _mm_set_pd(p[1], p[0]); }
    // v = high + low with high holding the upper 26 bits of the significand.
    static void split(D v, D& high, D& low) {
        const D c = _mm_mul_pd(_mm_set1_pd(134217729.0), v);  // 2^27 + 1
        high = _mm_sub_pd(c, _mm_sub_pd(c, v));
        low = _mm_sub_pd(v, high);
    }
    // v*v - s, exact (Dekker) while v*v neither overflows nor underflows.
    static D square_low(D v, D s) {
        D high, low;
        split(v, high, low);
        const D cross = _mm_mul_pd(_mm_add_pd(high, high), low);
        return _mm_add_pd(_mm_add_pd(_mm_sub_pd(_mm_mul_pd(high, high), s), cross), _mm_mul_pd(low, low));
    }
    // t - 3q, exact for q within an ulp of t/3: 3q = p + e exactly (Dekker,
    // 3 needs no splitting), t - p is exact (Sterbenz), and so is the rest.
    static D third_remainder(D t, D q) {
        const D three = _mm_set1_pd(3.0);
        D high, low;
        split(q, high, low);
        const D p = _mm_mul_pd(q, three);
        const D e = _mm_add_pd(_mm_sub_pd(_mm_mul_pd(high, three), p), _mm_mul_pd(low, three));
        return _mm_sub_pd(_mm_sub_pd(t, p), e);
    }
};

}  // namespace

#if defined(__i386__)
// Threads of 32-bit Windows may start with a stack aligned to 4 bytes only.
__attribute__((force_align_arg_pointer))
#endif
void newton_column_sse2(double x, const double* ys, int count, uint32_t* colours,
                        const ShadeTable& shades) {
    NewtonLanes<Sse2>::column(x, ys, count, colours, shades);
}

}  // namespace demo
