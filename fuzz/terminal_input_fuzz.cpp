// The terminal input decoder, fed the way the terminal backend feeds it:
// bytes arrive in pieces of any size (escape sequences cut anywhere), each
// piece is decoded as far as it goes, and a pause makes the decoder take an
// unfinished sequence as it stands. Every key goes on through the console's
// key translation.
//
// Input: pieces of [header][bytes]; header bits 0-5 the length, bit 6 a pause
// after the piece.
#include <cstdint>
#include <cstring>
#include <vector>
#include "fuzz/fuzz_input.h"
#include "runtime/posix/terminal.h"
#include "vq/console.h"

namespace {

using namespace vq;

bool same_key(const InputRecord& a, const InputRecord& b) {
    return a.event_type == b.event_type && a.key.key_down == b.key.key_down &&
           a.key.virtual_key == b.key.virtual_key && a.key.scan_code == b.key.scan_code &&
           a.key.character == b.key.character && a.key.control_state == b.key.control_state;
}

void deliver(const InputRecord& r) {
    if (r.event_type != kKeyEvent) vqfuzz::fail("a decoded key is not a key event");
    translate_key_event(static_cast<char>(r.key.character & 0xFF), r.key.scan_code, r.key.virtual_key,
                        static_cast<int>(r.key.control_state));
}

// Decodes what is pending; with `final` nothing stays behind.
void drain(std::vector<uint8_t>& pending, bool final) {
    while (!pending.empty()) {
        const int count = static_cast<int>(pending.size());
        InputRecord record;
        bool has_key = false;
        int n = terminal::decode_key(pending.data(), count, false, &record, &has_key);
        if (n < 0 || n > count) vqfuzz::fail("consumed count outside the bytes");
        if (n > 0) {
            // A key decided without waiting stays the same whatever follows.
            std::vector<uint8_t> longer(pending);
            longer.insert(longer.end(), {0x1B, '[', '1', ';', '5'});
            InputRecord again;
            bool again_has_key = false;
            const int m = terminal::decode_key(longer.data(), static_cast<int>(longer.size()), false, &again,
                                               &again_has_key);
            if (m != n || again_has_key != has_key || (has_key && !same_key(record, again)))
                vqfuzz::fail("a decided key changed when more bytes came");
        } else {
            if (!final) return;
            n = terminal::decode_key(pending.data(), count, true, &record, &has_key);
            if (n < 1 || n > count) vqfuzz::fail("a final decode made no progress");
        }
        if (has_key) deliver(record);
        pending.erase(pending.begin(), pending.begin() + n);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    vqfuzz::Input in(data, size);
    std::vector<uint8_t> pending;
    while (!in.empty()) {
        const uint8_t header = in.byte();
        const size_t length = header & 0x3F;
        for (size_t i = 0; i < length && !in.empty(); ++i) pending.push_back(in.byte());
        drain(pending, (header & 0x40) != 0);
    }
    drain(pending, true);

    // The empty and null buffers ask for more and make no key.
    InputRecord record;
    bool has_key = true;
    if (terminal::decode_key(nullptr, 4, true, &record, &has_key) != 0 || has_key)
        vqfuzz::fail("a null buffer made a key");
    return 0;
}
