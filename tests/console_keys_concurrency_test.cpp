// The key ring shared between the program's thread and the console control
// handler's thread.
#include <gtest/gtest.h>
#include <atomic>
#include <thread>
#include <vector>
#include "runtime/console_keys.h"
#include "support/memory_console.h"

namespace {

using namespace vq;

TEST(ConsoleKeysConcurrency, PushAndPopFromTwoThreads) {
    vqtest::MemoryConsoleScope scope;
    constexpr int kPushes = 200000;
    constexpr int kFirst = 0x10000;  // above every key code, the close key among them
    // Fewer than the ring holds, so they can never push the last code out.
    constexpr int kCloses = 100;
    std::atomic<bool> done{false};
    std::thread producer([&] {
        KeyEventRecord record{};
        for (int i = 0; i < kPushes; ++i) push_key(kFirst + i, &record);
        done = true;
    });
    std::thread closer([&] {
        for (int i = 0; i < kCloses; ++i) console_control_handler(kCtrlClose);
    });
    // Codes come out in the order they went in; only the oldest are ever dropped.
    int last = 0, received = 0, close_keys = 0;
    bool ordered = true;
    for (;;) {
        const bool finished = done;
        const int code = get_key(1);
        if (code == -1) {
            if (finished) break;
            continue;
        }
        if (code == kKeyClose) {
            ++close_keys;
            continue;
        }
        if (code <= last) ordered = false;
        last = code;
        ++received;
    }
    producer.join();
    closer.join();
    while (get_key(1) == kKeyClose) ++close_keys;
    EXPECT_TRUE(ordered);
    EXPECT_EQ(last, kFirst + kPushes - 1);
    EXPECT_GT(received, 0);
    EXPECT_LE(close_keys, kCloses);
    EXPECT_EQ(console_keys_held(), 0);
}

}  // namespace
