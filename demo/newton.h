// Newton's method for z^3 + 1 = 0 over the demo's grid of start values: the
// straightforward computation, and a fast one that computes the colours ahead
// on every core and gives exactly the same colours.
#pragma once
#include <atomic>
#include <bit>
#include <cfenv>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace demo {

// Constants by their bit patterns where the decimal is not exact.
constexpr double kXStep = std::bit_cast<double>(0x3F50624DD2F1A9FCull);      // 0.001
constexpr double kYStep = std::bit_cast<double>(0x3F60624DD2F1A9FCull);      // 0.002
constexpr double kRootImag = std::bit_cast<double>(0x3FEBB67AE8584CAEull);   // 0.866025403784439
constexpr double kThreshold = std::bit_cast<double>(0x3F1A36E2EB1C432Dull);  // 0.0001

// The test of a counted loop over a double, made before every pass: up to the
// end for a step >= 0, down to it otherwise.
inline bool loop_continues(double value, double end, double step) {
    return step >= 0.0 ? value <= end : value >= end;
}

// The values a counted loop from start to end takes, in order.
std::vector<double> counted_values(double start, double end, double step);

// Shade for a hit at test n: 255 on the first test, falling towards 0.
double brightness(int n);
// The colour of a hit on root 0 (-1, red), 1 (1/2 - i sqrt(3)/2, green) or
// 2 (1/2 + i sqrt(3)/2, blue): the brightness rounded to nearest-even, in the
// root's byte.
uint32_t shade(double brightness, int root);

struct NewtonResult {
    int tests;        // n: the tests made, 1 when the start value is a hit
    uint32_t colour;  // 0x00RR0000, 0x0000GG00 or 0x000000BB
};

// Iterates from the start value (x, y) until the iterate lies within 0.01 of
// a root. A start value that never gets there (none on the grid does) ends
// when the count can grow no further, with colour 0, which is the colour of
// every hit after test 226.
NewtonResult newton_iterate(double x, double y);

// One Newton step z <- z - (z^3 + 1) / (3 z^2), in real arithmetic.
void newton_step(double& zr, double& zi);

// The grid: x from -1 to 1 by kXStep outside, y from -1 to 1 by kYStep inside.
const std::vector<double>& grid_x();
const std::vector<double>& grid_y();

// Every start value's result in loop order, one after the other.
std::vector<NewtonResult> newton_reference();

// Colours by test count for the vector routine; tests beyond kShadeTests give
// colour 0 whatever the root.
constexpr int kShadeTests = 1024;
struct ShadeTable {
    uint32_t colour[3][kShadeTests + 1];
};
const ShadeTable& shade_table();

// How the colours are computed.
enum class NewtonMethod {
    automatic,  // vector where the processor allows it, else scalar
    scalar,     // newton_iterate for every start value
    vector,     // the best vector routine (only where vector_available())
};

// The colours of the start values (x, ys[i]), i < count, several lanes at a
// time: the same colours as newton_iterate.
using NewtonColumn = void (*)(double x, const double* ys, int count, uint32_t* colours,
                              const ShadeTable& shades);
void newton_column_avx2(double x, const double* ys, int count, uint32_t* colours,
                        const ShadeTable& shades);
void newton_column_sse2(double x, const double* ys, int count, uint32_t* colours,
                        const ShadeTable& shades);

// A vector routine, and whether this processor and system run it.
struct NewtonRoutine {
    const char* name;
    bool (*supported)();
    NewtonColumn column;
};
// The vector routines of this build, best first; `count` is set to their number.
const NewtonRoutine* newton_routines(int& count);
// The best routine this processor runs, or null.
const NewtonRoutine* best_newton_routine();

// Computes every start value's colour ahead, on worker threads and on the
// reading thread whenever it waits, and hands the colours out in loop order.
class NewtonBasins {
public:
    // workers < 0: one fewer than the cores, so that with the reading thread
    // every core has one thread. With 0 the reading thread computes alone.
    explicit NewtonBasins(NewtonMethod method = NewtonMethod::automatic, int workers = -1);
    ~NewtonBasins();
    NewtonBasins(const NewtonBasins&) = delete;
    NewtonBasins& operator=(const NewtonBasins&) = delete;

    // The colour of the next start value in loop order; waits until it is
    // computed. 0 once every start value has been handed out.
    uint32_t next_colour() { return next_ < ready_end_ ? colours_[next_++] : next_colour_waiting(); }
    // Every colour in loop order, once all are computed.
    const std::vector<uint32_t>& colours();

    // Whether this processor and build have the vector routine.
    static bool vector_available();

private:
    uint32_t next_colour_waiting();
    bool compute_next_column();
    void wait_for_column(int column);

    const NewtonRoutine* vector_;  // null: scalar
    std::fenv_t environment_;  // the creating thread's floating-point set-up
    const std::vector<double>& xs_;
    const std::vector<double>& ys_;
    int columns_, rows_;
    std::vector<uint32_t> colours_;
    std::unique_ptr<std::atomic<bool>[]> ready_;
    std::atomic<int> next_column_{0};
    std::mutex mutex_;
    std::condition_variable column_done_;
    size_t next_ = 0, ready_end_ = 0;
    std::vector<std::thread> workers_;
};

// The animation's scroll: offset moves by direction * 0.25 and the direction
// turns when the offset passes above 0 or below -450.
void advance_offset(double& offset, int& direction);

}  // namespace demo
