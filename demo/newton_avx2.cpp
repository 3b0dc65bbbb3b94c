// The Newton iteration four start values at a time, with AVX2 and FMA.
//
// It gives the colours of newton_iterate bit for bit. Each lane runs the same
// operations in the same order with the same roundings, except for the powers:
// pow(v, 2) is v * v (correctly rounded either way), and pow(v, 4) is v^4
// rounded once from a double-double square, which is what pow computes for
// every argument in range. Arguments outside [2^-200, 2^200] take the scalar
// step with pow. A lane that finds its root takes the next start value, so no
// lane idles until the column runs out.
//
// Only this file is compiled for AVX2 and FMA, and it calls nothing inline
// from elsewhere, so no AVX2 code leaks into shared inline functions.
#include "demo/newton.h"

#if defined(__x86_64__)
#include <immintrin.h>

namespace demo {

namespace {

// v^4, rounded once.
inline __m256d fourth_power(__m256d v) {
    const __m256d s = _mm256_mul_pd(v, v);
    const __m256d s_low = _mm256_fmsub_pd(v, v, s);  // v*v = s + s_low exactly
    const __m256d p = _mm256_mul_pd(s, s);
    const __m256d p_low = _mm256_fmsub_pd(s, s, p);  // s*s = p + p_low exactly
    // v^4 = p + p_low + 2 s s_low + s_low^2
    const __m256d low = _mm256_fmadd_pd(_mm256_add_pd(s, s), s_low,
                                        _mm256_fmadd_pd(s_low, s_low, p_low));
    return _mm256_add_pd(p, low);
}

// Lanes whose value is 0 or has a magnitude in [2^-200, 2^200].
inline __m256d in_range(__m256d v) {
    const __m256d magnitude = _mm256_andnot_pd(_mm256_set1_pd(-0.0), v);
    const __m256d small = _mm256_set1_pd(0x1p-200), large = _mm256_set1_pd(0x1p200);
    const __m256d inside = _mm256_and_pd(_mm256_cmp_pd(magnitude, small, _CMP_GE_OQ),
                                         _mm256_cmp_pd(magnitude, large, _CMP_LE_OQ));
    return _mm256_or_pd(inside, _mm256_cmp_pd(magnitude, _mm256_setzero_pd(), _CMP_EQ_OQ));
}

}  // namespace

void newton_column_avx2(double x, const double* ys, int count, uint32_t* colours,
                        const ShadeTable& shades) {
    alignas(32) double zr[4], zi[4], tests[4], zr_old[4], zi_old[4];
    int row[4];  // start value of each lane, -1 when idle
    int next = 0, live = 0;
    for (int lane = 0; lane < 4; ++lane) {
        zr[lane] = x;
        zi[lane] = 0.0;
        tests[lane] = 0.0;
        row[lane] = -1;
        if (next < count) {
            zi[lane] = ys[next];
            row[lane] = next++;
            live |= 1 << lane;
        }
    }
    __m256d vzr = _mm256_load_pd(zr), vzi = _mm256_load_pd(zi), vn = _mm256_load_pd(tests);

    const __m256d one = _mm256_set1_pd(1.0), minus_half = _mm256_set1_pd(-0.5);
    const __m256d root_imag = _mm256_set1_pd(kRootImag), minus_root_imag = _mm256_set1_pd(-kRootImag);
    const __m256d threshold = _mm256_set1_pd(kThreshold), limit = _mm256_set1_pd(kShadeTests);
    const __m256d two = _mm256_set1_pd(2.0), three = _mm256_set1_pd(3.0);
    const __m256d sign = _mm256_set1_pd(-0.0);

    while (live) {
        vn = _mm256_add_pd(vn, one);
        const __m256d a = _mm256_add_pd(one, vzr);
        const __m256d d1 = _mm256_add_pd(_mm256_mul_pd(a, a), _mm256_mul_pd(vzi, vzi));
        const __m256d b = _mm256_add_pd(minus_half, vzr);
        const __m256d b2 = _mm256_mul_pd(b, b);
        const __m256d c = _mm256_add_pd(root_imag, vzi);
        const __m256d d2 = _mm256_add_pd(b2, _mm256_mul_pd(c, c));
        const __m256d e = _mm256_add_pd(minus_root_imag, vzi);
        const __m256d d3 = _mm256_add_pd(b2, _mm256_mul_pd(e, e));
        // Not >= the threshold: a distance that is not a number is a hit.
        const __m256d hit1 = _mm256_cmp_pd(d1, threshold, _CMP_NGE_UQ);
        const __m256d hit2 = _mm256_cmp_pd(d2, threshold, _CMP_NGE_UQ);
        const __m256d hit3 = _mm256_cmp_pd(d3, threshold, _CMP_NGE_UQ);
        const __m256d done = _mm256_or_pd(_mm256_or_pd(hit1, hit2),
                                          _mm256_or_pd(hit3, _mm256_cmp_pd(vn, limit, _CMP_GE_OQ)));
        const int done_lanes = _mm256_movemask_pd(done) & live;

        // The step, from the iterate before it.
        const __m256d zr2 = _mm256_mul_pd(vzr, vzr);
        const __m256d zi2 = _mm256_mul_pd(vzi, vzi);
        const __m256d cross = _mm256_mul_pd(_mm256_mul_pd(_mm256_mul_pd(zr2, vzi), vzi), two);
        const __m256d denominator = _mm256_mul_pd(
            _mm256_add_pd(_mm256_add_pd(fourth_power(vzr), cross), fourth_power(vzi)), three);
        const __m256d zr_next = _mm256_add_pd(
            _mm256_div_pd(_mm256_xor_pd(_mm256_sub_pd(zr2, zi2), sign), denominator),
            _mm256_div_pd(_mm256_mul_pd(two, vzr), three));
        const __m256d zi_next = _mm256_add_pd(
            _mm256_div_pd(_mm256_mul_pd(_mm256_mul_pd(vzi, vzr), two), denominator),
            _mm256_div_pd(_mm256_mul_pd(two, vzi), three));
        const int scalar_lanes =
            ~_mm256_movemask_pd(_mm256_and_pd(in_range(vzr), in_range(vzi))) & live & ~done_lanes;

        if ((done_lanes | scalar_lanes) == 0) {
            vzr = zr_next;
            vzi = zi_next;
            continue;
        }
        _mm256_store_pd(zr_old, vzr);
        _mm256_store_pd(zi_old, vzi);
        _mm256_store_pd(zr, zr_next);
        _mm256_store_pd(zi, zi_next);
        _mm256_store_pd(tests, vn);
        const int red = _mm256_movemask_pd(hit1), green = _mm256_movemask_pd(hit2),
                  blue = _mm256_movemask_pd(hit3);
        for (int lane = 0; lane < 4; ++lane) {
            const int bit = 1 << lane;
            if (scalar_lanes & bit) {
                zr[lane] = zr_old[lane];
                zi[lane] = zi_old[lane];
                newton_step(zr[lane], zi[lane]);
            }
            if (!(done_lanes & bit)) continue;
            const int n = static_cast<int>(tests[lane]);
            const int root = red & bit ? 0 : green & bit ? 1 : blue & bit ? 2 : -1;
            colours[row[lane]] = root >= 0 ? shades.colour[root][n] : 0;
            if (next < count) {
                zr[lane] = x;
                zi[lane] = ys[next];
                tests[lane] = 0.0;
                row[lane] = next++;
            } else {
                row[lane] = -1;
                live &= ~bit;
            }
        }
        vzr = _mm256_load_pd(zr);
        vzi = _mm256_load_pd(zi);
        vn = _mm256_load_pd(tests);
    }
}

}  // namespace demo

#endif
