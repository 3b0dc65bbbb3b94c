// The speed figures at a glance: each measured against its baseline in the
// same run (best of several repetitions, wall time), printed as a table of
// figure, baseline, ratio and goal. Built for both platforms without the
// benchmark library, so that the Windows build prints the same table under
// Wine. SDL_ConvertPixels is a baseline only where SDL is the platform layer.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <vector>
#include "bench/demo_loops.h"
#include "demo/demo.h"
#include "demo/newton.h"
#include "graphics/colors.h"
#include "graphics/display/blitters.h"
#include "vq/vq.h"
#ifdef _WIN32
#include <windows.h>
#else
#include <time.h>
#endif
#ifdef VQ_SUMMARY_SDL
#include <SDL.h>
#endif

namespace {

using namespace demo;
using Clock = std::chrono::steady_clock;

// Best wall time of one call to fn over `repetitions` calls, in seconds.
double best_seconds(int repetitions, const std::function<void()>& fn) {
    double best = 1e30;
    for (int i = 0; i < repetitions; ++i) {
        const auto start = Clock::now();
        fn();
        best = std::min(best, std::chrono::duration<double>(Clock::now() - start).count());
    }
    return best;
}

// CPU time of the calling thread, in seconds: what a single-threaded loop
// costs, whatever else the machine runs meanwhile.
double thread_cpu_seconds() {
#ifdef _WIN32
    FILETIME creation, exit, kernel, user;
    if (!GetThreadTimes(GetCurrentThread(), &creation, &exit, &kernel, &user)) return 0;
    auto seconds = [](FILETIME t) {
        return static_cast<double>(static_cast<uint64_t>(t.dwHighDateTime) << 32 | t.dwLowDateTime) * 1e-7;
    };
    return seconds(kernel) + seconds(user);
#else
    timespec t;
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
#endif
}

// Best wall time of each function over `repetitions` rounds, the functions
// taking turns within a round: a spell of a slower machine then costs every
// one of them alike, and their ratios hold.
std::vector<double> best_seconds_each(int repetitions, const std::vector<std::function<void()>>& fns) {
    std::vector<double> best(fns.size(), 1e30);
    for (int i = 0; i < repetitions; ++i)
        for (size_t f = 0; f < fns.size(); ++f) best[f] = std::min(best[f], best_seconds(1, fns[f]));
    return best;
}

struct Row {
    std::string figure, baseline;
    double ratio;  // baseline time / figure time, or the figure itself for `higher_is_worse`
    double goal;   // 0: figure only
    bool at_most;  // the goal is an upper bound on the ratio column
};
std::vector<Row> rows;

void add(const std::string& figure, const std::string& baseline, double ratio, double goal,
         bool at_most = false) {
    rows.push_back({figure, baseline, ratio, goal, at_most});
    std::fprintf(stderr, "  %-34s %8.2f\n", figure.c_str(), ratio);
}

// --- the demo's render -------------------------------------------------------

#ifdef _WIN32
constexpr int kCpuTimeBatch = 10;
// The 10 ns goal for a call pair is the native build's. In the 32-bit build
// the demo's own loop takes about half of that: its x87 loop variable is
// stored and reloaded around every call.
constexpr double kCallsGoal = 0;
#else
constexpr int kCpuTimeBatch = 1;
constexpr double kCallsGoal = 10;
#endif

void measure_render(bool quick) {
    vq::set_screen_mode(18, 32, 3, vq::kScreenNullDriver, 0);
    vq::ImageHeader* image = vq::create_image(1280, 960, 0);
    const std::vector<uint32_t> colours = NewtonBasins().colours();
    // Each part is measured in every round, the parts taking turns: on a
    // machine whose speed varies (other work, a shared host) every part then
    // gets its share of the quieter moments, and the ratios hold.
    double reference = 1e30, fast = 1e30, compute = 1e30, calls = 1e30, calls_cpu = 1e30;
    const int rounds = quick ? 1 : 3, repetitions = quick ? 3 : 4;
    for (int round = 0; round < rounds; ++round) {
        if (round < 2) reference = std::min(reference, best_seconds(1, [&] { bench::render_reference(image); }));
        fast = std::min(fast, best_seconds(repetitions, [&] {
                            NewtonBasins basins;
                            plot_basins(image, basins);
                        }));
        compute = std::min(compute, best_seconds(repetitions, [] {
                                NewtonBasins basins;
                                basins.colours();
                            }));
        calls = std::min(calls, best_seconds(repetitions, [&] { bench::plot_colours(image, colours); }));
        // The same calls by the CPU time they take; Windows counts thread
        // time in ticks of about 15 ms, so there it is taken over ten runs.
        for (int i = 0; i < repetitions; ++i) {
            const double start = thread_cpu_seconds();
            for (int run = 0; run < kCpuTimeBatch; ++run) bench::plot_colours(image, colours);
            calls_cpu = std::min(calls_cpu, (thread_cpu_seconds() - start) / kCpuTimeBatch);
        }
    }
    const NewtonRoutine* routine = best_newton_routine();
    add(std::string("render (") + (routine ? routine->name : "scalar") + ")", "straightforward loop",
        reference / fast, 20);
    add("compute alone, all cores", "straightforward loop", reference / compute, 0);
    add("ns per select_colors+plot_point", kCallsGoal > 0 ? "(ns, at most)" : "(ns)", calls / 2e6 * 1e9, kCallsGoal, true);
    add("  the same by thread CPU time", kCallsGoal > 0 ? "(ns, at most)" : "(ns)", calls_cpu / 2e6 * 1e9, kCallsGoal, true);
    std::printf("render %.1f ms, straightforward loop %.1f ms, compute alone %.1f ms, calls alone %.1f ms "
                "(%.1f ms of thread CPU time)\n",
                fast * 1e3, reference * 1e3, compute * 1e3, calls * 1e3, calls_cpu * 1e3);
    std::free(image);
}

// --- block transfer ------------------------------------------------------------

void measure_put_image(int repetitions) {
    constexpr int kSourceW = 1280, kSourceH = 960, kOffset = 199, kPageW = 640, kPageH = 480;
    for (int depth : {32, 16, 8}) {
        vq::set_screen_mode(18, depth, 3, vq::kScreenNullDriver, 0);
        vq::set_pages(2, 1);
        vq::ScreenContext* s = vq::current_screen();
        const int bpp = depth / 8;
        auto* image = static_cast<vq::ImageHeader*>(std::malloc(4 + static_cast<size_t>(kSourceW) * kSourceH * bpp));
        image->bpp_and_width = static_cast<uint16_t>(kSourceW * 8 + bpp);
        image->image_height = kSourceH;
        uint32_t random = 0x12345678;
        uint8_t* p = vq::image_pixels(image);
        const uint32_t mask = vq::mask_color();
        for (int i = 0; i < kSourceW * kSourceH; ++i, p += bpp) {
            random ^= random << 13;
            random ^= random >> 17;
            random ^= random << 5;
            const uint32_t v = random % 16 == 0 ? mask : random;
            std::memcpy(p, &v, bpp);
        }
        const size_t pitch = static_cast<size_t>(kSourceW) * bpp;
        const uint8_t* src = vq::image_pixels(image) + kOffset * pitch + kOffset * bpp;
        auto put = [&](int mode) {
            return [&, mode] {
                vq::put_image(nullptr, -kOffset, -kOffset, image, vq::kOmitted, 0, 0, 0, 0, mode, 0, nullptr);
            };
        };
        const std::vector<double> t = best_seconds_each(repetitions, {[&] {
            for (int y = 0; y < kPageH; ++y)
                std::memcpy(s->pages[2] + static_cast<size_t>(y) * s->pitch, src + y * pitch,
                            static_cast<size_t>(kPageW) * bpp);
        }, put(1), put(0)});
        const std::string name = "put_image " + std::to_string(depth) + "-bit ";
        add(name + "copy", "memcpy of the rows", t[0] / t[1], 0.95);
        add(name + "transparent", "memcpy of the rows", t[0] / t[2], 0.8);
        std::free(image);
    }
}

// --- surface blitters ------------------------------------------------------------

struct BlitCase {
    const char* name;
    int depth, type;
    bool red_low;
#ifdef VQ_SUMMARY_SDL
    Uint32 sdl_source, sdl_destination;
#endif
};

void measure_blitters(int repetitions) {
    const BlitCase cases[] = {
#ifdef VQ_SUMMARY_SDL
        {"8->32", 8, 32, false, SDL_PIXELFORMAT_INDEX8, SDL_PIXELFORMAT_RGB888},
        {"8->16", 8, 16, false, SDL_PIXELFORMAT_INDEX8, SDL_PIXELFORMAT_RGB565},
        {"16->32", 16, 32, false, SDL_PIXELFORMAT_RGB565, SDL_PIXELFORMAT_RGB888},
        {"32->32", 32, 32, false, SDL_PIXELFORMAT_RGB888, SDL_PIXELFORMAT_RGB888},
        {"32->32 red/blue swapped", 32, 32, true, SDL_PIXELFORMAT_RGB888, SDL_PIXELFORMAT_BGR888},
        {"32->16", 32, 16, false, SDL_PIXELFORMAT_RGB888, SDL_PIXELFORMAT_RGB565},
#else
        {"8->32", 8, 32, false},  {"8->16", 8, 16, false},
        {"16->32", 16, 32, false}, {"32->32", 32, 32, false},
        {"32->32 red/blue swapped", 32, 32, true}, {"32->16", 32, 16, false},
#endif
    };
    constexpr int kWidth = 640, kHeight = 480;
    for (const BlitCase& c : cases) {
        vq::set_screen_mode(18, c.depth, 1, vq::kScreenNullDriver, 0);
        vq::ScreenContext* s = vq::current_screen();
        uint32_t random = 7;
        const size_t n = static_cast<size_t>(s->pitch) * s->height;
        for (size_t i = 0; i < n; ++i) {
            random = random * 1664525u + 1013904223u;
            s->visible_pixels[i] = static_cast<uint8_t>(random >> 24);
        }
        for (int i = 0; i < 256; ++i) s->device_palette[i] = (i * 0x010307u) & 0xFFFFFF;
        std::memset(s->dirty, 1, static_cast<size_t>(s->height) * s->scanline_factor);
        const int out_pitch = kWidth * (c.type == 16 ? 2 : 4);
        std::vector<uint8_t> out(static_cast<size_t>(out_pitch) * kHeight);
        vq::SurfaceBlitter chosen = vq::select_blitter(c.type, c.red_low);
        vq::SurfaceBlitter plain = vq::plain_blitter(c.depth, c.type, c.red_low);
        if (!chosen || !plain) continue;
        const std::vector<double> times = best_seconds_each(
            repetitions, {[&] { chosen(out.data(), out_pitch); }, [&] { plain(out.data(), out_pitch); }});
        const double t = times[0];
        if (chosen == plain)
            add(std::string("blitter ") + c.name, "plain routine (chosen)", 1.0, 1.0);
        else
            add(std::string("blitter ") + c.name, "plain routine", times[1] / t, 1.0);
#ifdef VQ_SUMMARY_SDL
        double t_sdl = 0;
        if (c.sdl_source == SDL_PIXELFORMAT_INDEX8) {
            SDL_Surface* src = SDL_CreateRGBSurfaceWithFormatFrom(s->visible_pixels, kWidth, kHeight, 8, s->pitch,
                                                                  SDL_PIXELFORMAT_INDEX8);
            SDL_Surface* dst = SDL_CreateRGBSurfaceWithFormatFrom(out.data(), kWidth, kHeight, c.type, out_pitch,
                                                                  c.sdl_destination);
            if (!src || !dst) continue;
            SDL_Color colors[256];
            for (int i = 0; i < 256; ++i) {
                const uint32_t e = s->device_palette[i];
                colors[i] = SDL_Color{static_cast<Uint8>(e), static_cast<Uint8>(e >> 8), static_cast<Uint8>(e >> 16), 255};
            }
            SDL_SetPaletteColors(src->format->palette, colors, 0, 256);
            t_sdl = best_seconds(repetitions, [&] { SDL_BlitSurface(src, nullptr, dst, nullptr); });
            SDL_FreeSurface(src);
            SDL_FreeSurface(dst);
        } else {
            t_sdl = best_seconds(repetitions, [&] {
                SDL_ConvertPixels(kWidth, kHeight, c.sdl_source, s->visible_pixels, s->pitch, c.sdl_destination,
                                  out.data(), out_pitch);
            });
        }
        add(std::string("blitter ") + c.name, "SDL conversion", t_sdl / t, 1.0);
#endif
    }
}

}  // namespace

// Arguments: --quick for fewer repetitions; the names of the parts to measure
// (render, put_image, blitters), all of them when none is named.
int main(int argc, char** argv) {
    bool quick = false;
    std::vector<std::string> parts;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--quick") == 0)
            quick = true;
        else
            parts.push_back(argv[i]);
    }
    auto wanted = [&](const char* part) {
        return parts.empty() || std::find(parts.begin(), parts.end(), part) != parts.end();
    };
    vq::runtime_init(0, nullptr);
    std::fprintf(stderr, "measuring (best of several runs; ratio = baseline time / our time)\n");
    if (wanted("render")) measure_render(quick);
    if (wanted("put_image")) measure_put_image(quick ? 20 : 200);
    if (wanted("blitters")) measure_blitters(quick ? 20 : 200);
    vq::set_screen_mode(0, 0, 0, 0, 0);

    std::printf("\n%-34s %-22s %9s %8s\n", "figure", "baseline", "ratio", "goal");
    int missed = 0;
    for (const Row& r : rows) {
        if (r.goal <= 0) {
            std::printf(r.at_most ? "%-34s %-22s %9.2f %8s\n" : "%-34s %-22s %8.2fx %8s\n", r.figure.c_str(),
                        r.baseline.c_str(), r.ratio, "-");
            continue;
        }
        const bool met = r.at_most ? r.ratio <= r.goal : r.ratio >= r.goal;
        missed += !met;
        if (r.at_most)
            std::printf("%-34s %-22s %9.2f %7s%.0f %s\n", r.figure.c_str(), r.baseline.c_str(), r.ratio, "<=",
                        r.goal, met ? "met" : "NOT MET");
        else
            std::printf("%-34s %-22s %8.2fx %7.2fx %s\n", r.figure.c_str(), r.baseline.c_str(), r.ratio, r.goal,
                        met ? "met" : "NOT MET");
    }
    std::printf("%d goal(s) not met in this run (figures vary with the machine's load)\n", missed);
    return 0;
}
