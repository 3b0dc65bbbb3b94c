// The decoder of the built-in fonts and palettes, fed with any code stream
// and any output size. The output buffer is exactly as large as promised, so
// the sanitizer sees any write past it.
#include <cstdint>
#include <cstdlib>
#include <vector>
#include "fuzz/fuzz_input.h"
#include "graphics/builtin_data.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 2) return 0;
    // The first two bytes choose the capacity: up to the real data's size and
    // a little beyond, so both "too small" and "room to spare" are reached.
    const size_t capacity = (data[0] | data[1] << 8) % (vq::kBuiltinSize + 64);
    data += 2;
    size -= 2;
    // Exact-size copies: a read or write one past either end is a report.
    std::vector<uint8_t> in(data, data + size);
    uint8_t* out = static_cast<uint8_t*>(std::malloc(capacity ? capacity : 1));
    size_t out_size = 12345;
    const int result = vq::decode_builtin_block(in.empty() ? nullptr : in.data(), in.size(), out, capacity,
                                                &out_size);
    if (result != 0 && result != -1) vqfuzz::fail("result is neither 0 nor -1");
    if (result == 0 && (out_size > capacity || out_size == 0)) vqfuzz::fail("decoded size outside the buffer");
    if (result == -1 && out_size != 0) vqfuzz::fail("a failed decode reports a size");
    std::free(out);
    return 0;
}
