// The POSIX terminal behind the console backend seam: terminal input decoded
// into console key events (US keyboard layout), and a cell grid that mirrors
// the console buffer and emits the matching VT output.
#pragma once
#include <cstdint>
#include <string>
#include <vector>
#include "runtime/console_backend.h"

namespace vq::terminal {

// --- Keyboard layout (US) -----------------------------------------------------

// Virtual key and its modifiers for a character, as VkKeyScanA packs them:
// low byte the virtual key, bit 0x100 Shift, 0x200 Ctrl, 0x400 Alt; -1 when no
// key gives the character.
int16_t vk_key_scan(char ch);
// MapVirtualKeyA for the US layout: 0 virtual key -> scan code, 1 scan code ->
// virtual key, 2 virtual key -> unshifted character (letters upper case).
unsigned map_virtual_key(unsigned code, unsigned map_type);

// --- Input decoding -----------------------------------------------------------

// Decodes the first key of bytes[0, count): plain characters (UTF-8 taken to
// code page 437), control characters, and the xterm/VT escape sequences of
// cursor, editing, function and keypad keys, with Alt as an ESC prefix.
// Returns the bytes consumed, or 0 when the bytes so far start a sequence that
// needs more. `final` says that no more bytes follow soon: an unfinished
// sequence is then taken as it stands (a lone ESC is the Escape key). *has_key
// is false when the bytes consumed make no key (an unknown sequence).
int decode_key(const uint8_t* bytes, int count, bool final, InputRecord* record, bool* has_key);

// --- Control events -------------------------------------------------------------

// How long the program has to end after SIGHUP or SIGTERM became a close or
// shutdown event before the signal ends it (5000 ms unless changed).
void set_close_grace_ms(int milliseconds);

// --- Characters -----------------------------------------------------------------

// Unicode of a code page 437 byte, control characters as their glyphs and 0 as
// a space.
uint16_t cp437_to_unicode(uint8_t ch);
// The code page 437 byte of a code point, or -1 when it has none; 0x00-0x7F
// map to themselves.
int unicode_to_cp437(uint32_t code_point);
// Appends the UTF-8 form of a UTF-16 unit as the terminal should show it: code
// page 437 glyphs for control characters, U+FFFD for lone surrogates and '?'
// for characters that take other than one terminal column.
void append_utf8(std::string& out, uint16_t unit);

// --- Output -------------------------------------------------------------------

// SGR parameters for a console attribute: bit 0 blue, 1 green, 2 red, 3 bright
// for the foreground, the high nibble the same for the background. Attribute 7
// is the terminal's default colours.
std::string sgr_for_attribute(uint16_t attribute);

// The cell grid. Every change updates the cells and appends the VT output that
// makes the terminal show the same; the caller writes `out` to the terminal.
// Characters are kept as Unicode; narrow writes go through code page 437.
class Screen {
public:
    explicit Screen(int width = 80, int height = 25);

    int width() const { return width_; }
    int height() const { return height_; }
    int cursor_x() const { return cursor_x_; }
    int cursor_y() const { return cursor_y_; }
    bool cursor_visible() const { return cursor_visible_; }
    uint16_t attribute() const { return attribute_; }
    const ConsoleCell& cell(int x, int y) const { return cells_[index(x, y)]; }

    // Keeps the cells that still fit; the cursor is clamped inside.
    void resize(int width, int height);
    // The cursor the terminal already shows (taken from a position report).
    void assume_cursor(int x, int y);
    void set_attribute(uint16_t attribute) { attribute_ = attribute; }
    // Fills count cells from (x, y) on, row after row, up to the grid's end.
    bool fill_attribute(uint16_t attribute, int count, int x, int y);
    bool fill_character(uint16_t ch, int count, int x, int y, bool wide);
    // One row of cells from (x, y), cut at the right edge.
    bool write_cells(const ConsoleCell* cells, int count, int x, int y, bool wide);
    // Moves the rectangle (cut to the grid) up by lines inside itself.
    bool scroll_up(ConsoleRect rect, int lines, ConsoleCell fill, bool wide);
    bool set_cursor(int x, int y);
    void set_cursor_visible(bool visible);

    // Output to send: everything appended so far, ending with the terminal
    // cursor at the grid's cursor. Clears the pending output.
    std::string take_output();

private:
    size_t index(int x, int y) const { return static_cast<size_t>(y) * width_ + x; }
    void paint(int x, int y, int count);  // cells of one row to the terminal
    void move_to(int x, int y);

    int width_, height_;
    std::vector<ConsoleCell> cells_;
    int cursor_x_ = 0, cursor_y_ = 0;
    bool cursor_visible_ = true;
    uint16_t attribute_ = 7;
    std::string out_;
    int shown_x_ = -1, shown_y_ = -1;  // terminal cursor, -1 when unknown
    int shown_attribute_ = -1;         // SGR in effect, -1 when unknown
};

}  // namespace vq::terminal
