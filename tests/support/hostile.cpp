/*
 * Supplies the extreme int, float and colour tables behind the hostile_* accessors, the
 * half-away-from-zero rounding used for pixel coordinates, guarded memory for catching writes
 * outside their bounds, and a deterministic generator. GuardedBlock fills its bytes and guards
 * from a position-based pattern and snapshots them. GuardedImage writes an image header into such
 * a block and snapshots again, so later checks compare against the state at construction or at the
 * last keep. Rng mixes table values, small values and raw bits.
 */
#include "support/hostile.h"
#include <cfloat>
#include <climits>
#include <cmath>
#include <cstring>
#include <limits>

namespace vqtest {
namespace {

constexpr int kInts[] = {
    INT_MIN, INT_MIN + 1, static_cast<int>(0xFFFF0000u), -65535, -8192, -257, -256, -2, -1, 0,
    1,       2,           3,                             7,      8,     15,   16,   255, 256, 8191,
    8192,    32767,       32768,                         65535,  65536, 0x7FFF0000, INT_MAX - 1,
    INT_MAX,
};

const float kFloats[] = {
    0.0f,           -0.0f,          0.49f,          -0.49f,         0.5f,
    -0.5f,          1e-45f,         -1e-45f,        FLT_MIN,        1.0f,
    -1.0f,          319.5f,         639.5f,         65535.5f,       1e9f,
    1073741760.0f,  1073741824.0f,  -1073741824.0f, 1073741888.0f,  2147483520.0f,
    -2147483520.0f, 2147483648.0f,  -2147483648.0f, 4294967296.0f,  1e30f,
    -1e30f,         FLT_MAX,        -FLT_MAX,
    std::numeric_limits<float>::infinity(),
    -std::numeric_limits<float>::infinity(),
    std::numeric_limits<float>::quiet_NaN(),
    -std::numeric_limits<float>::quiet_NaN(),
};

constexpr uint32_t kColors[] = {0,          1,          15,         0xFF,       0x100,
                                0xF81F,     0xFFFF,     0xFF00FF,   0xFEFF00FF, 0x80000000,
                                0x7FFFFFFF, 0xFFFFFFFF};

// Byte i is (i*131+7) mod 256, e.g. 7, 138, 13, so a byte moved to another position no longer
// matches.
uint8_t pattern(size_t i) { return static_cast<uint8_t>(i * 131 + 7); }

}  // namespace

std::span<const int> hostile_ints() { return kInts; }
std::span<const float> hostile_floats() { return kFloats; }
std::span<const uint32_t> hostile_colors() { return kColors; }

bool round_coordinate(float v, double* out) {
    // Infinities and NaNs have no rounded value: false is returned and *out is not written.
    if (!std::isfinite(v)) return false;
    const double d = v;
    *out = d > 0 ? std::trunc(d + 0.5) : std::trunc(d - 0.5);
    return true;
}

// The vector holds kGuard bytes on each side of the usable size; kept_ starts as a copy, so
// untouched() holds until something writes.
GuardedBlock::GuardedBlock(size_t size) : size_(size), bytes_(size + 2 * kGuard) {
    for (size_t i = 0; i < bytes_.size(); ++i) bytes_[i] = pattern(i);
    kept_ = bytes_;
}

bool GuardedBlock::intact() const {
    // Only the guards are checked against the pattern, so writes inside the block do not break
    // intact().
    for (size_t i = 0; i < kGuard; ++i)
        if (bytes_[i] != pattern(i)) return false;
    for (size_t i = kGuard + size_; i < bytes_.size(); ++i)
        if (bytes_[i] != pattern(i)) return false;
    return true;
}

bool GuardedBlock::untouched_outside(size_t offset, size_t length) const {
    for (size_t i = 0; i < bytes_.size(); ++i) {
        // The allowed range is shifted by kGuard into bytes_; every other byte, guards included,
        // must match the last keep.
        if (i >= kGuard + offset && i < kGuard + offset + length) continue;
        if (bytes_[i] != kept_[i]) return false;
    }
    return true;
}

bool GuardedImage::untouched_but(int x, int y, int bpp) const {
    // Pixels are row-major with width_ per row after the 4 header bytes, e.g. (2, 1) in a width-10
    // image of 2-byte pixels is block bytes 28 and 29.
    const size_t pixel = static_cast<size_t>(y) * static_cast<size_t>(width_) + static_cast<size_t>(x);
    return block_.untouched_outside(4 + pixel * static_cast<size_t>(bpp), static_cast<size_t>(bpp));
}

GuardedImage::GuardedImage(int width, int height, int bpp_field, int room_bpp)
    : width_(width),
      height_(height),
      block_(4 + static_cast<size_t>(width) * static_cast<size_t>(height) *
                     static_cast<size_t>(room_bpp)) {
    vq::ImageHeader header;
    // Width fills the upper 13 bits and the pixel-size field the low 3, so only widths 0-8191
    // survive the 16-bit field.
    header.bpp_and_width = static_cast<uint16_t>((width << 3) | (bpp_field & 7));
    header.image_height = static_cast<uint16_t>(height);
    std::memcpy(block_.data(), &header, sizeof header);
    // Snapshot taken after the header is written, so untouched() compares against header plus
    // pattern.
    block_.keep();
}

uint64_t Rng::next() {
    // Advances the state by a fixed odd constant, then mixes it with xor-shifts and multiplies;
    // one seed always yields the same sequence.
    uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}

int Rng::any_int() {
    // Half the draws come from the hostile table, a quarter lie in -1024 to 1023, a quarter are
    // arbitrary 32-bit values.
    switch (below(4)) {
        case 0:
        case 1:
            return kInts[below(std::size(kInts))];
        case 2:
            return static_cast<int>(below(2048)) - 1024;
        default:
            return static_cast<int>(bits());
    }
}

float Rng::any_float() {
    // A quarter come from the table, half are multiples of 0.5 from -500 to 1499.5, and a quarter
    // reinterpret random bits, which can give NaNs, infinities or denormals.
    switch (below(4)) {
        case 0:
            return kFloats[below(std::size(kFloats))];
        case 1:
        case 2:
            return static_cast<float>(static_cast<int>(below(4000)) - 1000) / 2.0f;
        default: {
            const uint32_t b = bits();
            float f;
            std::memcpy(&f, &b, sizeof f);
            return f;
        }
    }
}

}  // namespace vqtest
