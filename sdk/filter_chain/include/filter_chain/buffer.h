#pragma once
// The image that filters exchange: a rectangle of pixels of one pixel type in the memory of one device, with
// a row pitch in bytes, a colour-space tag and the frame identity of every object. The concrete kinds (host
// memory, views and spans of it, OpenCL memory) implement storage and transfers; the base holds the pixel
// tables, the stride rule and the overloads that adapt spans, OpenCV matrices and host buffers to them.
//
// Synchronous operations return Result<void>; asynchronous ones a LazyFuture<void> that does nothing until
// started. Transfers take the row stride before the size: (data, stride, width, height, pixel type).

#include <cstdint>
#include <memory>
#include <mutex>

#include <filter_chain/enums.h>
#include <filter_chain/frame_objects.h>
#include <morva/enum_flags.h>
#include <morva/geometry.h>
#include <morva/lazy_future.h>
#include <morva/result.h>
#include <morva/span.h>

namespace cv {
class Mat;
class UMat;
}  // namespace cv

namespace morva::filterChain {

class CPUBuffer;
class CPUBufferView;
class CPUBufferSpan;

class Buffer : public Object {
public:
    enum class Flag : std::uint8_t {
        noPadding = 1,  // host rows not padded to 16 bytes
        zeroFill = 2,   // a new allocation starts zeroed
    };
    // Host kinds ignore it; device kinds map their memory for it while locked.
    enum class BufferAccessType : std::uint8_t { readWrite = 0, readOnly = 1, writeOnly = 2 };
    struct AsyncParameters {
        int numBuffers = 0;  // back buffers a transfer may use
    };

    explicit Buffer(DeviceType deviceType) noexcept;
    // Sets the size and type only: the stride stays 0 and nothing is reserved.
    Buffer(DeviceType deviceType, int width, int height, PixelType pixelType,
           EnumFlags<Flag> flags = {}) noexcept;
    ~Buffer() override;

    // (Re)allocates storage for the size and type.
    virtual Result<void> create(int width, int height, PixelType pixelType, EnumFlags<Flag> flags = {}) = 0;
    // Takes the buffer to the size and type and copies the caller's pixels (row pitch stride) in.
    virtual Result<void> upload(const std::uint8_t* data, int stride, int width, int height,
                                PixelType pixelType) = 0;
    virtual LazyFuture<void> uploadAsync(const std::uint8_t* data, int stride, int width, int height,
                                         PixelType pixelType, AsyncParameters parameters) = 0;
    // Takes the buffer to width x height and writes the rectangle (x, y, regionWidth, regionHeight) from the
    // caller's image of the same size.
    virtual Result<void> upload(const std::uint8_t* data, int stride, int x, int y, int regionWidth,
                                int regionHeight, int width, int height, PixelType pixelType) = 0;
    virtual LazyFuture<void> uploadAsync(const std::uint8_t* data, int stride, int x, int y, int regionWidth,
                                         int regionHeight, int width, int height, PixelType pixelType,
                                         AsyncParameters parameters) = 0;
    // Planar 4:2:0 (nv12: luma and interleaved chroma; yv12: luma and two chroma planes) into three bytes
    // per pixel. The base has no such support: errc::notImplemented.
    virtual Result<void> uploadAndUnpackYuv420(ColorSpaceType layout, const std::uint8_t* plane0, int stride0,
                                               const std::uint8_t* plane1, int stride1,
                                               const std::uint8_t* plane2, int stride2, int width,
                                               int height);
    virtual LazyFuture<void> uploadAndUnpackYuv420Async(ColorSpaceType layout, const std::uint8_t* plane0,
                                                        int stride0, const std::uint8_t* plane1, int stride1,
                                                        const std::uint8_t* plane2, int stride2, int width,
                                                        int height, AsyncParameters parameters);
    virtual Result<void> upload(const cv::UMat& matrix);
    // Keeps a reference to the matrix's memory until the transfer has ended.
    virtual LazyFuture<void> uploadAsync(const cv::UMat& matrix, AsyncParameters parameters);
    // Copies this buffer's height rows into caller memory of row pitch stride.
    virtual Result<void> download(std::uint8_t* data, int stride, int width, int height) const = 0;
    virtual LazyFuture<void> downloadAsync(std::uint8_t* data, int stride, int width, int height,
                                           AsyncParameters parameters) const = 0;
    // The base allocates the matrix, then reports operation not supported (invalid argument for a pixel type
    // without OpenCV type).
    virtual Result<void> download(cv::UMat& matrix) const;
    virtual LazyFuture<void> downloadAsync(cv::UMat& matrix, AsyncParameters parameters) const;
    // blocking matters only to kinds that map device memory.
    virtual const std::uint8_t* getData(bool blocking = true) const = 0;
    virtual std::uint8_t* getData(bool blocking = true) = 0;
    virtual const std::uint8_t* getData(int x, int y, bool blocking = true) const = 0;
    virtual std::uint8_t* getData(int x, int y, bool blocking = true) = 0;
    // Ends the object as its kind requires: owning kinds delete themselves; views and spans do nothing.
    virtual void release() = 0;
    virtual void lock(BufferAccessType access) = 0;
    virtual void unlock() = 0;
    virtual void zero() = 0;
    virtual std::unique_ptr<Buffer> clone() const = 0;
    virtual void assign(const Buffer& other) = 0;
    // True when the other buffer is of the same concrete kind.
    virtual bool isSameType(const Buffer& other) const = 0;
    virtual void setBufferType(std::uint64_t bufferType);
    virtual std::uint64_t getBufferType() const;
    virtual int calculateStride(int width, int bytesPerPixel, int alignment);

    // Checked adapters: a negative stride, width or height, or a span shorter than stride x height, is logged
    // and thrown as std::invalid_argument.
    Result<void> upload(Bytes data, int stride, int width, int height, PixelType pixelType);
    LazyFuture<void> uploadAsync(Bytes data, int stride, int width, int height, PixelType pixelType,
                                 AsyncParameters parameters);
    Result<void> download(WritableBytes data, int stride, int width, int height) const;
    LazyFuture<void> downloadAsync(WritableBytes data, int stride, int width, int height,
                                   AsyncParameters parameters) const;
    // A matrix type without pixel type (or the reverse) gives invalid argument.
    Result<void> upload(const cv::Mat& matrix);
    LazyFuture<void> uploadAsync(const cv::Mat& matrix, AsyncParameters parameters);
    // (Re)allocates the matrix to this buffer's size and type at the call.
    Result<void> download(cv::Mat& matrix) const;
    LazyFuture<void> downloadAsync(cv::Mat& matrix, AsyncParameters parameters) const;
    // Also takes the view's colour space.
    Result<void> upload(const CPUBufferView& view);
    LazyFuture<void> uploadAsync(const CPUBufferView& view, AsyncParameters parameters);
    Result<void> download(CPUBufferSpan span) const;
    LazyFuture<void> downloadAsync(CPUBufferSpan span, AsyncParameters parameters) const;
    // Sizes the target like this buffer and fills it; the target gets this colour space and a new time stamp.
    Result<void> download(CPUBuffer& target) const;
    LazyFuture<void> downloadAsync(CPUBuffer& target, AsyncParameters parameters) const;

    int getWidth() const noexcept { return width_; }
    int getHeight() const noexcept { return height_; }
    Size getSize() const noexcept { return {width_, height_}; }
    int getStride() const noexcept { return stride_; }
    PixelType getPixelType() const noexcept { return pixelType_; }
    DeviceType getDeviceType() const noexcept { return deviceType_; }
    ColorSpaceType getColorSpace() const noexcept { return colorSpace_; }
    int getBytesPerPixel() const noexcept { return getBytesPerPixel(pixelType_); }
    bool isEmpty() const noexcept { return width_ == 0 || height_ == 0; }
    void setWidth(int width) noexcept { width_ = width; }
    void setHeight(int height) noexcept { height_ = height; }
    void setStride(int stride) noexcept { stride_ = stride; }
    void setPixelType(PixelType pixelType) noexcept { pixelType_ = pixelType; }
    void setColorSpace(ColorSpaceType colorSpace) noexcept { colorSpace_ = colorSpace; }
    void changeDeviceType(DeviceType deviceType) noexcept { deviceType_ = deviceType; }
    // A holder may hand the buffer a lock (not owned) that its owning operations then take.
    void setMutex(std::recursive_mutex* mutex) noexcept { mutex_ = mutex; }
    std::recursive_mutex* getMutex() noexcept { return mutex_; }
    std::recursive_mutex* getMutex() const noexcept { return mutex_; }

    // size rounded up to a multiple of alignment, a power of two.
    static int alignSize(int size, int alignment) noexcept;
    // 0 for undefined and for any value that is not one pixel type.
    static int getBytesPerPixel(PixelType pixelType) noexcept;
    // The OpenCV matrix type, or -1 (logged).
    static int getOCVTypeFromBuffer(PixelType pixelType);
    // Nine OpenCV types have a pixel type; the others give undefined (logged).
    static PixelType getBufferTypeFromOCV(int openCvType);

protected:
    Buffer(const Buffer&) = default;
    Buffer(Buffer&&) = default;
    Buffer& operator=(const Buffer&) = default;
    Buffer& operator=(Buffer&&) = default;

private:
    int width_ = 0;
    int height_ = 0;
    int stride_ = 0;
    PixelType pixelType_ = PixelType::undefined;
    ColorSpaceType colorSpace_ = ColorSpaceType::undefined;
    std::recursive_mutex* mutex_ = nullptr;
    DeviceType deviceType_ = DeviceType::undefined;
    std::uint64_t bufferType_ = 0;
};

// The host kinds copy and the formats name these; they have no implementation and every conversion from
// one fails.
class GLBuffer;
class CUDABuffer;
class MTLBuffer;
class VLKBuffer;

}  // namespace morva::filterChain
