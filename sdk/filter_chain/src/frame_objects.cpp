#include <filter_chain/frame_objects.h>

#include <chrono>
#include <utility>

namespace morva::filterChain {

bool operator==(const FrameId& a, const FrameId& b) noexcept {
    return a.timeStamp == b.timeStamp && a.frameIndex == b.frameIndex;
}

bool operator!=(const FrameId& a, const FrameId& b) noexcept {
    return !(a == b);
}

std::int64_t steadyNowNanoseconds() noexcept {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

FrameId toFrameIdNow(std::uint64_t frameIndex) noexcept {
    return {steadyNowNanoseconds(), frameIndex};
}

FrameId nextFrameId(FrameId id) noexcept {
    return {steadyNowNanoseconds(), id.frameIndex + 1};
}

FrameId updatedTimeStamp(FrameId id) noexcept {
    return {steadyNowNanoseconds(), id.frameIndex};
}

// Out of line so the class has one home for its virtual table.
Object::~Object() = default;

BinaryDataObject::BinaryDataObject(std::vector<std::uint8_t>&& bytes) noexcept
    : owned_(std::move(bytes)), bytes_(owned_.data(), owned_.size()) {
    updateTimeStamp();
}

BinaryDataObject BinaryDataObject::attachTo(Bytes bytes) noexcept {
    BinaryDataObject object;
    object.bytes_ = bytes;
    object.updateTimeStamp();
    return object;
}

BinaryDataObject::BinaryDataObject(const BinaryDataObject& other)
    : Object(other), owned_(other.owned_), bytes_(owned_.data(), owned_.size()) {}

BinaryDataObject& BinaryDataObject::operator=(const BinaryDataObject& other) {
    Object::operator=(other);
    if (this != &other) {
        owned_.assign(other.owned_.begin(), other.owned_.end());
    }
    bytes_ = Bytes(owned_.data(), owned_.size());
    return *this;
}

BinaryDataObject::~BinaryDataObject() = default;

void BinaryDataObject::resizeOwnedBytes(std::size_t size) {
    owned_.resize(size);
    bytes_ = Bytes(owned_.data(), owned_.size());
}

}  // namespace morva::filterChain
