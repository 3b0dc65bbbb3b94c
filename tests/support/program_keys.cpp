/*
 * Turns the key that poll_key returns into hex text: one function returns it as a string, and the
 * other prints it and ends the program. Both mask the temporary-string flag out of the length to
 * get the byte count.
 */
#include "support/program_keys.h"
#include <cstdio>
#include "vq/vq.h"

namespace vqtest {

std::string poll_key_hex() {
    vq::StringDescriptor* key = vq::poll_key();
    const uint32_t length = key->length & ~vq::kTemporaryString;
    std::string hex;
    char byte[3];
    for (uint32_t i = 0; i < length; ++i) {
        // Each byte goes through uint8_t so that bytes above 0x7F print as two digits, not as a
        // sign-extended value; the 3-char buffer holds two digits and the terminator.
        std::snprintf(byte, sizeof byte, "%02x", static_cast<unsigned>(static_cast<uint8_t>(key->data[i])));
        hex += byte;
    }
    // The descriptor is released only after its bytes have been copied into the result.
    if (key->length & vq::kTemporaryString) vq::release_string(key);
    return hex;
}

void end_on_key() {
    vq::StringDescriptor* key = vq::poll_key();
    const uint32_t length = key->length & ~vq::kTemporaryString;
    if (length > 0) {
        std::printf("key");
        for (uint32_t i = 0; i < length; ++i)
            std::printf(" %02X", static_cast<unsigned>(static_cast<uint8_t>(key->data[i])));
        std::printf("\n");
        // Flushes so the line reaches the script before the program ends.
        std::fflush(stdout);
        vq::release_string(key);
        vq::end_program(0);
    }
}

}  // namespace vqtest
