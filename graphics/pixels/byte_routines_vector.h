// Byte fill, byte copy and pattern fills written once over an instruction-set
// wrapper V (graphics/simd/): V::V, kBytes, set8/16/32, load, store,
// store_aligned and finish (run before returning). Included only by the files
// compiled for one instruction set (pixels_sse2, pixels_avx2, pixels_mmx),
// after their wrapper. Everything lives in an unnamed namespace: each
// including file gets its own copies, compiled for its own instruction set.
#pragma once
#include <cstddef>
#include <cstdint>
#include <cstring>
#include "graphics/pixels/byte_routines.h"

namespace vq {
namespace {

// Stores `v` (a pattern repeating every kPeriod bytes, phase 0 at d) over
// `bytes` bytes from d; bytes >= V::kBytes and a multiple of kPeriod.
template <class V, size_t kPeriod>
void store_pattern(uint8_t* d, typename V::V v, size_t bytes) {
    constexpr size_t k = V::kBytes;
    V::store(d, v);
    const size_t misalign = reinterpret_cast<uintptr_t>(d) % k;
    // Aligned stores keep the phase only when d itself is kPeriod-aligned.
    if (reinterpret_cast<uintptr_t>(d) % kPeriod == 0) {
        size_t off = k - misalign;
        for (; off + 4 * k <= bytes; off += 4 * k) {
            V::store_aligned(d + off, v);
            V::store_aligned(d + off + k, v);
            V::store_aligned(d + off + 2 * k, v);
            V::store_aligned(d + off + 3 * k, v);
        }
        for (; off + k <= bytes; off += k) V::store_aligned(d + off, v);
    } else {
        for (size_t off = k; off + k <= bytes; off += k) V::store(d + off, v);
    }
    V::store(d + bytes - k, v);
}

template <class V>
void* fill_bytes(void* destination, int value, size_t count) {
    auto* d = static_cast<uint8_t*>(destination);
    const auto b = static_cast<uint8_t>(value);
    if (count < V::kBytes) {
        for (size_t i = 0; i < count; ++i) d[i] = b;
        return destination;
    }
    store_pattern<V, 1>(d, V::set8(b), count);
    V::finish();
    return destination;
}

template <class V>
void* fill_words(void* destination, uint32_t value, size_t count) {
    auto* d = static_cast<uint8_t*>(destination);
    const auto w = static_cast<uint16_t>(value);
    if (2 * count < V::kBytes) {
        for (size_t i = 0; i < count; ++i) std::memcpy(d + 2 * i, &w, 2);
        return destination;
    }
    store_pattern<V, 2>(d, V::set16(w), 2 * count);
    V::finish();
    return destination;
}

template <class V>
void* fill_dwords(void* destination, uint32_t value, size_t count) {
    auto* d = static_cast<uint8_t*>(destination);
    if (4 * count < V::kBytes) {
        for (size_t i = 0; i < count; ++i) std::memcpy(d + 4 * i, &value, 4);
        return destination;
    }
    store_pattern<V, 4>(d, V::set32(value), 4 * count);
    V::finish();
    return destination;
}

// Non-overlapping copy: unaligned head and tail, aligned stores between.
template <class V>
void* copy_bytes(void* destination, const void* source, size_t count) {
    constexpr size_t k = V::kBytes;
    auto* d = static_cast<uint8_t*>(destination);
    const auto* s = static_cast<const uint8_t*>(source);
    if (count < k) {
        for (size_t i = 0; i < count; ++i) d[i] = s[i];
        return destination;
    }
    V::store(d, V::load(s));
    size_t off = k - reinterpret_cast<uintptr_t>(d) % k;
    for (; off + 4 * k <= count; off += 4 * k) {
        const auto a = V::load(s + off), b = V::load(s + off + k), c = V::load(s + off + 2 * k),
                   e = V::load(s + off + 3 * k);
        V::store_aligned(d + off, a);
        V::store_aligned(d + off + k, b);
        V::store_aligned(d + off + 2 * k, c);
        V::store_aligned(d + off + 3 * k, e);
    }
    for (; off + k <= count; off += k) V::store_aligned(d + off, V::load(s + off));
    V::store(d + count - k, V::load(s + count - k));
    V::finish();
    return destination;
}

template <class V>
constexpr ByteFamily make_byte_family(const char* name, bool (*supported)()) {
    return {{name, supported}, fill_bytes<V>, copy_bytes<V>, fill_words<V>, fill_dwords<V>};
}

}  // namespace
}  // namespace vq
