// Vector bodies of the blend routines, written once over an instruction-set
// wrapper I of graphics/simd/ (16 or 32 bytes per step). Included only by the
// vector files, inside their unnamed namespace, after blend.h and their
// wrapper.
//
// Each row runs whole vectors first and finishes its last pixels with the
// pixel helpers of blend.h, so every byte equals the plain routine's.

template <class I>
struct VectorBlend {
    using V = typename I::V;
    static constexpr int N = I::kBytes;

    template <typename Row>
    static inline void each_row(const uint8_t* s, uint8_t* d, int w, int h, int sp, Row row) {
        const std::ptrdiff_t dp = blend_target_pitch();
        for (; h > 0; --h, s += sp, d += dp) row(s, d, w);
    }

    // Keeps d where mask is set, else takes v.
    static inline V select_keep(V mask, V d, V v) { return I::select(mask, d, v); }

    // --- runs of bytes ---------------------------------------------------
    struct InvertOp {
        static V vec(V s, V) { return I::bit_xor(s, I::ones()); }
        static uint8_t byte(uint8_t s, uint8_t) { return static_cast<uint8_t>(~s); }
    };
    struct AndOp {
        static V vec(V s, V d) { return I::bit_and(s, d); }
        static uint8_t byte(uint8_t s, uint8_t d) { return s & d; }
    };
    struct OrOp {
        static V vec(V s, V d) { return I::bit_or(s, d); }
        static uint8_t byte(uint8_t s, uint8_t d) { return s | d; }
    };
    struct XorOp {
        static V vec(V s, V d) { return I::bit_xor(s, d); }
        static uint8_t byte(uint8_t s, uint8_t d) { return s ^ d; }
    };

    template <class Op>
    static inline void run(const uint8_t* s, uint8_t* d, int n) {
        int i = 0;
        for (; i + 4 * N <= n; i += 4 * N) {
            const V s0 = I::load(s + i), s1 = I::load(s + i + N), s2 = I::load(s + i + 2 * N),
                    s3 = I::load(s + i + 3 * N);
            const V d0 = I::load(d + i), d1 = I::load(d + i + N), d2 = I::load(d + i + 2 * N),
                    d3 = I::load(d + i + 3 * N);
            I::store(d + i, Op::vec(s0, d0));
            I::store(d + i + N, Op::vec(s1, d1));
            I::store(d + i + 2 * N, Op::vec(s2, d2));
            I::store(d + i + 3 * N, Op::vec(s3, d3));
        }
        for (; i + N <= n; i += N) I::store(d + i, Op::vec(I::load(s + i), I::load(d + i)));
        for (; i < n; ++i) d[i] = Op::byte(s[i], d[i]);
    }

    // Rows are copied by memcpy: the system's copy is at least as fast as a
    // loop of vectors on every build, and is what a copy is measured against.
    template <int Bpp>
    static void copy(const uint8_t* s, uint8_t* d, int w, int h, int sp, int) {
        each_row(s, d, w, h, sp,
                 [](const uint8_t* s, uint8_t* d, int w) { std::memcpy(d, s, static_cast<size_t>(w) * Bpp); });
    }
    template <class Op, int Bpp>
    static void bytes(const uint8_t* s, uint8_t* d, int w, int h, int sp, int) {
        each_row(s, d, w, h, sp, [](const uint8_t* s, uint8_t* d, int w) { run<Op>(s, d, w * Bpp); });
    }

    // --- transparent copy ------------------------------------------------
    // Four vectors per step, then one, then pixel by pixel. Keep: the source
    // bits a pixel keeps; Combine(v, d): the result from the kept source
    // and the target; Pixel: one pixel.
    template <int Bpp, class Keep, class Combine, class Pixel>
    static inline void transparent_run(const uint8_t* s, uint8_t* d, int w, Keep keep, Combine combine,
                                       Pixel pixel) {
        const int n = Bpp * w;
        int i = 0;
        for (; i + 4 * N <= n; i += 4 * N) {
            const V v0 = keep(I::load(s + i)), v1 = keep(I::load(s + i + N)), v2 = keep(I::load(s + i + 2 * N)),
                    v3 = keep(I::load(s + i + 3 * N));
            const V d0 = I::load(d + i), d1 = I::load(d + i + N), d2 = I::load(d + i + 2 * N),
                    d3 = I::load(d + i + 3 * N);
            I::store(d + i, combine(v0, d0));
            I::store(d + i + N, combine(v1, d1));
            I::store(d + i + 2 * N, combine(v2, d2));
            I::store(d + i + 3 * N, combine(v3, d3));
        }
        for (; i + N <= n; i += N) I::store(d + i, combine(keep(I::load(s + i)), I::load(d + i)));
        for (; i < n; i += Bpp) pixel(s + i, d + i);
    }
    static V all_bits(V v) { return v; }
    static void transparent8(const uint8_t* s, uint8_t* d, int w, int h, int sp, int) {
        // The key is 0: a key pixel adds nothing to the target's byte.
        each_row(s, d, w, h, sp, [](const uint8_t* s, uint8_t* d, int w) {
            transparent_run<1>(
                s, d, w, all_bits, [](V v, V t) { return I::bit_or(v, I::bit_and(I::eq8(v, I::zero()), t)); },
                transparent_pixel8);
        });
    }
    static void transparent16(const uint8_t* s, uint8_t* d, int w, int h, int sp, int) {
        each_row(s, d, w, h, sp, [](const uint8_t* s, uint8_t* d, int w) {
            transparent_run<2>(
                s, d, w, all_bits,
                [](V v, V t) { return select_keep(I::eq16(v, I::set16(static_cast<uint16_t>(kKey16))), t, v); },
                transparent_pixel16);
        });
    }
    static void transparent32(const uint8_t* s, uint8_t* d, int w, int h, int sp, int) {
        each_row(s, d, w, h, sp, [](const uint8_t* s, uint8_t* d, int w) {
            transparent_run<4>(
                s, d, w, [](V v) { return I::bit_and(v, I::set32(0x00FFFFFF)); },
                [](V v, V t) { return select_keep(I::eq32(v, I::set32(kKey32)), t, v); }, transparent_pixel32);
        });
    }

    // --- 32-bit blends ---------------------------------------------------
    // Per channel d + floor((s - d) * a / 256) = (s * a + d * (256 - a)) >> 8,
    // which stays below 65281 and so fits a 16-bit lane.
    static inline V mix8(V s, V d, V wa, V wd) {
        const V lo = I::template shr16<8>(
            I::add16(I::mul16(I::widen8_lo(s), wa), I::mul16(I::widen8_lo(d), wd)));
        const V hi = I::template shr16<8>(
            I::add16(I::mul16(I::widen8_hi(s), wa), I::mul16(I::widen8_hi(d), wd)));
        return I::narrow16(lo, hi);
    }

    static void alpha_constant32(const uint8_t* s, uint8_t* d, int w, int h, int sp, int alpha) {
        const uint32_t a = alpha_weight32(alpha);
        each_row(s, d, w, h, sp, [a](const uint8_t* s, uint8_t* d, int w) {
            const V wa = I::set16(static_cast<uint16_t>(a)), wd = I::set16(static_cast<uint16_t>(256 - a));
            const V key = I::set32(kKey32), low24 = I::set32(0x00FFFFFF);
            const int n = 4 * w;
            int i = 0;
            for (; i + N <= n; i += N) {
                const V v = I::load(s + i), t = I::load(d + i);
                const V r = I::bit_and(mix8(v, t, wa, wd), low24);
                I::store(d + i, select_keep(I::eq32(I::bit_and(v, low24), key), t, r));
            }
            for (; i < n; i += 4) alpha_constant_pixel32(s + i, d + i, a);
        });
    }

    static void alpha_per_pixel32(const uint8_t* s, uint8_t* d, int w, int h, int sp, int) {
        each_row(s, d, w, h, sp, [](const uint8_t* s, uint8_t* d, int w) {
            const V c255 = I::set16(255), low24 = I::set32(0x00FFFFFF);
            const int n = 4 * w;
            int i = 0;
            for (; i + N <= n; i += N) {
                const V v = I::load(s + i), t = I::load(d + i);
                // Weight a = top + 1 on the source, 256 - a = 255 - top on the destination.
                const V tlo = I::alpha16(I::widen8_lo(v)), thi = I::alpha16(I::widen8_hi(v));
                const V lo = I::template shr16<8>(
                    I::add16(I::mul16(I::widen8_lo(v), I::add16(tlo, I::set16(1))),
                             I::mul16(I::widen8_lo(t), I::sub16(c255, tlo))));
                const V hi = I::template shr16<8>(
                    I::add16(I::mul16(I::widen8_hi(v), I::add16(thi, I::set16(1))),
                             I::mul16(I::widen8_hi(t), I::sub16(c255, thi))));
                I::store(d + i, I::bit_and(I::narrow16(lo, hi), low24));
            }
            for (; i < n; i += 4) own_alpha_pixel32(s + i, d + i);
        });
    }

    // --- 16-bit blend ----------------------------------------------------
    // Per field d + floor((s - d) * c / 32) = (s * c + d * (32 - c)) >> 5.
    static void alpha_constant16(const uint8_t* s, uint8_t* d, int w, int h, int sp, int alpha) {
        const uint32_t c = alpha_weight16(alpha);
        each_row(s, d, w, h, sp, [c](const uint8_t* s, uint8_t* d, int w) {
            const V wc = I::set16(static_cast<uint16_t>(c)), wd = I::set16(static_cast<uint16_t>(32 - c));
            const V key = I::set16(static_cast<uint16_t>(kKey16));
            const V m5 = I::set16(31), m6 = I::set16(63);
            const int n = 2 * w;
            int i = 0;
            for (; i + N <= n; i += N) {
                const V v = I::load(s + i), t = I::load(d + i);
                const V r = I::template shr16<5>(I::add16(I::mul16(I::template shr16<11>(v), wc),
                                                          I::mul16(I::template shr16<11>(t), wd)));
                const V g = I::template shr16<5>(
                    I::add16(I::mul16(I::bit_and(I::template shr16<5>(v), m6), wc),
                             I::mul16(I::bit_and(I::template shr16<5>(t), m6), wd)));
                const V b = I::template shr16<5>(I::add16(I::mul16(I::bit_and(v, m5), wc),
                                                          I::mul16(I::bit_and(t, m5), wd)));
                const V out = I::bit_or(I::bit_or(I::template shl16<11>(r), I::template shl16<5>(g)), b);
                I::store(d + i, select_keep(I::eq16(v, key), t, out));
            }
            for (; i < n; i += 2) alpha_constant_pixel16(s + i, d + i, c);
        });
    }

    static constexpr BlendFamily family(const char* name, bool (*supported)()) {
        return BlendFamily{
            {name, supported},
            {copy<1>, copy<2>, copy<4>},
            {bytes<InvertOp, 1>, bytes<InvertOp, 2>, bytes<InvertOp, 4>},
            {bytes<AndOp, 1>, bytes<AndOp, 2>, bytes<AndOp, 4>},
            {bytes<OrOp, 1>, bytes<OrOp, 2>, bytes<OrOp, 4>},
            {bytes<XorOp, 1>, bytes<XorOp, 2>, bytes<XorOp, 4>},
            {transparent8, transparent16, transparent32},
            alpha_constant16,
            alpha_constant32,
            alpha_per_pixel32,
        };
    }
};
