// Code page 437 and Unicode, and the UTF-8 decoder that the terminal, the SDL
// keyboard and the font generator share.
#include <gtest/gtest.h>
#include <string>
#include "runtime/text_codes.h"

namespace {

using namespace vq;

TEST(CodePage437, EveryByteRoundTripsExceptTheControlGlyphs) {
    // Starts at 0x20 because the control glyphs below it do not map back to their bytes; byte 0,
    // for one, decodes to a space (0x20), whose way back is byte 0x20.
    for (int b = 0x20; b < 256; ++b) {
        if (b == 0x7F) continue;  // the house glyph has no way back
        EXPECT_EQ(unicode_to_cp437(cp437_to_unicode(static_cast<uint8_t>(b))), b) << b;
    }
    EXPECT_EQ(cp437_to_unicode(0), 0x20);
    EXPECT_EQ(cp437_to_unicode(0x7F), 0x2302);
    EXPECT_EQ(cp437_to_unicode(0x80), 0x00C7);
    EXPECT_EQ(cp437_to_unicode(0xFF), 0x00A0);
    // A code point with no code page 437 glyph, and one past Unicode's range, both give -1.
    EXPECT_EQ(unicode_to_cp437(0x20AC), -1);
    EXPECT_EQ(unicode_to_cp437(0x110000), -1);
}

struct Utf8Case {
    const char* name;
    std::string bytes;
    int taken;           // 0: the sequence goes on beyond the bytes
    uint32_t character;  // when taken
};

// Malformed input takes only the bytes of the bad sequence; for example E2 followed by 'a' takes 1
// byte, so the decoder reads 'a' as the next character.
const Utf8Case kUtf8Cases[] = {
    {"ascii", "A", 1, 'A'},
    {"nul", std::string("\0", 1), 1, 0},
    {"two_bytes", "\xc3\xa9", 2, 0xE9},
    {"three_bytes", "\xe2\x96\x91", 3, 0x2591},
    {"four_bytes", "\xf0\x9f\x98\x80", 4, 0x1F600},
    {"largest", "\xf4\x8f\xbf\xbf", 4, 0x10FFFF},
    {"above_largest", "\xf4\x90\x80\x80", 4, kReplacementCharacter},
    {"surrogate", "\xed\xa0\x80", 3, kReplacementCharacter},
    {"overlong_two", "\xc0\x80", 2, kReplacementCharacter},
    {"overlong_three", "\xe0\x81\x81", 3, kReplacementCharacter},
    {"overlong_four", "\xf0\x80\x80\x80", 4, kReplacementCharacter},
    {"stray_continuation", "\x80", 1, kReplacementCharacter},
    {"invalid_lead", "\xff", 1, kReplacementCharacter},
    {"missing_continuation", "\xe2" "ab", 1, kReplacementCharacter},
    {"missing_last_continuation", "\xe2\x96" "a", 2, kReplacementCharacter},
    {"cut_two", "\xc3", 0, 0},
    {"cut_four", "\xf0\x9f\x98", 0, 0},
};

class Utf8Test : public ::testing::TestWithParam<Utf8Case> {};

TEST_P(Utf8Test, TakesTheSequenceAndNoMore) {
    const Utf8Case& c = GetParam();
    // Starts as a value that no case expects, so a decoder that leaves it unwritten fails wherever
    // a character is expected.
    uint32_t character = 0x12345678;
    // bytes.size() counts the embedded zero of the nul case, which a C-string length would drop.
    const int taken = decode_utf8(reinterpret_cast<const uint8_t*>(c.bytes.data()), c.bytes.size(),
                                  &character);
    EXPECT_EQ(taken, c.taken);
    // Cut sequences take 0 bytes, and their character is left unchecked.
    if (c.taken) {
        EXPECT_EQ(character, c.character) << std::hex << character;
    }
}

// Names each instance after its case, for example
// TextCodes/Utf8Test.TakesTheSequenceAndNoMore/cut_two; the case names must stay identifiers.
INSTANTIATE_TEST_SUITE_P(TextCodes, Utf8Test, ::testing::ValuesIn(kUtf8Cases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
