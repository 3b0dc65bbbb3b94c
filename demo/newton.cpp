// Newton's method for z^3 + 1 = 0: the iteration of one start value, the grid,
// the straightforward loop over it, and the computation ahead on every core.
#include "newton.h"
#include <climits>
#include <cmath>
#include <iterator>

namespace demo {

// Builds the grid the same way the drawing and reference loops walk it, by adding the step over
// and over, so the rounded values and their count match those loops exactly.
std::vector<double> counted_values(double start, double end, double step) {
    std::vector<double> values;
    for (double v = start; loop_continues(v, end, step); v = v + step) values.push_back(v);
    return values;
}

// n = 1 gives 255 / (0 + 1) = 255; n = 11 gives 255 / (1 + 1) = 127.5, which shade rounds to 128.
double brightness(int n) {
    return 255.0 / (std::pow(static_cast<double>(n - 1) / 10.0, 2.0) + 1.0);
}

// root must be 0, 1 or 2; it picks the shift, putting root 0 in bits 16 to 23 and root 2 in the
// low byte.
uint32_t shade(double brightness, int root) {
    static constexpr int kShift[3] = {16, 8, 0};
    return static_cast<uint32_t>(std::lrint(brightness)) << kShift[root];
}

void newton_step(double& zr, double& zi) {
    // The new real part is kept apart so that the imaginary update below still reads the old zr;
    // the shared denominator is 3 |z|^4 written out.
    const double zr_next = -(zr * zr - zi * zi) /
                               ((std::pow(zr, 4.0) + zr * zr * zi * zi * 2.0 + std::pow(zi, 4.0)) * 3.0) +
                           2.0 * zr / 3.0;
    zi = (zi * zr * 2.0) / ((std::pow(zr, 4.0) + zr * zr * zi * zi * 2.0 + std::pow(zi, 4.0)) * 3.0) +
         2.0 * zi / 3.0;
    zr = zr_next;
}

NewtonResult newton_iterate(double x, double y) {
    double zr = x, zi = y;
    int n = 0;
    // The bound keeps n + 1 from overflowing; n is the number of tests made so far.
    while (n < INT_MAX) {
        n = n + 1;
        // Squared distances to -1, 1/2 - i sqrt(3)/2 and 1/2 + i sqrt(3)/2.
        const double d1 = std::pow(1.0 + zr, 2.0) + zi * zi;
        const double d2 = std::pow(-0.5 + zr, 2.0) + std::pow(kRootImag + zi, 2.0);
        const double d3 = std::pow(-0.5 + zr, 2.0) + std::pow(-kRootImag + zi, 2.0);
        const double b = brightness(n);
        // "Not >=" so that a distance that is not a number is a hit.
        if (!(d1 >= kThreshold)) return {n, shade(b, 0)};
        if (!(d2 >= kThreshold)) return {n, shade(b, 1)};
        if (!(d3 >= kThreshold)) return {n, shade(b, 2)};
        newton_step(zr, zi);
    }
    return {n, 0};
}

const std::vector<double>& grid_x() {
    static const std::vector<double> xs = counted_values(-1.0, 1.0, kXStep);
    return xs;
}

const std::vector<double>& grid_y() {
    static const std::vector<double> ys = counted_values(-1.0, 1.0, kYStep);
    return ys;
}

std::vector<NewtonResult> newton_reference() {
    std::vector<NewtonResult> results;
    // The reserved size equals the loop's count because grid_x and grid_y come from the same
    // accumulating loop.
    results.reserve(grid_x().size() * grid_y().size());
    const double x_step = kXStep;
    for (double x = -1.0; loop_continues(x, 1.0, x_step); x = x + x_step) {
        const double y_step = kYStep;
        for (double y = -1.0; loop_continues(y, 1.0, y_step); y = y + y_step)
            results.push_back(newton_iterate(x, y));
    }
    return results;
}

const ShadeTable& shade_table() {
    // Index 0 of each row stays 0 from the value-initialisation; counts 1 to kShadeTests get
    // shade(brightness(n), root).
    static const ShadeTable table = [] {
        ShadeTable t{};
        for (int root = 0; root < 3; ++root)
            for (int n = 1; n <= kShadeTests; ++n) t.colour[root][n] = shade(brightness(n), root);
        return t;
    }();
    return table;
}

namespace {

#if defined(__i386__) || defined(__x86_64__)
bool has_avx2_and_fma() { return __builtin_cpu_supports("avx2") && __builtin_cpu_supports("fma"); }

bool has_sse2() { return __builtin_cpu_supports("sse2"); }

// The order is the preference order that best_newton_routine walks.
const NewtonRoutine routines[] = {
    {"avx2+fma", has_avx2_and_fma, newton_column_avx2},
    {"sse2", has_sse2, newton_column_sse2},
};
#define VQ_NEWTON_ROUTINES 1
#elif defined(__wasm_simd128__)
// WebAssembly's 128-bit vectors run the SSE2 lanes: its compiler turns them
// into its own vector instructions, every one rounding as SSE2 does.
bool has_wasm_vectors() { return true; }

const NewtonRoutine routines[] = {
    {"sse2 as wasm simd128", has_wasm_vectors, newton_column_sse2},
};
#define VQ_NEWTON_ROUTINES 1
#endif

}  // namespace

const NewtonRoutine* newton_routines(int& count) {
#if defined(VQ_NEWTON_ROUTINES)
    count = static_cast<int>(std::size(routines));
    return routines;
#else
    count = 0;
    return nullptr;
#endif
}

// Returns the first supported entry in list order; null when none is supported or the build has no
// vector routines.
const NewtonRoutine* best_newton_routine() {
    int count = 0;
    const NewtonRoutine* list = newton_routines(count);
    for (int i = 0; i < count; ++i)
        if (list[i].supported()) return &list[i];
    return nullptr;
}

bool NewtonBasins::vector_available() { return best_newton_routine() != nullptr; }

// xs_ and ys_ are declared before columns_, rows_, colours_ and ready_, so their sizes are ready
// when those are built.
NewtonBasins::NewtonBasins(NewtonMethod method, int workers)
    : vector_(method != NewtonMethod::scalar ? best_newton_routine() : nullptr),
      xs_(grid_x()),
      ys_(grid_y()),
      columns_(static_cast<int>(xs_.size())),
      rows_(static_cast<int>(ys_.size())),
      colours_(xs_.size() * ys_.size(), 0),
      ready_(std::make_unique<std::atomic<bool>[]>(xs_.size())) {
    std::fegetenv(&environment_);
    if (vector_) shade_table();
    // If hardware_concurrency reports 0, workers becomes -1 and no thread starts, leaving all work
    // to the reading thread.
    if (workers < 0) workers = static_cast<int>(std::thread::hardware_concurrency()) - 1;
    try {
        for (int i = 0; i < workers; ++i)
            workers_.emplace_back([this] {
                // New threads do not inherit the x87 precision on every system.
                std::fesetenv(&environment_);
                while (compute_next_column()) {
                }
            });
    } catch (const std::system_error&) {
        // Fewer workers; the reading thread computes what is left.
    }
}

NewtonBasins::~NewtonBasins() {
    // After this store every fetch_add returns columns_ or more, so each worker stops once its
    // current column is done.
    next_column_.store(columns_);
    for (std::thread& t : workers_) t.join();
}

bool NewtonBasins::compute_next_column() {
    // The atomic increment hands each column to exactly one thread.
    const int column = next_column_.fetch_add(1);
    if (column >= columns_) return false;
    // Column-major layout: column c holds rows c * rows_ to (c + 1) * rows_ - 1, which is loop
    // order with x outside and y inside.
    uint32_t* out = colours_.data() + static_cast<size_t>(column) * rows_;
    const double x = xs_[column];
    if (vector_) {
        vector_->column(x, ys_.data(), rows_, out, shade_table());
    } else {
        for (int row = 0; row < rows_; ++row) out[row] = newton_iterate(x, ys_[row]).colour;
    }
    {
        // Setting the flag under the mutex means a waiter cannot check it and then miss the notify
        // before it blocks.
        std::lock_guard<std::mutex> lock(mutex_);
        ready_[column].store(true, std::memory_order_release);
    }
    column_done_.notify_all();
    return true;
}

void NewtonBasins::wait_for_column(int column) {
    while (!ready_[column].load(std::memory_order_acquire)) {
        // The reading thread blocks only once there is no unclaimed column left to compute itself.
        if (compute_next_column()) continue;  // help while the column is being computed
        std::unique_lock<std::mutex> lock(mutex_);
        column_done_.wait(lock, [&] { return ready_[column].load(std::memory_order_acquire); });
    }
}

uint32_t NewtonBasins::next_colour_waiting() {
    if (next_ >= colours_.size()) return 0;
    const int column = static_cast<int>(next_ / rows_);
    wait_for_column(column);
    // With next_ = 2 * rows_ + 5 the column is 2 and ready_end_ becomes 3 * rows_, so the next
    // rows_ - 6 calls take the inline path in next_colour without waiting.
    ready_end_ = static_cast<size_t>(column + 1) * rows_;
    return colours_[next_++];
}

const std::vector<uint32_t>& NewtonBasins::colours() {
    for (int column = 0; column < columns_; ++column) wait_for_column(column);
    return colours_;
}

void advance_offset(double& offset, int& direction) {
    // From -200 going up, the 801st step reaches 0.25 and turns the direction; going down, it
    // turns again at -450.25.
    offset = direction * 0.25 + offset;
    if (offset > 0.0) direction = -1;
    if (offset < -450.0) direction = 1;
}

}  // namespace demo
