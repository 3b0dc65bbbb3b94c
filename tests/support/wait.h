// Waiting, with a bound, for what another thread or the window system does.
#pragma once
#include <chrono>
#include <thread>

namespace vqtest {

// Polls every 10 ms until the condition holds or about five seconds have
// passed; the condition's last answer.
template <typename Condition>
bool wait_until(Condition condition) {
    for (int i = 0; i < 500; ++i) {
        if (condition()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return condition();
}

}  // namespace vqtest
