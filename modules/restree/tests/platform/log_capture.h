#pragma once
// Test helper: routes the SDK logger into a list of lines at a chosen level and restores it afterwards.

#include <morva/log.h>
#include <morva/log/spd_logger.h>

#include <mutex>
#include <string>
#include <vector>

namespace vexo_test {

struct LoggedLine {
    morva::LogLevel level;
    std::string text;
};

class LogCapture {
public:
    explicit LogCapture(morva::LogLevel level) : previous_(morva::getLogger().getLevel()) {
        morva::getLogger().setSink([this](morva::LogLevel lineLevel, std::string_view line) {
            std::lock_guard lock(mutex_);
            lines_.push_back({lineLevel, std::string(line)});
        });
        morva::getLogger().setLevel(level);
    }
    ~LogCapture() {
        morva::getLogger().setSink({});
        morva::getLogger().setLevel(previous_);
    }
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    std::vector<LoggedLine> Lines() {
        std::lock_guard lock(mutex_);
        return lines_;
    }

private:
    morva::LogLevel previous_;
    std::mutex mutex_;
    std::vector<LoggedLine> lines_;
};

// True when text ends with tail.
inline bool EndsWith(const std::string& text, const std::string& tail) {
    return text.size() >= tail.size() && text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
}

}  // namespace vexo_test
