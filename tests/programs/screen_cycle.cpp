// Opens and closes screens of every mode on every display driver of the
// platform (or only the driver named DRIVER), OPENS times in all (default
// 1000), drawing a little on each, and prints the process's memory at the
// start, after the first full cycle and at the end, with the opens and
// failures of each driver:
//   screen_cycle [OPENS [DRIVER]]
// Exits 0 when every open succeeded.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include "graphics/display/driver_list.h"
#include "vq/vq.h"

#ifdef _WIN32
#include <windows.h>
#include <psapi.h>
#endif

namespace {

long memory_kb() {
#ifdef _WIN32
    PROCESS_MEMORY_COUNTERS memory{};
    memory.cb = sizeof memory;
    if (!GetProcessMemoryInfo(GetCurrentProcess(), &memory, sizeof memory)) return -1;
    return static_cast<long>(memory.WorkingSetSize / 1024);
#else
    long rss = -1;
    if (FILE* f = std::fopen("/proc/self/status", "r")) {
        char line[256];
        while (std::fgets(line, sizeof line, f)) std::sscanf(line, "VmRSS: %ld", &rss);
        std::fclose(f);
    }
    return rss;
#endif
}

const int kModes[] = {1, 2, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21};
constexpr int kModeCount = sizeof kModes / sizeof kModes[0];
constexpr int kMaxDrivers = 8;

}  // namespace

int main(int argc, char** argv) {
    vq::runtime_init(argc, argv);
    const int opens = argc > 1 ? std::atoi(argv[1]) : 1000;
    const vq::DisplayDriver* chosen[kMaxDrivers] = {};
    int drivers = 0;
    for (int d = 0; drivers < kMaxDrivers && vq::platform_drivers[d]; ++d)
        if (argc < 3 || std::strcmp(vq::platform_drivers[d]->name, argv[2]) == 0)
            chosen[drivers++] = vq::platform_drivers[d];
    if (drivers == 0) {
        std::printf("no driver named %s\n", argv[2]);
        return 2;
    }
    int opened[kMaxDrivers] = {}, failed[kMaxDrivers] = {};
    std::printf("start memory_kb=%ld\n", memory_kb());
    std::fflush(stdout);

    const int cycle = drivers * kModeCount;
    for (int i = 0; i < opens; ++i) {
        const int d = i / kModeCount % drivers, mode = kModes[i % kModeCount];
        const vq::DisplayDriver* const list[] = {chosen[d], nullptr};
        vq::set_driver_list(list);
        const bool opengl = std::strcmp(list[0]->name, "OpenGL") == 0;
        // Two pages, a drawing on the hidden one, then a flip.
        vq::set_screen_mode(mode, i % 3 == 0 ? 32 : 0, 2, opengl ? vq::kScreenOpenGL : 0, 0);
        if (vq::current_screen()) {
            ++opened[d];
            vq::set_pages(1, 0);
            vq::clear_display(0);
            vq::plot_point(nullptr, 10.0f, 10.0f, 1, 0, 0);
            vq::set_pages(0, 1);
        } else {
            ++failed[d];
            vq::set_error_code(0);
        }
        vq::set_screen_mode(0, 0, 0, 0, 0);
        if (i + 1 == cycle) {
            std::printf("after one cycle (%d opens) memory_kb=%ld\n", cycle, memory_kb());
            std::fflush(stdout);
        }
    }
    vq::set_driver_list(nullptr);
    std::printf("end (%d opens) memory_kb=%ld\n", opens, memory_kb());
    int failures = 0;
    for (int d = 0; d < drivers; ++d) {
        std::printf("driver %s: %d opened, %d failed\n", chosen[d]->name, opened[d], failed[d]);
        failures += failed[d];
    }
    std::fflush(stdout);
    vq::end_program(failures ? 1 : 0);
}
