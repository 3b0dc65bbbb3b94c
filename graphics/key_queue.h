// Key queue internals: the sleep used by sleep_ms, replaceable for tests.
#pragma once

namespace vq {

using SleepFunction = void (*)(int milliseconds);
// Sets the sleep that sleep_ms calls; null restores the platform's sleep.
void set_key_sleep_function(SleepFunction sleep);

}  // namespace vq
