#pragma once
// The spdlog logger behind the SDK logger, for code that logs through spdlog directly.

#include <morva/log.h>
#include <spdlog/logger.h>

#include <functional>
#include <memory>

namespace morva::log {

// Receives every line that passes the level, already formatted with the SDK pattern (no line end).
using SinkCallback = std::function<void(LogLevel level, std::string_view line)>;

class SpdLogger {
public:
    SpdLogger();
    ~SpdLogger();
    SpdLogger(const SpdLogger&) = delete;
    SpdLogger& operator=(const SpdLogger&) = delete;

    static spdlog::logger& getInternalLogger();

    LogLevel getLevel() const noexcept;
    void setLevel(LogLevel level);
    // An empty callback restores the coloured standard-output sink.
    void setSink(SinkCallback callback);

    struct Impl_;

private:
    std::unique_ptr<Impl_> impl_;
};

// Throws std::invalid_argument "Invalid log level specified" for a value outside off..trace.
spdlog::level::level_enum toSpdLevel(LogLevel level);
LogLevel fromSpdLevel(spdlog::level::level_enum level) noexcept;

}  // namespace morva::log
