// Failure lines of the library: "<signature>: <text> (0x<code> <code text>)" at error level.

#include <vexo/failure_log.h>
#include <vexo/platform/result_text.h>

#include <morva/log.h>

#include <cstdarg>

#include "platform/vformat.h"

namespace VEXO {

RESULT LogFailure(const char* signature, RESULT code, const char* format, ...) {
    if (!morva::log::shouldLog(morva::LogLevel::error)) {
        return code;
    }
    std::va_list args;
    va_start(args, format);
    const std::string text = platform::VFormat(format, args);
    va_end(args);

    morva::log::error("{}: {} (0x{:08X} {})", signature ? signature : "?", text, code, ResultText(code));
    return code;
}

}  // namespace VEXO
