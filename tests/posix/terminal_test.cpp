// The terminal backend without a terminal: the decoder of terminal input, the
// US keyboard layout tables, and the cell grid checked against a small VT
// model that replays the grid's output.
#include <gtest/gtest.h>
#include <cctype>
#include <cstring>
#include <random>
#include <string>
#include <vector>
#include "runtime/posix/terminal.h"
#include "vq/console.h"

namespace {

using namespace vq;
using namespace vq::terminal;

// --- decoder ------------------------------------------------------------------

struct DecodeCase {
    // Each row gives the input bytes and whether more bytes may still follow. It then gives what
    // decode_key must report: how many bytes it consumed, whether they made a key, and the key's
    // virtual key, scan code, character and control state.
    const char* name;
    std::string bytes;
    // True means no more bytes will come. A lone ESC or an unfinished sequence must then be
    // settled now instead of waiting; escape_waits returns 0, while escape_final consumes 1 and
    // yields the Escape key.
    bool final;
    // 0 means the decoder wants more bytes. A positive count with has_key false means the bytes
    // were consumed but dropped, as with mouse_report or overlong_nul_dropped.
    int consumed;
    bool has_key;
    uint16_t vk, scan, ch;
    uint32_t state;
};

// Short names for the control-state bits, so that a table row fits on one line. A row combines
// them with |; for example, ctrl_shift_right expects E | C | S.
constexpr uint32_t E = kEnhancedKey, S = kShift, C = kLeftCtrl, A = kLeftAlt;

// Literals such as "\x1b" "A" are split in two so that the hex escape does not swallow a following
// hex digit. The modifier parameter after ';' is expected as follows: 2 gives Shift, 3 Alt, 5 Ctrl
// and 6 Ctrl+Shift, so "\x1b[1;5A" consumes all six bytes and reports E | C.
const DecodeCase kDecodeCases[] = {
    // Cursor keys, both encodings, and with modifiers.
    {"up", "\x1b[A", false, 3, true, 0x26, 0x48, 0, E},
    {"down", "\x1b[B", false, 3, true, 0x28, 0x50, 0, E},
    {"right", "\x1b[C", false, 3, true, 0x27, 0x4D, 0, E},
    {"left", "\x1b[D", false, 3, true, 0x25, 0x4B, 0, E},
    {"up_application", "\x1bOA", false, 3, true, 0x26, 0x48, 0, E},
    {"ctrl_up", "\x1b[1;5A", false, 6, true, 0x26, 0x48, 0, E | C},
    {"ctrl_shift_right", "\x1b[1;6C", false, 6, true, 0x27, 0x4D, 0, E | C | S},
    {"alt_left", "\x1b[1;3D", false, 6, true, 0x25, 0x4B, 0, E | A},
    {"rxvt_shift_up", "\x1b[a", false, 3, true, 0x26, 0x48, 0, E | S},
    {"rxvt_ctrl_down", "\x1bOb", false, 3, true, 0x28, 0x50, 0, E | C},
    {"alt_up_esc_prefix", "\x1b\x1b[A", false, 4, true, 0x26, 0x48, 0, E | A},
    // Editing keys.
    {"home_csi", "\x1b[H", false, 3, true, 0x24, 0x47, 0, E},
    {"end_csi", "\x1b[F", false, 3, true, 0x23, 0x4F, 0, E},
    {"home_ss3", "\x1bOH", false, 3, true, 0x24, 0x47, 0, E},
    {"home_tilde", "\x1b[1~", false, 4, true, 0x24, 0x47, 0, E},
    {"home_tilde7", "\x1b[7~", false, 4, true, 0x24, 0x47, 0, E},
    {"end_tilde", "\x1b[4~", false, 4, true, 0x23, 0x4F, 0, E},
    {"insert", "\x1b[2~", false, 4, true, 0x2D, 0x52, 0, E},
    {"delete", "\x1b[3~", false, 4, true, 0x2E, 0x53, 0, E},
    {"page_up", "\x1b[5~", false, 4, true, 0x21, 0x49, 0, E},
    {"page_down", "\x1b[6~", false, 4, true, 0x22, 0x51, 0, E},
    {"alt_delete", "\x1b[3;3~", false, 6, true, 0x2E, 0x53, 0, E | A},
    {"rxvt_shift_insert", "\x1b[2$", false, 4, true, 0x2D, 0x52, 0, E | S},
    {"rxvt_ctrl_delete", "\x1b[3^", false, 4, true, 0x2E, 0x53, 0, E | C},
    // Function keys.
    {"f1_ss3", "\x1bOP", false, 3, true, 0x70, 0x3B, 0, 0},
    {"f4_ss3", "\x1bOS", false, 3, true, 0x73, 0x3E, 0, 0},
    {"f1_tilde", "\x1b[11~", false, 5, true, 0x70, 0x3B, 0, 0},
    {"f1_linux", "\x1b[[A", false, 4, true, 0x70, 0x3B, 0, 0},
    {"f5_linux", "\x1b[[E", false, 4, true, 0x74, 0x3F, 0, 0},
    {"f5", "\x1b[15~", false, 5, true, 0x74, 0x3F, 0, 0},
    {"f6", "\x1b[17~", false, 5, true, 0x75, 0x40, 0, 0},
    {"f10", "\x1b[21~", false, 5, true, 0x79, 0x44, 0, 0},
    {"f11", "\x1b[23~", false, 5, true, 0x7A, 0x57, 0, 0},
    {"f12", "\x1b[24~", false, 5, true, 0x7B, 0x58, 0, 0},
    {"shift_f1", "\x1b[1;2P", false, 6, true, 0x70, 0x3B, 0, S},
    {"ctrl_f5", "\x1b[15;5~", false, 7, true, 0x74, 0x3F, 0, C},
    {"shift_f3_old_xterm", "\x1bO2R", false, 4, true, 0x72, 0x3D, 0, S},
    // Keypad in application mode.
    {"keypad_0", "\x1bOp", false, 3, true, 0x60, 0x52, '0', 0},
    {"keypad_9", "\x1bOy", false, 3, true, 0x69, 0x49, '9', 0},
    {"keypad_star", "\x1bOj", false, 3, true, 0x6A, 0x37, '*', 0},
    {"keypad_minus", "\x1bOm", false, 3, true, 0x6D, 0x4A, '-', 0},
    {"keypad_divide", "\x1bOo", false, 3, true, 0x6F, 0x35, '/', E},
    {"keypad_enter", "\x1bOM", false, 3, true, 0x0D, 0x1C, 13, E},
    {"keypad_5_begin", "\x1b[E", false, 3, true, 0x0C, 0x4C, 0, 0},
    // Plain characters and the control characters.
    {"a", "a", false, 1, true, 0x41, 0x1E, 'a', 0},
    {"shift_a", "A", false, 1, true, 0x41, 0x1E, 'A', S},
    {"digit_1", "1", false, 1, true, 0x31, 0x02, '1', 0},
    {"bang", "!", false, 1, true, 0x31, 0x02, '!', S},
    {"space", " ", false, 1, true, 0x20, 0x39, ' ', 0},
    {"semicolon", ";", false, 1, true, 0xBA, 0x27, ';', 0},
    {"tilde", "~", false, 1, true, 0xC0, 0x29, '~', S},
    {"slash", "/", false, 1, true, 0xBF, 0x35, '/', 0},
    {"enter", "\r", false, 1, true, 0x0D, 0x1C, 13, 0},
    {"ctrl_enter", "\n", false, 1, true, 0x0D, 0x1C, 10, C},
    {"tab", "\t", false, 1, true, 0x09, 0x0F, 9, 0},
    {"shift_tab", "\x1b[Z", false, 3, true, 0x09, 0x0F, 9, S},
    {"backspace_del", "\x7f", false, 1, true, 0x08, 0x0E, 8, 0},
    {"backspace_bs", "\x08", false, 1, true, 0x08, 0x0E, 8, 0},
    {"ctrl_a", "\x01", false, 1, true, 0x41, 0x1E, 1, C},
    {"ctrl_z", "\x1a", false, 1, true, 0x5A, 0x2C, 0x1A, C},
    {"ctrl_backslash", "\x1c", false, 1, true, 0xDC, 0x2B, 0x1C, C},
    {"ctrl_at", std::string("\0", 1), false, 1, true, 0x32, 0x03, 0, C | S},
    // Alt as an ESC prefix.
    {"alt_x", "\x1bx", false, 2, true, 0x58, 0x2D, 'x', A},
    {"alt_shift_a", "\x1b" "A", false, 2, true, 0x41, 0x1E, 'A', A | S},
    {"alt_backspace", "\x1b\x7f", false, 2, true, 0x08, 0x0E, 8, A},
    {"alt_ctrl_a", "\x1b\x01", false, 2, true, 0x41, 0x1E, 1, A | C},
    {"alt_bracket_at_end", "\x1b[", true, 2, true, 0xDB, 0x1A, '[', A},
    {"alt_o_at_end", "\x1bO", true, 2, true, 0x4F, 0x18, 'O', A | S},
    // ESC alone: the Escape key once nothing else follows.
    {"escape_waits", "\x1b", false, 0, false, 0, 0, 0, 0},
    {"escape_final", "\x1b", true, 1, true, 0x1B, 0x01, 27, 0},
    {"escape_twice", "\x1b\x1b", true, 1, true, 0x1B, 0x01, 27, 0},
    {"escape_then_escape_key", "\x1b\x1b" "a", false, 1, true, 0x1B, 0x01, 27, 0},
    // Unfinished sequences wait, then are dropped.
    {"csi_waits", "\x1b[", false, 0, false, 0, 0, 0, 0},
    {"csi_params_wait", "\x1b[1;5", false, 0, false, 0, 0, 0, 0},
    {"csi_params_dropped", "\x1b[1;5", true, 5, false, 0, 0, 0, 0},
    {"ss3_waits", "\x1bO", false, 0, false, 0, 0, 0, 0},
    // Only the first key of the buffer.
    {"first_of_two", "ab", false, 1, true, 0x41, 0x1E, 'a', 0},
    {"sequence_then_char", "\x1b[Ab", false, 3, true, 0x26, 0x48, 0, E},
    // Sequences that are not keys.
    {"mouse_report", "\x1b[<0;12;5M", false, 10, false, 0, 0, 0, 0},
    {"paste_start", "\x1b[200~", false, 6, false, 0, 0, 0, 0},
    {"unknown_tilde", "\x1b[99~", false, 5, false, 0, 0, 0, 0},
    {"focus_in", "\x1b[I", false, 3, false, 0, 0, 0, 0},
    {"broken_csi", "\x1b[1\x03", false, 3, false, 0, 0, 0, 0},
    // UTF-8 into code page 437.
    {"e_acute", "\xc3\xa9", false, 2, true, 0, 0, 0x82, 0},
    {"shade_block", "\xe2\x96\x91", false, 3, true, 0, 0, 0xB0, 0},
    {"alt_e_acute", "\x1b\xc3\xa9", false, 3, true, 0, 0, 0x82, A},
    {"utf8_waits", "\xc3", false, 0, false, 0, 0, 0, 0},
    {"utf8_cut_dropped", "\xc3", true, 1, false, 0, 0, 0, 0},
    {"euro_not_in_cp437", "\xe2\x82\xac", false, 3, false, 0, 0, 0, 0},
    {"stray_continuation", "\xa9", false, 1, false, 0, 0, 0, 0},
    {"bad_continuation", "\xc3" "a", false, 1, false, 0, 0, 0, 0},
    // An overlong form is no character, not even the one it spells.
    {"overlong_a_dropped", "\xe0\x81\x81", false, 3, false, 0, 0, 0, 0},
    {"overlong_nul_dropped", "\xc0\x80", false, 2, false, 0, 0, 0, 0},
};

// Parameterised over kDecodeCases; each case becomes its own test named after the row.
class DecodeTest : public ::testing::TestWithParam<DecodeCase> {};

TEST_P(DecodeTest, KeyEventAsTheConsoleReportsIt) {
    const DecodeCase& c = GetParam();
    InputRecord r{};
    // Starts true, so that a decoder which does not clear has_key for the no-key cases is caught.
    bool has_key = true;
    int n = decode_key(reinterpret_cast<const uint8_t*>(c.bytes.data()),
                       static_cast<int>(c.bytes.size()), c.final, &r, &has_key);
    // The count is checked even when no key results: waiting (0) and dropping (n > 0) are
    // different outcomes.
    EXPECT_EQ(n, c.consumed);
    // ASSERT, so that a missing key stops the test before r's fields, which were never filled, are
    // compared.
    ASSERT_EQ(has_key, c.has_key);
    if (!c.has_key) return;
    // Every decoded key is reported as a single key-down with a repeat count of 1, whatever the
    // sequence.
    EXPECT_EQ(r.event_type, kKeyEvent);
    EXPECT_EQ(r.key.key_down, 1);
    EXPECT_EQ(r.key.repeat_count, 1);
    EXPECT_EQ(r.key.virtual_key, c.vk);
    EXPECT_EQ(r.key.scan_code, c.scan);
    EXPECT_EQ(r.key.character, c.ch);
    EXPECT_EQ(r.key.control_state, c.state);
}

// gtest test names may hold only letters, digits and underscores, which is why each case name is
// written in snake_case.
INSTANTIATE_TEST_SUITE_P(Terminal, DecodeTest, ::testing::ValuesIn(kDecodeCases),
                         [](const auto& info) { return std::string(info.param.name); });

// A stream decodes key after key, whatever the mix.
TEST(DecodeStream, KeysInOrder) {
    // The stream holds, in order: two letters, Up, F1 by SS3, Alt+x, é in UTF-8, Enter, Delete,
    // Shift+Tab and q. Each key must end exactly where the next begins.
    const std::string bytes = "ab\x1b[A\x1bOP\x1b" "x\xc3\xa9\r\x1b[3~\x1b[Zq";
    // é has no key on the layout, so its virtual key is 0, but it still counts as a key. Ten bytes
    // groups give ten codes.
    const uint16_t expected_vk[] = {0x41, 0x42, 0x26, 0x70, 0x58, 0, 0x0D, 0x2E, 0x09, 0x51};
    std::vector<uint16_t> vks;
    const auto* p = reinterpret_cast<const uint8_t*>(bytes.data());
    int left = static_cast<int>(bytes.size());
    while (left > 0) {
        InputRecord r{};
        bool has_key = false;
        // With final true every call must consume something; without the ASSERT_GT below, a zero
        // return would make this loop spin for ever.
        int n = decode_key(p, left, true, &r, &has_key);
        ASSERT_GT(n, 0);
        ASSERT_LE(n, left);
        if (has_key) vks.push_back(r.key.virtual_key);
        p += n;
        left -= n;
    }
    EXPECT_EQ(vks, std::vector<uint16_t>(std::begin(expected_vk), std::end(expected_vk)));
}

// Any bytes: the decoder always makes progress once told nothing more comes,
// never consumes more than it was given, and never reads past the end (the
// sanitizer builds check the last).
TEST(DecodeStream, RandomBytesAlwaysProgress) {
    // A fixed seed, so a failing round comes out the same on every run.
    std::mt19937 rng(1234);
    // The alphabet is weighted towards bytes that start or continue sequences: ESC, '[', 'O',
    // digits, ';', '~', and UTF-8 lead and continuation bytes. Random buffers therefore often hold
    // partial and malformed sequences.
    const uint8_t alphabet[] = {0x1b, '[', 'O', ';', '1', '5', '~', 'A', 'P', 0xc3, 0xa9, 0xe2,
                                0x7f, 0x00, 'x', '$', '<', 'M', '2'};
    for (int round = 0; round < 2000; ++round) {
        // Buffer sizes run from 1 to 12 bytes.
        int size = 1 + static_cast<int>(rng() % 12);
        std::vector<uint8_t> bytes(size);
        for (auto& b : bytes) b = alphabet[rng() % sizeof alphabet];
        // An exact-size heap buffer, so a read past the end is caught.
        std::unique_ptr<uint8_t[]> exact(new uint8_t[size]);
        std::memcpy(exact.get(), bytes.data(), size);
        int at = 0;
        while (at < size) {
            InputRecord r{};
            bool has_key = false;
            // Progress is only required once final is true; with false, an unfinished tail may
            // rightly return 0.
            int n = decode_key(exact.get() + at, size - at, true, &r, &has_key);
            ASSERT_GT(n, 0);
            ASSERT_LE(n, size - at);
            at += n;
        }
    }
}

// A null pointer and a zero length both give 0 and clear has_key, even with final set. Only
// non-empty input is forced to make progress.
TEST(DecodeStream, EmptyOrNullBufferNeedsMore) {
    InputRecord r{};
    bool has_key = true;
    EXPECT_EQ(decode_key(nullptr, 5, true, &r, &has_key), 0);
    EXPECT_FALSE(has_key);
    const uint8_t b = 'a';
    EXPECT_EQ(decode_key(&b, 0, true, &r, &has_key), 0);
    EXPECT_FALSE(has_key);
}

// Decoded keys through the console's key translation: the key codes a
// program sees.
TEST(DecodeStream, KeyCodesThroughTheConsoleTranslation) {
    // Each case pairs input bytes with the key code translate_key_event builds from the decoded
    // record. Codes ending in 0xFF take their high byte from the key: Up (scan 0x48) gives 0x48FF
    // and Alt+x (scan 0x2D) gives 0x2DFF. Ctrl+Up gives 0x8DFF and Alt+Backspace gives 0xE0FF.
    // Keys with a character, even keypad 0 in application mode, give the character itself.
    struct {
        std::string bytes;
        int code;
    } cases[] = {
        {"\x1b[A", 0x48FF},   {"\x1bOA", 0x48FF},   {"\x1b[Z", 0x0FFF},  {"\x1bx", 0x2DFF},
        {"\x1bOP", 0x3BFF},   {"a", 'a'},            {"A", 'A'},           {"\x01", 1},
        {"\x1b[1;5A", 0x8DFF}, {"\x1b[1;2P", 0x54FF}, {"\x7f", 8},          {"\r", 13},
        {"\n", 10},           {"\x1b", 27},          {"\x1b[3~", 0x53FF}, {"\xc3\xa9", 0x82},
        {"\x1b[24~", 0x86FF}, {"\x1b[23~", 0x85FF},  {"\x1b[1;3D", 0x9BFF}, {"\x1bOp", '0'},
        {"\x1b[E", 0x4CFF},   {"\x1b" "1", 0x78FF},  {"\t", 9},           {"\x1b[5~", 0x49FF},
        {"\x1b[1;5C", 0x74FF}, {"\x1bOM", 13},       {"\x1b\x7f", 0xE0FF}, {"\x1b[2~", 0x52FF},
        {"\x1b[1;2D", 0x4BFF}, {"\x1b[H", 0x47FF},   {"\x1a", 0x1A},      {" ", ' '},
    };
    for (const auto& c : cases) {
        InputRecord r{};
        bool has_key = false;
        decode_key(reinterpret_cast<const uint8_t*>(c.bytes.data()), static_cast<int>(c.bytes.size()),
                   true, &r, &has_key);
        ASSERT_TRUE(has_key) << c.bytes;
        // The character passes through a char. é decodes to 0x82 and must still come back as 0x82,
        // not as a negative value.
        EXPECT_EQ(translate_key_event(static_cast<char>(r.key.character), r.key.scan_code,
                                      r.key.virtual_key, static_cast<int>(r.key.control_state)),
                  c.code)
            << "bytes " << testing::PrintToString(c.bytes);
    }
}

// --- keyboard layout -------------------------------------------------------------

struct MapCase {
    // code is the value mapped, type selects the map, and expected is the result, with 0 meaning
    // no mapping.
    unsigned code, type, expected;
};
// Type 0 maps a virtual key to a scan code and type 1 maps a scan code back to a virtual key. Type
// 3 also does scan to virtual key, but tells left from right: 0x2A gives 0xA0 here, while type 1
// gives the generic 0x10. Type 2 maps a virtual key to its character, and keys without one (F1,
// Up) give 0.
const MapCase kMapCases[] = {
    {0x73, 0, 0x3E},  // F4 -> scan
    {0x41, 0, 0x1E}, {0x31, 0, 0x02}, {0x30, 0, 0x0B}, {0x0D, 0, 0x1C}, {0x1B, 0, 0x01},
    {0x26, 0, 0x48}, {0x2E, 0, 0x53}, {0x60, 0, 0x52}, {0x6F, 0, 0x35}, {0x7B, 0, 0x58},
    {0xBA, 0, 0x27}, {0xA1, 0, 0x36}, {0xFF, 0, 0},
    {0x48, 1, 0x26},  // scan -> virtual key: the cursor key, not the keypad digit
    {0x53, 1, 0x2E}, {0x2A, 1, 0x10}, {0x1E, 1, 0x41}, {0x3B, 1, 0x70}, {0x7F, 1, 0},
    {0x2A, 3, 0xA0}, {0x36, 3, 0xA1}, {0x1D, 3, 0xA2}, {0x48, 3, 0x26},
    {0x41, 2, 'A'},  // virtual key -> character
    {0x35, 2, '5'}, {0x09, 2, 9}, {0x0D, 2, 13}, {0x08, 2, 8}, {0x1B, 2, 27}, {0x20, 2, ' '},
    {0x64, 2, '4'}, {0x6A, 2, '*'}, {0xBD, 2, '-'}, {0xDE, 2, '\''}, {0x70, 2, 0}, {0x26, 2, 0},
    {0x41, 7, 0},  // unknown map type
};

// Each row is checked on its own and printed in hex on failure, so one bad entry does not hide the
// others.
TEST(KeyboardLayout, MapVirtualKey) {
    for (const MapCase& c : kMapCases)
        EXPECT_EQ(map_virtual_key(c.code, c.type), c.expected)
            << "code 0x" << std::hex << c.code << " type " << c.type;
}

// The low byte is the virtual key and the bits above it are modifiers. 'A' gives 0x141, so 0x100
// is Shift; Ctrl+A gives 0x241, so 0x200 is Ctrl; '@' is Shift plus the '2' key. A character with
// no key, such as 0x82, gives -1.
TEST(KeyboardLayout, VkKeyScan) {
    EXPECT_EQ(vk_key_scan('a'), 0x41);
    EXPECT_EQ(vk_key_scan('A'), 0x141);
    EXPECT_EQ(vk_key_scan('@'), 0x132);
    EXPECT_EQ(vk_key_scan('\x01'), 0x241);
    EXPECT_EQ(vk_key_scan('\r'), 0x0D);
    EXPECT_EQ(vk_key_scan('\x1b'), 0x1B);
    EXPECT_EQ(vk_key_scan(static_cast<char>(0x82)), -1);
}

// Every printable character: its key has a scan code, and the key's own
// character is the character itself without Shift (upper case for letters).
TEST(KeyboardLayout, PrintableCharactersAgreeWithTheirKeys) {
    // Covers the whole printable ASCII range, space through '~'.
    for (int c = 0x20; c < 0x7F; ++c) {
        int16_t v = vk_key_scan(static_cast<char>(c));
        ASSERT_NE(v, -1) << c;
        // The virtual key is in the low byte; the modifier bits are dropped here.
        unsigned vk = v & 0xFF;
        EXPECT_NE(map_virtual_key(vk, 0), 0u) << "char " << c;
        EXPECT_EQ(v & 0x600, 0) << "char " << c;  // no Ctrl or Alt for printable ones
        // Only unshifted characters are compared. Map type 2 gives the letter key's upper-case
        // character, and toupper leaves the other characters as they are.
        if (!(v & 0x100)) {
            EXPECT_EQ(map_virtual_key(vk, 2), static_cast<unsigned>(std::toupper(c))) << "char " << c;
        }
        // The scan code maps back to the same key.
        EXPECT_EQ(map_virtual_key(map_virtual_key(vk, 0), 1), vk) << "char " << c;
    }
}

// --- characters -------------------------------------------------------------------

TEST(CodePage437, UpperHalfRoundTrips) {
    // Every byte of the upper half must survive the trip to Unicode and back unchanged.
    for (int b = 0x80; b <= 0xFF; ++b)
        EXPECT_EQ(unicode_to_cp437(cp437_to_unicode(static_cast<uint8_t>(b))), b) << b;
    EXPECT_EQ(unicode_to_cp437('A'), 'A');
    // A code point outside code page 437 gives -1, which the decoder turns into a dropped sequence
    // (euro_not_in_cp437).
    EXPECT_EQ(unicode_to_cp437(0x20AC), -1);
    // Byte 0 shows as a space, while 1 and 0x7F map to their glyphs. Control bytes therefore
    // become visible characters rather than codes sent to the terminal.
    EXPECT_EQ(cp437_to_unicode(0), 0x20);
    EXPECT_EQ(cp437_to_unicode(1), 0x263A);
    EXPECT_EQ(cp437_to_unicode(0x7F), 0x2302);
    EXPECT_EQ(cp437_to_unicode(0xDB), 0x2588);
}

// append_utf8 must always produce exactly one terminal column. Controls become a visible glyph,
// never a bell or an escape. A lone surrogate becomes the replacement character, and wide or
// combining characters become '?'.
TEST(CodePage437, Utf8OfUnitsTakesOneColumnEach) {
    struct {
        uint16_t unit;
        const char* utf8;
    } cases[] = {
        {'A', "A"},
        {0x00E9, "\xc3\xa9"},
        {0x2588, "\xe2\x96\x88"},
        {0x0007, "\xe2\x80\xa2"},  // control character: its glyph, never a bell
        {0x001B, "\xe2\x86\x90"},  // never an escape
        {0xD800, "\xef\xbf\xbd"},  // lone surrogate
        {0x4E2D, "?"},             // double width
        {0x0301, "?"},             // combining mark
    };
    for (const auto& c : cases) {
        std::string out;
        append_utf8(out, c.unit);
        EXPECT_EQ(out, c.utf8) << std::hex << c.unit;
    }
}

// Every string starts with the reset 0 and then adds only what differs from grey on black, so 0x07
// is just "0". Console colour bits run blue, green, red, so 0x01 gives 34 and 0x04 gives 31.
// Intensity picks the bright range: 0x0F gives 97, and 0x80 with a black background gives 100. The
// flags 0x4000 and 0x8000 add 7 and 4.
TEST(Colors, SgrForAttribute) {
    struct {
        uint16_t attribute;
        const char* sgr;
    } cases[] = {
        {0x07, "0"},         {0x0F, "0;97"},    {0x1E, "0;93;44"}, {0x0C, "0;91"},
        {0x01, "0;34"},      {0x02, "0;32"},    {0x04, "0;31"},    {0x70, "0;30;47"},
        {0x80 | 0x07, "0;100"}, {0x4007, "0;7"}, {0x8002, "0;4;32"},
    };
    for (const auto& c : cases) EXPECT_EQ(sgr_for_attribute(c.attribute), c.sgr) << c.attribute;
}

// --- the cell grid ------------------------------------------------------------------

// A small VT terminal: enough of one to replay what the grid sends.
class VtModel {
public:
    // Starts as a blank screen in attribute 7, with the scroll region covering the full height.
    VtModel(int w, int h) : w_(w), h_(h), cells_(w * h, Cell{' ', 7}), bottom_(h - 1) {}

    // Replays bytes as a terminal would. ESC starts a CSI sequence. Any other byte must be
    // printable and starts a UTF-8 character of one to three bytes, chosen by its lead byte.
    void feed(const std::string& s) {
        size_t i = 0;
        while (i < s.size()) {
            auto b = static_cast<uint8_t>(s[i]);
            if (b == 0x1b) {
                i = escape(s, i);
            } else {
                // This is an ASSERT in a void function, so the first raw control byte ends feed.
                // Tests such as NarrowCharactersShowAsCodePage437 rely on that check.
                ASSERT_GE(b, 0x20) << "raw control byte sent to the terminal";
                uint32_t cp;
                // Lead bytes below 0x80 take one byte, those below 0xE0 two, and the rest three.
                // For a lead byte 0xE2, its low four bits are kept and six bits come from each
                // continuation byte.
                int len = b < 0x80 ? 1 : b < 0xE0 ? 2 : 3;
                cp = len == 1 ? b : len == 2 ? (b & 0x1F) : (b & 0x0F);
                for (int k = 1; k < len; ++k) cp = (cp << 6) | (s[i + k] & 0x3F);
                put(cp);
                i += len;
            }
        }
    }
    uint32_t ch(int x, int y) const { return cells_[y * w_ + x].ch; }
    uint16_t attr(int x, int y) const { return cells_[y * w_ + x].attr; }
    int x() const { return x_; }
    int y() const { return y_; }
    bool cursor_visible() const { return visible_; }

private:
    struct Cell {
        uint32_t ch;
        uint16_t attr;
    };
    // Writing in the last column does not move the cursor; it only sets wrap_. The wrap and line
    // feed happen when the next character arrives. Filling the bottom-right cell therefore scrolls
    // nothing unless more text follows, as with a real VT.
    void put(uint32_t cp) {
        if (wrap_) {
            wrap_ = false;
            x_ = 0;
            line_feed();
        }
        cells_[y_ * w_ + x_] = Cell{cp, attr_};
        if (x_ == w_ - 1) wrap_ = true;
        else ++x_;
    }
    // At the bottom margin the region scrolls. Below a region, the cursor moves down until the
    // last row and then stays put.
    void line_feed() {
        if (y_ == bottom_) scroll(1);
        else if (y_ < h_ - 1) ++y_;
    }
    // Each pass shifts rows top_ to bottom_ up by one and blanks the bottom row in the current
    // attribute.
    void scroll(int n) {
        for (int k = 0; k < n; ++k) {
            for (int y = top_; y < bottom_; ++y)
                for (int x = 0; x < w_; ++x) cells_[y * w_ + x] = cells_[(y + 1) * w_ + x];
            for (int x = 0; x < w_; ++x) cells_[bottom_ * w_ + x] = Cell{' ', attr_};
        }
    }
    // Parses one CSI sequence and returns the index after its final byte. A parameter left empty
    // before ';' counts as 0 and a missing last one as -1; arg() turns either into the default.
    // For example, ESC [;5H gives p = {0, 5}, which puts the cursor at row 0, column 4.
    size_t escape(const std::string& s, size_t i) {
        EXPECT_LT(i + 1, s.size());
        EXPECT_EQ(s[i + 1], '[') << "only CSI sequences are expected";
        size_t j = i + 2;
        bool priv = j < s.size() && s[j] == '?';
        if (priv) ++j;
        std::vector<int> p;
        int v = 0;
        bool any = false;
        for (; j < s.size() && (isdigit(static_cast<unsigned char>(s[j])) || s[j] == ';'); ++j) {
            if (s[j] == ';') {
                p.push_back(any ? v : 0);
                v = 0;
                any = false;
            } else {
                v = v * 10 + (s[j] - '0');
                any = true;
            }
        }
        p.push_back(any ? v : -1);
        char f = s[j];
        auto arg = [&](size_t k, int d) { return k < p.size() && p[k] > 0 ? p[k] : d; };
        // Any control sequence cancels a pending wrap, as cursor moves do on a VT.
        wrap_ = false;
        if (priv) {
            // The only private mode expected is 25, cursor visibility: 'h' shows the cursor,
            // anything else hides it.
            EXPECT_EQ(p[0], 25);
            visible_ = f == 'h';
        } else if (f == 'H') {
            // The position is 1-based and clamped to the grid before being made 0-based.
            y_ = std::min(arg(0, 1), h_) - 1;
            x_ = std::min(arg(1, 1), w_) - 1;
        } else if (f == 'm') {
            sgr(p);
        } else if (f == 'r') {
            // Setting the scroll region also homes the cursor, so the grid must send a position
            // again afterwards.
            top_ = arg(0, 1) - 1;
            bottom_ = arg(1, h_) - 1;
            x_ = y_ = 0;
        } else if (f == 'S') {
            scroll(arg(0, 1));
        } else if (f == 'J') {
            // Clears the whole screen whatever the parameter, in the current attribute.
            for (auto& c : cells_) c = Cell{' ', attr_};
        } else {
            ADD_FAILURE() << "unexpected sequence final " << f;
        }
        return j + 1;
    }
    // 0 or an empty parameter resets to attribute 7. Codes 4 and 7 set the 0x8000 and 0x4000
    // flags, matching what sgr_for_attribute emits. Colours replace the foreground nibble or the
    // background nibble, and the bright ranges add intensity 8.
    void sgr(const std::vector<int>& p) {
        for (int v : p) {
            if (v <= 0) attr_ = 7;
            else if (v == 4) attr_ |= 0x8000;
            else if (v == 7) attr_ |= 0x4000;
            else if ((v >= 30 && v <= 37) || (v >= 90 && v <= 97))
                attr_ = static_cast<uint16_t>((attr_ & ~0xF) | console_color(v % 10) | (v >= 90 ? 8 : 0));
            else if ((v >= 40 && v <= 47) || (v >= 100 && v <= 107))
                attr_ = static_cast<uint16_t>((attr_ & ~0xF0) |
                                              ((console_color(v % 10) | (v >= 100 ? 8 : 0)) << 4));
            else ADD_FAILURE() << "unexpected SGR " << v;
        }
    }
    // Swaps bits 0 and 2, from ANSI red-green-blue order to console blue-green-red: ANSI 1 (red)
    // gives 4 and ANSI 4 (blue) gives 1, while green 2 stays 2.
    static int console_color(int ansi) { return ((ansi & 1) << 2) | (ansi & 2) | ((ansi & 4) >> 2); }

    int w_, h_;
    std::vector<Cell> cells_;
    int x_ = 0, y_ = 0;
    // wrap_ is the pending wrap set by put. visible_ starts true, as a terminal's cursor does.
    bool wrap_ = false, visible_ = true;
    uint16_t attr_ = 7;
    // The scroll region is held as inclusive row indexes; bottom_ is set to h - 1 by the
    // constructor.
    int top_ = 0, bottom_;
};

// Checks that the terminal, fed the grid's output, shows the grid.
void expect_shows(Screen& screen, VtModel& vt) {
    // The same model is fed again at every check. Its cells, cursor and pen carry over between
    // checks, as a real terminal's would.
    vt.feed(screen.take_output());
    for (int y = 0; y < screen.height(); ++y)
        for (int x = 0; x < screen.width(); ++x) {
            // ASSERT stops at the first differing cell; callers that loop check HasFatalFailure.
            ASSERT_EQ(vt.ch(x, y), screen.cell(x, y).ch) << "at " << x << "," << y;
            ASSERT_EQ(vt.attr(x, y), screen.cell(x, y).attribute) << "at " << x << "," << y;
        }
    // The cursor must match in position and visibility as well as the cells.
    EXPECT_EQ(vt.x(), screen.cursor_x());
    EXPECT_EQ(vt.y(), screen.cursor_y());
    EXPECT_EQ(vt.cursor_visible(), screen.cursor_visible());
}

// Makes one cell per byte of text, all with the same attribute, stopping at the terminating NUL.
std::vector<ConsoleCell> cells_of(const char* text, uint16_t attribute) {
    std::vector<ConsoleCell> v;
    for (const char* p = text; *p; ++p) v.push_back(ConsoleCell{static_cast<uint8_t>(*p), attribute});
    return v;
}

std::string row_text(const Screen& s, int y) {
    std::string r;
    for (int x = 0; x < s.width(); ++x) r += static_cast<char>(s.cell(x, y).ch);
    return r;
}

// Eleven cells starting at column 3 of a 10-wide row: columns 3 to 9 take seven of them. The rest
// are dropped, and the call still succeeds.
TEST(Screen, WriteCellsCutAtTheRightEdge) {
    Screen s(10, 4);
    VtModel vt(10, 4);
    auto cells = cells_of("Hello World", 0x1E);
    EXPECT_TRUE(s.write_cells(cells.data(), 11, 3, 1, false));
    EXPECT_EQ(row_text(s, 1), "   Hello W");
    EXPECT_EQ(row_text(s, 2), "          ");  // nothing wrapped onto the next row
    EXPECT_EQ(s.cell(3, 1).attribute, 0x1E);
    expect_shows(s, vt);
}

// A start outside the grid, or a null array, fails and changes nothing. A count of zero or less at
// a valid start succeeds and writes nothing.
TEST(Screen, WritesOutsideTheGridFail) {
    Screen s(10, 4);
    auto cells = cells_of("ab", 7);
    EXPECT_FALSE(s.write_cells(cells.data(), 2, 10, 0, false));
    EXPECT_FALSE(s.write_cells(cells.data(), 2, -1, 0, false));
    EXPECT_FALSE(s.write_cells(cells.data(), 2, 0, 4, false));
    EXPECT_FALSE(s.write_cells(nullptr, 2, 0, 0, false));
    EXPECT_TRUE(s.write_cells(cells.data(), 0, 0, 0, false));
    EXPECT_TRUE(s.write_cells(cells.data(), -5, 0, 0, false));
    EXPECT_FALSE(s.fill_character('x', 3, 0, -1, false));
    EXPECT_FALSE(s.fill_attribute(7, 3, 10, 0));
    EXPECT_FALSE(s.set_cursor(10, 0));
    EXPECT_FALSE(s.set_cursor(0, -1));
    EXPECT_EQ(row_text(s, 0), "          ");
}

// Seven characters from (3, 0) on a 5-wide grid: two land on row 0 and five on row 1. The huge
// attribute fill from (2, 2) stops at the grid's last cell, so (1, 2) keeps 7.
TEST(Screen, FillsRunOnAcrossRowsAndStopAtTheEnd) {
    Screen s(5, 3);
    VtModel vt(5, 3);
    EXPECT_TRUE(s.fill_character('#', 7, 3, 0, false));
    EXPECT_EQ(row_text(s, 0), "   ##");
    EXPECT_EQ(row_text(s, 1), "#####");
    EXPECT_TRUE(s.fill_attribute(0x4F, 1000000, 2, 2));  // clamped to the grid's end
    EXPECT_EQ(s.cell(1, 2).attribute, 7);
    EXPECT_EQ(s.cell(4, 2).attribute, 0x4F);
    expect_shows(s, vt);
}

// With false, each value goes through code page 437: 0x01 becomes U+263A, 0xB0 U+2591 and 0x82
// U+00E9. The control bytes 0x07, 0x1B and 0x0A are stored as glyphs, so the model's raw-control
// check passes.
TEST(Screen, NarrowCharactersShowAsCodePage437) {
    Screen s(6, 2);
    VtModel vt(6, 2);
    ConsoleCell cells[] = {{0x01, 7}, {0xB0, 7}, {0x07, 7}, {0x1B, 7}, {0x0A, 7}, {0x82, 7}};
    EXPECT_TRUE(s.write_cells(cells, 6, 0, 0, false));
    EXPECT_EQ(s.cell(0, 0).ch, 0x263A);
    EXPECT_EQ(s.cell(1, 0).ch, 0x2591);
    EXPECT_EQ(s.cell(5, 0).ch, 0x00E9);
    expect_shows(s, vt);  // the model rejects raw control bytes
}

// With true, the value is stored as given, without going through code page 437. The fill of two
// cells from column 2 reaches the last column.
TEST(Screen, WideCharactersKeepTheirCode) {
    Screen s(4, 1);
    ConsoleCell cells[] = {{0x00E9, 7}, {0x2500, 7}};
    EXPECT_TRUE(s.write_cells(cells, 2, 0, 0, true));
    EXPECT_EQ(s.cell(0, 0).ch, 0x00E9);
    EXPECT_EQ(s.cell(1, 0).ch, 0x2500);
    EXPECT_TRUE(s.fill_character(0x263A, 2, 2, 0, true));
    EXPECT_EQ(s.cell(3, 0).ch, 0x263A);
}

// rect is inclusive left, top, right, bottom, so {0, 0, 5, 4} is the whole 6-by-5 grid. The
// expected vector lists the text of all five rows after the scroll.
struct ScrollCase {
    const char* name;
    ConsoleRect rect;
    int lines;
    std::vector<std::string> expected;
};

class ScrollTest : public ::testing::TestWithParam<ScrollCase> {};

TEST_P(ScrollTest, MovesOnlyTheRectangle) {
    const ScrollCase& c = GetParam();
    Screen s(6, 5);
    VtModel vt(6, 5);
    const char* rows[] = {"aaaaaa", "bbbbbb", "cccccc", "dddddd", "eeeeee"};
    for (int y = 0; y < 5; ++y) {
        // Each row gets its own attribute (y + 1), so moved rows differ in colour as well as in
        // text.
        auto cells = cells_of(rows[y], static_cast<uint16_t>(y + 1));
        s.write_cells(cells.data(), 6, 0, y, false);
    }
    // The cursor is placed before the scroll; the second check confirms the terminal's cursor ends
    // up back where the grid's is.
    s.set_cursor(2, 3);
    expect_shows(s, vt);
    EXPECT_TRUE(s.scroll_up(c.rect, c.lines, ConsoleCell{'.', 0x20}, false));
    for (int y = 0; y < 5; ++y) EXPECT_EQ(row_text(s, y), c.expected[y]) << "row " << y;
    expect_shows(s, vt);
}

// In more_lines_than_rows, nine lines in a two-row rectangle blank it completely. cut_to_the_grid
// is clipped to rows 3 to 4 across all columns. In part_of_the_width, only columns 1 to 3 of rows
// 0 to 2 move. no_lines succeeds and changes nothing.
INSTANTIATE_TEST_SUITE_P(
    Terminal, ScrollTest,
    ::testing::Values(
        ScrollCase{"whole_grid_by_one", {0, 0, 5, 4}, 1,
                   {"bbbbbb", "cccccc", "dddddd", "eeeeee", "......"}},
        ScrollCase{"whole_rows_in_the_middle", {0, 1, 5, 3}, 1,
                   {"aaaaaa", "cccccc", "dddddd", "......", "eeeeee"}},
        ScrollCase{"two_lines", {0, 0, 5, 4}, 2,
                   {"cccccc", "dddddd", "eeeeee", "......", "......"}},
        ScrollCase{"more_lines_than_rows", {0, 1, 5, 2}, 9,
                   {"aaaaaa", "......", "......", "dddddd", "eeeeee"}},
        ScrollCase{"part_of_the_width", {1, 0, 3, 2}, 1,
                   {"abbbaa", "bcccbb", "c...cc", "dddddd", "eeeeee"}},
        ScrollCase{"cut_to_the_grid", {-3, 3, 40, 20}, 1,
                   {"aaaaaa", "bbbbbb", "cccccc", "eeeeee", "......"}},
        ScrollCase{"no_lines", {0, 0, 5, 4}, 0,
                   {"aaaaaa", "bbbbbb", "cccccc", "dddddd", "eeeeee"}}),
    [](const auto& info) { return std::string(info.param.name); });

// Left beyond right, or rows wholly below the grid, leave an empty rectangle, and scroll_up
// reports failure.
TEST(Screen, ScrollOfAnEmptyRectangleFails) {
    Screen s(6, 5);
    EXPECT_FALSE(s.scroll_up(ConsoleRect{4, 0, 2, 4}, 1, ConsoleCell{' ', 7}, false));
    EXPECT_FALSE(s.scroll_up(ConsoleRect{0, 7, 5, 9}, 1, ConsoleCell{' ', 7}, false));
}

// The cursor is first put on the grid's last cell and hidden, then shown and moved; each state is
// replayed and compared.
TEST(Screen, CursorMovesAndVisibility) {
    Screen s(8, 3);
    VtModel vt(8, 3);
    EXPECT_TRUE(s.set_cursor(7, 2));
    s.set_cursor_visible(false);
    expect_shows(s, vt);
    s.set_cursor_visible(true);
    EXPECT_TRUE(s.set_cursor(0, 1));
    expect_shows(s, vt);
}

// The terminal cursor ends where the grid's is, whether it stands on, after
// or before the text just written.
TEST(Screen, CursorAroundWrittenText) {
    // The cursor is placed before, on and after "abc" at columns 0 to 2. The second write reaches
    // the last column, which leaves the model with a pending wrap, and the terminal cursor must
    // still end where the grid's is.
    Screen s(8, 3);
    VtModel vt(8, 3);
    auto cells = cells_of("abc", 7);
    for (int x : {0, 2, 3, 4}) {
        s.set_cursor(x, 1);
        s.write_cells(cells.data(), 3, 0, 1, false);
        expect_shows(s, vt);
        s.write_cells(cells.data(), 3, 5, 1, false);  // up to the last column
        expect_shows(s, vt);
    }
}

// Writing the very last cell must not make the terminal scroll.
TEST(Screen, LastCellOfTheGrid) {
    // Writing "wxyz" fills the bottom-right cell of a 4-by-2 grid. If the terminal wrapped there,
    // "top!" would scroll away in the model and the comparison would fail.
    Screen s(4, 2);
    VtModel vt(4, 2);
    auto top = cells_of("top!", 7);
    s.write_cells(top.data(), 4, 0, 0, false);
    auto cells = cells_of("wxyz", 0x0A);
    s.write_cells(cells.data(), 4, 0, 1, false);
    s.set_cursor(1, 1);
    expect_shows(s, vt);
    EXPECT_EQ(row_text(s, 0), "top!");
}

// Resizing keeps the top-left part: row 2 keeps "abcd" of "abcdef", and cursor x 5 is clamped to 3
// on the new width of 4. Then 0 and -7 become 1, and the cursor is clamped to row 0.
TEST(Screen, ResizeKeepsWhatFits) {
    Screen s(6, 3);
    auto cells = cells_of("abcdef", 7);
    s.write_cells(cells.data(), 6, 0, 2, false);
    s.set_cursor(5, 2);
    s.resize(4, 5);
    EXPECT_EQ(s.width(), 4);
    EXPECT_EQ(s.height(), 5);
    EXPECT_EQ(row_text(s, 2), "abcd");
    EXPECT_EQ(s.cursor_x(), 3);
    s.resize(0, -7);  // sizes are at least 1
    EXPECT_EQ(s.width(), 1);
    EXPECT_EQ(s.height(), 1);
    EXPECT_EQ(s.cursor_y(), 0);
}

// Random operations: after each one the terminal shows exactly the grid.
TEST(Screen, RandomOperationsKeepTheTerminalInStep) {
    const int w = 13, h = 7;
    Screen s(w, h);
    VtModel vt(w, h);
    std::mt19937 rng(99);
    // Inclusive on both ends: pick(0, w - 1) can return any column.
    auto pick = [&](int lo, int hi) { return lo + static_cast<int>(rng() % (hi - lo + 1)); };
    for (int step = 0; step < 400; ++step) {
        // Only the low byte is random, so the colours vary but the 0x4000 and 0x8000 flags are
        // never set.
        uint16_t attr = static_cast<uint16_t>(rng() & 0xFF);
        switch (rng() % 6) {
            case 0: {
                std::vector<ConsoleCell> cells(pick(1, 20));
                // Values 0 to 255 include control bytes, which the narrow path must turn into
                // glyphs.
                for (auto& c : cells) c = ConsoleCell{static_cast<uint16_t>(pick(0, 255)), attr};
                s.write_cells(cells.data(), static_cast<int>(cells.size()), pick(0, w - 1),
                              pick(0, h - 1), false);
                break;
            }
            case 1:
                // Counts up to 40 can run across rows and past the grid's end.
                s.fill_character(static_cast<uint16_t>(pick(0x20, 0x7E)), pick(0, 40),
                                 pick(0, w - 1), pick(0, h - 1), false);
                break;
            case 2:
                s.fill_attribute(attr, pick(0, 40), pick(0, w - 1), pick(0, h - 1));
                break;
            case 3: {
                int top = pick(0, h - 1), left = pick(0, w - 1);
                // Left is either 0 or the picked column, and right is at least left, so every
                // rectangle is non-empty and inside the grid.
                ConsoleRect r{static_cast<int16_t>(rng() % 2 ? 0 : left), static_cast<int16_t>(top),
                              static_cast<int16_t>(rng() % 2 ? w - 1 : pick(left, w - 1)),
                              static_cast<int16_t>(pick(top, h - 1))};
                s.scroll_up(r, pick(1, 4), ConsoleCell{static_cast<uint16_t>(pick(0x20, 0x7E)), attr},
                            false);
                break;
            }
            case 4:
                s.set_cursor(pick(0, w - 1), pick(0, h - 1));
                break;
            case 5:
                s.set_cursor_visible(rng() % 2);
                break;
        }
        expect_shows(s, vt);
        // expect_shows' ASSERTs end only that helper. Returning here stops the test at the first
        // mismatch instead of piling up hundreds of follow-on failures.
        if (HasFatalFailure()) return;
    }
}

}  // namespace
