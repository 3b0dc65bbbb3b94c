// Drawing core: the byte routines of each instruction set against memset,
// memcpy and pixman's fill and blit, clearing a page, flipping pages, and
// plotting points.
#include <benchmark/benchmark.h>
#include <pixman.h>
#include <cstdlib>
#include <cstring>
#include <vector>
#include "graphics/pixels/byte_routines.h"
#include "vq/vq.h"

namespace {

using namespace vq;

// The index must be 0 to 3, the range sizes() registers, because the array has exactly four
// entries.
const ByteFamily* set_at(int64_t i) {
    const ByteFamily* sets[] = {&plain_byte_family(), sse2_byte_family(), avx2_byte_family(),
                                mmx_byte_family()};
    return sets[i];
}

// Arguments: set (0 plain = memset/memcpy, 1 sse2, 2 avx2, 3 mmx), bytes.
void BM_ByteFill(benchmark::State& state) {
    const ByteFamily* set = set_at(state.range(0));
    // This guards runs named explicitly by argument; sizes() already leaves out families the
    // processor cannot run.
    if (!simd::family_runs(set)) return state.SkipWithError("not on this processor");
    state.SetLabel(set->name);
    // Starting at data() + 1 makes the start address odd, so the unaligned head is measured. The
    // 64 spare bytes keep every write inside the buffer.
    std::vector<uint8_t> buffer(static_cast<size_t>(state.range(1)) + 64);
    for (auto _ : state) {
        set->fill(buffer.data() + 1, 0x5A, static_cast<size_t>(state.range(1)));
        benchmark::ClobberMemory();
    }
    // SetBytesProcessed makes the library report bytes per second for each size.
    state.SetBytesProcessed(state.iterations() * state.range(1));
}

void BM_ByteCopy(benchmark::State& state) {
    const ByteFamily* set = set_at(state.range(0));
    if (!simd::family_runs(set)) return state.SkipWithError("not on this processor");
    state.SetLabel(set->name);
    // The destination starts at +3 and the source at +1, so the two are misaligned by different
    // amounts and cannot both be brought into alignment.
    std::vector<uint8_t> from(static_cast<size_t>(state.range(1)) + 64, 7), to(from.size());
    for (auto _ : state) {
        set->copy(to.data() + 3, from.data() + 1, static_cast<size_t>(state.range(1)));
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * state.range(1));
}

void BM_Fill32(benchmark::State& state) {
    const ByteFamily* set = set_at(state.range(0));
    if (!simd::family_runs(set)) return state.SkipWithError("not on this processor");
    state.SetLabel(set->name);
    // The byte size becomes a count of 32-bit words. For example, 2560 bytes give 640 words, one
    // row.
    const size_t count = static_cast<size_t>(state.range(1)) / 4;
    std::vector<uint32_t> buffer(count + 16);
    for (auto _ : state) {
        set->fill32(buffer.data(), 0x00A0B0C0, count);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * state.range(1));
}

// Registers each runnable set with 64 bytes, 2560 bytes (one 640-pixel 32-bit row) and 1,228,800
// bytes (a whole 640x480x32 page).
void sizes(benchmark::internal::Benchmark* b) {
    for (int set = 0; set < 4; ++set)
        if (simd::family_runs(set_at(set)))
                    for (int bytes : {64, 2560, 1228800}) b->Args({set, bytes});
}
BENCHMARK(BM_ByteFill)->Apply(sizes);
BENCHMARK(BM_ByteCopy)->Apply(sizes);
BENCHMARK(BM_Fill32)->Apply(sizes);

// Baseline: pixman filling a 640 x 480 x 32 surface with one colour.
void BM_PixmanFill640x480(benchmark::State& state) {
    std::vector<uint32_t> pixels(640 * 480);
    for (auto _ : state) {
        // pixman's stride is counted in 32-bit words, so 640 is one row of 640 pixels.
        pixman_fill(pixels.data(), 640, 32, 0, 0, 640, 480, 0x00A0B0C0);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * 640 * 480 * 4);
}
BENCHMARK(BM_PixmanFill640x480);

// Baseline: pixman copying a 640 x 480 x 32 surface.
void BM_PixmanBlit640x480(benchmark::State& state) {
    std::vector<uint32_t> from(640 * 480, 1), to(640 * 480);
    for (auto _ : state) {
        // Both strides are 640 words and both sides are 32 bpp, so this copies the whole surface
        // at the same position.
        pixman_blt(from.data(), to.data(), 640, 640, 32, 32, 0, 0, 0, 0, 640, 480);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * 640 * 480 * 4);
}
BENCHMARK(BM_PixmanBlit640x480);

// The demo's per-frame clear: the whole 640 x 480 x 32 work page.
void BM_ClearScreen640x480(benchmark::State& state) {
    set_screen_mode(18, 32, 3, -1, 0);
    // Page 2 becomes the work page and page 1 the shown one, so clear_screen writes the hidden
    // page.
    set_pages(2, 1);
    for (auto _ : state) {
        clear_screen(0);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * 640 * 480 * 4);
    set_screen_mode(0, 0, 0, 0, 0);
}
BENCHMARK(BM_ClearScreen640x480);

// A page flip touches no pixels: one pointer and the dirty flags.
void BM_PageFlip(benchmark::State& state) {
    set_screen_mode(18, 32, 3, -1, 0);
    int page = 1;
    for (auto _ : state) {
        // 3 - page alternates between 1 and 2: set_pages(2, 1), then set_pages(1, 2), so each call
        // swaps the work and shown pages.
        set_pages(3 - page, page);
        page = 3 - page;
    }
    set_screen_mode(0, 0, 0, 0, 0);
}
BENCHMARK(BM_PageFlip);

// One lock round trip per point.
void BM_PlotPoint(benchmark::State& state) {
    set_screen_mode(18, 32, 1, -1, 0);
    float x = 0;
    for (auto _ : state) {
        plot_point(nullptr, x, 100.0f, 0x00FF8040, 0, 0);
        // x runs from 0 to 639 and then wraps to 0, so every point stays on the 640-pixel row at y
        // = 100.
        x = x < 639 ? x + 1 : 0;
    }
    state.SetItemsProcessed(state.iterations());
    set_screen_mode(0, 0, 0, 0, 0);
}
BENCHMARK(BM_PlotPoint);

}  // namespace

BENCHMARK_MAIN();
