// The refresh threads of the frame-buffer drivers hold no memory per cycle: a
// screen that flips pages for many refresh cycles, as the demo does, keeps its
// private bytes within a small margin once it has warmed up.
#include <windows.h>
#include <psapi.h>
#include <gtest/gtest.h>
#include <cstdlib>
#include <cstring>
#include "graphics/display/win32/window.h"
#include "graphics/screen_state.h"
#include "support/screen.h"
#include "vq/vq.h"

namespace {

using namespace vq;
namespace w32 = vq::win32;

// Wine's Direct3D layer hands its work to a command thread through a ring
// buffer of several megabytes whose pages are first touched as it fills, over
// minutes of refresh cycles. Without that thread every byte that grows here is
// held by this process's own calls. Wine reads the setting at start-up, so it
// comes from the environment (the test's ctest entry sets it).
bool under_wine() {
    HMODULE ntdll = GetModuleHandleA("ntdll.dll");
    return ntdll && GetProcAddress(ntdll, "wine_get_version");
}
bool direct3d_without_command_thread() {
    const char* config = std::getenv("WINE_D3D_CONFIG");
    return !under_wine() || (config && std::strstr(config, "csmt=0"));
}

long private_kb() {
    PROCESS_MEMORY_COUNTERS memory{};
    memory.cb = sizeof memory;
    if (!GetProcessMemoryInfo(GetCurrentProcess(), &memory, sizeof memory)) return -1;
    return static_cast<long>(memory.PagefileUsage / 1024);
}

// Waits, 5 s at most, until the refresh thread has copied every dirty line:
// one refresh cycle at least has run since they were marked.
bool refresh_cycle_done(ScreenContext* s) {
    for (int i = 0; i < 5000; ++i) {
        w32::lock();
        bool clean = true;
        for (int y = 0; y < s->height && clean; ++y) clean = !s->dirty[y];
        w32::unlock();
        if (clean) return true;
        Sleep(1);
    }
    return false;
}

// One frame of the demo's loop: draw on the hidden page, show it, ask for a
// key; then wait for the refresh cycle that copies it.
bool flip_one_frame(ScreenContext* s, int frame) {
    const int hidden = frame & 1;
    set_pages(hidden, 1 - hidden);
    clear_display(kOmitted);
    plot_point(nullptr, static_cast<float>(frame % 640), 240.0f, frame & 15, 0, 0);
    set_pages(1 - hidden, hidden);
    if (string_compare(poll_key(), -1, "", 1) != 0) return false;
    return refresh_cycle_done(s);
}

class RefreshMemory : public ::testing::TestWithParam<const char*> {
protected:
    void TearDown() override {
        set_screen_mode(0, 0, 0, 0, 0);
        set_error_code(0);
        vqtest::set_driver_variable(nullptr);
    }
};

// Both drivers hold exactly nothing more here once warmed up; a leak of 200
// bytes a cycle (a device context not released leaks far more) ends past the
// margin over this many cycles.
constexpr int kWarmUpFrames = 150;
constexpr int kMeasuredFrames = 600;
constexpr long kMarginKb = 96;

TEST_P(RefreshMemory, FlippingPagesHoldsNoMemoryPerCycle) {
    ASSERT_TRUE(direct3d_without_command_thread()) << "run with WINE_D3D_CONFIG=csmt=0 under Wine";
    vqtest::set_driver_variable(GetParam());
    set_screen_mode(18, 32, 2, 0, 0);
    ScreenContext* s = current_screen();
    ASSERT_NE(s, nullptr);
    ASSERT_NE(s->driver, nullptr);
    ASSERT_STREQ(s->driver->name, GetParam());

    for (int frame = 0; frame < kWarmUpFrames; ++frame) ASSERT_TRUE(flip_one_frame(s, frame)) << frame;
    const long before = private_kb();
    ASSERT_GT(before, 0);
    for (int frame = 0; frame < kMeasuredFrames; ++frame)
        ASSERT_TRUE(flip_one_frame(s, kWarmUpFrames + frame)) << frame;
    const long after = private_kb();
    EXPECT_LE(after - before, kMarginKb) << "private bytes " << before << " KB -> " << after << " KB over "
                                         << kMeasuredFrames << " refresh cycles";
    EXPECT_EQ(temp_strings_in_use(), 0);
}

INSTANTIATE_TEST_SUITE_P(FrameBufferDrivers, RefreshMemory, ::testing::Values("GDI", "DirectX"));

}  // namespace
