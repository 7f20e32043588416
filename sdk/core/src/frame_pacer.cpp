#include <morva/frame_pacer.h>
#include <morva/log.h>

#include <chrono>
#include <cmath>
#include <stdexcept>
#include <string>
#include <thread>

namespace morva {

namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::nanoseconds;

// Keeps frame start + period far from the clock's range even for absurdly low rates.
constexpr double maxPeriodNs = 4.0e18;

nanoseconds periodOf(double frameRate) {
    if (std::isnan(frameRate) || frameRate <= 0.0) {
        throw std::invalid_argument("Invalid frame rate. Frame rate is zero or negative.");
    }
    const double period = 1e9 / frameRate;
    if (period > maxPeriodNs) {
        throw std::invalid_argument("Invalid frame rate. Frame rate is too small.");
    }
    return nanoseconds(static_cast<std::int64_t>(period));  // cut towards zero
}

int checkedLogInterval(int logInterval) {
    if (logInterval <= 0) {
        throw std::invalid_argument("Invalid logging interval. Logging interval is zero or negative.");
    }
    return logInterval;
}

float perSecond(int count, nanoseconds span) {
    return span.count() > 0 ? static_cast<float>(count * 1e9 / static_cast<double>(span.count())) : 0.0f;
}

}  // namespace

struct FramePacer::Impl_ {
    nanoseconds period;
    bool logging;
    int logInterval;
    Clock::time_point windowStart = Clock::now();
    int windowFrameCount = 0;
    Clock::time_point frameStart{};  // the clock's zero point until the first frame or reset()
    Clock::time_point previousFrameStart{};
    nanoseconds usedTime{0};

    void endFrame(Clock::time_point now);
    void logRates(Clock::time_point now);
};

void FramePacer::Impl_::endFrame(Clock::time_point now) {
    const Clock::time_point next = frameStart + period;
    // Before the first frame the start is the clock's zero point; counting from there would put the
    // whole uptime into the first window's rendering rate.
    if (frameStart != Clock::time_point{}) {
        usedTime += now - frameStart;
    }
    previousFrameStart = frameStart;
    frameStart = now <= next ? next : now;
}

void FramePacer::Impl_::logRates(Clock::time_point now) {
    ++windowFrameCount;
    if (windowFrameCount % logInterval != 0) {
        return;
    }
    log::info("FramePacer rendering: {} Hz, playback: {} fps. Average over {} frames",
              perSecond(windowFrameCount, usedTime), perSecond(windowFrameCount, now - windowStart),
              windowFrameCount);
    windowFrameCount = 0;
    usedTime = nanoseconds(0);
    windowStart = now;
}

FramePacer::FramePacer(double frameRate, bool logging, int logInterval)
    : impl_(std::make_unique<Impl_>(Impl_{periodOf(frameRate), logging, checkedLogInterval(logInterval)})) {}

FramePacer::~FramePacer() = default;
FramePacer::FramePacer(FramePacer&&) noexcept = default;
FramePacer& FramePacer::operator=(FramePacer&&) noexcept = default;

FramePacer::Impl_& FramePacer::impl() const {
    if (!impl_) {
        throw std::logic_error("FramePacer has been moved from");
    }
    return *impl_;
}

void FramePacer::frameSync(FrameSynchronizationStrategy strategy) {
    Impl_& state = impl();
    const Clock::time_point now = Clock::now();
    state.endFrame(now);
    switch (strategy) {
        case FrameSynchronizationStrategy::sleep:
            if (state.frameStart > now) {
                std::this_thread::sleep_for(state.frameStart - now);  // resumed after signals
            }
            break;
        case FrameSynchronizationStrategy::busyWait: {
            const Clock::time_point due = state.previousFrameStart + state.period;
            while (Clock::now() < due) {
            }
            break;
        }
        case FrameSynchronizationStrategy::none:
            state.frameStart = now;
            break;
        default:
            throw std::invalid_argument("FramePacer invalid SynchronizationStrategy: " +
                                        std::to_string(static_cast<std::int32_t>(strategy)));
    }
    if (state.logging) {
        state.logRates(now);
    }
}

double FramePacer::getFrameRate() const {
    return 1e9 / static_cast<double>(impl().period.count());
}

void FramePacer::setFrameRate(double frameRate) {
    impl().period = periodOf(frameRate);
}

bool FramePacer::getLogging() const {
    return impl().logging;
}

void FramePacer::setLogging(bool logging) {
    impl().logging = logging;
}

int FramePacer::getLogInterval() const {
    return impl().logInterval;
}

void FramePacer::setLogInterval(int logInterval) {
    impl().logInterval = checkedLogInterval(logInterval);
}

void FramePacer::reset() {
    Impl_& state = impl();
    const Clock::time_point now = Clock::now();
    state.frameStart = now;
    state.windowStart = now;
    state.windowFrameCount = 0;
    state.usedTime = nanoseconds(0);
}

std::int64_t FramePacer::usedFrameTime() const {
    return std::chrono::duration_cast<std::chrono::microseconds>(Clock::now() - impl().frameStart).count();
}

std::int64_t FramePacer::remainingFrameTime() const {
    const Impl_& state = impl();
    const nanoseconds remaining = state.frameStart + state.period - Clock::now();
    if (remaining <= nanoseconds(999)) {
        return 0;
    }
    return std::chrono::duration_cast<std::chrono::microseconds>(remaining).count();
}

}  // namespace morva
