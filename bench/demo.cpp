// The demo's two costs: rendering the basins (computing 2,000,000 start values
// and making a select_colors + plot_point call for each) against the
// straightforward single-threaded loop with pow, and the animation's double
// frames against what memory allows for one page fill and one page copy per
// frame.
#include <benchmark/benchmark.h>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <vector>
#include "bench/demo_loops.h"
#include "demo/demo.h"
#include "demo/newton.h"
#include "vq/vq.h"

namespace {

using namespace demo;

// Per-iteration times of the baselines, for the ratios of the later runs.
double reference_seconds = 0;
double memory_limit_seconds = 0;

struct Screen {
    vq::ImageHeader* image;
    Screen() {
        vq::runtime_init(0, nullptr);
        vq::set_screen_mode(18, 32, 3, vq::kScreenNullDriver, 0);  // no display
        image = vq::create_image(1280, 960, 0);
    }
    ~Screen() {
        std::free(image);
        vq::set_screen_mode(0, 0, 0, 0, 0);
    }
};

double seconds_per_iteration(const benchmark::State& state, double total) {
    return state.iterations() ? total / static_cast<double>(state.iterations()) : 0;
}

// The straightforward render: each start value computed with pow, then drawn.
void BM_RenderReference(benchmark::State& state) {
    Screen screen;
    double total = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        bench::render_reference(screen.image);
        total += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }
    reference_seconds = seconds_per_iteration(state, total);
}
BENCHMARK(BM_RenderReference)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

// The demo's render: colours computed ahead on every core while the calls are made.
void BM_RenderFast(benchmark::State& state) {
    Screen screen;
    double total = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        NewtonBasins basins(NewtonMethod::automatic, static_cast<int>(state.range(0)));
        plot_basins(screen.image, basins);
        total += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }
    const double t = seconds_per_iteration(state, total);
    if (t > 0) state.counters["speedup"] = reference_seconds / t;
}
BENCHMARK(BM_RenderFast)->Arg(-1)->Arg(2)->ArgName("workers")->Unit(benchmark::kMillisecond)
    ->Iterations(20)->UseRealTime()->MeasureProcessCPUTime();

// Where the time goes: the computation alone (vector or scalar, all cores or
// one thread) and the 2,000,000 calls alone.
void BM_ComputeOnly(benchmark::State& state) {
    vq::runtime_init(0, nullptr);
    const auto method = state.range(0) ? NewtonMethod::vector : NewtonMethod::scalar;
    for (auto _ : state) {
        NewtonBasins basins(method, static_cast<int>(state.range(1)));
        benchmark::DoNotOptimize(basins.colours().data());
    }
    state.SetLabel(method == NewtonMethod::vector && NewtonBasins::vector_available() ? "vector"
                                                                                      : "scalar");
}
BENCHMARK(BM_ComputeOnly)->Args({1, -1})->Args({1, 0})->Args({0, -1})->ArgNames({"vector", "workers"})
    ->Unit(benchmark::kMillisecond)->UseRealTime()->MeasureProcessCPUTime();

void BM_PlotCallsOnly(benchmark::State& state) {
    Screen screen;
    const std::vector<uint32_t> colours = NewtonBasins().colours();
    double total = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        bench::plot_colours(screen.image, colours);
        total += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }
    state.counters["ns_per_start_value"] = seconds_per_iteration(state, total) / 2e6 * 1e9;
}
BENCHMARK(BM_PlotCallsOnly)->Unit(benchmark::kMillisecond)->UseRealTime();

// What memory allows: per frame one fill and one copy of a 640x480x4 page.
void BM_AnimationMemoryLimit(benchmark::State& state) {
    constexpr size_t kPage = 640 * 480 * 4;
    std::vector<uint8_t> page_a(kPage, 1), page_b(kPage, 2), source(kPage, 3);
    double total = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        for (std::vector<uint8_t>* page : {&page_a, &page_b}) {
            std::memset(page->data(), 0, kPage);
            benchmark::ClobberMemory();
            std::memcpy(page->data(), source.data(), kPage);
            benchmark::ClobberMemory();
        }
        total += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }
    memory_limit_seconds = seconds_per_iteration(state, total);
    state.counters["double_frames_per_s"] =
        benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_AnimationMemoryLimit)->Unit(benchmark::kMicrosecond)->UseRealTime();

// The demo's loop on the Null driver: a double frame and the key test.
void BM_AnimationDoubleFrame(benchmark::State& state) {
    Screen screen;
    double offset = -200.0;
    int direction = 1;
    double total = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        show_double_frame(screen.image, offset, direction);
        benchmark::DoNotOptimize(vq::string_compare(vq::poll_key(), -1, "", 1));
        total += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }
    const double t = seconds_per_iteration(state, total);
    state.counters["double_frames_per_s"] =
        benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
    if (t > 0) state.counters["of_memory_limit"] = memory_limit_seconds / t;
}
BENCHMARK(BM_AnimationDoubleFrame)->Unit(benchmark::kMicrosecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
