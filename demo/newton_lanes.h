// The Newton iteration over lanes of doubles, written once over a wrapper of
// one instruction set. Included only by the files compiled for that set
// (newton_sse2.cpp, newton_avx2.cpp); everything is in an unnamed namespace,
// so each of them gets its own copy compiled for its own instructions.
//
// It gives the colours of newton_iterate for every start value of the grid.
// Each lane runs the same operations in the same order with the same
// roundings as the straightforward loop on a processor that rounds every
// operation to double, except for three:
// - pow(v, 2) is v * v; the two agree on every call the grid makes;
// - pow(v, 4) is v^4 rounded once from a double-double square. pow rounds
//   about one call in a thousand the other way, in the last bit;
// - t / 3 is a product corrected by its exact remainder, which is the
//   correctly rounded quotient.
// Where the straightforward loop keeps wider intermediates (the x87 unit of
// 32-bit builds) the iterates may differ in the last bits as well. None of
// this changes a colour of the grid, which the tests check for every start
// value; as a guard, a start value whose nearest distance comes within a
// relative 2^-12 of the threshold at any test is computed again with
// newton_iterate, whose colour is the one kept.
// Iterates outside [2^-200, 2^200] (other than 0) take the scalar step with
// pow. A lane that finds its root takes the next start value, so no lane
// idles until the column runs out.
//
// The wrapper W provides: D (the register), kLanes, kGroups (groups of lanes
// in flight), set1, zero, load, store
// (kLanes doubles, any alignment), add, sub, mul, div, min, mul_add(a, b, c)
// (a*b + c, fused where the set has it),
// bit_and, bit_or, bit_xor, and_not (~a & b), ge, le, eq (ordered), nge (not
// >=, true for not-a-number), mask (one bit per lane), lanes (the inverse of
// mask), select (mask ? a : b), gather (kLanes doubles, read one by one, so
// that fresh scalar stores forward), and two exact
// operations: square_low(v, s) = v*v - s for s = v*v rounded, and
// third_remainder(t, q) = t - 3q (both exact for the values used here).
#pragma once
#include <cstdint>
#include "newton.h"

namespace demo {
namespace {

template <class W>
struct NewtonLanes {
    using D = typename W::D;
    static constexpr int kLanes = W::kLanes;

    // v^4, rounded once from v*v and its square as double-doubles.
    static inline D fourth_power(D v) {
        const D s = W::mul(v, v);
        const D s_low = W::square_low(v, s);  // v*v = s + s_low exactly
        const D p = W::mul(s, s);
        const D p_low = W::square_low(s, p);  // s*s = p + p_low exactly
        // v^4 = p + p_low + 2 s s_low + s_low^2
        const D low = W::mul_add(W::add(s, s), s_low, W::mul_add(s_low, s_low, p_low));
        return W::add(p, low);
    }

    // t / 3, correctly rounded: a quotient within an ulp, corrected once by its
    // exact remainder (Markstein), for t away from the ends of the range. The
    // sign bit of t keeps the sign of a zero quotient.
    static inline D third_of(D t) {
        const D third = W::set1(1.0 / 3.0);
        const D q = W::mul(t, third);
        const D corrected = W::mul_add(W::third_remainder(t, q), third, q);
        return W::bit_or(corrected, W::bit_and(t, W::set1(-0.0)));
    }

    // Lanes whose value is 0 or has a magnitude in [2^-200, 2^200].
    static inline D in_range(D v) {
        const D magnitude = W::and_not(W::set1(-0.0), v);
        const D inside = W::bit_and(W::ge(magnitude, W::set1(0x1p-200)), W::le(magnitude, W::set1(0x1p200)));
        return W::bit_or(inside, W::eq(magnitude, W::zero()));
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

    // A group of lanes, each iterating one start value.
    struct Group {
        D zr, zi, tests, doubt;
        int row[kLanes];  // start value of each lane, -1 when idle
        int live = 0;

        // Gives the lane the column's next start value, or retires it.
        void refill(int lane, Column& c, double* zr_lanes, double* zi_lanes, double* test_lanes,
                    double* doubt_lanes) {
            doubt_lanes[lane] = 0.0;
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
            alignas(64) double r[kLanes], i[kLanes], n[kLanes], d[kLanes];
            for (int lane = 0; lane < kLanes; ++lane) {
                r[lane] = i[lane] = n[lane] = 0.0;
                refill(lane, c, r, i, n, d);
            }
            zr = W::load(r);
            zi = W::load(i);
            tests = W::load(n);
            doubt = W::load(d);
        }

        // The colour of the lane's start value after `tests` tests, from the
        // hits on the three roots (one bit per lane); a doubtful lane's colour
        // comes from the straightforward iteration.
        uint32_t colour_of(const Column& c, int lane, double tests, const int* hits, int doubtful) const {
            const int bit = 1 << lane;
            if (doubtful & bit) return newton_iterate(c.x, c.ys[row[lane]]).colour;
            for (int root = 0; root < 3; ++root)
                if (hits[root] & bit) return c.shades->colour[root][static_cast<int>(tests)];
            return 0;
        }

        // One test and one step on every lane.
        __attribute__((always_inline)) void advance(Column& c) {
            const D one = W::set1(1.0), two = W::set1(2.0), three = W::set1(3.0);
            tests = W::add(tests, one);
            const D a = W::add(one, zr);
            const D d1 = W::add(W::mul(a, a), W::mul(zi, zi));
            const D b = W::add(W::set1(-0.5), zr);
            const D b2 = W::mul(b, b);
            const D g = W::add(W::set1(kRootImag), zi);
            const D d2 = W::add(b2, W::mul(g, g));
            const D h = W::add(W::set1(-kRootImag), zi);
            const D d3 = W::add(b2, W::mul(h, h));
            // Not >= the threshold: a distance that is not a number is a hit.
            const D threshold = W::set1(kThreshold);
            const D hit1 = W::nge(d1, threshold);
            const D hit2 = W::nge(d2, threshold);
            const D hit3 = W::nge(d3, threshold);
            const D last = W::ge(tests, W::set1(kShadeTests));
            const int done = W::mask(W::bit_or(W::bit_or(hit1, hit2), W::bit_or(hit3, last))) & live;
            // At most one distance can be near the threshold: the roots are
            // far apart.
            const D nearest = W::min(d1, W::min(d2, d3));
            doubt = W::bit_or(doubt, W::bit_and(W::ge(nearest, W::set1(kThreshold * (1 - 0x1p-12))),
                                                W::le(nearest, W::set1(kThreshold * (1 + 0x1p-12)))));

            // The step, from the iterate before it.
            const D zr2 = W::mul(zr, zr);
            const D zi2 = W::mul(zi, zi);
            const D cross = W::mul(W::mul(W::mul(zr2, zi), zi), two);
            const D denominator =
                W::mul(W::add(W::add(fourth_power(zr), cross), fourth_power(zi)), three);
            const D zr_next = W::add(W::div(W::bit_xor(W::sub(zr2, zi2), W::set1(-0.0)), denominator),
                                     third_of(W::mul(two, zr)));
            const D zi_next =
                W::add(W::div(W::mul(W::mul(zi, zr), two), denominator), third_of(W::mul(two, zi)));
            const int scalar = ~W::mask(W::bit_and(in_range(zr), in_range(zi))) & live & ~done;

            if ((done | scalar) == 0) {
                zr = zr_next;
                zi = zi_next;
                return;
            }
            if (scalar == 0) {
                // Lanes that found their root take the next start values;
                // the others keep their step. No vector goes through memory
                // lane by lane.
                alignas(64) double n[kLanes], fresh[kLanes] = {};
                W::store(n, tests);
                const int hits[3] = {W::mask(hit1), W::mask(hit2), W::mask(hit3)};
                const int doubtful = W::mask(doubt);
                for (int lane = 0; lane < kLanes; ++lane) {
                    const int bit = 1 << lane;
                    if (!(done & bit)) continue;
                    c.colours[row[lane]] = colour_of(c, lane, n[lane], hits, doubtful);
                    if (c.next < c.count) {
                        fresh[lane] = c.ys[c.next];
                        row[lane] = c.next++;
                    } else {
                        row[lane] = -1;
                        live &= ~bit;
                    }
                }
                const D taken = W::lanes(done);
                zr = W::select(taken, W::set1(c.x), zr_next);
                zi = W::select(taken, W::gather(fresh), zi_next);
                tests = W::and_not(taken, tests);
                doubt = W::and_not(taken, doubt);
                return;
            }
            alignas(64) double r[kLanes], i[kLanes], n[kLanes], r_old[kLanes], i_old[kLanes], d[kLanes];
            W::store(r_old, zr);
            W::store(i_old, zi);
            W::store(r, zr_next);
            W::store(i, zi_next);
            W::store(n, tests);
            W::store(d, doubt);
            const int hits[3] = {W::mask(hit1), W::mask(hit2), W::mask(hit3)};
            const int doubtful = W::mask(doubt);
            for (int lane = 0; lane < kLanes; ++lane) {
                const int bit = 1 << lane;
                if (scalar & bit) {
                    r[lane] = r_old[lane];
                    i[lane] = i_old[lane];
                    newton_step(r[lane], i[lane]);
                }
                if (!(done & bit)) continue;
                c.colours[row[lane]] = colour_of(c, lane, n[lane], hits, doubtful);
                refill(lane, c, r, i, n, d);
            }
            zr = W::load(r);
            zi = W::load(i);
            tests = W::load(n);
            doubt = W::load(d);
        }
    };

    static void column(double x, const double* ys, int count, uint32_t* colours, const ShadeTable& shades) {
        Column c{x, ys, count, 0, colours, &shades};
        // Independent groups, so that one's long chain of dependent
        // operations overlaps the others'.
        Group groups[W::kGroups];
        for (Group& g : groups) g.start(c);
        for (;;) {
            int live = 0;
            for (Group& g : groups) {
                if (g.live) g.advance(c);
                live |= g.live;
            }
            if (!live) break;
        }
    }
};

}  // namespace
}  // namespace demo
