#pragma once
// The OpenCL pipeline: it owns the OpenCL context that all its members share. The context is made on
// demand (the first member added or the first compile), preferring an NVIDIA GPU, then any GPU, then any
// OpenCL device. Where no context can be had, no member can join and compiling reports
// errc::noOpenClContext.

#include <memory>

#include <filter_chain/pipeline.h>

namespace morva::filterChain {

class CLPipeline : public Pipeline {
public:
    // A new pipeline on the heap, owned by the caller and ended with release().
    static CLPipeline* create(const char* name);

    explicit CLPipeline(const char* name);
    ~CLPipeline() override;

    // gpuOpencl without a context; with one, gpuOpencl or cpuOpencl after its first device.
    DeviceType getDeviceType() const override;
    const char* getDescription() const override;
    void release() override;
    // Makes sure a context exists, then compiles the members.
    FilterResult compile() override;

    // True at once when a context is held; otherwise tries the device preferences in order. Out of memory
    // gives false.
    bool initializeContext();
    // Initialises the held context (or a new one) for an OpenCL device-type mask and, when not null, a
    // vendor text; only a context that succeeded is stored and handed to the members.
    bool initializeContext(unsigned long deviceType, const char* vendor);
    // Sharing with OpenGL is not available: false, nothing changes.
    bool initializeContext(unsigned long deviceType, std::shared_ptr<GLContext> glContext,
                           const char* vendor);

    void setContext(std::shared_ptr<CLContext> context);
    std::shared_ptr<CLContext> getContext() const;
    // The mask the context was last initialised with, and its vendor; 0 and "" without a context.
    unsigned long long getCLDeviceType() const noexcept;
    const char* getVendorName() const noexcept;
    bool isOpenGLInteropEnabled() const noexcept;

protected:
    // A member joins only once a context exists: std::runtime_error otherwise.
    void addFilterImpl(Filter& filter) override;
};

}  // namespace morva::filterChain
