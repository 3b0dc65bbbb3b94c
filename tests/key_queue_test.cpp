// The key queue: ring order and overflow, string forms of key codes, the
// locking of the readers, wait_key, key_down and the key-aware sleep.
#include <gtest/gtest.h>
#include <string>
#include <vector>
#include "graphics/key_queue.h"
#include "support/counting_driver.h"
#include "vq/vq.h"

namespace {

using namespace vq;

// Sleeps recorded instead of slept; an optional action runs at a given call.
std::vector<int> sleeps;
// This is a 1-based index into the recorded sleeps; -1 never matches, because the count is at
// least 1 when it is checked.
int post_at_sleep = -1;
int code_to_post = 0;
// Installed through set_key_sleep_function, this function records each requested sleep instead of
// sleeping. Posting from inside it simulates a key arriving during a wait, and the 1000-call
// assertion stops a wait loop that never sees a key.
void record_sleep(int ms) {
    sleeps.push_back(ms);
    if (static_cast<int>(sleeps.size()) == post_at_sleep) post_key(code_to_post);
    ASSERT_LT(sleeps.size(), 1000u) << "sleep loop does not end";
}

class KeyQueueTest : public ::testing::Test {
protected:
    // Pending codes are drained before the recorder is installed, so each test starts with an
    // empty queue and no recorded sleeps. The counting screen tallies locks in driver_log.
    void SetUp() override {
        ASSERT_NE(vqtest::open_counting_screen(13), nullptr);
        while (pop_key() != 0) {
        }
        set_key_sleep_function(record_sleep);
        sleeps.clear();
        post_at_sleep = -1;
    }
    // The queue outlives the screen, as the no-screen test shows, so it is drained again after
    // closing.
    void TearDown() override {
        set_key_sleep_function(nullptr);
        vqtest::close_screen();
        while (pop_key() != 0) {
        }
    }
    static std::string key_string() {
        StringDescriptor* s = poll_key();
        // The length carries the kTemporaryString flag, so it is masked off before copying. Null
        // data reads as the empty string, and release_string returns the temporary, which
        // temp_strings_in_use then counts.
        std::string bytes = s->data ? std::string(s->data, s->length & ~kTemporaryString) : "";
        release_string(s);
        return bytes;
    }
};

TEST_F(KeyQueueTest, SixteenPostsKeepTheLastFifteenInOrder) {
    // After sixteen posts only fifteen codes remain, and code 1, the oldest, is the one lost.
    for (int code = 1; code <= 16; ++code) post_key(code);
    EXPECT_EQ(key_available(), 1);
    for (int code = 2; code <= 16; ++code) EXPECT_EQ(pop_key(), code);
    EXPECT_EQ(pop_key(), 0);
    EXPECT_EQ(key_available(), 0);
    // The ring keeps working across the wrap.
    post_key(40);
    post_key(41);
    EXPECT_EQ(pop_key(), 40);
    EXPECT_EQ(pop_key(), 41);
    EXPECT_EQ(pop_key(), 0);
}

// A code whose low byte is 0xFF takes the extended form, 0xFF followed by its second byte. Codes
// 256 to 276 map through a table, and other codes clamp to its last entry. For example, -5 has low
// byte 0xFB and clamps to F10, while -1 has low byte 0xFF and gives 0xFF 0xFF.
TEST_F(KeyQueueTest, StringForms) {
    struct Case {
        int code;
        std::string bytes;
    } cases[] = {
        {65, "A"},
        {0xE9, "\xE9"},
        {0x6BFF, "\xFF\x6B"},   // window close
        {256, "\xFF\x6B"},      // symbolic window close
        {0x48FF, "\xFF\x48"},   // up arrow
        {257, "\xFF\x48"},      // symbolic up arrow
        {266, "\xFF\x51"},      // Page Down
        {267, "\xFF\x3B"},      // F1
        {276, "\xFF\x44"},      // F10
        {300, "\xFF\x44"},      // capped at the last entry
        {-5, "\xFF\x44"},       // negative: capped too, never read before the table
        {-1, "\xFF\xFF"},       // low byte 0xFF: the extended form
        {0x1234FF, "\xFF\x34"}, // the code's second byte
    };
    for (const Case& c : cases) {
        post_key(c.code);
        EXPECT_EQ(key_string(), c.bytes) << c.code;
    }
    EXPECT_EQ(key_string(), "");
    EXPECT_EQ(temp_strings_in_use(), 0);
}

TEST_F(KeyQueueTest, PollKeyResultEndsTheDemoLoopOnlyWhenAKeyWaits) {
    // The comparison yields 0 with an empty queue and 1 with a key waiting, and it releases the
    // temporary returned by poll_key.
    EXPECT_EQ(string_compare(poll_key(), -1, "", 1), 0);
    post_key('x');
    EXPECT_EQ(string_compare(poll_key(), -1, "", 1), 1);
    EXPECT_EQ(temp_strings_in_use(), 0);
}

// Each reader takes the screen lock exactly once, without nesting, and leaves both lock flags
// clear. key_down outside 0 to 127 and post_key take no lock at all. The log is reset after the
// setup posts, so only the reader's own locking is counted.
TEST_F(KeyQueueTest, EachReaderLocksOnceThroughBeginDraw) {
    struct Case {
        const char* name;
        void (*run)();
        int locks;
    } cases[] = {
        {"pop_key (empty)", [] { pop_key(); }, 1},
        {"pop_key", [] { post_key(1); vqtest::driver_log = {}; pop_key(); }, 1},
        {"take_key_posted", [] { take_key_posted(); }, 1},
        {"key_waiting", [] { key_waiting(); }, 1},
        {"read_key_string", [] { release_string(read_key_string()); }, 1},
        {"key_down(5)", [] { key_down(5); }, 1},
        {"key_down(128)", [] { key_down(128); }, 0},
        {"key_down(-1)", [] { key_down(-1); }, 0},
        {"post_key", [] { post_key(2); pop_key(); vqtest::driver_log = {}; post_key(2); }, 0},
    };
    for (const Case& c : cases) {
        vqtest::driver_log = {};
        c.run();
        EXPECT_EQ(vqtest::driver_log.locks, c.locks) << c.name;
        EXPECT_EQ(vqtest::driver_log.unlocks, c.locks) << c.name;
        EXPECT_EQ(vqtest::driver_log.nested_locks, 0) << c.name;
        EXPECT_EQ(current_screen()->flags & (kFlagLocked | kFlagLockOwned), 0u) << c.name;
        while (pop_key() != 0) {
        }
    }
}

TEST_F(KeyQueueTest, PopClearsThePostedFlag) {
    post_key(7);
    post_key(8);
    EXPECT_EQ(pop_key(), 7);
    // post_key sets a flag that take_key_posted returns and clears; pop_key clears it even while 8
    // is still queued.
    EXPECT_EQ(take_key_posted(), 0);
    post_key(9);
    EXPECT_EQ(take_key_posted(), 1);
    EXPECT_EQ(take_key_posted(), 0);
    EXPECT_EQ(pop_key(), 8);
}

TEST_F(KeyQueueTest, WaitKeyWithAKeyWaitingSleepsOnce) {
    post_key(0x4BFF);
    EXPECT_EQ(await_key(), 0x4BFF);
    // await_key sleeps 20 ms after its pop, even when that pop already found a key.
    EXPECT_EQ(sleeps, std::vector<int>({20}));
}

TEST_F(KeyQueueTest, WaitKeySleepsAfterEveryPop) {
    // Three empty pops each sleep 20 ms, and the third sleep posts 'q'; the fourth pop returns it
    // and is followed by a fourth sleep.
    post_at_sleep = 3;
    code_to_post = 'q';
    EXPECT_EQ(await_key(), 'q');
    EXPECT_EQ(sleeps, std::vector<int>({20, 20, 20, 20}));
}

// Sleeps of 100 ms or more run in 50 ms steps with the remainder last, so 175 becomes 50, 50, 50,
// 25. Shorter sleeps run whole, and 0, -2 and -7 do not sleep; -1 waits for a key.
TEST_F(KeyQueueTest, SleepSplitting) {
    struct Case {
        int ms;
        std::vector<int> sleeps;
    } cases[] = {
        {175, {50, 50, 50, 25}},
        {100, {50, 50}},
        {101, {50, 50, 1}},
        {99, {99}},
        {1, {1}},
        {0, {}},
        {-2, {}},
        {-7, {}},
    };
    for (const Case& c : cases) {
        sleeps.clear();
        pause(c.ms);
        EXPECT_EQ(sleeps, c.sleeps) << c.ms;
    }
}

TEST_F(KeyQueueTest, LongSleepEndsAtAPostAndLeavesTheKey) {
    post_at_sleep = 2;
    code_to_post = 'k';
    // A post during the second step ends the 400 ms sleep after 100 ms, and the key stays queued.
    pause(400);
    EXPECT_EQ(sleeps, std::vector<int>({50, 50}));
    EXPECT_EQ(pop_key(), 'k');

    // A post before the sleep ends it before the first step.
    sleeps.clear();
    post_at_sleep = -1;
    post_key('m');
    pause(175);
    EXPECT_TRUE(sleeps.empty());
    // Short sleeps ignore keys.
    post_key('n');
    // A 99 ms sleep runs whole even though 'n' was just posted.
    pause(99);
    EXPECT_EQ(sleeps, std::vector<int>({99}));
}

TEST_F(KeyQueueTest, SleepUntilKeyWaitsForANewPostEvenWithCodesQueued) {
    post_key('a');
    post_key('b');
    EXPECT_EQ(pop_key(), 'a');  // clears the flag; 'b' stays queued
    post_at_sleep = 3;
    code_to_post = 'c';
    // pause(-1) waits on the posted flag, not on the queue: 'b' is queued but the pop cleared the
    // flag, so it sleeps in 50 ms steps until the third sleep posts 'c'.
    pause(-1);
    EXPECT_EQ(sleeps, std::vector<int>({50, 50, 50}));
    EXPECT_EQ(pop_key(), 'b');
    EXPECT_EQ(pop_key(), 'c');

    sleeps.clear();
    post_key('d');
    pause(-1);  // the flag is tested before the first sleep
    EXPECT_TRUE(sleeps.empty());
}

TEST_F(KeyQueueTest, KeyDownReadsTheKeyStateSignExtended) {
    // The key state byte is returned sign-extended, so 0x80 gives -128 and 0xFF gives -1. Indices
    // outside 0 to 127 return 0.
    ScreenContext* s = current_screen();
    s->key_states[0x1E] = 0x80;
    s->key_states[0x1F] = 0x01;
    s->key_states[127] = 0xFF;
    EXPECT_EQ(key_down(0x1E), -128);
    EXPECT_EQ(key_down(0x1F), 1);
    EXPECT_EQ(key_down(0x20), 0);
    EXPECT_EQ(key_down(127), -1);
    EXPECT_EQ(key_down(128), 0);
    EXPECT_EQ(key_down(-1), 0);
    EXPECT_EQ(key_down(0x7FFFFFFF), 0);
}

TEST_F(KeyQueueTest, WithoutAScreenKeysWaitForTheNextOne) {
    // Without a screen the readers return empty or 0, and the posted 'z' stays queued until a
    // screen is reopened.
    set_screen_mode(0, 0, 0, 0, 0);
    post_key('z');
    EXPECT_EQ(read_key_string(), empty_string());
    EXPECT_EQ(wait_key(), 0);
    EXPECT_EQ(key_down(3), 0);
    EXPECT_EQ(key_waiting(), 1);
    vqtest::open_counting_screen(13);
    EXPECT_EQ(key_string(), "z");
}

}  // namespace
