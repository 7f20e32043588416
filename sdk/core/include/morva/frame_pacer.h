#pragma once
// Paces a render or playback loop to a frame rate: frameSync() at the end of each frame waits (or not) until
// the next frame is due, and optionally logs the achieved rates every few frames.

#include <cstdint>
#include <memory>

namespace morva {

enum class FrameSynchronizationStrategy : std::int32_t {
    sleep = 0,     // sleep until the frame is due
    busyWait = 1,  // spin on the clock until the frame is due (precise, burns a core)
    none = 2,      // do not wait; the next frame starts now
};

class FramePacer {
public:
    // Throws std::invalid_argument "Invalid frame rate. Frame rate is zero or negative." for a rate of 0 or
    // less (tested first), then "Invalid logging interval. Logging interval is zero or negative.".
    FramePacer(double frameRate, bool logging, int logInterval);
    ~FramePacer();
    FramePacer(FramePacer&&) noexcept;
    FramePacer& operator=(FramePacer&&) noexcept;
    FramePacer(const FramePacer&) = delete;
    FramePacer& operator=(const FramePacer&) = delete;

    // Ends the current frame. An unknown strategy throws std::invalid_argument
    // "FramePacer invalid SynchronizationStrategy: <value>" after the frame bookkeeping has been done.
    void frameSync(FrameSynchronizationStrategy strategy);

    double getFrameRate() const;
    void setFrameRate(double frameRate);
    bool getLogging() const;
    void setLogging(bool logging);
    int getLogInterval() const;
    void setLogInterval(int logInterval);

    // Starts a new frame and a new statistics window now.
    void reset();
    // Microseconds since the current frame started.
    std::int64_t usedFrameTime() const;
    // Microseconds until the current frame is due to end; 0 when less than a microsecond is left.
    std::int64_t remainingFrameTime() const;

private:
    struct Impl_;
    Impl_& impl() const;
    std::unique_ptr<Impl_> impl_;
};

}  // namespace morva
