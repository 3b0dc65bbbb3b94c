// Threads of the demo: the colour workers hand columns to the reading thread,
// and keys posted from another thread reach the reader in order.
#include <gtest/gtest.h>
#include <thread>
#include <vector>
#include "demo/newton.h"
#include "support/counting_driver.h"
#include "vq/vq.h"

namespace {

TEST(DemoConcurrency, ColoursAreTheSameForAnyNumberOfWorkers) {
    vq::runtime_init(0, nullptr);
    demo::NewtonBasins one(demo::NewtonMethod::automatic, 0);
    const std::vector<uint32_t> expected = one.colours();
    for (int workers : {1, 3}) {
        demo::NewtonBasins basins(demo::NewtonMethod::automatic, workers);
        size_t mismatches = 0;
        for (uint32_t colour : expected) mismatches += basins.next_colour() != colour;
        EXPECT_EQ(mismatches, 0u) << workers;
    }
    EXPECT_EQ(expected.front(), 0x00BC0000u);  // start value (-1, -1)
}

TEST(DemoConcurrency, KeysPostedFromAnotherThreadArriveInOrder) {
    ASSERT_NE(vqtest::open_null_screen(13), nullptr);
    while (vq::pop_key() != 0) {
    }
    constexpr int kKeys = 12;  // fewer than the queue holds: nothing is dropped
    std::thread poster([] {
        for (int code = 1; code <= kKeys; ++code) {
            vq::post_key(code);
            std::this_thread::yield();
        }
    });
    std::vector<int> seen;
    for (long polls = 0; seen.size() < kKeys && polls < 100000000; ++polls)
        if (const int code = vq::pop_key()) seen.push_back(code);
    poster.join();
    ASSERT_EQ(seen.size(), static_cast<size_t>(kKeys));
    for (int i = 0; i < kKeys; ++i) EXPECT_EQ(seen[i], i + 1);
    vqtest::close_screen();
}

}  // namespace
