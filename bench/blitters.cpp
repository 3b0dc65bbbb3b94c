// Surface blitters on a 640x480 screen with every line dirty, in Mpixel/s,
// against SDL2's conversion of the same formats in the same run; a summary
// prints vq / SDL per conversion.
#include <SDL.h>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <random>
#include <string>
#include <vector>
#include "graphics/display/blitters.h"
#include "vq/vq.h"

namespace {

using namespace vq;

// Every rate counts kPixels = 307,200 pixels per iteration, and both run functions size their
// output buffers from kWidth and kHeight.
constexpr int kWidth = 640, kHeight = 480, kPixels = kWidth * kHeight;

// One conversion, measured three ways: depth is the source screen's depth given to open_screen,
// type is the output bits per pixel, red_low picks the red/blue-swapped table and blitter, and the
// two SDL formats describe the same conversion for run_sdl.
struct Case {
    const char* name;
    int depth, type;
    bool red_low;
    Uint32 sdl_source, sdl_destination;
};

// main registers vq/, vq_plain/ and SDL/ plus the name for each entry, and the summary looks the
// names up again, so every name must be unique.
const Case kCases[] = {
    {"8to32", 8, 32, false, SDL_PIXELFORMAT_INDEX8, SDL_PIXELFORMAT_RGB888},
    {"8to16", 8, 16, false, SDL_PIXELFORMAT_INDEX8, SDL_PIXELFORMAT_RGB565},
    {"16to32", 16, 32, false, SDL_PIXELFORMAT_RGB565, SDL_PIXELFORMAT_RGB888},
    {"32to32", 32, 32, false, SDL_PIXELFORMAT_RGB888, SDL_PIXELFORMAT_RGB888},
    {"32to32swap", 32, 32, true, SDL_PIXELFORMAT_RGB888, SDL_PIXELFORMAT_BGR888},
    {"32to16", 32, 16, false, SDL_PIXELFORMAT_RGB888, SDL_PIXELFORMAT_RGB565},
};

// Bytes per pixel for a bit count: 8 gives 1, 9 to 16 give 2, and anything larger gives 4. For
// example, type 16 with kWidth 640 gives an output pitch of 1280 bytes.
int bytes_of(int bits) { return bits == 8 ? 1 : bits <= 16 ? 2 : 4; }

// Opens a null-driver screen of the depth with random pixels and palette,
// every line dirty.
void open_screen(int depth) {
    // The null driver opens no window, and main sets VQGFX to null before any benchmark runs.
    set_screen_mode(18, depth, 1, kScreenNullDriver, 0);
    ScreenContext* s = current_screen();
    // A missing screen ends the whole run, not just this benchmark.
    if (!s) {
        std::fprintf(stderr, "no screen\n");
        std::exit(1);
    }
    // The fixed seed gives the vq, plain and SDL runs of one case the same pixel and palette
    // contents, so their rates compare like with like.
    std::mt19937 rng(7);
    // pitch times height covers the whole visible buffer, including any row padding. Bytes are
    // random at every depth, so 16- and 32-bit pixels are random too.
    const size_t n = static_cast<size_t>(s->pitch) * s->height;
    for (size_t i = 0; i < n; ++i) s->visible_pixels[i] = static_cast<uint8_t>(rng());
    // Only the low 24 bits are kept, so the entries carry no top byte. run_sdl reads the low byte
    // as red, then green, then blue.
    for (int i = 0; i < 256; ++i) s->device_palette[i] = rng() & 0xFFFFFF;
    // One flag per line, height times scanline_factor of them, all set so that the blitter treats
    // every line as changed.
    std::memset(s->dirty, 1, static_cast<size_t>(s->height) * s->scanline_factor);
}

// kIsRate divides by the measured time. For example, 1,000 iterations × 307,200 pixels / 1e6 =
// 307.2, and over 0.5 s that is 614.4 Mpixel/s.
void set_rate(benchmark::State& state) {
    state.counters["Mpixel/s"] = benchmark::Counter(
        static_cast<double>(state.iterations()) * kPixels / 1e6, benchmark::Counter::kIsRate);
}

// The screen is opened and the table filled before a blitter is chosen. select_blitter gets no
// source depth, so its choice follows the screen just opened.
void run_vq(benchmark::State& state, const Case& c, bool plain) {
    open_screen(c.depth);
    fill_blitter_table(c.red_low);
    SurfaceBlitter b = plain ? plain_blitter(c.depth, c.type, c.red_low) : select_blitter(c.type, c.red_low);
    // A null blitter marks the benchmark as skipped, and no rate is set.
    if (!b) {
        state.SkipWithError("no blitter");
        return;
    }
    // Output rows are packed with no padding: 32-bit output gives 640 × 4 = 2560 bytes per row and
    // 1,228,800 bytes in all.
    const int pitch = kWidth * bytes_of(c.type);
    std::vector<uint8_t> out(static_cast<size_t>(pitch) * kHeight);
    for (auto _ : state) {
        // The blitter takes only the destination and its pitch, so its source is the screen
        // prepared by open_screen.
        b(out.data(), pitch);
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    set_rate(state);
    // All-zero arguments reset the mode, so the next benchmark opens its own screen at its own
    // depth.
    set_screen_mode(0, 0, 0, 0, 0);
}

void run_sdl(benchmark::State& state, const Case& c) {
    open_screen(c.depth);
    ScreenContext* s = current_screen();
    const int pitch = kWidth * bytes_of(c.type);
    std::vector<uint8_t> out(static_cast<size_t>(pitch) * kHeight);
    if (c.sdl_source == SDL_PIXELFORMAT_INDEX8) {
        // SDL converts paletted pixels only by a surface blit.
        SDL_Surface* src = SDL_CreateRGBSurfaceWithFormatFrom(s->visible_pixels, kWidth, kHeight, 8,
                                                              s->pitch, SDL_PIXELFORMAT_INDEX8);
        // The From variant wraps out's memory without copying it, so out must outlive dst.
        SDL_Surface* dst = SDL_CreateRGBSurfaceWithFormatFrom(out.data(), kWidth, kHeight, c.type,
                                                              pitch, c.sdl_destination);
        if (!src || !dst) {
            state.SkipWithError(SDL_GetError());
            return;
        }
        // Each device entry is unpacked with the low byte as red, and alpha is forced opaque. For
        // example, 0x123456 becomes r 0x56, g 0x34, b 0x12.
        SDL_Color colors[256];
        for (int i = 0; i < 256; ++i) {
            const uint32_t e = s->device_palette[i];
            colors[i] = SDL_Color{static_cast<Uint8>(e), static_cast<Uint8>(e >> 8),
                                  static_cast<Uint8>(e >> 16), 255};
        }
        SDL_SetPaletteColors(src->format->palette, colors, 0, 256);
        for (auto _ : state) {
            // Null rectangles blit the whole 640x480 surface, which matches the kPixels used for
            // the rate.
            SDL_BlitSurface(src, nullptr, dst, nullptr);
            benchmark::DoNotOptimize(out.data());
            benchmark::ClobberMemory();
        }
        SDL_FreeSurface(src);
        SDL_FreeSurface(dst);
    } else {
        // Non-paletted formats are converted directly from the screen buffer, using the screen's
        // own pitch.
        for (auto _ : state) {
            SDL_ConvertPixels(kWidth, kHeight, c.sdl_source, s->visible_pixels, s->pitch,
                              c.sdl_destination, out.data(), pitch);
            benchmark::DoNotOptimize(out.data());
            benchmark::ClobberMemory();
        }
    }
    set_rate(state);
    set_screen_mode(0, 0, 0, 0, 0);
}

// Console output as usual, plus the Mpixel/s of every run for the summary.
class Reporter : public benchmark::ConsoleReporter {
public:
    // Keyed by full benchmark name, such as vq/8to32.
    std::map<std::string, double> rates;
    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& r : runs) {
            // Skipped runs never reach set_rate, so they have no counter and leave no entry.
            const auto it = r.counters.find("Mpixel/s");
            if (it != r.counters.end()) rates[r.benchmark_name()] = it->second.value;
        }
    }
};

}  // namespace

int main(int argc, char** argv) {
#ifndef _WIN32
    setenv("VQGFX", "null", 1);
#endif
    // The lambdas capture c by reference into kCases, a static array, so the reference is still
    // valid when the benchmarks run later.
    for (const Case& c : kCases) {
        benchmark::RegisterBenchmark((std::string("vq/") + c.name).c_str(),
                                     [&c](benchmark::State& st) { run_vq(st, c, false); });
        benchmark::RegisterBenchmark((std::string("vq_plain/") + c.name).c_str(),
                                     [&c](benchmark::State& st) { run_vq(st, c, true); });
        benchmark::RegisterBenchmark((std::string("SDL/") + c.name).c_str(),
                                     [&c](benchmark::State& st) { run_sdl(st, c); });
    }
    benchmark::Initialize(&argc, argv);
    Reporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    std::printf("\nblitter      vq Mpixel/s  plain Mpixel/s  SDL Mpixel/s  vq/SDL\n");
    for (const Case& c : kCases) {
        // operator[] inserts 0 for a name that never reported, so a filtered-out or skipped run
        // reads as 0.
        const double v = reporter.rates[std::string("vq/") + c.name];
        const double p = reporter.rates[std::string("vq_plain/") + c.name];
        const double s = reporter.rates[std::string("SDL/") + c.name];
        if (v == 0 && s == 0) continue;  // filtered out
        // With no SDL figure the ratio prints as 0.00. For example, vq at 900 and SDL at 300
        // Mpixel/s give 3.00.
        std::printf("%-12s %11.0f %15.0f %13.0f  %6.2f\n", c.name, v, p, s, s > 0 ? v / s : 0.0);
    }
    benchmark::Shutdown();
    return 0;
}
