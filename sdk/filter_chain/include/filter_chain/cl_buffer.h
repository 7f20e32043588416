#pragma once
// The buffer kind of OpenCL device memory: one memory object of a CLContext, rows packed (three-channel types
// take the room of four channels). Transfers use the context's first queue (platform 0, device 0); the
// synchronous ones block, the asynchronous ones complete on the runtime's event callback (or at once on the
// submitting thread when the command cannot be enqueued). Mapping happens on the first getData under a lock
// and ends with unlock. Fills and device copies are enqueued without waiting.
//
// The owning operations take the buffer's lock when one was handed to it; lock, unlock, getData, zero,
// copyFrom, setContext and the enqueueing of asynchronous transfers take none.

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include <filter_chain/buffer.h>

namespace cl {
class Buffer;
class CommandQueue;
class Image;
class Memory;
struct ImageFormat;
}  // namespace cl

namespace morva::filterChain {

class CLContext;

class CLBuffer : public Buffer {
public:
    // No context, no memory, read-write flags; reports gpuOpencl.
    CLBuffer();
    // The device type follows the context (gpuOpencl for a GPU at platform 0, device 0, else cpuOpencl).
    CLBuffer(std::shared_ptr<CLContext> context, std::uint64_t bufferType);
    // Throw std::system_error with the error of create.
    CLBuffer(int width, int height, PixelType pixelType, std::shared_ptr<CLContext> context,
             std::uint64_t bufferType);
    CLBuffer(const std::uint8_t* data, int stride, int width, int height, PixelType pixelType,
             std::shared_ptr<CLContext> context, std::uint64_t bufferType);
    // Uploads the view into a context of its own (GPU devices); a failed upload throws std::system_error.
    explicit CLBuffer(const CPUBufferView& view);
    // A device copy on the other buffer's context with its frame index and a new time stamp.
    CLBuffer(const CLBuffer& other);
    explicit CLBuffer(const GLBuffer& other);
    explicit CLBuffer(const CUDABuffer& other);
    explicit CLBuffer(const MTLBuffer& other);
    explicit CLBuffer(const VLKBuffer& other);
    // The source holds no state afterwards: it may only be destroyed or assigned to by a move.
    CLBuffer(CLBuffer&& other) noexcept;
    CLBuffer& operator=(CLBuffer&& other) noexcept;
    // Under this buffer's lock: binds the other's context (dropping memory of another), then a device copy.
    CLBuffer& operator=(const CLBuffer& other);
    // Uploads on this buffer's context (made when missing).
    CLBuffer& operator=(const CPUBufferView& view);
    CLBuffer& operator=(const GLBuffer& other);
    CLBuffer& operator=(const CUDABuffer& other);
    CLBuffer& operator=(const MTLBuffer& other);
    CLBuffer& operator=(const VLKBuffer& other);
    // An active mapping is not unmapped.
    ~CLBuffer() override;

    // A new empty buffer on the heap, ended by release().
    static CLBuffer* create();

    using Buffer::download;
    using Buffer::downloadAsync;
    using Buffer::getData;
    using Buffer::upload;
    using Buffer::uploadAsync;

    // Keeps the memory (and its contents, zeroFill notwithstanding) when size and type are unchanged. An
    // unsupported pixel type or an empty row gives invalid argument and changes nothing but the bytes per
    // pixel. std::runtime_error "No CLContext" when none can be had; cl::Error "clCreateBuffer".
    Result<void> create(int width, int height, PixelType pixelType, EnumFlags<Flag> flags = {}) override;
    // Records the memory flags first; they apply at the next allocation.
    Result<void> create(int width, int height, PixelType pixelType, std::uint64_t bufferType,
                        EnumFlags<Flag> flags = {});
    // Memory initialised from host data of the given stride; needs a host-pointer flag
    // (errc::clBufferCreationFailed otherwise).
    Result<void> create(const std::uint8_t* data, int stride, int width, int height, PixelType pixelType);

    Result<void> upload(const std::uint8_t* data, int stride, int width, int height,
                        PixelType pixelType) override;
    LazyFuture<void> uploadAsync(const std::uint8_t* data, int stride, int width, int height,
                                 PixelType pixelType, AsyncParameters parameters) override;
    // The rectangle is read at the same place of the source image (row pitch stride). A rectangle outside
    // width x height, or rows reaching past the source stride, give invalid argument.
    Result<void> upload(const std::uint8_t* data, int stride, int x, int y, int regionWidth, int regionHeight,
                        int width, int height, PixelType pixelType) override;
    LazyFuture<void> uploadAsync(const std::uint8_t* data, int stride, int x, int y, int regionWidth,
                                 int regionHeight, int width, int height, PixelType pixelType,
                                 AsyncParameters parameters) override;
    // This buffer's height rows, each cut to the narrower of the two strides.
    Result<void> download(std::uint8_t* data, int stride, int width, int height) const override;
    LazyFuture<void> downloadAsync(std::uint8_t* data, int stride, int width, int height,
                                   AsyncParameters parameters) const override;
    // Hands the device memory to the matrix without a copy when OpenCV's OpenCL is usable and its current
    // context is this buffer's; otherwise (OpenCV without OpenCL, or its own context elsewhere, as with our
    // run-time loaded OpenCL) the matrix gets a host copy of height x width pixels. std::logic_error "Invalid
    // pixel type" for a type without OpenCV type, "Buffer is invalid" without memory.
    Result<void> download(cv::UMat& matrix) const override;
    // Runs download(matrix) at the call; the future delivers its result on the submitting thread.
    LazyFuture<void> downloadAsync(cv::UMat& matrix, AsyncParameters parameters) const override;

    // Null without a lock, under a lock of the other direction, or when mapping fails.
    const std::uint8_t* getData(bool blocking = true) const override;
    std::uint8_t* getData(bool blocking = true) override;
    const std::uint8_t* getData(int x, int y, bool blocking = true) const override;
    std::uint8_t* getData(int x, int y, bool blocking = true) override;
    void release() override;
    // A second lock only warns.
    void lock(BufferAccessType access) override;
    void unlock() override;
    // std::logic_error "No OpenCL context" without one; a failed fill is swallowed.
    void zero() override;
    std::unique_ptr<Buffer> clone() const override;
    // From a CPUBuffer, view, span or CLBuffer; any other kind throws std::invalid_argument.
    void assign(const Buffer& other) override;
    bool isSameType(const Buffer& other) const override;
    // New flags drop the memory so that the next create allocates with them.
    void setBufferType(std::uint64_t bufferType) override;
    std::uint64_t getBufferType() const override;

    // Drops the memory; size, stride, type and context stay.
    void cleanup() noexcept;
    // Whether a context with an OpenCL context is bound; binds a new one (GPU devices) when none is.
    bool verifyContext();
    std::shared_ptr<CLContext> getContext() const;
    // Another context drops the memory (logged); the device type follows the context.
    void setContext(std::shared_ptr<CLContext> context);
    cl::Buffer* getBuffer() const noexcept;
    // std::logic_error "No OpenCL buffer" without memory.
    cl::Buffer& getBufferRef() const;

    // Checks and allocation before an upload: the error of create, or std::logic_error when there is no
    // queue or memory.
    Result<void> prepareForUpload(int stride, int width, int height, PixelType pixelType);
    // std::logic_error without context, memory or queue.
    Result<void> prepareForDownload(int stride, int width, int height) const;

    // Maps the whole memory; null without queue or memory, or when mapping fails.
    void* getMappedBuffer(bool blocking, std::uint64_t mapFlags) const;
    // Enqueues a copy of rows x this stride bytes between byte offsets; a failure is swallowed.
    void copyFrom(const CLBuffer* source, int sourceOffset, int destinationOffset, int unused, int rows);

private:
    struct Impl_;

    const cl::CommandQueue* queue() const noexcept;
    bool hasMemoryFor(int width, int height, PixelType pixelType) const noexcept;
    Result<void> downloadUnpadded(cv::UMat& matrix, int type) const;
    // Takes the geometry and makes the memory object (from host data when given); cl::Error
    // "clCreateBuffer".
    void allocate(int width, int height, PixelType pixelType, int stride, const std::uint8_t* data);
    void copyDevice(const CLBuffer& other);
    void updateDeviceType() noexcept;

    std::unique_ptr<Impl_> impl_;
};

// Asynchronous transfers: nothing happens until a receiver is submitted; the queue, the memory object and
// the host memory must outlive the transfer.
LazyFuture<void> enqueueReadBufferAsync(cl::CommandQueue& queue, const cl::Buffer& buffer, std::uint8_t* data,
                                        std::size_t size);
LazyFuture<void> enqueueReadBufferAsync(cl::CommandQueue& queue, cl::Buffer& buffer,
                                        std::size_t bufferRowPitch, std::size_t bufferX, std::size_t bufferY,
                                        std::uint8_t* data, std::size_t hostRowPitch, std::size_t hostX,
                                        std::size_t hostY, int rows);
LazyFuture<void> enqueueWriteBufferAsync(cl::CommandQueue& queue, cl::Buffer& buffer,
                                         const std::uint8_t* data, std::size_t size);
LazyFuture<void> enqueueWriteBufferAsync(cl::CommandQueue& queue, cl::Buffer& buffer,
                                         std::size_t bufferRowPitch, std::size_t bufferX, std::size_t bufferY,
                                         const std::uint8_t* data, std::size_t hostRowPitch,
                                         std::size_t hostX, std::size_t hostY, int rows);

// The OpenCL image format of a pixel type; std::invalid_argument "Unsupported pixel type" for types without
// one (two-channel u8, three-channel and 64-bit types).
cl::ImageFormat getImageFormatFromPixelType(PixelType pixelType);

// Holds an OpenGL object shared with OpenCL acquired for OpenCL use on the queue for its lifetime. The
// constructor throws cl::Error "clEnqueueAcquireGLObjects" when the object cannot be acquired (also for
// memory that is not shared with OpenGL); a failed release in the destructor is logged.
class CLToGLInteropLock {
public:
    CLToGLInteropLock(cl::CommandQueue& queue, cl::Buffer& buffer);
    CLToGLInteropLock(cl::CommandQueue& queue, cl::Image& image);
    ~CLToGLInteropLock();
    CLToGLInteropLock(const CLToGLInteropLock&) = delete;
    CLToGLInteropLock& operator=(const CLToGLInteropLock&) = delete;

private:
    void acquire();

    cl::CommandQueue& queue_;
    std::vector<cl::Memory> objects_;
};

// {min(a, b), c, 1}: a rectangle of the narrower pitch, c rows, one slice.
std::array<std::size_t, 3> makeRegion(std::size_t a, std::size_t b, std::size_t c) noexcept;

}  // namespace morva::filterChain
