// The Win32 console backend: the console operations of the seam, each one
// call (or a short loop of calls) of the console API on the standard handles.
#include <windows.h>
#include <atomic>
#include <climits>
#include "runtime/console_backend.h"
#include "runtime/win32/console.h"

namespace vq {
namespace {

HANDLE input_handle;
HANDLE output_handle;
bool handles_taken;

// The handles are taken at start-up; operations used before it take them then.
void take_handles() {
    if (handles_taken) return;
    input_handle = GetStdHandle(STD_INPUT_HANDLE);
    output_handle = GetStdHandle(STD_OUTPUT_HANDLE);
    handles_taken = true;
}
HANDLE input() {
    take_handles();
    return input_handle;
}
HANDLE output() {
    take_handles();
    return output_handle;
}

bool fits_coordinate(int v) { return v >= 0 && v <= SHRT_MAX; }
COORD coord(int x, int y) { return COORD{static_cast<SHORT>(x), static_cast<SHORT>(y)}; }

void console_init() {
    input_handle = GetStdHandle(STD_INPUT_HANDLE);
    output_handle = GetStdHandle(STD_OUTPUT_HANDLE);
    handles_taken = true;
    DWORD mode = 0;
    if (input_handle != nullptr && GetConsoleMode(input_handle, &mode))
        SetConsoleMode(input_handle, mode | ENABLE_PROCESSED_INPUT);
}

// Key events are copied field for field; other events keep only their type,
// which is enough for the caller to drop them.
void to_record(const INPUT_RECORD& in, InputRecord* out) {
    *out = InputRecord{};
    out->event_type = in.EventType;
    if (in.EventType != KEY_EVENT) return;
    const KEY_EVENT_RECORD& k = in.Event.KeyEvent;
    out->key.key_down = k.bKeyDown ? 1 : 0;
    out->key.repeat_count = k.wRepeatCount;
    out->key.virtual_key = k.wVirtualKeyCode;
    out->key.scan_code = k.wVirtualScanCode;
    out->key.character = static_cast<uint8_t>(k.uChar.AsciiChar);
    out->key.control_state = k.dwControlKeyState;
}

int console_peek_input(InputRecord* record) {
    INPUT_RECORD in;
    DWORD count = 0;
    if (!PeekConsoleInputA(input(), &in, 1, &count) || count == 0) return 0;
    to_record(in, record);
    return 1;
}

int console_read_input(InputRecord* record) {
    INPUT_RECORD in;
    DWORD count = 0;
    if (!ReadConsoleInputA(input(), &in, 1, &count) || count == 0) return 0;
    to_record(in, record);
    return 1;
}

unsigned console_map_virtual_key(unsigned code, unsigned map_type) {
    return MapVirtualKeyA(code, map_type);
}

int16_t console_vk_key_scan(char ch) { return static_cast<int16_t>(VkKeyScanA(ch)); }

// The handler registered through the seam, which console_control_routine
// forwards to.
std::atomic<int (*)(int)> registered_ctrl_handler{nullptr};

// The system ends the process 5 s after a close, log-off or shut-down event
// at the latest; the routine waits a little less.
constexpr DWORD kCloseGraceMs = 4500;

int console_set_ctrl_handler(int (*handler)(int), int install) {
    if (install) {
        registered_ctrl_handler.store(handler);
        return SetConsoleCtrlHandler(console_control_routine, TRUE) ? 1 : 0;
    }
    BOOL ok = SetConsoleCtrlHandler(console_control_routine, FALSE);
    registered_ctrl_handler.store(nullptr);
    return ok ? 1 : 0;
}

}  // namespace

// The system ends the process as soon as the routine returns from a close,
// log-off or shut-down event, so the close key posted by the handler would
// never be read and no exit handler would run. Waiting gives the program the
// time to read the key and end through its exit handlers; the process
// normally ends during the wait, which ends this thread with it.
BOOL WINAPI console_control_routine(DWORD control_type) {
    int (*handler)(int) = registered_ctrl_handler.load();
    if (handler == nullptr || !handler(static_cast<int>(control_type))) return FALSE;
    if (control_type == CTRL_CLOSE_EVENT || control_type == CTRL_LOGOFF_EVENT ||
        control_type == CTRL_SHUTDOWN_EVENT)
        Sleep(kCloseGraceMs);
    return TRUE;
}

namespace {

int console_get_buffer_info(ScreenBufferInfo* info) {
    CONSOLE_SCREEN_BUFFER_INFO csbi;
    if (!GetConsoleScreenBufferInfo(output(), &csbi)) return 0;
    info->width = csbi.dwSize.X;
    info->height = csbi.dwSize.Y;
    info->cursor_x = csbi.dwCursorPosition.X;
    info->cursor_y = csbi.dwCursorPosition.Y;
    info->attribute = csbi.wAttributes;
    info->window = ConsoleRect{csbi.srWindow.Left, csbi.srWindow.Top, csbi.srWindow.Right,
                               csbi.srWindow.Bottom};
    return 1;
}

int console_set_text_attribute(uint16_t attribute) {
    return SetConsoleTextAttribute(output(), attribute) ? 1 : 0;
}

int console_fill_attribute(uint16_t attribute, int count, int x, int y) {
    if (!fits_coordinate(x) || !fits_coordinate(y)) return 0;
    DWORD written = 0;
    DWORD n = count > 0 ? static_cast<DWORD>(count) : 0;
    return FillConsoleOutputAttribute(output(), attribute, n, coord(x, y), &written) ? 1 : 0;
}

int console_fill_character(uint16_t ch, int count, int x, int y, int wide) {
    if (!fits_coordinate(x) || !fits_coordinate(y)) return 0;
    DWORD written = 0;
    DWORD n = count > 0 ? static_cast<DWORD>(count) : 0;
    BOOL ok = wide ? FillConsoleOutputCharacterW(output(), static_cast<WCHAR>(ch), n, coord(x, y),
                                                 &written)
                   : FillConsoleOutputCharacterA(output(), static_cast<CHAR>(ch & 0xFF), n,
                                                 coord(x, y), &written);
    return ok ? 1 : 0;
}

// One row of cells from (x, y), in pieces of at most 256 cells per call.
int console_write_cells(const ConsoleCell* cells, int count, int x, int y, int wide) {
    if (count <= 0) return 1;
    if (cells == nullptr || !fits_coordinate(x) || !fits_coordinate(y)) return 0;
    constexpr int kPiece = 256;
    CHAR_INFO buffer[kPiece];
    for (int done = 0; done < count;) {
        int at = x + done;
        if (!fits_coordinate(at)) return 0;
        int n = count - done;
        if (n > kPiece) n = kPiece;
        if (n - 1 > SHRT_MAX - at) n = SHRT_MAX - at + 1;
        for (int i = 0; i < n; ++i) {
            const ConsoleCell& c = cells[done + i];
            if (wide)
                buffer[i].Char.UnicodeChar = static_cast<WCHAR>(c.ch);
            else
                buffer[i].Char.AsciiChar = static_cast<CHAR>(c.ch & 0xFF);
            buffer[i].Attributes = c.attribute;
        }
        SMALL_RECT region{static_cast<SHORT>(at), static_cast<SHORT>(y),
                          static_cast<SHORT>(at + n - 1), static_cast<SHORT>(y)};
        COORD size{static_cast<SHORT>(n), 1};
        BOOL ok = wide ? WriteConsoleOutputW(output(), buffer, size, COORD{0, 0}, &region)
                       : WriteConsoleOutputA(output(), buffer, size, COORD{0, 0}, &region);
        if (!ok) return 0;
        done += n;
    }
    return 1;
}

// The rectangle moves up by lines inside itself; the rows it leaves take the
// fill cell. The part that stays is moved to the rectangle's top (a
// destination inside the buffer, which every console accepts); when nothing
// stays, the rows are filled instead.
int console_scroll_up(ConsoleRect rect, int lines, ConsoleCell fill, int wide) {
    if (lines <= 0) return 1;
    int height = rect.bottom - rect.top + 1;
    if (height <= 0 || rect.right < rect.left || rect.left < 0 || rect.top < 0) return 0;
    if (lines >= height) {
        int width = rect.right - rect.left + 1;
        for (int y = rect.top; y <= rect.bottom; ++y) {
            if (!console_fill_attribute(fill.attribute, width, rect.left, y) ||
                !console_fill_character(fill.ch, width, rect.left, y, wide))
                return 0;
        }
        return 1;
    }
    SMALL_RECT source{rect.left, static_cast<SHORT>(rect.top + lines), rect.right, rect.bottom};
    SMALL_RECT clip{rect.left, rect.top, rect.right, rect.bottom};
    COORD destination{rect.left, rect.top};
    CHAR_INFO filler;
    if (wide)
        filler.Char.UnicodeChar = static_cast<WCHAR>(fill.ch);
    else
        filler.Char.AsciiChar = static_cast<CHAR>(fill.ch & 0xFF);
    filler.Attributes = fill.attribute;
    BOOL ok = wide ? ScrollConsoleScreenBufferW(output(), &source, &clip, destination, &filler)
                   : ScrollConsoleScreenBufferA(output(), &source, &clip, destination, &filler);
    return ok ? 1 : 0;
}

int console_set_cursor_position(int x, int y) {
    if (!fits_coordinate(x) || !fits_coordinate(y)) return 0;
    return SetConsoleCursorPosition(output(), coord(x, y)) ? 1 : 0;
}

int console_get_cursor_visible(int* visible) {
    CONSOLE_CURSOR_INFO info;
    if (!GetConsoleCursorInfo(output(), &info)) return 0;
    *visible = info.bVisible ? 1 : 0;
    return 1;
}

int console_set_cursor_visible(int visible) {
    CONSOLE_CURSOR_INFO info;
    if (!GetConsoleCursorInfo(output(), &info)) info.dwSize = 25;
    info.bVisible = visible ? TRUE : FALSE;
    return SetConsoleCursorInfo(output(), &info) ? 1 : 0;
}

int console_set_window(ConsoleRect window) {
    SMALL_RECT r{window.left, window.top, window.right, window.bottom};
    return SetConsoleWindowInfo(output(), TRUE, &r) ? 1 : 0;
}

// Writes until everything is out or a call fails; the count written so far.
int console_write_raw(const void* bytes, int count) {
    if (count <= 0) return 0;
    const char* p = static_cast<const char*>(bytes);
    int total = 0;
    while (total < count) {
        DWORD written = 0;
        if (!WriteFile(output(), p + total, static_cast<DWORD>(count - total), &written, nullptr) ||
            written == 0)
            break;
        total += static_cast<int>(written);
    }
    return total > 0 ? total : -1;
}

void console_beep(int frequency, int milliseconds) {
    Beep(static_cast<DWORD>(frequency > 0 ? frequency : 0),
         static_cast<DWORD>(milliseconds > 0 ? milliseconds : 0));
}

void console_sleep(int milliseconds) { Sleep(milliseconds > 0 ? static_cast<DWORD>(milliseconds) : 0); }

}  // namespace

const ConsoleBackend platform_console_backend = {
    "win32 console",
    console_peek_input,
    console_read_input,
    console_map_virtual_key,
    console_vk_key_scan,
    console_set_ctrl_handler,
    console_get_buffer_info,
    console_set_text_attribute,
    console_fill_attribute,
    console_fill_character,
    console_write_cells,
    console_scroll_up,
    console_set_cursor_position,
    console_get_cursor_visible,
    console_set_cursor_visible,
    console_set_window,
    console_write_raw,
    console_beep,
    console_sleep,
    console_init,
};

}  // namespace vq
