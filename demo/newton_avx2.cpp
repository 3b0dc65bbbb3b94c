// The Newton iteration eight start values at a time (two groups of four
// lanes), with AVX2 and FMA.
//
// It gives the colours of newton_iterate for every start value of the grid.
// Each lane runs the same operations in the same order with the same
// roundings, except for three:
// - pow(v, 2) is v * v; the two agree on every call the grid makes;
// - pow(v, 4) is v^4 rounded once from a double-double square. pow rounds
//   about one call in a thousand the other way, in the last bit; no colour of
//   the grid changes, which the tests check for every start value;
// - t / 3 is a product corrected by its exact remainder, which is the
//   correctly rounded quotient.
// Iterates outside [2^-200, 2^200] (other than 0) take the scalar step with
// pow. A lane that finds its root takes the next start value, so no lane
// idles until the column runs out.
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

// t / 3, correctly rounded: a quotient within an ulp, corrected once by its
// exact remainder (Markstein), for t away from the ends of the range. The
// sign bit of t keeps the sign of a zero quotient.
inline __m256d third_of(__m256d t) {
    const __m256d third = _mm256_set1_pd(1.0 / 3.0), three = _mm256_set1_pd(3.0);
    const __m256d q = _mm256_mul_pd(t, third);
    const __m256d corrected = _mm256_fmadd_pd(_mm256_fnmadd_pd(q, three, t), third, q);
    return _mm256_or_pd(corrected, _mm256_and_pd(t, _mm256_set1_pd(-0.0)));
}

// Lanes whose value is 0 or has a magnitude in [2^-200, 2^200].
inline __m256d in_range(__m256d v) {
    const __m256d magnitude = _mm256_andnot_pd(_mm256_set1_pd(-0.0), v);
    const __m256d small = _mm256_set1_pd(0x1p-200), large = _mm256_set1_pd(0x1p200);
    const __m256d inside = _mm256_and_pd(_mm256_cmp_pd(magnitude, small, _CMP_GE_OQ),
                                         _mm256_cmp_pd(magnitude, large, _CMP_LE_OQ));
    return _mm256_or_pd(inside, _mm256_cmp_pd(magnitude, _mm256_setzero_pd(), _CMP_EQ_OQ));
}

// The start values of one column, handed to the lanes in order.
struct Column {
    double x;
    const double* ys;
    int count;
    int next;
    uint32_t* colours;
    const ShadeTable* shades;
};

// Four lanes, each iterating one start value.
struct Lanes {
    __m256d zr, zi, tests;
    int row[4];  // start value of each lane, -1 when idle
    int live = 0;

    // Gives the lane the column's next start value, or retires it.
    void refill(int lane, Column& c, double* zr_lanes, double* zi_lanes, double* test_lanes) {
        if (c.next < c.count) {
            zr_lanes[lane] = c.x;
            zi_lanes[lane] = c.ys[c.next];
            test_lanes[lane] = 0.0;
            row[lane] = c.next++;
            live |= 1 << lane;
        } else {
            row[lane] = -1;
            live &= ~(1 << lane);
        }
    }

    void start(Column& c) {
        alignas(32) double r[4], i[4], n[4];
        for (int lane = 0; lane < 4; ++lane) {
            r[lane] = i[lane] = n[lane] = 0.0;
            refill(lane, c, r, i, n);
        }
        zr = _mm256_load_pd(r);
        zi = _mm256_load_pd(i);
        tests = _mm256_load_pd(n);
    }

    // One test and one step on every lane.
    __attribute__((always_inline)) void advance(Column& c) {
        const __m256d one = _mm256_set1_pd(1.0), two = _mm256_set1_pd(2.0), three = _mm256_set1_pd(3.0);
        tests = _mm256_add_pd(tests, one);
        const __m256d a = _mm256_add_pd(one, zr);
        const __m256d d1 = _mm256_add_pd(_mm256_mul_pd(a, a), _mm256_mul_pd(zi, zi));
        const __m256d b = _mm256_add_pd(_mm256_set1_pd(-0.5), zr);
        const __m256d b2 = _mm256_mul_pd(b, b);
        const __m256d g = _mm256_add_pd(_mm256_set1_pd(kRootImag), zi);
        const __m256d d2 = _mm256_add_pd(b2, _mm256_mul_pd(g, g));
        const __m256d h = _mm256_add_pd(_mm256_set1_pd(-kRootImag), zi);
        const __m256d d3 = _mm256_add_pd(b2, _mm256_mul_pd(h, h));
        // Not >= the threshold: a distance that is not a number is a hit.
        const __m256d threshold = _mm256_set1_pd(kThreshold);
        const __m256d hit1 = _mm256_cmp_pd(d1, threshold, _CMP_NGE_UQ);
        const __m256d hit2 = _mm256_cmp_pd(d2, threshold, _CMP_NGE_UQ);
        const __m256d hit3 = _mm256_cmp_pd(d3, threshold, _CMP_NGE_UQ);
        const __m256d last = _mm256_cmp_pd(tests, _mm256_set1_pd(kShadeTests), _CMP_GE_OQ);
        const int done = _mm256_movemask_pd(_mm256_or_pd(_mm256_or_pd(hit1, hit2),
                                                         _mm256_or_pd(hit3, last))) & live;

        // The step, from the iterate before it.
        const __m256d zr2 = _mm256_mul_pd(zr, zr);
        const __m256d zi2 = _mm256_mul_pd(zi, zi);
        const __m256d cross = _mm256_mul_pd(_mm256_mul_pd(_mm256_mul_pd(zr2, zi), zi), two);
        const __m256d denominator = _mm256_mul_pd(
            _mm256_add_pd(_mm256_add_pd(fourth_power(zr), cross), fourth_power(zi)), three);
        const __m256d zr_next = _mm256_add_pd(
            _mm256_div_pd(_mm256_xor_pd(_mm256_sub_pd(zr2, zi2), _mm256_set1_pd(-0.0)), denominator),
            third_of(_mm256_mul_pd(two, zr)));
        const __m256d zi_next = _mm256_add_pd(
            _mm256_div_pd(_mm256_mul_pd(_mm256_mul_pd(zi, zr), two), denominator),
            third_of(_mm256_mul_pd(two, zi)));
        const int scalar = ~_mm256_movemask_pd(_mm256_and_pd(in_range(zr), in_range(zi))) & live & ~done;

        if ((done | scalar) == 0) {
            zr = zr_next;
            zi = zi_next;
            return;
        }
        alignas(32) double r[4], i[4], n[4], r_old[4], i_old[4];
        _mm256_store_pd(r_old, zr);
        _mm256_store_pd(i_old, zi);
        _mm256_store_pd(r, zr_next);
        _mm256_store_pd(i, zi_next);
        _mm256_store_pd(n, tests);
        const int red = _mm256_movemask_pd(hit1), green = _mm256_movemask_pd(hit2),
                  blue = _mm256_movemask_pd(hit3);
        for (int lane = 0; lane < 4; ++lane) {
            const int bit = 1 << lane;
            if (scalar & bit) {
                r[lane] = r_old[lane];
                i[lane] = i_old[lane];
                newton_step(r[lane], i[lane]);
            }
            if (!(done & bit)) continue;
            const int root = red & bit ? 0 : green & bit ? 1 : blue & bit ? 2 : -1;
            c.colours[row[lane]] = root >= 0 ? c.shades->colour[root][static_cast<int>(n[lane])] : 0;
            refill(lane, c, r, i, n);
        }
        zr = _mm256_load_pd(r);
        zi = _mm256_load_pd(i);
        tests = _mm256_load_pd(n);
    }
};

}  // namespace

void newton_column_avx2(double x, const double* ys, int count, uint32_t* colours,
                        const ShadeTable& shades) {
    Column column{x, ys, count, 0, colours, &shades};
    // Two independent groups, so that one's divisions overlap the other's.
    Lanes first, second;
    first.start(column);
    second.start(column);
    while (first.live | second.live) {
        if (first.live) first.advance(column);
        if (second.live) second.advance(column);
    }
}

}  // namespace demo

#endif
