// Runs the whole demo on the Null driver while another thread posts two keys.
// The first poll takes the first key and ends the animation after one double
// frame; the exit handler reports what the queue still holds. A watchdog ends
// the process with status 3 if the demo does not end.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>
#include "demo/demo.h"
#include "vq/vq.h"

namespace {
std::thread poster;

void report_queue() {
    if (poster.joinable()) poster.join();
    std::printf("left in the queue: %d\n", vq::pop_key());
    std::fflush(stdout);
}
}  // namespace

int main(int argc, char** argv) {
    std::atexit(report_queue);  // runs after the screen is closed
    std::thread([] {
        std::this_thread::sleep_for(std::chrono::seconds(120));
        std::_Exit(3);
    }).detach();
    poster = std::thread([] {
        vq::post_key('a');
        vq::post_key('b');
    });
    demo::newton_demo(argc, argv);
}
