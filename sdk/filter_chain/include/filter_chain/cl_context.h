#pragma once
// The OpenCL context that pipelines, OpenCL filters and buffers share (by std::shared_ptr): the platforms of
// the machine, per platform the accepted devices of a requested type (OpenCL 1.2 or later, optionally of
// one vendor), one context spanning them and one in-order queue per device. Nearly every user takes
// platform 0, device 0. Not copied or moved; made by one thread, then only read.

#include <functional>
#include <memory>
#include <string>

#include <filter_chain/opencl_hardware_info.h>
#include <filter_chain/qel_context.h>
#include <morva/version.h>

namespace cl {
class Platform;
class Device;
class Context;
class CommandQueue;
}  // namespace cl

namespace morva::filterChain {

class GLContext;

class CLContext {
public:
    // Makes the engine's OpenCL context on a queue of a device whose CL_DEVICE_VERSION text is given; null
    // when there is no engine.
    using QelContextMaker = std::function<std::unique_ptr<qel::Context>(
        const cl::CommandQueue& queue, const cl::Device& device, const std::string& deviceVersion)>;

    // No OpenCL object; every device type accepted. Does not touch OpenCL.
    CLContext();
    CLContext(const CLContext&) = delete;
    CLContext& operator=(const CLContext&) = delete;
    // Releases queues, contexts and devices, then the engine context.
    ~CLContext();

    // Whether an OpenCL library is loaded (loading it on first use).
    static bool isSupported();

    // Finds platforms, devices, contexts and queues for an OpenCL device-type mask and, when vendorFilter is
    // not null, devices whose vendor text contains it. Platforms that have no such device, or whose OpenCL
    // calls fail, are skipped. True when some device got a queue; may be called again on the same object.
    bool init(unsigned long long deviceType, const char* vendorFilter);
    // The result of the last init.
    bool isInitialized() const noexcept { return ready_; }

    // Low 32 bits of the mask of the last init (CL_DEVICE_TYPE_ALL before any).
    unsigned getDeviceType() const noexcept;
    // The vendor of the last device accepted through a vendor filter.
    const char* getVendorName() const noexcept;
    // Of the first accepted device; 0 before a successful init.
    int getMajorVersion() const noexcept { return majorVersion_; }
    int getMinorVersion() const noexcept { return minorVersion_; }
    morva::Version getVersion() const noexcept { return {majorVersion_, minorVersion_, 0}; }

    unsigned getNumPlatforms() const noexcept;
    // 0, or null, for an index out of range.
    unsigned getNumDevices(unsigned platform) const noexcept;
    cl::Platform* getPlatform(unsigned platform) noexcept;
    const cl::Platform* getPlatform(unsigned platform) const noexcept;
    cl::Device* getDevice(unsigned platform, unsigned device) noexcept;
    const cl::Device* getDevice(unsigned platform, unsigned device) const noexcept;
    cl::Context* getContext(unsigned platform) noexcept;
    const cl::Context* getContext(unsigned platform) const noexcept;
    // A queue whose creation failed is an empty handle.
    cl::CommandQueue* getCommandQueue(unsigned platform, unsigned device) noexcept;
    const cl::CommandQueue* getCommandQueue(unsigned platform, unsigned device) const noexcept;

    // Not owned by the caller; null until an init succeeded with an engine present.
    qel::Context* getQelContext() noexcept;
    // Makes the engine context on queue 0 of platform 0, replacing the one held; init calls it once at the
    // end of a successful run. cl::Error ("clGetDeviceInfo") when the device query fails.
    void createQelContext();
    // Replaces how engine contexts are made (process-wide; until the engine is built nothing makes one).
    static void setQelContextMaker(QelContextMaker maker);

    // True for an existing device whose type is exactly CL_DEVICE_TYPE_GPU; cl::Error when the query fails.
    bool isGPU(unsigned platform, unsigned device) const;
    // Always false: sharing with OpenGL is not supported.
    bool isOpenGLInteropEnabled() const noexcept { return openGlInterop_; }
    // Whether name is one of the space-separated names of extensions.
    bool checkExtension(const std::string& extensions, const std::string& name) const;

    // The device's description; only the version when not ready or when the device does not exist.
    // cl::Error when a query fails.
    OpenCLHardwareInfo getInfo(unsigned platform, unsigned device) const;
    // Logs every platform and accepted device (one line when not ready).
    void printInfo();

    // Both only log that OpenGL is not supported.
    std::shared_ptr<GLContext> getGLContext() const;
    void setGLContext(std::shared_ptr<GLContext> context);

private:
    struct Impl_;
    std::unique_ptr<Impl_> impl_;
    bool ready_ = false;
    bool openGlInterop_ = false;
    int minorVersion_ = 0;
    int majorVersion_ = 0;
};

}  // namespace morva::filterChain
