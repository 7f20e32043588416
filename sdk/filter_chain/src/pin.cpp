#include <filter_chain/pin.h>

#include <sstream>
#include <stdexcept>
#include <utility>

#include <filter_chain/buffer.h>
#include <filter_chain/buffer_factory.h>
#include <filter_chain/filter.h>
#include <morva/log.h>

namespace morva::filterChain {

namespace {

// "[DeviceType::cpu, DeviceType::gpuOpencl]", lowest bit first; "[]" when empty.
template <typename E>
std::string describe(EnumFlags<E> flags) {
    std::ostringstream text;
    text << '[';
    const char* separator = "";
    for (const E flag : flags) {
        text << separator << flag;
        separator = ", ";
    }
    text << ']';
    return text.str();
}

template <typename E>
void warnIfDisjoint(const Pin& self, EnumFlags<E> mine, const Pin& other, EnumFlags<E> theirs) {
    if (mine.empty() || theirs.empty() || !(mine & theirs).empty() || !log::shouldLog(LogLevel::warn)) {
        return;
    }
    log::warn("Pins {} ({}) and {} ({}) differs", self.getName(), describe(mine), other.getName(),
              describe(theirs));
}

bool sharesDevice(DeviceType device, EnumFlags<DeviceType> devices) noexcept {
    return (static_cast<std::uint8_t>(device) & devices.raw()) != 0;
}

}  // namespace

Pin::Pin(std::string name, Filter* owner, EnumFlags<DeviceType> devices, EnumFlags<PixelType> pixels,
         EnumFlags<DataType> data) noexcept
    : name_(std::move(name)), owner_(owner), devices_(devices), pixels_(pixels), data_(data) {}

Pin::Pin(std::string name, Filter* owner, const StreamType& stream) noexcept
    : Pin(std::move(name), owner, stream.devices, stream.pixels, stream.data) {}

Pin::~Pin() = default;

bool Pin::checkConnect(const Pin& other) const {
    warnIfDisjoint(*this, devices_, other, other.devices_);
    warnIfDisjoint(*this, pixels_, other, other.pixels_);
    warnIfDisjoint(*this, data_, other, other.data_);
    return true;
}

FilterResult Pin::waitForFinish() {
    // The connected side is waited on through its filter, never its pin, which would come back here.
    FilterResult result;
    if (peer_ != nullptr && peer_->owner_ != nullptr) {
        merge(result, peer_->owner_->waitForFinish());
    }
    if (isSuccess(result) && owner_ != nullptr) {
        merge(result, owner_->waitForFinish());
    }
    return result;
}

bool Pin::connect(Pin* other) {
    if (other == nullptr || !checkConnect(*other) || !other->checkConnect(*this)) {
        return false;
    }
    peer_ = other;
    return other->receiveConnection(this);
}

bool Pin::receiveConnection(Pin* other) noexcept {
    if (other == nullptr) {
        return false;
    }
    peer_ = other;
    return true;
}

InputPin::~InputPin() = default;

template <typename O>
FilterResult InputPin::receiveAny(O& object) {
    if (!isActive()) {
        return {};
    }
    Filter* owner = getFilter();
    try {
        if (forwarding_ && !owner->isActive()) {
            if (forwardTarget_ == nullptr) {
                return {};
            }
            if constexpr (std::is_const_v<O>) {
                return forwardTarget_->deliver(object);
            } else {
                return forwardTarget_->deliverInline(object);
            }
        }
        const EnumFlags<DeviceType> devices = getDeviceTypes();
        using BufferType = std::conditional_t<std::is_const_v<O>, const Buffer, Buffer>;
        if (auto* buffer = dynamic_cast<BufferType*>(&object); buffer != nullptr && !devices.empty()) {
            auto* converted =
                convertBuffer(*buffer, static_cast<DeviceType>(devices.raw()), preferredPixelType_);
            if (converted == nullptr) {
                // The frame is dropped; the chain keeps running.
                log::error("Failed to convert the input buffer of type: {} to {}",
                           static_cast<int>(buffer->getDeviceType()), static_cast<int>(devices.raw()));
                return {};
            }
            if constexpr (std::is_const_v<O>) {
                return owner->update(*converted, *this);
            } else {
                return owner->updateInline(*converted, *this);
            }
        }
        if constexpr (std::is_const_v<O>) {
            return owner->update(object, *this);
        } else {
            return owner->updateInline(object, *this);
        }
    } catch (const std::system_error& error) {
        return {error.code(), owner};
    }
}

FilterResult InputPin::receive(const Object& object) {
    return receiveAny(object);
}

FilterResult InputPin::receiveInline(Object& object) {
    return receiveAny(object);
}

bool InputPin::connect(OutputPin& output) {
    return Pin::connect(&output);
}

OutputPin::~OutputPin() = default;

FilterResult OutputPin::deliver(const Object& object) {
    if (!isActive()) {
        return {};
    }
    if (auto* input = dynamic_cast<InputPin*>(getConnected())) {
        const auto lock = createUniqueLock(getMutext());
        return input->receive(object);
    }
    return {errc::outputPinDisconnected, getFilter()};
}

FilterResult OutputPin::deliverInline(Object& object) {
    if (!isActive()) {
        return {};
    }
    if (auto* input = dynamic_cast<InputPin*>(getConnected())) {
        const auto lock = createUniqueLock(getMutext());
        return input->receiveInline(object);
    }
    log::error("Filter \"{}\" could not deliver on pin \"{}\" since it's disconnected",
               getFilter() != nullptr ? getFilter()->getName() : "<nullptr>", getName());
    return {errc::outputPinDisconnected, getFilter()};
}

bool OutputPin::connect(InputPin& input) {
    return Pin::connect(&input);
}

OutputBufferPin::OutputBufferPin(std::string name, Filter* owner, EnumFlags<DeviceType> devices,
                                 EnumFlags<PixelType> pixels, EnumFlags<DataType> data)
    : OutputPin(std::move(name), owner, devices, pixels, data),
      deviceType_(toDeviceType(devices)),
      ownBuffer_(BufferFactory::instance().create(deviceType_)) {}

OutputBufferPin::OutputBufferPin(std::string name, Filter* owner, const StreamType& stream)
    : OutputPin(std::move(name), owner, stream),
      deviceType_(toDeviceType(owner != nullptr ? owner->getDeviceType() : DeviceType::undefined)),
      ownBuffer_(BufferFactory::instance().create(deviceType_)) {}

OutputBufferPin::~OutputBufferPin() = default;

void OutputBufferPin::attachBuffer(Buffer* buffer) {
    if (buffer == nullptr) {
        throw std::runtime_error("buffer is nullptr");
    }
    // Either OpenCL kind serves an OpenCL pin.
    const bool suits = sharesDevice(deviceType_, deviceTypeAnyOpencl)
                           ? sharesDevice(buffer->getDeviceType(), deviceTypeAnyOpencl)
                           : sharesDevice(buffer->getDeviceType(), deviceType_);
    if (!suits) {
        throw std::runtime_error("device type is a mismatch");
    }
    attachedBuffer_ = buffer;
    attached_ = true;
}

void OutputBufferPin::detachBuffer() noexcept {
    attached_ = false;
    attachedBuffer_ = nullptr;
}

Buffer& OutputBufferPin::getBuffer() {
    if (attached_) {
        if (attachedBuffer_ == nullptr) {
            throw std::runtime_error("attached buffer is nullptr");
        }
        return *attachedBuffer_;
    }
    if (ownBuffer_ == nullptr) {
        throw std::system_error(make_error_code(unavailableDeviceCode(deviceType_)));
    }
    return *ownBuffer_;
}

FilterResult OutputBufferPin::deliverBuffer() {
    return deliver(getBuffer());
}

FilterResult OutputBufferPin::deliverBufferInline() {
    return deliverInline(getBuffer());
}

}  // namespace morva::filterChain
