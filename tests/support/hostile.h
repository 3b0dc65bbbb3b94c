// Hostile arguments for the robustness tests: tables of extreme integers,
// floats and colours, memory blocks with guard bytes around them, and a small
// deterministic random generator.
#pragma once
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>
#include "vq/graphics.h"

namespace vqtest {

// INT_MIN, INT_MAX, -1, 0, the omitted-argument marker, powers of two and
// the limits of the image header fields, with their neighbours.
std::span<const int> hostile_ints();
// Zeros, halves, denormals, values near 2^30 and 2^31 after rounding, 1e30,
// the float limits, infinities and NaNs.
std::span<const float> hostile_floats();
// Colours in the caller's notation, the omitted-colour marker among them.
std::span<const uint32_t> hostile_colors();

// Rounds half away from zero in double, as pixel coordinates are rounded;
// false when the value is not finite.
bool round_coordinate(float v, double* out);

// A block of `size` bytes with guard bytes on both sides. The block and the
// guards start from a fixed pattern; `intact` tells whether the guards still
// hold it, `untouched` whether nothing at all changed since the last `keep`.
class GuardedBlock {
public:
    explicit GuardedBlock(size_t size);
    uint8_t* data() { return bytes_.data() + kGuard; }
    const uint8_t* data() const { return bytes_.data() + kGuard; }
    size_t size() const { return size_; }
    bool intact() const;
    bool untouched() const { return bytes_ == kept_; }
    // Nothing changed outside bytes [offset, offset + length) of the block.
    bool untouched_outside(size_t offset, size_t length) const;
    void keep() { kept_ = bytes_; }

private:
    static constexpr size_t kGuard = 64;
    size_t size_;
    std::vector<uint8_t> bytes_;
    std::vector<uint8_t> kept_;
};

// An image in a guarded block: the header holds width, height and the
// pixel-size field as given (width 0-8191, field 0-7); the pixels have room
// for width x height pixels of room_bpp bytes, the size the drawing
// operations use for the open screen.
class GuardedImage {
public:
    GuardedImage(int width, int height, int bpp_field, int room_bpp);
    vq::ImageHeader* get() { return reinterpret_cast<vq::ImageHeader*>(block_.data()); }
    int width() const { return width_; }
    int height() const { return height_; }
    bool intact() const { return block_.intact(); }
    bool untouched() const { return block_.untouched(); }
    // Nothing changed but the pixel (x, y) of `bpp` bytes.
    bool untouched_but(int x, int y, int bpp) const;
    void keep() { block_.keep(); }

private:
    int width_, height_;
    GuardedBlock block_;
};

// splitmix64: the same sequence on every platform and compiler.
class Rng {
public:
    explicit Rng(uint64_t seed) : state_(seed) {}
    uint64_t next();
    uint32_t bits() { return static_cast<uint32_t>(next() >> 32); }
    // 0 ... n - 1 (n > 0).
    uint32_t below(uint32_t n) { return static_cast<uint32_t>((next() >> 32) % n); }
    // An int: a hostile value, a small one or any 32 bits.
    int any_int();
    // A float: a hostile value, a coordinate near the screen or any 32 bits.
    float any_float();

private:
    uint64_t state_;
};

}  // namespace vqtest
