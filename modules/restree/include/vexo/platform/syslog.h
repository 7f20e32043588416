#pragma once
// The library's system log, routed through the SDK logger ("morva_logger"): levels 0-2 log as errors, 3 as
// warnings, 4 as information, 5 and 6 as debug; higher levels are dropped. Nothing is formatted unless the
// SDK's level lets the line through.

#include <vexo/result_codes.h>

namespace VEXO {

class SysLogExt {
public:
    static void PrintF(unsigned level, const char* format, ...) __attribute__((format(printf, 2, 3)));
    // The line's level comes from the result: 5 below 0x1000000, 4 for codes with top byte 0xB0, else 2; the
    // line (with the code and its text appended) is written only when limit is not below that level.
    static void ResultF(RESULT result, unsigned limit, const char* format, ...)
        __attribute__((format(printf, 3, 4)));
    // Kept for callers: the SDK logger has no separate echo to standard output, so this only records it.
    static void SupressDbgOutput();
    static bool IsDbgOutputSuppressed();
};

}  // namespace VEXO
