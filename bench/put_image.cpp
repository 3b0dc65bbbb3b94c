// put_image throughput: a 640x480 block of a 1280x960 image drawn onto a
// hidden page, per mode and depth, each against a baseline measured in the
// same run (a row-by-row memcpy of the same bytes, or pixman's OVER). A
// summary of the ratios (baseline time / put_image time) follows the figures.
#include <benchmark/benchmark.h>
#include <pixman.h>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <vector>
#include "graphics/blend/blend.h"
#include "vq/vq.h"

namespace {

using namespace vq;

// put_image is drawn at -199,-199, so the page's 640x480 window starts at source pixel (199, 199).
// row_memcpy and pixman_over read from the same offset.
constexpr int kSourceW = 1280, kSourceH = 960, kOffset = 199;
constexpr int kPageW = 640, kPageH = 480;

// Caches the depth and its source image. use_depth keeps both while the depth stays the same and a
// screen is open, and frees the old image on a change.
struct Depth {
    int depth = 0;
    ImageHeader* image = nullptr;
};
Depth current;

// An xorshift32 generator with a static state. The sequence is the same on every run, but each
// image depends on how many images were built before it.
uint32_t next_random() {
    static uint32_t state = 0x12345678;
    state ^= state << 13;
    state ^= state >> 17;
    state ^= state << 5;
    return state;
}

// Opens a 640x480 screen of the depth with three pages, draws on page 2 while
// page 1 is shown, and makes a 1280x960 source image of smooth colours with a
// sprinkling of transparent pixels.
void use_depth(int depth) {
    // Consecutive benchmarks of one depth share the screen and the image. A null current_screen()
    // forces a rebuild even at the same depth.
    if (current.depth == depth && current_screen()) return;
    set_screen_mode(18, depth, 3, 0, 0);
    set_pages(2, 1);
    std::free(current.image);
    const int bpp = depth / 8;
    auto* image = static_cast<ImageHeader*>(
        std::malloc(4 + static_cast<size_t>(kSourceW) * kSourceH * bpp));
    // Width × 8 + bytes per pixel, which must fit in 16 bits: 1280 × 8 + 4 = 10,244 at 32 bits.
    image->bpp_and_width = static_cast<uint16_t>(kSourceW * 8 + bpp);
    image->image_height = kSourceH;
    uint8_t* p = image_pixels(image);
    for (int y = 0; y < kSourceH; ++y)
        for (int x = 0; x < kSourceW; ++x, p += bpp) {
            // Bits 16 to 23 come from x, bits 8 to 15 from y and bits 0 to 7 from x + y, each
            // wrapping every 256 pixels, with a random top byte. For example, x 300 and y 10 give
            // 0x2C, 0x0A and 0x36.
            uint32_t v = (static_cast<uint32_t>(x & 255) << 16) | ((y & 255) << 8) | ((x + y) & 255) |
                         (next_random() << 24);
            // One generator draw in 16 replaces the pixel with the fixed value for its depth.
            if (next_random() % 16 == 0) v = depth == 32 ? 0x00FF00FF : depth == 16 ? 0xF81F : 0;
            // Packs the 24-bit value into 5-6-5 by keeping the top 5, 6 and 5 bits of the three
            // bytes.
            if (depth == 16) v = (v >> 8 & 0xF800) | (v >> 5 & 0x07E0) | (v >> 3 & 0x1F);
            // Copies the first bpp bytes of v. On a little-endian host these are its low-order
            // bytes.
            std::memcpy(p, &v, bpp);
        }
    current = {depth, image};
}

// Both pixels have each byte halved before the add, and masking with 0xFE clears each low bit so
// nothing shifts into the next byte. For example, bytes 0xFF and 0x01 give 0x7F + 0x00 = 0x7F.
uint32_t average_blender(uint32_t s, uint32_t d) { return ((s & 0xFEFEFEFE) >> 1) + ((d & 0xFEFEFEFE) >> 1); }

// Counts the 640x480 destination pixels each call writes, not the source size. Bytes are pixels ×
// bpp.
void count(benchmark::State& state, int bpp) {
    const int64_t pixels = static_cast<int64_t>(state.iterations()) * kPageW * kPageH;
    state.SetBytesProcessed(pixels * bpp);
    state.SetItemsProcessed(pixels);
}

// Each iteration draws the 640x480 window onto the work page. Mode, alpha and blender come from
// main's table.
void put(benchmark::State& state, int depth, int mode, int alpha, CustomBlender blender) {
    use_depth(depth);
    for (auto _ : state) {
        const int r = put_image(nullptr, -kOffset, -kOffset, current.image, kOmitted, 0, 0, 0, 0, mode,
                                alpha, blender);
        benchmark::DoNotOptimize(r);
        benchmark::ClobberMemory();
    }
    count(state, depth / 8);
}

// The same bytes moved by memcpy, row by row.
void row_memcpy(benchmark::State& state, int depth) {
    use_depth(depth);
    ScreenContext* s = current_screen();
    const int bpp = depth / 8;
    const size_t pitch = static_cast<size_t>(kSourceW) * bpp;
    const uint8_t* src = image_pixels(current.image) + kOffset * pitch + kOffset * bpp;
    // Page 2 is the page set_pages(2, 1) in use_depth made the work page.
    uint8_t* page = s->pages[2];
    for (auto _ : state) {
        for (int y = 0; y < kPageH; ++y)
            std::memcpy(page + static_cast<size_t>(y) * s->pitch, src + y * pitch, static_cast<size_t>(kPageW) * bpp);
        benchmark::ClobberMemory();
    }
    count(state, bpp);
}

// pixman's OVER of a premultiplied a8r8g8b8 source at half alpha onto the
// x8r8g8b8 page.
void pixman_over(benchmark::State& state) {
    use_depth(32);
    std::vector<uint32_t> bits(static_cast<size_t>(kSourceW) * kSourceH);
    std::memcpy(bits.data(), image_pixels(current.image), bits.size() * 4);
    // Alpha 0x80 with every colour byte halved to at most 0x7F keeps each colour no greater than
    // alpha, as a premultiplied pixel requires.
    for (uint32_t& v : bits) v = 0x80000000u | ((v >> 1) & 0x007F7F7F);
    pixman_image_t* src = pixman_image_create_bits(PIXMAN_a8r8g8b8, kSourceW, kSourceH, bits.data(), kSourceW * 4);
    // pixman writes directly into page 2, the same memory that put and row_memcpy write.
    pixman_image_t* dst = pixman_image_create_bits(
        PIXMAN_x8r8g8b8, kPageW, kPageH, reinterpret_cast<uint32_t*>(current_screen()->pages[2]), kPageW * 4);
    for (auto _ : state) {
        // Source origin (199, 199), destination (0, 0), 640x480: the same window as put and
        // row_memcpy.
        pixman_image_composite32(PIXMAN_OP_OVER, src, nullptr, dst, kOffset, kOffset, 0, 0, 0, 0, kPageW, kPageH);
        benchmark::ClobberMemory();
    }
    pixman_image_unref(src);
    pixman_image_unref(dst);
    count(state, 4);
}

// Keeps each run's processor time per iteration for the summary (steadier
// than wall time on a shared machine).
class Collector : public benchmark::ConsoleReporter {
public:
    // Keyed by benchmark name. Only iteration runs without errors are kept, so aggregates and
    // skipped runs never reach the summary.
    std::map<std::string, double> times;
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& r : runs)
            if (r.run_type == Run::RT_Iteration && !r.error_occurred) times[r.benchmark_name()] = r.GetAdjustedCPUTime();
        ConsoleReporter::ReportRuns(runs);
    }
};

// One summary line: the put_image run, its baseline run, and the lowest baseline/ours ratio that
// still counts as met.
struct Comparison {
    const char* ours;
    const char* baseline;
    double goal;  // 0 = figure only
};

}  // namespace

int main(int argc, char** argv) {
#ifdef _WIN32
    // Set before the first set_screen_mode, so every screen the benchmarks open sees it.
    _putenv("VQGFX=null");
#else
    setenv("VQGFX", "null", 1);
#endif
    // min_depth keeps a mode off shallower depths: alpha_pixel, with alpha -1, is registered only
    // at 32 bits.
    struct Mode {
        const char* name;
        int mode, alpha;
        CustomBlender blender;
        int min_depth;
    };
    const Mode modes[] = {
        {"copy", 1, 0, nullptr, 8},          {"transparent", 0, 0, nullptr, 8},
        {"invert", 2, 0, nullptr, 8},        {"and", 3, 0, nullptr, 8},
        {"or", 4, 0, nullptr, 8},            {"xor", 5, 0, nullptr, 8},
        {"alpha128", 6, 128, nullptr, 8},    {"alpha_pixel", 6, -1, nullptr, 32},
        {"custom", 7, 0, average_blender, 8},
    };
    for (int depth : {32, 16, 8}) {
        const std::string d = std::to_string(depth);
        benchmark::RegisterBenchmark(("memcpy/" + d).c_str(), row_memcpy, depth);
        for (const Mode& m : modes)
            if (depth >= m.min_depth)
                benchmark::RegisterBenchmark(("put_image/" + d + "/" + m.name).c_str(), put, depth, m.mode,
                                             m.alpha, m.blender);
    }
    // Registered after the 8-bit runs, so use_depth(32) builds a fresh 32-bit screen and image for
    // it.
    benchmark::RegisterBenchmark("pixman_over/32", pixman_over);

    benchmark::Initialize(&argc, argv);
    Collector collector;
    benchmark::RunSpecifiedBenchmarks(&collector);

    // Goals are set only for 32-bit copy, transparent and alpha128. For example, copy's goal of
    // 0.9 is met when memcpy's time is at least 90% of put_image's.
    const Comparison comparisons[] = {
        {"put_image/32/copy", "memcpy/32", 0.9},
        {"put_image/32/transparent", "memcpy/32", 0.8},
        {"put_image/32/alpha128", "pixman_over/32", 1.5},
        {"put_image/32/alpha_pixel", "pixman_over/32", 0},
        {"put_image/32/invert", "memcpy/32", 0},
        {"put_image/32/and", "memcpy/32", 0},
        {"put_image/32/or", "memcpy/32", 0},
        {"put_image/32/xor", "memcpy/32", 0},
        {"put_image/32/custom", "memcpy/32", 0},
        {"put_image/16/copy", "memcpy/16", 0},
        {"put_image/16/transparent", "memcpy/16", 0},
        {"put_image/16/alpha128", "memcpy/16", 0},
        {"put_image/16/xor", "memcpy/16", 0},
        {"put_image/16/custom", "memcpy/16", 0},
        {"put_image/8/copy", "memcpy/8", 0},
        {"put_image/8/transparent", "memcpy/8", 0},
        {"put_image/8/xor", "memcpy/8", 0},
        {"put_image/8/custom", "memcpy/8", 0},
    };
    std::printf("\nblend family: %s; ratio = baseline CPU time / put_image CPU time\n", chosen_blend_family()->name);
    std::printf("%-28s %-16s %10s %8s\n", "put_image", "baseline", "ratio", "goal");
    for (const Comparison& c : comparisons) {
        const auto ours = collector.times.find(c.ours), base = collector.times.find(c.baseline);
        // A missing name or a non-positive time drops the line, which also avoids dividing by
        // zero.
        if (ours == collector.times.end() || base == collector.times.end() || ours->second <= 0) continue;
        // For example, memcpy at 1.0 ms and put_image at 1.2 ms give 0.83x, below copy's 0.9 goal.
        const double ratio = base->second / ours->second;
        if (c.goal > 0)
            std::printf("%-28s %-16s %9.2fx %7.2fx %s\n", c.ours, c.baseline, ratio, c.goal,
                        ratio >= c.goal ? "met" : "NOT MET");
        else
            std::printf("%-28s %-16s %9.2fx %8s\n", c.ours, c.baseline, ratio, "-");
    }
    benchmark::Shutdown();
    // The mode is reset before the last image is freed. The image came from malloc in use_depth,
    // so std::free matches it.
    set_screen_mode(0, 0, 0, 0, 0);
    std::free(current.image);
    return 0;
}
