#pragma once
// A steady-clock stopwatch that accumulates running time across stop() and start().

#include <chrono>

namespace morva {

class Stopwatch {
public:
    using Clock = std::chrono::steady_clock;

    // Not running, nothing accumulated: elapsed() reads 0 until the first start.
    Stopwatch() noexcept : start_(Clock::now()) {}

    // Resumes: the time accumulated so far counts on.
    void start() noexcept {
        if (!running_) {
            start_ = Clock::now() - accumulated_;
            running_ = true;
        }
    }
    void stop() noexcept {
        if (running_) {
            accumulated_ = Clock::now() - start_;
            running_ = false;
        }
    }
    // Zero elapsed time; a running stopwatch keeps running.
    void reset() noexcept {
        accumulated_ = Clock::duration::zero();
        start_ = Clock::now();
    }
    void restart() noexcept {
        reset();
        start();
    }
    bool isRunning() const noexcept { return running_; }

    std::chrono::nanoseconds elapsed() const noexcept {
        return running_ ? Clock::now() - start_ : accumulated_;
    }

private:
    Clock::time_point start_;
    bool running_ = false;
    Clock::duration accumulated_{};
};

}  // namespace morva
