// Reads a fuzzer's bytes as a program of calls: small choices, integers and
// floats biased towards the values that break code (limits, markers, NaN),
// and runs of raw bytes. Past the end every read gives zero, so any input is
// a complete program.
#pragma once
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <span>
#include <vector>
#include "support/hostile.h"

namespace vqfuzz {

class Input {
public:
    Input(const uint8_t* data, size_t size) : data_(data), size_(size) {}

    bool empty() const { return pos_ >= size_; }
    size_t left() const { return size_ - pos_; }

    uint8_t byte() { return pos_ < size_ ? data_[pos_++] : 0; }
    uint16_t u16() { return static_cast<uint16_t>(byte() | byte() << 8); }
    uint32_t u32() { return u16() | static_cast<uint32_t>(u16()) << 16; }
    bool flag() { return byte() & 1; }
    // 0 ... n - 1 (n in 1 ... 256).
    int below(int n) { return byte() % n; }
    template <typename T, size_t N>
    const T& pick(const T (&table)[N]) {
        return table[byte() % N];
    }
    template <typename T>
    const T& pick(std::span<const T> table) {
        return table[byte() % table.size()];
    }

    // Small values most of the time, a hostile one or any 32 bits otherwise.
    int integer(int small_bound = 256) {
        switch (byte() & 3) {
            case 0: return pick(vqtest::hostile_ints());
            case 3: return static_cast<int>(u32());
            default: return static_cast<int>(u16() % static_cast<unsigned>(small_bound));
        }
    }
    // Signed small values around zero, or hostile ones.
    int coordinate(int reach = 1024) {
        switch (byte() & 3) {
            case 0: return pick(vqtest::hostile_ints());
            case 3: return static_cast<int>(u32());
            default: return static_cast<int>(u16() % static_cast<unsigned>(2 * reach)) - reach;
        }
    }
    // Any negative int, INT_MIN among them.
    int negative() { return static_cast<int>(u32() | 0x80000000u); }
    float real() {
        switch (byte() & 3) {
            case 0: return pick(vqtest::hostile_floats());
            case 3: {
                const uint32_t b = u32();
                float f;
                std::memcpy(&f, &b, sizeof f);
                return f;
            }
            default: return static_cast<float>(static_cast<int16_t>(u16())) / 4.0f;
        }
    }
    uint32_t color() {
        switch (byte() & 3) {
            case 0: return pick(vqtest::hostile_colors());
            case 1: return byte();
            default: return u32();
        }
    }
    // Up to max bytes of the input as they stand.
    std::span<const uint8_t> bytes(size_t max) {
        size_t n = byte();
        if (n > max) n = max;
        if (n > left()) n = left();
        std::span<const uint8_t> s(data_ + pos_, n);
        pos_ += n;
        return s;
    }

    // Up to max - 1 16-bit characters, mostly below 256.
    std::vector<uint16_t> wide(int max) {
        std::vector<uint16_t> units(static_cast<size_t>(below(max)));
        for (uint16_t& u : units) u = flag() ? byte() : u16();
        return units;
    }

private:
    const uint8_t* data_;
    size_t size_;
    size_t pos_ = 0;
};

// Stops the run with a message the fuzzer reports as a crash.
[[noreturn]] inline void fail(const char* what) {
    __builtin_printf("check failed: %s\n", what);
    std::abort();
}

}  // namespace vqfuzz
