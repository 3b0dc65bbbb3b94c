// Console key input: key translation, Alt+keypad composition, the key ring,
// the control handler, and the console key operations and sleep.
#include <gtest/gtest.h>
#include <string>
#include <vector>
#include "runtime/console_defaults.h"
#include "runtime/console_keys.h"
#include "support/memory_console.h"
#include "vq/vq.h"

namespace {

using namespace vq;
using namespace vqtest;

// The bytes of a key string, released afterwards.
std::string take(StringDescriptor* s) {
    // The length field carries the kTemporaryString flag bit, so it is masked off to get the byte
    // count; a null data pointer reads as an empty string. Releasing after the copy returns
    // temporary strings to the pool, which later checks of temp_strings_in_use() rely on.
    std::string bytes = s->data ? std::string(s->data, s->length & ~kTemporaryString) : "";
    release_string(s);
    return bytes;
}

// One console key event (character, scan code, virtual key, control state) and the code
// translate_key_event must return for it, with -1 meaning the event gives no code.
struct TranslateCase {
    const char* name;
    char ch;
    int scan, vk, state;
    int expected;
};

// Extended keys come back as the scan code in the high byte and 0xFF in the low byte; F1 is scan
// 0x3B, so it gives 0x3BFF, and its Shift, Ctrl and Alt forms give 0x54FF, 0x5EFF and 0x68FF. Alt
// with a character still yields the extended code, unless the reported character differs from the
// key's own, as in the 'q' case.
TEST(TranslateKeyEvent, Cases) {
    MemoryConsoleScope scope;
    const TranslateCase cases[] = {
        {"up arrow, enhanced", 0, 0x48, kVkUp, kEnhancedKey, 0x48FF},
        {"keypad 8, NumLock off", 0, 0x48, kVkUp, 0, 0x48FF},
        {"shift+tab", 9, 0x0F, kVkTab, kShift, 0x0FFF},
        {"ctrl+enter", 10, 0x1C, kVkReturn, kLeftCtrl, 10},
        {"alt+a with its character", 'a', 0x1E, 'A', kLeftAlt, 0x1EFF},
        {"right alt+A shifted", 'A', 0x1E, 'A', kRightAlt | kShift, 0x1EFF},
        {"alt+a without a character", 0, 0x1E, 'A', kLeftAlt, -1},
        {"alt+a reported with another character", 'q', 0x1E, 'A', kLeftAlt, 'q'},
        {"F1", 0, 0x3B, kVkF1, 0, 0x3BFF},
        {"shift+F1", 0, 0x3B, kVkF1, kShift, 0x54FF},
        {"ctrl+F1", 0, 0x3B, kVkF1, kRightCtrl, 0x5EFF},
        {"alt wins over ctrl", 0, 0x3B, kVkF1, kLeftAlt | kLeftCtrl, 0x68FF},
        {"F12", 0, 0x58, 0x7B, 0, 0x86FF},
        {"plain letter", 'a', 0x1E, 'A', 0, 'a'},
        {"shifted letter", 'A', 0x1E, 'A', kShift, 'A'},
        {"ctrl+a", 1, 0x1E, 'A', kLeftCtrl, 1},
        {"alt+7", '7', 0x08, '7', kLeftAlt, 0x82FF},
        {"alt+minus", '-', 0x0C, 0xBD, kLeftAlt, 0x82FF},
        {"alt+8", '8', 0x09, '8', kLeftAlt, 0x83FF},
        {"escape", 27, 0x01, 0x1B, 0, 27},
        {"alt+escape", 27, 0x01, 0x1B, kLeftAlt, 0x01FF},
        {"shift+keypad 7 gives no code", 0, 0x47, kVkHome, kShift, -1},
        {"shift+home, enhanced", 0, 0x47, kVkHome, kShift | kEnhancedKey, 0x47FF},
        {"any high state bit means enhanced", 0, 0x47, kVkHome, kShift | 0x8000, 0x47FF},
        {"ctrl+up, enhanced", 0, 0x48, kVkUp, kLeftCtrl | kEnhancedKey, 0x8DFF},
        {"alt+delete, enhanced", 0, 0x53, kVkDelete, kLeftAlt | kEnhancedKey, 0xA3FF},
        {"enhanced keypad slash with ctrl", 0, 0x35, 0x6F, kLeftCtrl | kEnhancedKey, 0x95FF},
        {"enhanced key outside the table", 0, 0x1D, kVkControl, kEnhancedKey, -1},
        {"enhanced key with a character uses the scan table", '/', 0x35, 0x6F, kEnhancedKey, '/'},
        {"modifier alone", 0, 0x2A, kVkShift, kShift, -1},
        {"scan code past the table, character", 'x', 0x59, 0, 0, 'x'},
        {"scan code past the table, no character", 0, 0x70, 0, 0, -1},
        {"negative scan code", 'y', -5, 0, 0, 'y'},
        {"huge virtual key", 'z', 0x2C, 0x7FFFFFFF, 0, 'z'},
        {"character byte above 127", static_cast<char>(0xE9), 0x1E, 'A', 0, 0xE9},
    };
    for (const TranslateCase& c : cases)
        EXPECT_EQ(translate_key_event(c.ch, c.scan, c.vk, c.state), c.expected) << c.name;
}

// BiosKeyTable is indexed by scan code with four columns and stores only the high byte: F10 (i =
// 9) is 0x4400 in column 0 and 0x7100 in column 3, the column the Alt cases above match.
TEST(TranslateKeyEvent, TablesHoldExtendedCodesOnlyWhereExpected) {
    // Rows with no key at all.
    for (int scan : {0x00, 0x1D, 0x2A, 0x36, 0x38, 0x3A, 0x45, 0x46, 0x54, 0x55, 0x56})
        for (int col = 0; col < 4; ++col) EXPECT_EQ(BiosKeyTable[scan][col], 0) << scan;
    // Function keys F1-F10 in every column.
    for (int i = 0; i < 10; ++i) {
        EXPECT_EQ(BiosKeyTable[0x3B + i][0], 0x3B00 + i * 0x100);
        EXPECT_EQ(BiosKeyTable[0x3B + i][3], 0x6800 + i * 0x100);
    }
    // Only the two ends of EnhancedKeyTable are pinned: its first row is scan 0x1C and its row
    // kEnhancedKeyRows - 1 is scan 0x53.
    EXPECT_EQ(EnhancedKeyTable[0].scan_code, 0x1C);
    EXPECT_EQ(EnhancedKeyTable[kEnhancedKeyRows - 1].scan_code, 0x53);
}

// Each test gets a fresh in-memory console. scope is declared before con, so it is constructed
// before con binds to its console.
class ConsoleKeys : public ::testing::Test {
protected:
    MemoryConsoleScope scope;
    MemoryConsole& con = scope.console();
};

// The comparison is by pointer: with nothing queued, poll_key returns the shared empty string
// descriptor itself, not a new string.
TEST_F(ConsoleKeys, NoKeyGivesTheEmptyString) {
    EXPECT_EQ(console::poll_key(), empty_string());
    EXPECT_EQ(console::key_available(), 0);
    EXPECT_EQ(get_key(0), -1);
}

// An extended key becomes a two-byte string, 0xFF followed by the scan code, while a plain
// character is one byte. Every returned string is released by take, so the pool ends empty.
TEST_F(ConsoleKeys, EventsBecomeKeyStrings) {
    con.press_extended(kVkUp, 0x48);
    con.type("a");
    con.press(kVkF1, 0x3B, 0);
    EXPECT_EQ(console::key_available(), 1);
    EXPECT_EQ(console::key_available(), 1);  // looking removes nothing
    EXPECT_EQ(take(console::poll_key()), "\xFF\x48");
    EXPECT_EQ(take(console::poll_key()), "a");
    EXPECT_EQ(take(console::poll_key()), "\xFF\x3B");
    EXPECT_EQ(console::poll_key(), empty_string());
    EXPECT_EQ(temp_strings_in_use(), 0);
}

// Event type 2 is a non-key record and is dropped, as are a press with repeat count 0 and a lone
// key release. A repeat count of 5 still yields one code, and all four records leave the console
// queue.
TEST_F(ConsoleKeys, DropsWhatIsNotAKeyPress) {
    InputRecord mouse{};
    mouse.event_type = 2;
    mouse.key.key_down = 1;
    mouse.key.repeat_count = 1;
    mouse.key.character = 'm';
    mouse.key.scan_code = 0x32;
    con.input.push_back(mouse);
    con.key_event(true, 'Q', 0x10, 'q', 0, /*repeat=*/0);  // repeat count 0
    con.key_event(false, 'W', 0x11, 'w', 0);                // a key-up alone
    con.key_event(true, 'E', 0x12, 'e', 0, /*repeat=*/5);   // one code however many repeats
    EXPECT_EQ(console::await_key(), 'e');
    EXPECT_EQ(console::key_available(), 0);
    EXPECT_TRUE(con.input.empty());
}

// Alt held while keypad digits are typed, then Alt released.
void alt_keypad(MemoryConsole& con, const std::string& digits) {
    con.key_event(true, kVkMenu, 0x38, 0, kLeftAlt);
    for (char d : digits) {
        const uint16_t vk = static_cast<uint16_t>(kVkNumpad0 + (d - '0'));
        const uint16_t scan = static_cast<uint16_t>(us_map_virtual_key(vk, 0));
        con.key_event(true, vk, scan, 0, kLeftAlt);
        con.key_event(false, vk, scan, 0, kLeftAlt);
    }
}

// The composed number keeps only its low byte, so 265 becomes 265 & 0xFF = 9, a tab. The record
// placed in the ring is a release of the Tab key itself with no modifier bits set.
TEST_F(ConsoleKeys, AltKeypadComposesAtAltRelease) {
    alt_keypad(con, "265");
    EXPECT_EQ(console::key_available(), 0);  // digit presses give no codes
    con.key_event(false, kVkMenu, 0x38, 0, 0);
    poll_console_input();
    InputRecord record{};
    ASSERT_TRUE(peek_key_record(&record));
    EXPECT_EQ(console::await_key(), 9);  // 265 AND 0xFF
    EXPECT_EQ(console::key_available(), 0);
    // The record is that of the character's own key, released.
    EXPECT_EQ(record.event_type, kKeyEvent);
    EXPECT_EQ(record.key.key_down, 0);
    EXPECT_EQ(record.key.virtual_key, kVkTab);
    EXPECT_EQ(record.key.scan_code, 0x0F);
    EXPECT_EQ(record.key.character, 9);
    EXPECT_EQ(record.key.control_state, 0u);
}

// control_state reports the modifier needed to type the character on the layout: 'A' needs Shift,
// and code 1 needs Ctrl. Leading zeros, as in "0065", change nothing.
TEST_F(ConsoleKeys, AltKeypadCases) {
    struct Case {
        std::string digits;
        int code;
        uint32_t state;
    };
    // Low byte of the decimal number, however long it is.
    unsigned long long big = 0;
    const std::string many(25, '9');
    for (char d : many) big = (big * 10 + static_cast<unsigned>(d - '0')) % 256;
    const Case cases[] = {
        {"65", 'A', kShift},
        {"97", 'a', 0},
        {"1", 1, kLeftCtrl},
        {"0065", 'A', kShift},
        // No key of the layout types these: the layout's "none" (-1) sets
        // every modifier bit of the record.
        {"1234", 1234 & 0xFF, kShift | kLeftCtrl | kLeftAlt},
        {many, static_cast<int>(big), kShift | kLeftCtrl | kLeftAlt},
    };
    for (const Case& c : cases) {
        alt_keypad(con, c.digits);
        con.key_event(false, kVkMenu, 0x38, 0, 0);
        poll_console_input();
        InputRecord record{};
        ASSERT_TRUE(peek_key_record(&record)) << c.digits;
        EXPECT_EQ(record.key.control_state, c.state) << c.digits;
        EXPECT_EQ(console::await_key(), c.code) << c.digits;
        EXPECT_EQ(console::key_available(), 0) << c.digits;
    }
}

// Alt+X produces its own code while digits are pending. After it, releasing Alt composes nothing
// from "66", so exactly one code is queued.
TEST_F(ConsoleKeys, AKeyWithACodeCancelsTheComposition) {
    alt_keypad(con, "66");
    con.key_event(true, 'X', 0x2D, 'x', kLeftAlt);  // Alt+X gives 0x2DFF
    con.key_event(false, kVkMenu, 0x38, 0, 0);
    EXPECT_EQ(console::await_key(), 0x2DFF);
    EXPECT_EQ(console::key_available(), 0);
}

// The ring keeps kConsoleKeyRingSize - 1 codes, here 511. Pushing codes 1 to 600 drops the 89
// oldest, which leaves 90 to 600 in order.
TEST_F(ConsoleKeys, FullRingKeepsTheNewest511) {
    KeyEventRecord record{};
    for (int code = 1; code <= 600; ++code) push_key(code, &record);
    EXPECT_EQ(console_keys_held(), kConsoleKeyRingSize - 1);
    std::vector<int> codes;
    for (int code; (code = get_key(1)) != -1;) codes.push_back(code);
    ASSERT_EQ(codes.size(), 511u);
    for (size_t i = 0; i < codes.size(); ++i) EXPECT_EQ(codes[i], static_cast<int>(90 + i));
}

// Input beyond a full ring stays queued in the console instead of being lost, so draining with
// get_key(1) delivers all 600 characters in typing order. Taking the key-pressed flag does not
// clear it while the ring is still full.
TEST_F(ConsoleKeys, KeysBeyondAFullRingWaitInTheConsole) {
    std::string typed;
    for (int i = 0; i < 600; ++i) typed += static_cast<char>('a' + i % 26);
    con.type(typed);
    EXPECT_EQ(take_key_pressed(), 1);
    EXPECT_EQ(console_keys_held(), kConsoleKeyRingSize - 1);
    EXPECT_EQ(take_key_pressed(), 1) << "a full ring counts as a key press";
    std::string read;
    for (int code; (code = get_key(1)) != -1;) read += static_cast<char>(code);
    EXPECT_EQ(read, typed);
}

// get_key(0) looks at the oldest key without removing it, and get_key(1) removes it. A removal
// also clears the key-pressed flag, even though 'c' arrived after the last take.
TEST_F(ConsoleKeys, KeyPressedFlagIsTakenByRemoval) {
    EXPECT_EQ(take_key_pressed(), 0);
    con.type("ab");
    EXPECT_EQ(take_key_pressed(), 1);
    EXPECT_EQ(take_key_pressed(), 0);
    EXPECT_EQ(get_key(0), 'a');  // keys stay
    con.type("c");
    EXPECT_EQ(get_key(1), 'a');
    EXPECT_EQ(take_key_pressed(), 0);  // removal took it
}

// The control handler is not installed when the scope is built; the first input poll registers it
// with the console.
TEST_F(ConsoleKeys, ControlHandlerIsInstalledByTheFirstPoll) {
    poll_console_input();
    EXPECT_EQ(con.ctrl_handler, &console_control_handler);
}

// Close, logoff and shutdown are handled (the handler returns 1) and each queues a synthetic
// Alt+F4 release. F4 is scan 0x3E, and its Alt column gives 0x6800 + 3 * 0x100, so the key reads
// as 0x6BFF. Every other control type returns 0 and queues nothing.
TEST_F(ConsoleKeys, CloseLogoffAndShutdownBecomeTheCloseKey) {
    EXPECT_EQ(console_control_handler(kCtrlClose), 1);
    EXPECT_EQ(take(console::poll_key()), "\xFF\x6B");
    for (int type : {kCtrlLogoff, kCtrlShutdown}) {
        EXPECT_EQ(console_control_handler(type), 1);
        InputRecord record{};
        ASSERT_TRUE(peek_key_record(&record));
        EXPECT_EQ(record.key.key_down, 0);  // an Alt+F4 release
        EXPECT_EQ(record.key.repeat_count, 0);
        EXPECT_EQ(record.key.virtual_key, kVkF4);
        EXPECT_EQ(record.key.scan_code, 0x3E);
        EXPECT_EQ(record.key.character, 0);
        EXPECT_EQ(record.key.control_state, kLeftAlt);
        EXPECT_EQ(console::await_key(), 0x6BFF);
    }
    for (int type : {kCtrlC, kCtrlBreak, 3, 4, 7, 31, 64, -1, -2147483647 - 1})
        EXPECT_EQ(console_control_handler(type), 0) << type;
    EXPECT_EQ(console::key_available(), 0);
}

// The generic dispatchers reach the console backend, and a key string they return is temporary,
// flagged in its length field.
TEST_F(ConsoleKeys, CloseKeyThroughTheDispatchers) {
    EXPECT_EQ(vq::poll_key(), empty_string());
    console_control_handler(kCtrlClose);
    EXPECT_EQ(vq::key_available(), 1);
    StringDescriptor* s = vq::poll_key();
    EXPECT_NE(s->length & kTemporaryString, 0u);
    EXPECT_EQ(take(s), "\xFF\x6B");
}

// The loop takes temporary strings until make_temp_string hands back the empty string. A key that
// arrives then is consumed without a string to hold it, so it is gone even after the pool is
// freed.
TEST_F(ConsoleKeys, PoolExhaustedLosesTheKey) {
    std::vector<StringDescriptor*> held;
    for (StringDescriptor* s; (s = make_temp_string("x", 1)) != empty_string();) held.push_back(s);
    con.type("k");
    EXPECT_EQ(console::poll_key(), empty_string());
    EXPECT_EQ(console::key_available(), 0);
    for (StringDescriptor* s : held) release_string(s);
}

// await_key waits in 50 ms sleeps; the key typed during the third sleep ends the wait after
// exactly three sleeps.
TEST_F(ConsoleKeys, AwaitKeyWaitsThroughThePause) {
    int sleeps_until_key = 3;
    con.on_sleep = [&](int) {
        if (--sleeps_until_key == 0) con.type("z");
    };
    EXPECT_EQ(console::await_key(), 'z');
    EXPECT_EQ(con.sleeps, (std::vector<int>{50, 50, 50}));
}

// Under 100 ms the whole pause is one sleep (99 gives {99}); from 100 up it is split into 50 ms
// steps plus a remainder (101 gives 50, 50, 1). A key typed during the first step stops the pause,
// while one typed during the second does not skip the 20 ms remainder. A negative value other than
// -1, and 0, sleep not at all; -1 waits in 50 ms steps until a key comes.
TEST_F(ConsoleKeys, PauseSleepsInStepsAndEndsEarlyOnAKey) {
    struct Case {
        int milliseconds;
        int key_at_sleep;  // the key arrives during this sleep (1-based), 0: never
        std::vector<int> sleeps;
    };
    const Case cases[] = {
        {120, 0, {50, 50, 20}},
        {120, 1, {50}},
        {120, 2, {50, 50, 20}},  // no check after the last 50 ms step
        {100, 0, {50, 50}},
        {101, 0, {50, 50, 1}},
        {99, 1, {99}},
        {80, 1, {80}},
        {1, 0, {1}},
        {0, 0, {}},
        {-2, 0, {}},
        {-2147483647 - 1, 0, {}},
        {-1, 3, {50, 50, 50}},
    };
    for (const Case& c : cases) {
        con.sleeps.clear();
        // Resets the ring and the key-pressed flag, so that state left by one case starts over in
        // the next.
        reset_console_keys();
        int count = 0;
        con.on_sleep = [&](int) {
            if (++count == c.key_at_sleep) con.type("p");
        };
        console::sleep(c.milliseconds);
        EXPECT_EQ(con.sleeps, c.sleeps) << c.milliseconds << " key at " << c.key_at_sleep;
        // The key that ended the wait stays for poll_key.
        if (c.key_at_sleep > 0 && c.key_at_sleep <= static_cast<int>(c.sleeps.size())) {
            EXPECT_EQ(take(console::poll_key()), "p") << c.milliseconds;
        }
    }
}

// An 80 ms pause is one sleep that does not look at the waiting key. sleep(-1) then returns at
// once because the key-pressed flag is still set, and the key itself is still readable.
TEST_F(ConsoleKeys, ShortPauseIgnoresAWaitingKey) {
    con.type("q");
    console::sleep(80);
    EXPECT_EQ(con.sleeps, std::vector<int>{80});
    con.sleeps.clear();
    console::sleep(-1);  // the flag is still set: no sleep at all
    EXPECT_TRUE(con.sleeps.empty());
    EXPECT_EQ(console::await_key(), 'q');
}

// Initialising the handles reaches the backend exactly once.
TEST_F(ConsoleKeys, InitGoesToTheBackend) {
    console::init_handles();
    EXPECT_EQ(con.init_calls, 1);
}

#if GTEST_HAS_DEATH_TEST && !defined(_WIN32)
// A null record trips an assertion; the expected message names the checked expression and the
// source file.
TEST(ConsoleKeysDeath, NullRecordAborts) {
    EXPECT_DEATH(push_key(65, nullptr), "key_event!=NULL.*console_keys\\.cpp");
}
#endif

}  // namespace
