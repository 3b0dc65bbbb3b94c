// The key-state array that key_down reads: which virtual keys hold which
// entry, for both window layers.
#pragma once
#include <cstdint>

namespace vq::display {

// One row of the scan-key table: a key-state entry and the virtual keys that
// set it.
struct ScanKeyRow {
    uint8_t scan_code;
    uint8_t virtual_key;
    uint8_t second_key;  // 0 = none
};
constexpr int kScanKeyRows = 86;
extern const ScanKeyRow scan_key_table[kScanKeyRows];

// Sets the entry of every row of the table to 1 while either of its virtual
// keys is down, else to 0; entries of no row are left alone.
void fill_key_states(const bool (&virtual_key_down)[256], uint8_t* key_states);

}  // namespace vq::display
