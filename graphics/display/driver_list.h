// Driver list and driver choice.
#pragma once
#include "vq/driver.h"

namespace vq {

// The platform's drivers in trial order, null-terminated.
extern const DisplayDriver* const platform_drivers[];
// The Null driver: empty lock, unlock and palette; nothing else.
extern const DisplayDriver null_driver;

// The list that choose_driver walks; replaceable for tests (null restores the
// platform list).
void set_driver_list(const DisplayDriver* const* list);
const DisplayDriver* const* driver_list();

// Runs the selection passes; returns the chosen driver or null. `flags` is
// updated by the full-screen flips.
const DisplayDriver* choose_driver(const char* title, int width, int window_height, int depth,
                                   int refresh_rate, int& flags);

}  // namespace vq
