// VQ run-time: start and end of a program, errors, strings, and the calls
// that work on the console and on a graphics screen alike (colours, clearing,
// keys, waiting). Include "vq/vq.h" rather than this header alone.
//
// Threads: call everything from the program's thread.
#pragma once
#include <cstdint>

namespace vq {

struct StringDescriptor;  // a string value (Strings, below)

// ---- Special argument values ------------------------------------------------
// An omitted numeric argument (a clear_display mode, put_image's region).
constexpr int kOmitted = static_cast<int>(0xFFFF0000u);
// An omitted colour: the current foreground (or background).
constexpr uint32_t kDefaultColor = 0xFEFF00FFu;
// select_colors: keep the current colour.
constexpr int kKeepColor = -1;

// ---- Start and end ----------------------------------------------------------

// Start-up: keeps argc and argv, sets the floating-point unit to round to
// nearest with full precision, prepares the console. Call it first in main;
// a program that skips it runs, but with the platform's floating-point mode
// and without console input processing.
void runtime_init(int argc, char** argv);
// The arguments given to runtime_init.
int runtime_argc();
char** runtime_argv();

// Ends the program with exit status `status`: an open graphics screen is
// closed (the window goes away, the display mode is restored), then the
// standard library's exit runs. Returning from main does the same.
[[noreturn]] void end_program(int status);

// ---- Errors -----------------------------------------------------------------
// Calls that can fail set the run-time error code on every call: 0 when the
// call succeeded, so error_code() right after a call tells how it went (the
// only way for set_screen_mode, which has no result).
constexpr int kErrIllegalCall = 1;  // bad argument, no screen, no display
constexpr int kErrOutOfStrings = 4;  // line input could not allocate its result
int error_code();
void set_error_code(int code);

// ---- Colours and clearing (console or graphics screen) ----------------------

// Sets the foreground and background colour of text and drawing; a negative
// value (kKeepColor) keeps that colour. On the console the colours are the 16
// console colours (0 black, 1 blue, 2 green, 4 red, 8 bright: 7 is grey, 15
// white). On a graphics screen they are palette indices at depths 1-8 and
// 0xRRGGBB at 16 and 32 (pass rgb() colours through without_alpha()).
// Returns the previous colours: foreground | background << 16.
int select_colors(int foreground, int background);

// Clears the screen to the background colour and puts the text cursor at the
// top-left of the text area.
//   mode 0: the whole screen;  1 (graphics only): the drawing area, keeping
//   the text;  2: the text rows of the view-print range (set_view_print);
//   kOmitted: the whole screen, or the view-print rows when a range is set.
// On a graphics screen it clears the work page; the last drawing point moves
// to the centre.
void clear_display(int mode);

// ---- Keys (console or graphics screen) --------------------------------------
// Key codes are ints (names in vq/keys.h): 1-255 a character (code page 437
// on a graphics screen), (scan code << 8) | 0xFF a key without a character
// (arrows, function keys), kKeyClose (0x6BFF) when the user closes the window
// or the console. 0 means no key. On a graphics screen the keys come from its
// window, on the console from the console. On Linux, console input from a
// file or pipe is read as typed keys and its end closes the console
// (kKeyClose, once). Once console keys have been read, SIGTERM and SIGHUP
// close it too; a program that has not ended 5 s later, or gets a second
// such signal, is then ended by the signal.

// 1 when a key waits, else 0. Does not remove it.
int key_available();
// Waits for a key, removes it and returns its code.
int await_key();
// The next key as a string, removed from the queue: one byte for a
// character, the two bytes 0xFF and the scan code for other keys, or the
// empty string (null data) when no key waits. The result is a temporary:
// pass it to string_compare (which releases it) or to release_string.
// read_key (vq/keys.h) returns the same as a key code.
StringDescriptor* poll_key();

// Waits `milliseconds` ms. -1 waits until a key is pressed; waits of 100 ms
// or more end early (within 50 ms) when a key is pressed. The key stays
// queued for the key calls. 0 and other negative values return at once.
void pause(int milliseconds);

// ---- Strings ----------------------------------------------------------------
// A string value: data is NUL-terminated (null for the empty string), length
// holds the byte count in bits 0-30 and the temporary flag in bit 31.
// Temporaries (poll_key's results, make_temp_string) come from a pool of 256
// descriptors; the call that consumes one releases it (string_compare,
// device_print_string with size -1) or the program calls release_string.
// A descriptor the program owns (say `StringDescriptor line{}` for
// edit_line) holds a malloc'ed buffer: free it with string_set(&line, nullptr, 0).
struct StringDescriptor {
    char* data;         // NUL-terminated bytes, null for the empty string
    uint32_t length;    // bits 0-30 length, bit 31 temporary flag
    uint32_t capacity;  // allocated bytes
};
constexpr uint32_t kTemporaryString = 0x80000000u;
constexpr int kTemporaryPoolSize = 256;

// Byte length of a string value (the temporary flag masked off).
inline uint32_t string_length(const StringDescriptor* s) {
    return s && s->data ? s->length & ~kTemporaryString : 0;
}

// Three-way comparison of byte strings: -1, 0 or 1 (bytes compared
// unsigned; a proper prefix is smaller). A size of -1 means the operand is a
// StringDescriptor* (released afterwards when it is a temporary); any other
// size means a NUL-terminated buffer (its length is taken up to the NUL).
// A null operand equals the empty string.
int string_compare(const void* a, int size_a, const void* b, int size_b);
// The shared empty string; never freed.
StringDescriptor* empty_string();
// A temporary string from the pool holding a copy of `length` bytes, or the
// empty string when length <= 0 or the pool or memory is exhausted.
StringDescriptor* make_temp_string(const void* bytes, int length);
// A fresh, empty temporary from the pool (for results built in place), or
// null when the pool is exhausted.
StringDescriptor* new_temp_string();
// Makes s hold `length` bytes copied from `bytes` (length 0 frees its
// buffer); s keeps its temporary flag. False when memory is short or s is
// null or the shared empty string.
bool string_set(StringDescriptor* s, const void* bytes, int length);
// String assignment: destination_size -1 means a StringDescriptor* (its
// buffer is replaced); any other size a plain buffer of that many bytes,
// filled up to size - 1 bytes and NUL-terminated. False when memory is short.
bool string_assign(void* destination, int destination_size, const void* bytes, int length);
// Frees a temporary's buffer and returns a pool descriptor to the pool.
// Null, the empty string and non-temporary descriptors are left alone.
void release_string(StringDescriptor* s);
// Number of pool descriptors handed out and not yet released.
int temp_strings_in_use();

}  // namespace vq

// The run-time's own records behind these calls.
#include "vq/detail/runtime.h"
