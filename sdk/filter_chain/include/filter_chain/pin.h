#pragma once
// The named connection points of filters. An output pin connected to an input pin hands every object it
// delivers to that input pin, which passes it on to its filter's update on the delivering thread. Each pin
// declares the devices, pixel types and data types it carries; an empty set declares nothing and matches
// anything. Pins that declare different things still connect (with a warning): the receiving side adapts.
//
// Connections are mutual; whoever connects two pins disconnects both before either is destroyed.

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>

#include <filter_chain/enums.h>
#include <filter_chain/filter_result.h>
#include <morva/enum_flags.h>

namespace morva::filterChain {

class Buffer;
class Filter;
class Object;
class OutputPin;

struct StreamType {
    EnumFlags<DeviceType> devices;
    EnumFlags<PixelType> pixels;
    EnumFlags<DataType> data;
};

class Pin {
public:
    Pin(std::string name, Filter* owner, EnumFlags<DeviceType> devices, EnumFlags<PixelType> pixels,
        EnumFlags<DataType> data) noexcept;
    Pin(std::string name, Filter* owner, const StreamType& stream) noexcept;
    virtual ~Pin();
    Pin(const Pin&) = delete;
    Pin& operator=(const Pin&) = delete;

    // Warns about every aspect in which both pins declare something and share nothing, then accepts.
    virtual bool checkConnect(const Pin& other) const;
    // Waits on the connected pin's filter, then on this pin's filter.
    virtual FilterResult waitForFinish();

    const char* getName() const noexcept { return name_.c_str(); }
    Filter* getFilter() const noexcept { return owner_; }
    Pin* getConnected() const noexcept { return peer_; }
    bool isConnected() const noexcept { return peer_ != nullptr; }

    EnumFlags<DeviceType> getDeviceTypes() const noexcept { return devices_; }
    void setDeviceTypes(EnumFlags<DeviceType> devices) noexcept { devices_ = devices; }
    EnumFlags<PixelType> getPixelTypes() const noexcept { return pixels_; }
    void setPixelTypes(EnumFlags<PixelType> pixels) noexcept { pixels_ = pixels; }
    EnumFlags<DataType> getDataType() const noexcept { return data_; }
    void setDataType(EnumFlags<DataType> data) noexcept { data_ = data; }

    bool isActive() const noexcept { return active_; }
    void setActive(bool active) noexcept { active_ = active; }
    // Active, connected, and the peer active too.
    bool isAvailable() const noexcept { return active_ && peer_ != nullptr && peer_->active_; }

    // Held while an output pin delivers; null (the default) delivers without a lock.
    std::recursive_mutex* getMutext() const noexcept { return mutex_; }
    void setMutext(std::recursive_mutex* mutex) noexcept { mutex_ = mutex; }

    // False only for a null pin. Overwrites an existing connection without telling the old peer.
    bool connect(Pin* other);
    bool receiveConnection(Pin* other) noexcept;
    // Clears this side only.
    void disconnect() noexcept { peer_ = nullptr; }

private:
    bool active_ = true;
    std::string name_;
    std::recursive_mutex* mutex_ = nullptr;
    Filter* owner_;
    Pin* peer_ = nullptr;
    EnumFlags<DeviceType> devices_;
    EnumFlags<PixelType> pixels_;
    EnumFlags<DataType> data_;
};

class InputPin : public Pin {
public:
    using Pin::Pin;
    ~InputPin() override;

    // Hands the object to the owner filter's update (updateInline); while the owner is inactive and
    // forwarding is on, to the forward target instead (dropped without one). A buffer is first converted to
    // the pin's devices and preferred pixel type; one that cannot be is dropped with a logged error, and
    // the result stays success. A std::system_error from the filter becomes the result, naming the owner.
    virtual FilterResult receive(const Object& object);
    virtual FilterResult receiveInline(Object& object);

    // While the owner filter is inactive, objects pass unchanged to target, an output pin of the same
    // filter, or are dropped when it is null. Once on, forwarding stays on: a second call throws
    // std::logic_error; a pin of another filter std::invalid_argument.
    void forwardOnInactiveFilterTo(OutputPin* target);

    // The buffer as the filter wants it: the buffer itself when nothing changes, else the converted copy,
    // valid until the next conversion on this pin; null (logged) when it cannot be converted. An undefined
    // target pixel type never converts pixels.
    const Buffer* convertBuffer(const Buffer& buffer, DeviceType target, PixelType targetPixels);
    Buffer* convertBuffer(Buffer& buffer, DeviceType target, PixelType targetPixels);
    const Buffer* convertBuffer(const Buffer& buffer, DeviceType source, DeviceType target,
                                PixelType sourcePixels, PixelType targetPixels);
    Buffer* convertBuffer(Buffer& buffer, DeviceType source, DeviceType target, PixelType sourcePixels,
                          PixelType targetPixels);
    // The filters that copy between devices and convert between u16c1 and f32c1; null when the pair needs
    // none or this build has no such filter yet.
    Filter* createConversionFilter(DeviceType source, DeviceType target);
    Filter* createPixelConversionFilter(PixelType source, PixelType target, DeviceType device);

    // Passes the compute contexts that from holds (empty ones are skipped) on to to.
    static void propagateContexts(const Filter& from, Filter& to);

    using Pin::connect;
    bool connect(OutputPin& output);

    PixelType getPreferredPixelType() const noexcept { return preferredPixelType_; }
    void setPreferredPixelType(PixelType pixelType) noexcept { preferredPixelType_ = pixelType; }

private:
    template <typename O>
    FilterResult receiveAny(O& object);

    PixelType preferredPixelType_ = PixelType::undefined;
    bool forwarding_ = false;
    OutputPin* forwardTarget_ = nullptr;  // not owned
};

class OutputPin : public Pin {
public:
    using Pin::Pin;
    ~OutputPin() override;

    // Inactive: success, nothing delivered. Not connected to an input pin: errc::outputPinDisconnected
    // naming the owner filter (deliverInline also logs it). Otherwise the input pin's result, reached
    // under this pin's mutex.
    virtual FilterResult deliver(const Object& object);
    virtual FilterResult deliverInline(Object& object);

    using Pin::connect;
    bool connect(InputPin& input);
};

// An output pin with a buffer for its filter's results: its own, made for its one device, or one the user
// attached (not owned) and keeps alive until detached.
class OutputBufferPin : public OutputPin {
public:
    // The device is the one toDeviceType picks from the device set.
    OutputBufferPin(std::string name, Filter* owner, EnumFlags<DeviceType> devices,
                    EnumFlags<PixelType> pixels, EnumFlags<DataType> data);
    // The device is the one toDeviceType picks from the owner's getDeviceType.
    OutputBufferPin(std::string name, Filter* owner, const StreamType& stream);
    ~OutputBufferPin() override;

    DeviceType getBufferDeviceType() const noexcept { return deviceType_; }

    // std::runtime_error "buffer is nullptr" or "device type is a mismatch" (any OpenCL buffer suits an
    // OpenCL pin; otherwise the devices must share a bit).
    void attachBuffer(Buffer* buffer);
    void detachBuffer() noexcept;
    // The buffer the filter fills: the attached one while attached, else the pin's own. A device without a
    // buffer kind in this build throws std::system_error with that back end's not-supported code.
    Buffer& getBuffer();
    FilterResult deliverBuffer();
    FilterResult deliverBufferInline();

private:
    DeviceType deviceType_;
    bool attached_ = false;
    Buffer* attachedBuffer_ = nullptr;
    std::unique_ptr<Buffer> ownBuffer_;
};

}  // namespace morva::filterChain
