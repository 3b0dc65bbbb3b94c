// Per-depth pixel routines and the byte fill and copy, chosen once per set-up.
#include <cstring>
#include "graphics/pixels/byte_routines.h"
#include "graphics/pixels/pixel_routines.h"
#include "graphics/screen_state.h"
#include "runtime/platform.h"

namespace vq {

namespace {

// --- the plain set: the reference for every vector set ----------------------

void* plain_fill16(void* destination, uint32_t value, size_t count) {
    // Each 2-byte store goes through memcpy, so an odd destination address is allowed; a count of
    // 0 stores nothing and still returns destination. The vector fill16 routines must produce
    // these same bytes.
    const auto v = static_cast<uint16_t>(value);
    auto* d = static_cast<uint8_t*>(destination);
    for (size_t i = 0; i < count; ++i) std::memcpy(d + 2 * i, &v, 2);
    return destination;
}

void* plain_fill32(void* destination, uint32_t value, size_t count) {
    auto* d = static_cast<uint8_t*>(destination);
    for (size_t i = 0; i < count; ++i) std::memcpy(d + 4 * i, &value, 4);
    return destination;
}

// memset and memcpy serve directly as the plain fill and copy; always_supported guarantees that
// choose_family has at least one entry that runs.
const ByteFamily plain = {{"plain", simd::always_supported}, std::memset, std::memcpy, plain_fill16, plain_fill32};

// Starts at the plain family, so fill_pixels16 and fill_pixels32 work even before
// select_pixel_routines has run.
const ByteFamily* routines = &plain;

// --- per-depth routines --------------------------------------------------------

void put_pixel8(int x, int y, uint32_t value) {
    // No bounds check: the caller must already have clipped x and y against the current target's
    // line table.
    screen_context->lines[y][x] = static_cast<uint8_t>(value);
}
void put_pixel16(int x, int y, uint32_t value) {
    const auto v = static_cast<uint16_t>(value);
    // x is widened before the multiply, so the byte offset is computed in pointer-sized arithmetic
    // rather than in int.
    std::memcpy(screen_context->lines[y] + 2 * static_cast<ptrdiff_t>(x), &v, 2);
}
void put_pixel32(int x, int y, uint32_t value) {
    std::memcpy(screen_context->lines[y] + 4 * static_cast<ptrdiff_t>(x), &value, 4);
}

void* fill_pixels8(void* destination, uint32_t value, size_t count) {
    // Only the low byte is used: a value of 0x1234 fills with 0x34.
    return byte_fill(destination, static_cast<int>(value & 0xFF), count);
}
void* fill_pixels16(void* destination, uint32_t value, size_t count) {
    return routines->fill16(destination, value, count);
}
void* fill_pixels32(void* destination, uint32_t value, size_t count) {
    return routines->fill32(destination, value, count);
}

void copy_pixels8(void* destination, const void* source, size_t count) {
    byte_copy(destination, source, count);
}
void copy_pixels16(void* destination, const void* source, size_t count) {
    // count is in pixels and byte_copy takes bytes: 10 pixels at 16 bits are 20 bytes.
    byte_copy(destination, source, 2 * count);
}
void copy_pixels32(void* destination, const void* source, size_t count) {
    byte_copy(destination, source, 4 * count);
}

}  // namespace

// Until select_pixel_routines runs, the 8-bit routines and the library fill and copy are in place.
void (*put_pixel)(int x, int y, uint32_t value) = put_pixel8;
void* (*fill_pixels)(void* destination, uint32_t value, size_t count) = fill_pixels8;
void (*copy_pixels)(void* destination, const void* source, size_t count) = copy_pixels8;
void* (*byte_fill)(void* destination, int value, size_t count) = std::memset;
void* (*byte_copy)(void* destination, const void* source, size_t count) = std::memcpy;

const ByteFamily& plain_byte_family() { return plain; }

const ByteFamily& chosen_byte_family() {
    // As a function-local static, this is chosen only on the first call. Families absent from the
    // build arrive as null, and plain comes last as the fallback.
    static const ByteFamily chosen =
        simd::choose_family({avx2_byte_family(), sse2_byte_family(), mmx_byte_family(), &plain});
    return chosen;
}

void select_pixel_routines(ScreenContext* s) {
    // The byte routines are set before the depth switch because fill_pixels8 and every copy_pixels
    // go through byte_fill and byte_copy.
    routines = &chosen_byte_family();
    byte_fill = routines->fill;
    byte_copy = routines->copy;
    // kFlagMmx follows the processor, independent of which family was chosen.
    if (platform::cpu_has_mmx())
        s->flags |= kFlagMmx;
    else
        s->flags &= ~kFlagMmx;
    switch (s->bytes_per_pixel) {
    case 2:
        put_pixel = put_pixel16;
        fill_pixels = fill_pixels16;
        copy_pixels = copy_pixels16;
        break;
    case 4:
        put_pixel = put_pixel32;
        fill_pixels = fill_pixels32;
        copy_pixels = copy_pixels32;
        break;
    // Any bytes_per_pixel other than 2 or 4 gets the 8-bit set.
    default:
        put_pixel = put_pixel8;
        fill_pixels = fill_pixels8;
        copy_pixels = copy_pixels8;
        break;
    }
}

}  // namespace vq
