#pragma once
// Routes the SDK logger into a list of lines at a chosen level while it lives, and restores the logger's
// level and standard sink afterwards.

#include <morva/log.h>

#include <mutex>
#include <string>
#include <vector>

namespace tkv_test {

struct LoggedLine {
    morva::LogLevel level;
    std::string text;
};

class LogCapture {
public:
    explicit LogCapture(morva::LogLevel level);
    ~LogCapture();
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    // The lines logged so far, in order; safe while other threads log.
    std::vector<LoggedLine> Lines() const;
    // The texts of those lines.
    std::vector<std::string> Texts() const;

private:
    morva::LogLevel previous_;
    mutable std::mutex mutex_;
    std::vector<LoggedLine> lines_;
};

}  // namespace tkv_test
