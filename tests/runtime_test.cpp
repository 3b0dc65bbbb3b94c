// Run-time frame: string comparison and release, dispatch to the console when
// no screen is open, exit-handler order.
#include <gtest/gtest.h>
#include <cstdlib>
#include <cstring>
#include <functional>
#include "graphics/mouse.h"
#include "graphics/text.h"
#include "support/child.h"
#include "support/counting_driver.h"
#include "support/screen.h"
#include "vq/vq.h"

namespace {

using namespace vq;

// One side of a string_compare case: temporary makes it a pool descriptor from make_temp_string,
// otherwise make builds it in a caller-owned descriptor.
struct Operand {
    const char* bytes;  // null: a null operand
    int length;         // -1: plain buffer (strlen); else a descriptor of that length
    bool temporary;
};

// Returns either a temporary that string_compare is expected to release, or the caller's plain
// descriptor filled with the bytes and the length in both count fields; plain must outlive the
// returned pointer, and the length is cast unchecked, so it is only called for lengths of zero or
// more.
StringDescriptor* make(const Operand& o, StringDescriptor& plain) {
    if (o.temporary) return make_temp_string(o.bytes, o.length);
    plain = {const_cast<char*>(o.bytes), static_cast<uint32_t>(o.length),
             static_cast<uint32_t>(o.length)};
    return &plain;
}

// Each row is compared once and must give exactly -1, 0 or 1; the streamed text names the operands
// when a row fails.
TEST(StringCompare, Table) {
    struct Case {
        Operand a, b;
        int want;
    };
    const Case cases[] = {
        {{"", -1, false}, {"", -1, false}, 0},
        {{"abc", -1, false}, {"abd", -1, false}, -1},
        {{"abd", -1, false}, {"abc", -1, false}, 1},
        {{"ab", -1, false}, {"abc", -1, false}, -1},    // proper prefix, a shorter
        {{"abc", -1, false}, {"ab", -1, false}, 1},
        {{"\xE9", 1, true}, {"\x41", 1, true}, 1},       // bytes are unsigned
        {{"\x41", 1, true}, {"\xE9", 1, true}, -1},
        {{"k", 1, true}, {"", -1, false}, 1},            // a key against ""
        {{"a\0b", 3, true}, {"a\0c", 3, true}, -1},      // descriptors carry their length
        {{nullptr, -1, false}, {"x", -1, false}, -1},
        {{"x", -1, false}, {nullptr, -1, false}, 1},
        {{nullptr, -1, false}, {nullptr, -1, false}, 0},
    };
    for (const auto& c : cases) {
        StringDescriptor pa{}, pb{};
        // An operand goes in as a descriptor only when it has bytes and a length of zero or more;
        // otherwise its raw pointer, possibly null, goes in as a plain buffer.
        const bool a_desc = c.a.bytes && c.a.length >= 0;
        const bool b_desc = c.b.bytes && c.b.length >= 0;
        const void* a = a_desc ? static_cast<const void*>(make(c.a, pa)) : c.a.bytes;
        const void* b = b_desc ? static_cast<const void*>(make(c.b, pb)) : c.b.bytes;
        // -1 in the length position marks a descriptor argument; plain buffers are passed with 8.
        EXPECT_EQ(string_compare(a, a_desc ? -1 : 8, b, b_desc ? -1 : 8), c.want)
            << (c.a.bytes ? c.a.bytes : "null") << " vs " << (c.b.bytes ? c.b.bytes : "null");
    }
    // string_compare releases every temporary in the table itself, so the pool count is back to
    // zero with no release_string here.
    EXPECT_EQ(temp_strings_in_use(), 0);
}

TEST(StringCompare, EmptyDescriptorAgainstEmptyLiteral) {
    // The demo's test: no key gives the shared empty descriptor, equal to "".
    EXPECT_EQ(string_compare(empty_string(), -1, "", 1), 0);
    // A null plain operand equals the empty descriptor on either side, as "" does.
    EXPECT_EQ(string_compare(empty_string(), -1, nullptr, 1), 0);
    EXPECT_EQ(string_compare(nullptr, 1, empty_string(), -1), 0);
    EXPECT_EQ(empty_string()->data, nullptr);
}

TEST(StringCompare, ReleasesTemporariesOnly) {
    StringDescriptor* t = make_temp_string("x", 1);
    ASSERT_NE(t, empty_string());
    EXPECT_EQ(temp_strings_in_use(), 1);
    // A temporary's length carries kTemporaryString ORed onto its real length, 1 here.
    EXPECT_EQ(t->length, 1u | kTemporaryString);
    EXPECT_EQ(string_compare(t, -1, "", 1), 1);
    // One comparison released t, so t is back in the pool after this line.
    EXPECT_EQ(temp_strings_in_use(), 0);
    char text[] = "keep";
    // kept lacks the temporary flag, so the comparison must leave its data pointer and length of 4
    // as they were.
    StringDescriptor kept{text, 4, 5};  // not temporary, not from the pool
    EXPECT_EQ(string_compare(&kept, -1, "keep", 5), 0);
    EXPECT_EQ(kept.data, text);
    EXPECT_EQ(kept.length, 4u);
}

// Every one of kTemporaryPoolSize allocations succeeds; the next gets the shared empty descriptor
// rather than null, and after release_string on each, allocation works again.
TEST(TemporaryPool, ExhaustionGivesTheEmptyString) {
    std::vector<StringDescriptor*> held;
    for (int i = 0; i < kTemporaryPoolSize; ++i) {
        held.push_back(make_temp_string("a", 1));
        ASSERT_NE(held.back(), empty_string()) << i;
    }
    EXPECT_EQ(make_temp_string("b", 1), empty_string());
    for (auto* s : held) release_string(s);
    EXPECT_EQ(temp_strings_in_use(), 0);
    StringDescriptor* again = make_temp_string("c", 1);
    EXPECT_NE(again, empty_string());
    release_string(again);
}

// The error code tells a program about the call it just made: a failure sets
// it, and the next successful call of any reporting operation sets 0 again.
TEST(ErrorCode, EveryReportingOperationSetsItOnEveryCall) {
    // Captured by reference and only set at 131 after the table is built, so put_image's
    // succeeding call sees the created image while the failing one passes null.
    ImageHeader* image = nullptr;
    static const uint16_t kX[] = {'x', 0};
    struct Case {
        const char* name;
        std::function<void()> fails, succeeds;
    };
    // Each row pairs a call that must set the code to 1 with one that must set it to 0; the
    // set_mouse_state and get_mouse_state rows clear it with a different operation, showing that
    // any reporting call resets it.
    const Case cases[] = {
        {"set_screen_mode", [] { set_screen_mode(99, 0, 1, 0, 0); },
         [] { vqtest::open_null_screen(13); }},
        {"set_screen_mode, mode 4", [] { set_screen_mode(4, 0, 1, 0, 0); },
         [] { set_screen_mode(13, 0, 1, 0, 0); }},
        {"put_image", [] { put_image(nullptr, 0, 0, nullptr, kOmitted, 0, 0, 0, 0, 1, 0, nullptr); },
         [&] { put_image(nullptr, 0, 0, image, kOmitted, 0, 0, 0, 0, 1, 0, nullptr); }},
        {"locate_cursor", [] { locate_cursor(99, 1, -1); }, [] { locate_cursor(2, 3, -1); }},
        {"device_print_string", [] { device_print_string(999, "x", 2, 0); },
         [] { device_print_string(0, "x", 2, 0); }},
        {"device_print_wide", [] { device_print_wide(999, kX, 1, 0); },
         [] { device_print_wide(0, kX, 1, 0); }},
        {"device_print_end_mark", [] { device_print_end_mark(999, kEndLine); },
         [] { device_print_end_mark(0, kEndLine); }},
        {"set_mouse_state", [] { set_mouse_state(1, 1, 1); }, [] { locate_cursor(1, 1, -1); }},
        {"get_mouse_state",
         [] {
             int x, y;
             get_mouse_state(&x, &y, nullptr, nullptr);
         },
         [] { set_screen_mode(13, 0, 1, 0, 0); }},
    };
    ASSERT_NE(vqtest::open_null_screen(13), nullptr);
    image = create_image(4, 4, 1);
    ASSERT_NE(image, nullptr);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Clearing first makes the 1 come from the failing call and not from an earlier row.
        set_error_code(0);
        c.fails();
        EXPECT_EQ(error_code(), 1);
        c.succeeds();
        EXPECT_EQ(error_code(), 0);
        // Every row must end with a screen open, since later rows such as locate_cursor and the
        // device prints need one; the failing mode-99 and mode-4 calls leave the current screen in
        // place.
        ASSERT_NE(current_screen(), nullptr);
    }
    std::free(image);
    vqtest::close_screen();
    // The programs that later tests start choose their own driver.
    vqtest::set_driver_variable(nullptr);
}

// exit_order runs as a child program; its output shows the driver's exit step between the open
// screen and the global destructors, and with "seven" the child's exit status must come through as
// 7.
TEST(ExitHandlers, ScreenClosesBeforeGlobalDestructors) {
    auto r = test::run_test_program("exit_order");
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.output, "screen open\ndriver exit\nglobals\n");
    auto r7 = test::run_test_program("exit_order", "seven");
    EXPECT_EQ(r7.status, 7);
}

}  // namespace

namespace {

// On x86 the x87 control word after runtime_init must have precision bits 8–9 both set and
// rounding bits 10–11 clear.
TEST(RuntimeInit, FloatingPointExtendedPrecisionRoundToNearest) {
    vq::runtime_init(0, nullptr);
#if defined(__i386__) || defined(__x86_64__)
    unsigned short cw;
    __asm__ volatile("fnstcw %0" : "=m"(cw));
    EXPECT_EQ(cw & 0x0300, 0x0300) << "64-bit mantissa";
    EXPECT_EQ(cw & 0x0C00, 0) << "round to nearest";
#endif
    // Round-to-nearest-even on conversion, as the demo's brightness needs.
    volatile double a = 127.5, b = 25.5, c = 126.5;
    EXPECT_EQ(__builtin_lrint(a), 128);
    EXPECT_EQ(__builtin_lrint(b), 26);
    EXPECT_EQ(__builtin_lrint(c), 126);
}

TEST(RuntimeInit, ZeroesTheDeviceTable) {
    // A nonzero line_count in entry 5 must be reset by runtime_init.
    vq::device_table[5].line_count = 3;
    vq::runtime_init(0, nullptr);
    EXPECT_EQ(vq::device_table[5].line_count, 0);
}

}  // namespace
