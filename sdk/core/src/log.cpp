#include <morva/log.h>
#include <morva/log/spd_logger.h>

#include <spdlog/details/fmt_helper.h>
#include <spdlog/pattern_formatter.h>
#include <spdlog/sinks/base_sink.h>
#include <spdlog/sinks/stdout_color_sinks.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <stdexcept>

namespace morva::log {
namespace {

constexpr const char* loggerName = "morva_logger";
constexpr const char* pattern = "[%Y-%m-%d %H:%M:%S.%e] [%n] [%^%l%$] %,%v";

// -1 until the logger has read MORVA_LOG_LEVEL.
std::atomic<int> activeLevel{-1};

// The ',' flag: "[file:line function] " for lines that carry a source location, nothing otherwise.
class SourceLocationFlag final : public spdlog::custom_flag_formatter {
public:
    void format(const spdlog::details::log_msg& msg, const std::tm&, spdlog::memory_buf_t& dest) override {
        if (msg.source.empty()) {
            return;
        }
        fmt::format_to(std::back_inserter(dest), "[{}:{} {}] ", msg.source.filename, msg.source.line,
                       msg.source.funcname ? msg.source.funcname : "");
    }
    std::unique_ptr<custom_flag_formatter> clone() const override {
        return std::make_unique<SourceLocationFlag>();
    }
};

std::unique_ptr<spdlog::formatter> makeFormatter() {
    auto formatter = std::make_unique<spdlog::pattern_formatter>();
    formatter->add_flag<SourceLocationFlag>(',').set_pattern(pattern);
    return formatter;
}

// True while this thread is inside a client sink callback.
thread_local bool insideClientSink = false;

// Hands formatted lines to a client callback. The callback runs outside our locks. Lines logged from inside
// the callback on the same thread (the client logging through us, or a failing library call it makes) are
// dropped: passing them on would call the sink again, without end.
class CallbackSink final : public spdlog::sinks::sink {
public:
    explicit CallbackSink(SinkCallback callback)
        : callback_(std::move(callback)), formatter_(makeFormatter()) {}

    void log(const spdlog::details::log_msg& msg) override {
        if (insideClientSink) {
            return;
        }
        spdlog::memory_buf_t buffer;
        {
            std::lock_guard lock(mutex_);
            formatter_->format(msg, buffer);
        }
        std::string_view line(buffer.data(), buffer.size());
        while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) {
            line.remove_suffix(1);
        }
        insideClientSink = true;
        struct Leave {
            ~Leave() { insideClientSink = false; }
        } leave;
        callback_(fromSpdLevel(msg.level), line);
    }
    void flush() override {}
    void set_pattern(const std::string& newPattern) override {
        std::lock_guard lock(mutex_);
        formatter_ = std::make_unique<spdlog::pattern_formatter>(newPattern);
    }
    void set_formatter(std::unique_ptr<spdlog::formatter> formatter) override {
        std::lock_guard lock(mutex_);
        formatter_ = std::move(formatter);
    }

private:
    SinkCallback callback_;
    std::mutex mutex_;
    std::unique_ptr<spdlog::formatter> formatter_;
};

// The logger's only sink; forwards to the current target, which setSink can replace at any time.
class SwitchableSink final : public spdlog::sinks::sink {
public:
    explicit SwitchableSink(std::shared_ptr<spdlog::sinks::sink> target) : target_(std::move(target)) {}

    void replace(std::shared_ptr<spdlog::sinks::sink> target) {
        std::lock_guard lock(mutex_);
        target_ = std::move(target);
    }
    void log(const spdlog::details::log_msg& msg) override { current()->log(msg); }
    void flush() override { current()->flush(); }
    void set_pattern(const std::string& newPattern) override { current()->set_pattern(newPattern); }
    void set_formatter(std::unique_ptr<spdlog::formatter> formatter) override {
        current()->set_formatter(std::move(formatter));
    }

private:
    std::shared_ptr<spdlog::sinks::sink> current() {
        std::lock_guard lock(mutex_);
        return target_;
    }

    std::mutex mutex_;
    std::shared_ptr<spdlog::sinks::sink> target_;
};

std::shared_ptr<spdlog::sinks::sink> makeStdoutSink() {
    auto sink = std::make_shared<spdlog::sinks::stdout_color_sink_mt>();
    sink->set_formatter(makeFormatter());
    return sink;
}

void reportLoggingError(const std::string& text) noexcept {
    std::fprintf(stderr, "[*** LOG ERROR ***] [%s] %s\n", loggerName, text.c_str());
}

LogLevel levelFromEnvironment() noexcept {
    const char* text = std::getenv("MORVA_LOG_LEVEL");
    return text ? parseLogLevel(text) : LogLevel::off;
}

}  // namespace

struct SpdLogger::Impl_ {
    std::shared_ptr<SwitchableSink> sink = std::make_shared<SwitchableSink>(makeStdoutSink());
    spdlog::logger logger{loggerName, sink};
};

SpdLogger::SpdLogger() : impl_(std::make_unique<Impl_>()) {
    impl_->logger.set_error_handler(reportLoggingError);
    setLevel(levelFromEnvironment());
}

SpdLogger::~SpdLogger() = default;

spdlog::logger& SpdLogger::getInternalLogger() {
    return getLogger().impl_->logger;
}

LogLevel SpdLogger::getLevel() const noexcept {
    return fromSpdLevel(impl_->logger.level());
}

void SpdLogger::setLevel(LogLevel level) {
    impl_->logger.set_level(toSpdLevel(level));
    activeLevel.store(static_cast<int>(level), std::memory_order_relaxed);
}

void SpdLogger::setSink(SinkCallback callback) {
    if (callback) {
        impl_->sink->replace(std::make_shared<CallbackSink>(std::move(callback)));
    } else {
        impl_->sink->replace(makeStdoutSink());
    }
}

spdlog::level::level_enum toSpdLevel(LogLevel level) {
    switch (level) {
        case LogLevel::off:
            return spdlog::level::off;
        case LogLevel::error:
            return spdlog::level::err;
        case LogLevel::warn:
            return spdlog::level::warn;
        case LogLevel::info:
            return spdlog::level::info;
        case LogLevel::debug:
            return spdlog::level::debug;
        case LogLevel::trace:
            return spdlog::level::trace;
    }
    throw std::invalid_argument("Invalid log level specified");
}

LogLevel fromSpdLevel(spdlog::level::level_enum level) noexcept {
    switch (level) {
        case spdlog::level::trace:
            return LogLevel::trace;
        case spdlog::level::debug:
            return LogLevel::debug;
        case spdlog::level::info:
            return LogLevel::info;
        case spdlog::level::warn:
            return LogLevel::warn;
        case spdlog::level::err:
        case spdlog::level::critical:
            return LogLevel::error;
        default:
            return LogLevel::off;
    }
}

LogLevel currentLevel() noexcept {
    int level = activeLevel.load(std::memory_order_relaxed);
    if (level < 0) {
        try {
            getLogger();
        } catch (...) {
            return LogLevel::off;
        }
        level = activeLevel.load(std::memory_order_relaxed);
    }
    return static_cast<LogLevel>(level);
}

LogLevel parseLogLevel(std::string_view text) noexcept {
    std::string lower(text);
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    if (lower == "error")
        return LogLevel::error;
    if (lower == "warn" || lower == "warning")
        return LogLevel::warn;
    if (lower == "info")
        return LogLevel::info;
    if (lower == "debug")
        return LogLevel::debug;
    if (lower == "trace")
        return LogLevel::trace;
    return LogLevel::off;
}

void writeFormatted(const SourceLocation* where, LogLevel level, fmt::string_view format,
                    fmt::format_args args) noexcept {
    try {
        const std::string text = fmt::vformat(format, args);
        const spdlog::source_loc location =
            where ? spdlog::source_loc{where->file, where->line, where->function} : spdlog::source_loc{};
        SpdLogger::getInternalLogger().log(location, toSpdLevel(level), std::string_view(text));
    } catch (const std::exception& e) {
        reportLoggingError(e.what());
    } catch (...) {
        reportLoggingError("Unknown exception in logger");
    }
}

std::string formatErrorCode(std::error_code code) {
    if (!code) {
        return "No error";
    }
    return fmt::format("Error: {} (code={}, category={})", code.message(), code.value(),
                       code.category().name());
}

}  // namespace morva::log

namespace morva {

log::SpdLogger& getLogger() {
    static log::SpdLogger logger;
    return logger;
}

}  // namespace morva
