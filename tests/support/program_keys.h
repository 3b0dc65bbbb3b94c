// The keys that test programs read from the queue, as they report them to
// the scripts that started them.
#pragma once
#include <string>

namespace vqtest {

// The key string that poll_key returns, as lower-case hex bytes ("41",
// "ff6b"); empty when no key is waiting.
std::string poll_key_hex();

// When a key is waiting: prints "key" and its bytes in upper-case hex on
// standard output ("key FF 3B") and ends the program with status 0. Returns
// when none is waiting.
void end_on_key();

}  // namespace vqtest
