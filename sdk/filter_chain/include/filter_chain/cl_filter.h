#pragma once
// The base of OpenCL filters: the shared context, one program built from source (or from the kernel-binary
// cache), one current kernel with its work sizes, and the bookkeeping that tells a concrete filter when to
// build its program again (source dirty), when to create and size its kernel again (kernel dirty) and when
// the input format changed. The Khronos wrapper stays out of this header: concrete filters include
// filter_chain/opencl.h for the types they use.
//
// A concrete filter's update runs in this order, which the flags assume: verifyContext(input);
// preProcessing(input); when dirty, compileKernels() (building only while the source is dirty) and, while
// the kernel is dirty, createKernel, its arguments, a sizing and setKernelDirty(false); the per-frame
// arguments and runKernel(); postProcessing(input).

#include <memory>
#include <string>
#include <system_error>

#include <filter_chain/filter.h>
#include <filter_chain/previous_input_format.h>
#include <morva/span.h>
#include <morva/version.h>

namespace cl {
class Program;
class Kernel;
class Device;
class NDRange;
}  // namespace cl

namespace morva::filterChain {

class CLBuffer;

class CLFilter : public virtual Filter, public PreviousInputFormat {
public:
    CLFilter();
    CLFilter(const CLFilter&) = delete;
    CLFilter& operator=(const CLFilter&) = delete;
    ~CLFilter() override;

    std::shared_ptr<CLContext> getCLContext() const override;
    // Another context marks the filter, its source and its kernel dirty; the program and kernel stay until
    // the next compile replaces them.
    void setCLContext(const std::shared_ptr<CLContext>& context) override;
    void setCLContext(std::shared_ptr<CLContext>&& context) override;
    // gpuOpencl without a context or on a GPU device 0, else cpuOpencl.
    DeviceType getDeviceType() const override;
    // compileKernels().
    FilterResult compile() override;
    // Builds the filter's program (usually through the cached compileSource). The base definition, which
    // builds nothing, checks the context: noOpenClContext without one, openClNotSupported when it did not
    // come up.
    virtual FilterResult compileKernels() = 0;
    // Hands this filter's context to another OpenCL filter and compiles it; success for anything else.
    FilterResult compileKernels(Filter* other);

    // Sizings of the current kernel for an image (std::logic_error without context, kernel or device).
    virtual void setupKernelDimensions(int size);
    virtual void setupKernelDimensions(int width, int height);
    virtual void setupConvolutionKernelDimensions(int width, int height, int kernelWidth, int kernelHeight);
    virtual void setupColConvolutionKernelDimensions(int width, int height, int kernelSize);
    void setupRowConvolutionKernelDimensions(int width, int height, int kernelSize);

    // An input of another width, height or pixel type than the last run: cleanupKernels(), kernel dirty,
    // filter dirty.
    virtual void preProcessing(const CLBuffer& input);
    // Remembers the input's format and clears both flags and the dirty mark.
    virtual void postProcessing(const CLBuffer& input);
    // Drops size-dependent OpenCL objects of a concrete filter; nothing here.
    virtual void cleanupKernels();

    std::shared_ptr<CLContext> getContext() const;
    // std::logic_error "No OpenCL context" without one.
    CLContext& getContextRef() const;
    void setContext(std::shared_ptr<CLContext> context);

    // True when a context with an OpenCL context of platform 0 is held; without one the pipeline's context
    // is taken, or a new one for GPU devices made.
    bool verifyContext();
    // The input's context replaces another held one (logged); no error, or noOpenClContext.
    std::error_code verifyContext(const CLBuffer* input);
    // Never takes a context over: noOpenClContext, invalidInput for a null buffer, openClContextMismatch.
    std::error_code verifyContext(const CLBuffer* first, const CLBuffer* second);

    // Device 0 of platform 0; null when the context has none. std::logic_error without a context.
    cl::Device* getDevice();
    const cl::Device* getDevice() const;

    // Built programs for device 0 of platform 0 (default build options when options is null). A failed
    // build is logged and thrown as std::runtime_error; a failed creation leaves as cl::Error.
    std::unique_ptr<cl::Program> createProgram(const std::string& source, const char* options);
    // The source for the device: gpuSource on a GPU, otherSource otherwise.
    std::unique_ptr<cl::Program> createProgram(morva::span<const unsigned char> gpuSource,
                                               morva::span<const unsigned char> otherSource,
                                               const char* options);
    // As createProgram; the program built replaces the installed one.
    void compileSource(const std::string& source, const char* options);
    void compileSource(morva::span<const unsigned char> gpuSource,
                       morva::span<const unsigned char> otherSource, const char* options);
    // Through the kernel-binary cache when the hardware configuration asks for it. Failures are logged
    // with this filter as origin: noOpenClContext, or an OpenCL status; build failures of the source
    // throw as above.
    FilterResult compileSource(const std::string& programName, const morva::Version& programVersion,
                               morva::span<const unsigned char> gpuSource,
                               morva::span<const unsigned char> otherSource, const char* options);

    // std::invalid_argument for a null name; a failed creation is logged and thrown as std::runtime_error.
    static std::unique_ptr<cl::Kernel> createKernel(const cl::Program& program, const char* kernelName);
    // Replaces the current kernel and its name only when the new one was made.
    void createKernel(const char* kernelName);

    cl::Program* getProgram() const;
    cl::Kernel* getKernel();
    const cl::Kernel* getKernel() const;
    const char* getKernelName() const;

    // value rounded up to a multiple (positive); std::invalid_argument for a multiple below 1,
    // std::out_of_range when the result leaves int.
    static int roundUp(int value, int multiple);
    static void calculateWorkSize(int width, int height, int localWidth, int localHeight, bool roundToLocal,
                                  cl::NDRange& out);
    static void calculateWorkSize(int size, int localSize, bool roundToLocal, cl::NDRange& out);
    static void calculateLocalSize(int localWidth, int localHeight, bool explicitLocal, cl::NDRange& out);
    static void calculateLocalSize(int localSize, bool explicitLocal, cl::NDRange& out);

    unsigned getBlockWidth() const noexcept;
    unsigned getBlockHeight() const noexcept;
    unsigned getTileWidth() const noexcept;
    unsigned getTileHeight() const noexcept;
    unsigned getGlobalWidth() const noexcept;
    unsigned getGlobalHeight() const noexcept;
    unsigned getLocalWidth() const noexcept;
    unsigned getLocalHeight() const noexcept;
    bool isGPU() const noexcept;
    void setBlockWidth(unsigned width) noexcept;
    void setBlockHeight(unsigned height) noexcept;
    void setTileWidth(unsigned width) noexcept;
    void setTileHeight(unsigned height) noexcept;
    void setIsGPU(bool gpu) noexcept;
    void setGlobal(const cl::NDRange& global);
    void setLocal(const cl::NDRange& local);

    // Enqueues on queue 0 of platform 0 without waiting; an empty local range leaves the work-group size to
    // the runtime. std::runtime_error when enqueueing fails.
    void runKernel(const cl::Kernel& kernel, const cl::NDRange& global, const cl::NDRange& local,
                   const char* kernelName);
    // The current kernel with its sizes; std::logic_error "No OpenCL kernel object" without one.
    void runKernel();

    bool isSourceDirty() const noexcept { return sourceDirty_; }
    void setSourceDirty(bool dirty) noexcept { sourceDirty_ = dirty; }
    bool isKernelDirty() const noexcept { return kernelDirty_; }
    void setKernelDirty(bool dirty) noexcept { kernelDirty_ = dirty; }

private:
    struct Impl_;

    // The checks every sizing starts with; queries the device type and the kernel's work-group limit.
    void beginSizing();
    void setConvolutionSizes(int width, int height, int kernelWidth, int kernelHeight);
    void installProgram(std::unique_ptr<cl::Program> program);

    std::unique_ptr<Impl_> impl_;
    bool sourceDirty_ = true;
    bool kernelDirty_ = true;
};

}  // namespace morva::filterChain
