/*
 * Translates which virtual keys are down into the scan-code entries of the key-state array,
 * through one fixed table. Each row pairs a set-1 scan code with one or two virtual keys.
 * fill_key_states walks every row in table order and writes 1 or 0 to that row's entry. The caller
 * first gathers which virtual keys are down, as the SDL layer does, and then hands that array
 * here.
 */
#include "graphics/display/key_states.h"
#include "runtime/virtual_keys.h"

namespace vq::display {

// Scan code 74 (keypad minus) and 76 (keypad 5) have no row.
const ScanKeyRow scan_key_table[kScanKeyRows] = {
    {1, kVkEscape, 0},
    {2, '1', 0}, {3, '2', 0}, {4, '3', 0}, {5, '4', 0}, {6, '5', 0},
    {7, '6', 0}, {8, '7', 0}, {9, '8', 0}, {10, '9', 0}, {11, '0', 0},
    {12, kVkOemMinus, kVkSubtract}, {13, kVkOemPlus, 0}, {14, kVkBack, 0}, {15, kVkTab, 0},
    {16, 'Q', 0}, {17, 'W', 0}, {18, 'E', 0}, {19, 'R', 0}, {20, 'T', 0},
    {21, 'Y', 0}, {22, 'U', 0}, {23, 'I', 0}, {24, 'O', 0}, {25, 'P', 0},
    {26, kVkOem4, 0}, {27, kVkOem6, 0}, {28, kVkReturn, 0}, {29, kVkControl, 0},
    {30, 'A', 0}, {31, 'S', 0}, {32, 'D', 0}, {33, 'F', 0}, {34, 'G', 0},
    {35, 'H', 0}, {36, 'J', 0}, {37, 'K', 0}, {38, 'L', 0},
    {39, kVkOem1, 0}, {40, kVkOem7, 0}, {41, kVkOem3, 0}, {42, kVkShift, 0}, {43, kVkOem5, 0},
    {44, 'Z', 0}, {45, 'X', 0}, {46, 'C', 0}, {47, 'V', 0}, {48, 'B', 0}, {49, 'N', 0}, {50, 'M', 0},
    {51, kVkOemComma, 0}, {52, kVkOemPeriod, 0}, {53, kVkOem2, kVkDivide}, {54, kVkShift, 0},
    {55, kVkMultiply, 0}, {56, kVkMenu, 0}, {57, kVkSpace, 0}, {58, kVkCapital, 0},
    {59, kVkF1, 0}, {60, kVkF2, 0}, {61, kVkF3, 0}, {62, kVkF4, 0}, {63, kVkF5, 0},
    {64, kVkF6, 0}, {65, kVkF7, 0}, {66, kVkF8, 0}, {67, kVkF9, 0}, {68, kVkF10, 0},
    {69, kVkNumlock, 0}, {70, kVkScroll, 0},
    {71, kVkHome, kVkNumpad0 + 7}, {72, kVkUp, kVkNumpad0 + 8}, {73, kVkPrior, kVkNumpad9},
    {75, kVkLeft, kVkNumpad0 + 4}, {77, kVkRight, kVkNumpad0 + 6}, {78, kVkAdd, 0},
    {79, kVkEnd, kVkNumpad0 + 1}, {80, kVkDown, kVkNumpad0 + 2}, {81, kVkNext, kVkNumpad0 + 3},
    {82, kVkInsert, kVkNumpad0}, {83, kVkDelete, kVkDecimal},
    {87, kVkF11, 0}, {88, kVkF12, 0},
    {125, kVkLwin, 0}, {126, kVkRwin, 0}, {127, kVkApps, 0},
};

// The highest scan code in the table is 127, so key_states must hold at least 128 entries.
// virtual_key_down is indexed by uint8_t values, so it never reads past 256.
void fill_key_states(const bool (&virtual_key_down)[256], uint8_t* key_states) {
    // Both Shift keys map to kVkShift (rows 42 and 54), so holding either Shift sets both entries.
    // Row 12 also reads kVkSubtract, which makes keypad minus show up under scan code 12.
    for (const ScanKeyRow& row : scan_key_table)
        key_states[row.scan_code] =
            (virtual_key_down[row.virtual_key] || (row.second_key && virtual_key_down[row.second_key]))
                ? 1
                : 0;
}

}  // namespace vq::display
