#pragma once
// Failures of the image-record and resource-tree library are logged with the failing function's signature
// first, through the SDK logger, so nothing prints unless the SDK's log level asks for it.

#include <vexo/result_codes.h>

namespace VEXO {

// Writes "<signature>: <formatted text> (0x<code> <code text>)" at error level; returns code.
RESULT LogFailure(const char* signature, RESULT code, const char* format, ...)
    __attribute__((format(printf, 3, 4)));

}  // namespace VEXO

// Logs a failure of the enclosing function and evaluates to the code:
// `return VEXO_FAIL(ERR_BAD_DATA, "x %d", n);`
#define VEXO_FAIL(code, ...) ::VEXO::LogFailure(__PRETTY_FUNCTION__, (code), __VA_ARGS__)
