#pragma once
// The SDK logger, the one logging API of the SDK: the MORVA_LOG_* macros (with the source location) and the
// morva::log functions (without). This header is light (fmt core only): spdlog stays behind
// morva/log/spd_logger.h. A call below the active level costs one branch and never formats; the macros do
// not even evaluate their arguments then.

#include <fmt/core.h>

#include <string>
#include <string_view>
#include <system_error>

namespace morva {

enum class LogLevel : int { off = 0, error = 1, warn = 2, info = 3, debug = 4, trace = 5 };

struct SourceLocation {
    const char* file = nullptr;
    int line = 0;
    const char* function = nullptr;
};

#define MORVA_SOURCE_LOCATION \
    (::morva::SourceLocation{__FILE__, __LINE__, static_cast<const char*>(__func__)})

namespace log {
class SpdLogger;

// The level set from MORVA_LOG_LEVEL or by setLevel; off until the logger is first used.
LogLevel currentLevel() noexcept;
inline bool shouldLog(LogLevel level) noexcept {
    return level != LogLevel::off && static_cast<int>(level) <= static_cast<int>(currentLevel());
}

// Formats and writes one line; a formatting failure goes to the logger's error handler, never to the caller.
void writeFormatted(const SourceLocation* where, LogLevel level, fmt::string_view format,
                    fmt::format_args args) noexcept;

template <typename... Args>
void write(const SourceLocation& where, LogLevel level, fmt::format_string<Args...> format, Args&&... args) {
    if (shouldLog(level)) {
        writeFormatted(&where, level, format, fmt::make_format_args(args...));
    }
}

template <typename... Args>
void write(LogLevel level, fmt::format_string<Args...> format, Args&&... args) {
    if (shouldLog(level)) {
        writeFormatted(nullptr, level, format, fmt::make_format_args(args...));
    }
}

template <typename... Args>
void error(fmt::format_string<Args...> format, Args&&... args) {
    write(LogLevel::error, format, std::forward<Args>(args)...);
}
template <typename... Args>
void warn(fmt::format_string<Args...> format, Args&&... args) {
    write(LogLevel::warn, format, std::forward<Args>(args)...);
}
template <typename... Args>
void info(fmt::format_string<Args...> format, Args&&... args) {
    write(LogLevel::info, format, std::forward<Args>(args)...);
}
template <typename... Args>
void debug(fmt::format_string<Args...> format, Args&&... args) {
    write(LogLevel::debug, format, std::forward<Args>(args)...);
}
template <typename... Args>
void trace(fmt::format_string<Args...> format, Args&&... args) {
    write(LogLevel::trace, format, std::forward<Args>(args)...);
}

// "No error" for a zero code, else "Error: <message> (code=<value>, category=<name>)".
std::string formatErrorCode(std::error_code code);

// The MORVA_LOG_LEVEL rule: off, error, warn/warning, info, debug, trace, case-insensitive; anything else is
// off.
LogLevel parseLogLevel(std::string_view text) noexcept;
}  // namespace log

// The process-wide SDK logger ("morva_logger"), created on first use.
log::SpdLogger& getLogger();

}  // namespace morva

#define MORVA_LOG_AT_LEVEL_(level, ...)                                     \
    do {                                                                    \
        if (::morva::log::shouldLog(level)) {                               \
            ::morva::log::write(MORVA_SOURCE_LOCATION, level, __VA_ARGS__); \
        }                                                                   \
    } while (false)
#define MORVA_LOG_ERROR(...) MORVA_LOG_AT_LEVEL_(::morva::LogLevel::error, __VA_ARGS__)
#define MORVA_LOG_WARN(...) MORVA_LOG_AT_LEVEL_(::morva::LogLevel::warn, __VA_ARGS__)
#define MORVA_LOG_INFO(...) MORVA_LOG_AT_LEVEL_(::morva::LogLevel::info, __VA_ARGS__)
#define MORVA_LOG_DEBUG(...) MORVA_LOG_AT_LEVEL_(::morva::LogLevel::debug, __VA_ARGS__)
#define MORVA_LOG_TRACE(...) MORVA_LOG_AT_LEVEL_(::morva::LogLevel::trace, __VA_ARGS__)
