#pragma once
// The OpenCL context that the filters of an OpenCL pipeline share. This build loads no OpenCL runtime, so
// init records what was asked for and reports that no context could be made; everything that needs a
// context then reports OpenCL as not available instead of pretending to run.

#include <string>

namespace morva::filterChain {

class CLContext {
public:
    // Uninitialised, with every device type accepted.
    CLContext() = default;
    CLContext(const CLContext&) = delete;
    CLContext& operator=(const CLContext&) = delete;

    // Records the device-type mask; true once a context for a device of that type (and, when vendor is
    // not null, a vendor text containing it) was made. Without an OpenCL runtime: always false.
    bool init(unsigned long long deviceType, const char* vendor);
    bool isInitialized() const noexcept { return initialized_; }

    unsigned long long getDeviceType() const noexcept { return deviceType_; }
    const char* getVendorName() const noexcept { return vendorName_.c_str(); }
    // False for a device that does not exist.
    bool isGPU(unsigned platform, unsigned device) const noexcept;
    bool isOpenGLInteropEnabled() const noexcept { return openGlInterop_; }

private:
    unsigned long long deviceType_ = 0xFFFFFFFF;
    std::string vendorName_;
    bool initialized_ = false;
    bool openGlInterop_ = false;
};

}  // namespace morva::filterChain
