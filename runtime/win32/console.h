// The Win32 console backend's control routine, for tests that deliver a
// control event the way the system does.
#pragma once
#include <windows.h>

namespace vq {

// Called by the system on a thread of its own for a console control event.
// After a close, log-off or shut-down event that the run-time takes, it waits
// for the program to end (the system allows 5 s) before it returns.
BOOL WINAPI console_control_routine(DWORD control_type);

}  // namespace vq
