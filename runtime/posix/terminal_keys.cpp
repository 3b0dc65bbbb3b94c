// Terminal input as console key events: the US keyboard layout (character to
// virtual key and scan code, and back) and the decoder of terminal byte
// sequences. A decoded key carries what the console reports for the same key
// press, so the platform-neutral key translation works unchanged.
#include <cstddef>
#include "runtime/posix/terminal.h"
#include "runtime/text_codes.h"
#include "runtime/virtual_keys.h"

namespace vq::terminal {
namespace {

// Virtual key -> scan code. Where several keys share a scan code, the first
// row is the one a scan code maps back to.
struct VkScan {
    uint16_t vk;
    uint16_t scan;
};
constexpr VkScan kScanCodes[] = {
    {kVkEscape, 0x01}, {'1', 0x02}, {'2', 0x03}, {'3', 0x04}, {'4', 0x05}, {'5', 0x06},
    {'6', 0x07}, {'7', 0x08}, {'8', 0x09}, {'9', 0x0A}, {'0', 0x0B}, {0xBD, 0x0C},
    {0xBB, 0x0D}, {kVkBack, 0x0E}, {kVkTab, 0x0F}, {'Q', 0x10}, {'W', 0x11}, {'E', 0x12},
    {'R', 0x13}, {'T', 0x14}, {'Y', 0x15}, {'U', 0x16}, {'I', 0x17}, {'O', 0x18}, {'P', 0x19},
    {0xDB, 0x1A}, {0xDD, 0x1B}, {kVkReturn, 0x1C}, {0x11, 0x1D}, {'A', 0x1E}, {'S', 0x1F},
    {'D', 0x20}, {'F', 0x21}, {'G', 0x22}, {'H', 0x23}, {'J', 0x24}, {'K', 0x25}, {'L', 0x26},
    {0xBA, 0x27}, {0xDE, 0x28}, {0xC0, 0x29}, {0x10, 0x2A}, {0xDC, 0x2B}, {'Z', 0x2C},
    {'X', 0x2D}, {'C', 0x2E}, {'V', 0x2F}, {'B', 0x30}, {'N', 0x31}, {'M', 0x32}, {0xBC, 0x33},
    {0xBE, 0x34}, {0xBF, 0x35}, {kVkMultiply, 0x37}, {0x12, 0x38}, {' ', 0x39}, {0x14, 0x3A},
    {kVkF1 + 0, 0x3B}, {kVkF1 + 1, 0x3C}, {kVkF1 + 2, 0x3D}, {kVkF1 + 3, 0x3E},
    {kVkF1 + 4, 0x3F}, {kVkF1 + 5, 0x40}, {kVkF1 + 6, 0x41}, {kVkF1 + 7, 0x42},
    {kVkF1 + 8, 0x43}, {kVkF1 + 9, 0x44}, {0x90, 0x45}, {0x91, 0x46}, {kVkHome, 0x47},
    {kVkUp, 0x48}, {kVkPrior, 0x49}, {kVkSubtract, 0x4A}, {kVkLeft, 0x4B}, {kVkClear, 0x4C},
    {kVkRight, 0x4D}, {kVkAdd, 0x4E}, {kVkEnd, 0x4F}, {kVkDown, 0x50}, {kVkNext, 0x51},
    {kVkInsert, 0x52}, {kVkDelete, 0x53}, {0xE2, 0x56}, {kVkF1 + 10, 0x57}, {kVkF1 + 11, 0x58},
    // Keys that share a scan code with one above.
    {0xA0, 0x2A}, {0xA1, 0x36}, {0xA2, 0x1D}, {0xA3, 0x1D}, {0xA4, 0x38},
    {0xA5, 0x38}, {kVkNumpad0 + 0, 0x52}, {kVkNumpad0 + 1, 0x4F}, {kVkNumpad0 + 2, 0x50},
    {kVkNumpad0 + 3, 0x51}, {kVkNumpad0 + 4, 0x4B}, {kVkNumpad0 + 5, 0x4C},
    {kVkNumpad0 + 6, 0x4D}, {kVkNumpad0 + 7, 0x47}, {kVkNumpad0 + 8, 0x48},
    {kVkNumpad0 + 9, 0x49}, {kVkDecimal, 0x53}, {kVkDivide, 0x35},
};

// Left and right Shift, Ctrl and Alt as a scan code maps back to them when the
// sides are told apart.
uint16_t sided_vk(uint16_t scan) {
    switch (scan) {
        case 0x2A: return 0xA0;
        case 0x36: return 0xA1;
        case 0x1D: return 0xA2;
        case 0x38: return 0xA4;
        default: return 0;
    }
}

// Characters 0x00-0x7F -> VkKeyScanA value (0 for none).
constexpr uint16_t kCharKeys[128] = {
    // 0x00: Ctrl+@ and Ctrl+letters; Backspace, Tab, Ctrl+Enter and Enter among them.
    0x0332, 0x0241, 0x0242, 0x0243, 0x0244, 0x0245, 0x0246, 0x0247,
    0x0008, 0x0009, 0x020D, 0x024B, 0x024C, 0x000D, 0x024E, 0x024F,
    0x0250, 0x0251, 0x0252, 0x0253, 0x0254, 0x0255, 0x0256, 0x0257,
    0x0258, 0x0259, 0x025A, 0x001B, 0x02DC, 0x02DD, 0x0336, 0x03BD,
    // 0x20: space ! " # $ % & ' ( ) * + , - . /
    0x0020, 0x0131, 0x01DE, 0x0133, 0x0134, 0x0135, 0x0137, 0x00DE,
    0x0139, 0x0130, 0x0138, 0x01BB, 0x00BC, 0x00BD, 0x00BE, 0x00BF,
    // 0x30: digits : ; < = > ?
    0x0030, 0x0031, 0x0032, 0x0033, 0x0034, 0x0035, 0x0036, 0x0037,
    0x0038, 0x0039, 0x01BA, 0x00BA, 0x01BC, 0x00BB, 0x01BE, 0x01BF,
    // 0x40: @ and upper-case letters
    0x0132, 0x0141, 0x0142, 0x0143, 0x0144, 0x0145, 0x0146, 0x0147,
    0x0148, 0x0149, 0x014A, 0x014B, 0x014C, 0x014D, 0x014E, 0x014F,
    0x0150, 0x0151, 0x0152, 0x0153, 0x0154, 0x0155, 0x0156, 0x0157,
    0x0158, 0x0159, 0x015A, 0x00DB, 0x00DC, 0x00DD, 0x0136, 0x01BD,
    // 0x60: ` and lower-case letters, { | } ~, DEL (Ctrl+Backspace)
    0x00C0, 0x0041, 0x0042, 0x0043, 0x0044, 0x0045, 0x0046, 0x0047,
    0x0048, 0x0049, 0x004A, 0x004B, 0x004C, 0x004D, 0x004E, 0x004F,
    0x0050, 0x0051, 0x0052, 0x0053, 0x0054, 0x0055, 0x0056, 0x0057,
    0x0058, 0x0059, 0x005A, 0x01DB, 0x01DC, 0x01DD, 0x01C0, 0x0208,
};

// Virtual key -> the unshifted character it types.
unsigned vk_char(unsigned vk) {
    if ((vk >= '0' && vk <= '9') || (vk >= 'A' && vk <= 'Z')) return vk;
    if (vk >= kVkNumpad0 && vk <= kVkNumpad0 + 9) return '0' + (vk - kVkNumpad0);
    switch (vk) {
        case kVkBack: return 8;
        case kVkTab: return 9;
        case kVkReturn: return 13;
        case kVkEscape: return 27;
        case ' ': return ' ';
        case kVkMultiply: return '*';
        case kVkAdd: return '+';
        case kVkSubtract: return '-';
        case kVkDecimal: return '.';
        case kVkDivide: return '/';
        case 0xBA: return ';';
        case 0xBB: return '=';
        case 0xBC: return ',';
        case 0xBD: return '-';
        case 0xBE: return '.';
        case 0xBF: return '/';
        case 0xC0: return '`';
        case 0xDB: return '[';
        case 0xDC: return '\\';
        case 0xDD: return ']';
        case 0xDE: return '\'';
        case 0xE2: return '\\';
        default: return 0;
    }
}

constexpr uint8_t kEsc = 0x1B;

InputRecord key(uint16_t vk, uint16_t scan, uint8_t ch, uint32_t state) {
    InputRecord r{};
    r.event_type = kKeyEvent;
    r.key.key_down = 1;
    r.key.repeat_count = 1;
    r.key.virtual_key = vk;
    r.key.scan_code = scan;
    r.key.character = ch;
    r.key.control_state = state;
    return r;
}

// The key that types a character, with the modifiers the layout needs for it.
InputRecord char_key(uint8_t c) {
    if (c == 0x7F) return key(kVkBack, 0x0E, 8, 0);  // terminals send DEL for Backspace
    int16_t v = vk_key_scan(static_cast<char>(c));
    if (v == -1) return key(0, 0, c, 0);
    uint16_t vk = static_cast<uint16_t>(v & 0xFF);
    uint32_t state = (v & 0x100 ? kShift : 0) | (v & 0x200 ? kLeftCtrl : 0) |
                     (v & 0x400 ? kLeftAlt : 0);
    return key(vk, static_cast<uint16_t>(map_virtual_key(vk, 0)), c, state);
}

// A key without a character: cursor, editing, function and keypad keys.
InputRecord special_key(uint16_t vk, bool enhanced, uint32_t state) {
    return key(vk, static_cast<uint16_t>(map_virtual_key(vk, 0)), 0,
               state | (enhanced ? kEnhancedKey : 0));
}

// xterm modifier parameter (1 + bits: 1 Shift, 2 Alt, 4 Ctrl, 8 Meta).
uint32_t modifier_state(int param) {
    if (param < 2) return 0;
    int bits = param - 1;
    return (bits & 1 ? kShift : 0) | (bits & 2 ? kLeftAlt : 0) | (bits & 4 ? kLeftCtrl : 0) |
           (bits & 8 ? kLeftAlt : 0);
}

InputRecord with_state(InputRecord r, uint32_t state) {
    r.key.control_state |= state;
    return r;
}

// Cursor and editing keys by the letter that ends their sequence.
bool letter_key(uint8_t final, uint32_t state, InputRecord* out) {
    switch (final) {
        case 'A': *out = special_key(kVkUp, true, state); return true;
        case 'B': *out = special_key(kVkDown, true, state); return true;
        case 'C': *out = special_key(kVkRight, true, state); return true;
        case 'D': *out = special_key(kVkLeft, true, state); return true;
        case 'H': *out = special_key(kVkHome, true, state); return true;
        case 'F': *out = special_key(kVkEnd, true, state); return true;
        case 'E': *out = special_key(kVkClear, false, state); return true;  // keypad 5
        case 'P': *out = special_key(kVkF1 + 0, false, state); return true;
        case 'Q': *out = special_key(kVkF1 + 1, false, state); return true;
        case 'R': *out = special_key(kVkF1 + 2, false, state); return true;
        case 'S': *out = special_key(kVkF1 + 3, false, state); return true;
        default: return false;
    }
}

// Keys of the "ESC [ number ~" form.
bool tilde_key(int number, uint32_t state, InputRecord* out) {
    switch (number) {
        case 1: case 7: *out = special_key(kVkHome, true, state); return true;
        case 2: *out = special_key(kVkInsert, true, state); return true;
        case 3: *out = special_key(kVkDelete, true, state); return true;
        case 4: case 8: *out = special_key(kVkEnd, true, state); return true;
        case 5: *out = special_key(kVkPrior, true, state); return true;
        case 6: *out = special_key(kVkNext, true, state); return true;
        default: break;
    }
    int f = -1;
    if (number >= 11 && number <= 15) f = number - 11;       // F1-F5
    else if (number >= 17 && number <= 21) f = number - 12;  // F6-F10
    else if (number == 23 || number == 24) f = number - 13;  // F11, F12
    if (f < 0) return false;
    *out = special_key(static_cast<uint16_t>(kVkF1 + f), false, state);
    return true;
}

// Keypad keys in application mode: "ESC O" and a letter.
bool keypad_key(uint8_t final, uint32_t state, InputRecord* out) {
    if (final >= 'p' && final <= 'y') {
        int digit = final - 'p';
        *out = with_state(char_key(static_cast<uint8_t>('0' + digit)), state);
        out->key.virtual_key = static_cast<uint16_t>(kVkNumpad0 + digit);
        out->key.scan_code = static_cast<uint16_t>(map_virtual_key(out->key.virtual_key, 0));
        return true;
    }
    uint16_t vk = 0;
    uint8_t ch = 0;
    bool enhanced = false;
    switch (final) {
        case 'j': vk = kVkMultiply; ch = '*'; break;
        case 'k': vk = kVkAdd; ch = '+'; break;
        case 'm': vk = kVkSubtract; ch = '-'; break;
        case 'n': vk = kVkDecimal; ch = '.'; break;
        case 'o': vk = kVkDivide; ch = '/'; enhanced = true; break;
        case 'M': vk = kVkReturn; ch = 13; enhanced = true; break;
        case 'l': *out = with_state(char_key(','), state); return true;
        case 'X': *out = with_state(char_key('='), state); return true;
        default: return false;
    }
    *out = key(vk, static_cast<uint16_t>(map_virtual_key(vk, 0)), ch,
               state | (enhanced ? kEnhancedKey : 0));
    return true;
}

constexpr int kMaxSequence = 32;  // longer sequences are dropped as noise
constexpr int kMaxParams = 4;

struct Params {
    int count = 0;
    int value[kMaxParams] = {};
};

// Parameter bytes "digits;digits;..." from bytes[i], stopping at the first
// other byte. Values saturate; extra parameters are skipped.
int parse_params(const uint8_t* bytes, int count, int i, Params* p) {
    bool any = false;
    while (i < count && ((bytes[i] >= '0' && bytes[i] <= '9') || bytes[i] == ';')) {
        if (!any) {
            p->count = 1;
            any = true;
        }
        if (bytes[i] == ';') {
            if (p->count < kMaxParams) p->value[p->count] = 0;
            ++p->count;
        } else if (p->count <= kMaxParams) {
            int& v = p->value[p->count - 1];
            if (v < 100000) v = v * 10 + (bytes[i] - '0');
        }
        ++i;
    }
    if (p->count > kMaxParams) p->count = kMaxParams;
    return i;
}

int decode_at(const uint8_t* bytes, int count, bool final, InputRecord* record, bool* has_key,
              int depth);

// UTF-8 character from bytes[0]; code page 437 keeps what it can show.
int decode_utf8_key(const uint8_t* bytes, int count, bool final, InputRecord* record,
                    bool* has_key) {
    uint32_t code_point = 0;
    const int length = decode_utf8(bytes, static_cast<size_t>(count), &code_point);
    if (length == 0) {  // the sequence goes on beyond these bytes
        if (!final) return 0;
        *has_key = false;
        return 1;
    }
    const int c = unicode_to_cp437(code_point);
    *has_key = c >= 0;
    if (*has_key) *record = char_key(static_cast<uint8_t>(c));
    return length;
}

// "ESC [" sequences.
int decode_csi(const uint8_t* bytes, int count, bool final, InputRecord* record, bool* has_key) {
    *has_key = false;
    if (count < 3) {
        if (!final) return 0;
        *record = with_state(char_key('['), kLeftAlt);  // ESC [ alone: Alt+[
        *has_key = true;
        return 2;
    }
    // Linux console: ESC [ [ A..E for F1-F5.
    if (bytes[2] == '[') {
        if (count < 4) {
            if (!final) return 0;
            return 3;
        }
        if (bytes[3] >= 'A' && bytes[3] <= 'E') {
            *record = special_key(static_cast<uint16_t>(kVkF1 + (bytes[3] - 'A')), false, 0);
            *has_key = true;
        }
        return 4;
    }
    int i = 2;
    bool private_marker = bytes[i] == '<' || bytes[i] == '=' || bytes[i] == '>' || bytes[i] == '?';
    if (private_marker) ++i;
    Params p;
    i = parse_params(bytes, count, i, &p);
    // Other parameter bytes, then intermediates; '$' ends rxvt's shifted keys,
    // so it is taken as final.
    while (i < count && bytes[i] >= 0x30 && bytes[i] <= 0x3F) ++i;
    while (i < count && bytes[i] >= 0x20 && bytes[i] <= 0x2F && bytes[i] != '$') ++i;
    if (i >= count) {
        if (!final && count < kMaxSequence) return 0;
        return count;  // unfinished at the end, or too long: dropped
    }
    uint8_t last = bytes[i];
    if (last != '$' && (last < 0x40 || last > 0x7E)) return i;  // broken: drop it
    int consumed = i + 1;
    if (private_marker) return consumed;  // reports that are not keys
    int first = p.count > 0 ? p.value[0] : 0;
    uint32_t state = modifier_state(p.count > 1 ? p.value[1] : 0);
    switch (last) {
        case '~':
            *has_key = tilde_key(first, state, record);
            return consumed;
        case '$':  // rxvt: Shift
            *has_key = tilde_key(first, kShift, record);
            return consumed;
        case '^':  // rxvt: Ctrl
            *has_key = tilde_key(first, kLeftCtrl, record);
            return consumed;
        case '@':  // rxvt: Ctrl+Shift
            *has_key = tilde_key(first, kLeftCtrl | kShift, record);
            return consumed;
        case 'Z':  // back tab
            *record = with_state(key(kVkTab, 0x0F, 9, kShift), state & ~kShift);
            *has_key = true;
            return consumed;
        case 'a': case 'b': case 'c': case 'd':  // rxvt: Shift+arrows
            *has_key = letter_key(static_cast<uint8_t>("ABCD"[last - 'a']), kShift, record);
            return consumed;
        default:
            *has_key = letter_key(last, state, record);
            return consumed;
    }
}

// "ESC O" sequences: application cursor keys, F1-F4 and the keypad.
int decode_ss3(const uint8_t* bytes, int count, bool final, InputRecord* record, bool* has_key) {
    *has_key = false;
    if (count < 3) {
        if (!final) return 0;
        *record = with_state(char_key('O'), kLeftAlt);  // ESC O alone: Alt+Shift+O
        *has_key = true;
        return 2;
    }
    Params p;
    int i = parse_params(bytes, count, 2, &p);
    if (i >= count) {
        if (!final && count < kMaxSequence) return 0;
        return count;
    }
    uint8_t last = bytes[i];
    if (last < 0x40 || last > 0x7E) {
        if (i > 2) return i;
        // Not a sequence: Alt+O, then the byte on its own.
        *record = with_state(char_key('O'), kLeftAlt);
        *has_key = true;
        return 2;
    }
    uint32_t state = p.count > 0 ? modifier_state(p.value[p.count - 1]) : 0;
    int consumed = i + 1;
    if (letter_key(last, state, record) || keypad_key(last, state, record)) {
        *has_key = true;
    } else if (last >= 'a' && last <= 'd') {  // rxvt: Ctrl+arrows
        *has_key = letter_key(static_cast<uint8_t>("ABCD"[last - 'a']), kLeftCtrl, record);
    }
    return consumed;
}

int decode_at(const uint8_t* bytes, int count, bool final, InputRecord* record, bool* has_key,
              int depth) {
    *has_key = false;
    if (count <= 0) return 0;
    uint8_t b = bytes[0];
    if (b != kEsc) {
        if (b < 0x80) {
            *record = char_key(b);
            *has_key = true;
            return 1;
        }
        return decode_utf8_key(bytes, count, final, record, has_key);
    }
    if (count < 2) {
        if (!final) return 0;
        *record = char_key(kEsc);
        *has_key = true;
        return 1;
    }
    if (bytes[1] == '[') return decode_csi(bytes, count, final, record, has_key);
    if (bytes[1] == 'O') return decode_ss3(bytes, count, final, record, has_key);
    if (depth == 0 && bytes[1] == kEsc) {
        // ESC before a sequence is Alt; otherwise the first ESC is a key.
        if (count < 3 && !final) return 0;
        if (count < 3 || (bytes[2] != '[' && bytes[2] != 'O')) {
            *record = char_key(kEsc);
            *has_key = true;
            return 1;
        }
    }
    // ESC and a key: that key with Alt.
    int n = decode_at(bytes + 1, count - 1, final, record, has_key, depth + 1);
    if (n == 0) return 0;
    if (*has_key) record->key.control_state |= kLeftAlt;
    return n + 1;
}

}  // namespace

int16_t vk_key_scan(char ch) {
    auto c = static_cast<uint8_t>(ch);
    if (c >= 0x80) return -1;
    return static_cast<int16_t>(kCharKeys[c]);
}

unsigned map_virtual_key(unsigned code, unsigned map_type) {
    switch (map_type) {
        case 0:  // virtual key -> scan code
            for (const VkScan& e : kScanCodes)
                if (e.vk == code) return e.scan;
            return 0;
        case 1:  // scan code -> virtual key
        case 3:  // the same, left and right told apart
            if (map_type == 3 && sided_vk(static_cast<uint16_t>(code)) != 0)
                return sided_vk(static_cast<uint16_t>(code));
            for (const VkScan& e : kScanCodes)
                if (e.scan == code) return e.vk;
            return 0;
        case 2:  // virtual key -> character
            return vk_char(code);
        default:
            return 0;
    }
}

int decode_key(const uint8_t* bytes, int count, bool final, InputRecord* record, bool* has_key) {
    *has_key = false;
    if (bytes == nullptr || count <= 0) return 0;
    return decode_at(bytes, count, final, record, has_key, 0);
}

}  // namespace vq::terminal
