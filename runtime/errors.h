// The run-time error code as operations report it.
#pragma once
#include "vq/runtime.h"

namespace vq {

// An operation that reports through the error code sets it on every call, 0
// included, so that a program reading it after a call learns about that call.
inline int report_error(int code) {
    set_error_code(code);
    return code;
}

}  // namespace vq
