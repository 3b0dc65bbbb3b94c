// Code page 437 and Unicode, and UTF-8 decoding: one table and one decoder
// for the terminal, the SDL keyboard and the font generator.
#pragma once
#include <cstddef>
#include <cstdint>

namespace vq {

// The Unicode character that code page 437 shows for a byte: the glyphs of
// the control characters (0 is a blank, 0x7F the house) and of the upper half.
uint16_t cp437_to_unicode(uint8_t ch);
// The code page 437 byte of a Unicode character: itself below 0x80, its upper
// half byte, or -1 when code page 437 has none.
int unicode_to_cp437(uint32_t code_point);

// The replacement character that a malformed UTF-8 sequence decodes to.
constexpr uint32_t kReplacementCharacter = 0xFFFD;

// Decodes the UTF-8 character at bytes[0] of `count` bytes (count > 0).
// Returns the number of bytes it takes and the character, or 0 when the bytes
// end inside the sequence. A malformed sequence (a stray or invalid lead
// byte, a missing continuation byte, an overlong form, a surrogate or a value
// above 0x10FFFF) yields kReplacementCharacter and takes the bytes up to the
// first that does not belong to it.
int decode_utf8(const uint8_t* bytes, size_t count, uint32_t* code_point);

}  // namespace vq
