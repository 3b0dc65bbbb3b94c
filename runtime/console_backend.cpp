// The console backend in use: the platform's, unless a test installed another.
#include "runtime/console_backend.h"
#include <atomic>

namespace vq {
namespace {
// Read by the console control handler's thread too.
std::atomic<const ConsoleBackend*> installed_backend{nullptr};
}  // namespace

const ConsoleBackend* console_backend() {
    const ConsoleBackend* b = installed_backend.load(std::memory_order_acquire);
    return b ? b : &platform_console_backend;
}

void set_console_backend(const ConsoleBackend* backend) {
    installed_backend.store(backend, std::memory_order_release);
}

}  // namespace vq
