#pragma once
// What travels between filters: every object carries the identity of the frame it belongs to (when its
// content was made, and the frame's running number). Sources number frames, filters hand their input's
// index on with a fresh time stamp, and in-place changes call setDirty() so receivers see a new frame.

#include <cstdint>
#include <vector>

#include <morva/span.h>

namespace morva::filterChain {

struct FrameId {
    std::int64_t timeStamp = 0;  // nanoseconds of the steady clock
    std::uint64_t frameIndex = 0;
};

// Compares the time stamps first, then the indices.
bool operator==(const FrameId& a, const FrameId& b) noexcept;
bool operator!=(const FrameId& a, const FrameId& b) noexcept;

// The steady clock now, in the unit of FrameId::timeStamp.
std::int64_t steadyNowNanoseconds() noexcept;

FrameId toFrameIdNow(std::uint64_t frameIndex) noexcept;
// The index wraps from 2^64-1 to 0.
FrameId nextFrameId(FrameId id) noexcept;
FrameId updatedTimeStamp(FrameId id) noexcept;

class Object {
public:
    Object() noexcept = default;
    Object(const Object&) noexcept = default;
    Object(Object&&) noexcept = default;
    Object& operator=(const Object&) noexcept = default;
    Object& operator=(Object&&) noexcept = default;
    virtual ~Object();

    void updateTimeStamp() noexcept { timeStamp_ = steadyNowNanoseconds(); }
    void setTimeStamp(std::int64_t timeStamp) noexcept { timeStamp_ = timeStamp; }
    std::int64_t getTimeStamp() const noexcept { return timeStamp_; }
    std::uint64_t getFrameIndex() const noexcept { return frameIndex_; }
    void setFrameIndex(std::uint64_t frameIndex) noexcept { frameIndex_ = frameIndex; }
    FrameId getFrameId() const noexcept { return {timeStamp_, frameIndex_}; }
    void setFrameId(const FrameId& id) noexcept {
        timeStamp_ = id.timeStamp;
        frameIndex_ = id.frameIndex;
    }
    // The content changed in place: a new time stamp, then the next frame index.
    void setDirty() noexcept {
        updateTimeStamp();
        ++frameIndex_;
    }

private:
    std::int64_t timeStamp_ = 0;
    std::uint64_t frameIndex_ = 0;
};

// Bytes that are no image: whole image files, raw camera frames. Owns them, or presents caller memory
// without copying (attachTo).
class BinaryDataObject : public Object {
public:
    BinaryDataObject() noexcept = default;
    // Takes the bytes over without copying; time stamp now.
    explicit BinaryDataObject(std::vector<std::uint8_t>&& bytes) noexcept;
    // Presents the caller's bytes, which stay alive and unchanged while this object (or one moved from it)
    // is read. A copy copies only owned bytes, so the copy of an attached object is empty.
    static BinaryDataObject attachTo(Bytes bytes) noexcept;

    BinaryDataObject(const BinaryDataObject& other);
    BinaryDataObject& operator=(const BinaryDataObject& other);
    BinaryDataObject(BinaryDataObject&& other) noexcept = default;
    BinaryDataObject& operator=(BinaryDataObject&& other) noexcept = default;
    ~BinaryDataObject() override;

    Bytes getBytes() const noexcept { return bytes_; }
    // Empty for an attached object. Copying filters size the owned bytes and fill them through this.
    WritableBytes getOwnedBytes() noexcept { return {owned_.data(), owned_.size()}; }
    // Sizes the owned bytes (dropping any attachment) and presents them.
    void resizeOwnedBytes(std::size_t size);

private:
    std::vector<std::uint8_t> owned_;
    Bytes bytes_;
};

}  // namespace morva::filterChain
