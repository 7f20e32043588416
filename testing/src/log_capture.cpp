#include <tkv_testing/log_capture.h>

#include <morva/log/spd_logger.h>

namespace tkv_test {

LogCapture::LogCapture(morva::LogLevel level) : previous_(morva::getLogger().getLevel()) {
    morva::getLogger().setSink([this](morva::LogLevel lineLevel, std::string_view line) {
        std::lock_guard lock(mutex_);
        lines_.push_back({lineLevel, std::string(line)});
    });
    morva::getLogger().setLevel(level);
}

LogCapture::~LogCapture() {
    morva::getLogger().setSink({});
    morva::getLogger().setLevel(previous_);
}

std::vector<LoggedLine> LogCapture::Lines() const {
    std::lock_guard lock(mutex_);
    return lines_;
}

std::vector<std::string> LogCapture::Texts() const {
    std::vector<std::string> texts;
    for (const LoggedLine& line : Lines()) {
        texts.push_back(line.text);
    }
    return texts;
}

}  // namespace tkv_test
