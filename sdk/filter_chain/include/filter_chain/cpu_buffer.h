#pragma once
// The buffer kind of host memory. It owns a 16-byte aligned block (rows padded to 16 bytes unless noPadding)
// or presents caller memory without copying (attached, writable or read-only). Transfers are row copies; the
// asynchronous ones run the same copy on a new thread once the future is started, with every argument held
// by value. The owning operations take the buffer's lock when one was handed to it.
//
// States: empty (no pixels), owning, attached writable, attached read-only. The read-only mark is advisory:
// writable access to such memory only logs a warning.

#include <cstdint>
#include <memory>

#include <filter_chain/buffer.h>
#include <filter_chain/cpu_buffer_view.h>
#include <filter_chain/host_memory.h>

namespace morva::filterChain {

class CPUBuffer : public Buffer {
public:
    CPUBuffer() noexcept;
    // Throws std::system_error with the error of create.
    CPUBuffer(int width, int height, PixelType pixelType, EnumFlags<Flag> flags = {});
    CPUBuffer(std::uint8_t* data, int stride, int width, int height, PixelType pixelType) noexcept;
    CPUBuffer(const std::uint8_t* data, int stride, int width, int height, PixelType pixelType) noexcept;
    // Deep copies with the source's colour space and frame index; a source without pixels (or a failed
    // allocation) throws std::system_error.
    CPUBuffer(const CPUBuffer& other);
    explicit CPUBuffer(const CPUBufferView& view);
    explicit CPUBuffer(const CPUBufferSpan& span);
    // Kinds without implementation: always std::system_error (OpenGL, CUDA, Metal, Vulkan not supported).
    explicit CPUBuffer(const GLBuffer& other);
    explicit CPUBuffer(const CUDABuffer& other);
    explicit CPUBuffer(const MTLBuffer& other);
    explicit CPUBuffer(const VLKBuffer& other);
    // The source owns nothing afterwards.
    CPUBuffer(CPUBuffer&& other) noexcept;
    CPUBuffer& operator=(CPUBuffer&& other) noexcept;
    // Under the lock: sized like the source (std::system_error when that fails), then its pixels, colour
    // space and frame index. A view into this buffer's own memory must keep its size and type.
    CPUBuffer& operator=(const CPUBuffer& other);
    CPUBuffer& operator=(const CPUBufferView& view);
    CPUBuffer& operator=(const CPUBufferSpan& span);
    CPUBuffer& operator=(const GLBuffer& other);
    CPUBuffer& operator=(const CUDABuffer& other);
    CPUBuffer& operator=(const MTLBuffer& other);
    CPUBuffer& operator=(const VLKBuffer& other);
    ~CPUBuffer() override;

    // A new empty buffer on the heap, ended by release().
    static CPUBuffer* create();

    using Buffer::download;
    using Buffer::downloadAsync;
    using Buffer::getData;
    using Buffer::upload;
    using Buffer::uploadAsync;

    // Keeps the pixels (and an attachment) when size and type are unchanged; otherwise allocates anew.
    Result<void> create(int width, int height, PixelType pixelType, EnumFlags<Flag> flags = {}) override;
    // Into whatever memory the buffer presents after create: attached memory of the same size and type is
    // written in place. The colour space stays.
    Result<void> upload(const std::uint8_t* data, int stride, int width, int height,
                        PixelType pixelType) override;
    LazyFuture<void> uploadAsync(const std::uint8_t* data, int stride, int width, int height,
                                 PixelType pixelType, AsyncParameters parameters) override;
    // The rectangle is read at the same place of the source image.
    Result<void> upload(const std::uint8_t* data, int stride, int x, int y, int regionWidth, int regionHeight,
                        int width, int height, PixelType pixelType) override;
    LazyFuture<void> uploadAsync(const std::uint8_t* data, int stride, int x, int y, int regionWidth,
                                 int regionHeight, int width, int height, PixelType pixelType,
                                 AsyncParameters parameters) override;
    // nv12 or yv12 into u8c3 tagged ycbcrJfif; all three planes must be given. Other layouts:
    // errc::unsupportedColorSpaceType (the buffer has been resized by then).
    Result<void> uploadAndUnpackYuv420(ColorSpaceType layout, const std::uint8_t* plane0, int stride0,
                                       const std::uint8_t* plane1, int stride1, const std::uint8_t* plane2,
                                       int stride2, int width, int height) override;
    LazyFuture<void> uploadAndUnpackYuv420Async(ColorSpaceType layout, const std::uint8_t* plane0,
                                                int stride0, const std::uint8_t* plane1, int stride1,
                                                const std::uint8_t* plane2, int stride2, int width,
                                                int height, AsyncParameters parameters) override;
    // This buffer's height rows; the destination must hold them at its stride.
    Result<void> download(std::uint8_t* data, int stride, int width, int height) const override;
    LazyFuture<void> downloadAsync(std::uint8_t* data, int stride, int width, int height,
                                   AsyncParameters parameters) const override;
    Result<void> download(cv::UMat& matrix) const override;
    // The matrix is allocated at the call; the transfer holds a reference to its memory.
    LazyFuture<void> downloadAsync(cv::UMat& matrix, AsyncParameters parameters) const override;
    const std::uint8_t* getData(bool blocking = true) const override;
    std::uint8_t* getData(bool blocking = true) override;
    const std::uint8_t* getData(int x, int y, bool blocking = true) const override;
    std::uint8_t* getData(int x, int y, bool blocking = true) override;
    void release() override;
    void lock(BufferAccessType access) override;
    void unlock() override;
    void zero() override;
    std::unique_ptr<Buffer> clone() const override;
    // From a CPUBuffer, view or span; any other kind throws std::invalid_argument.
    void assign(const Buffer& other) override;
    bool isSameType(const Buffer& other) const override;

    // Frees owned memory; the size, type and stride become 0. Colour space and frame id stay.
    void cleanup() noexcept;
    // Presents caller memory (always true); owned memory is freed first. Nothing is checked.
    bool attach(void* data, int stride, int width, int height, PixelType pixelType) noexcept;
    bool attach(const void* data, int stride, int width, int height, PixelType pixelType) noexcept;
    bool attach(cv::Mat& matrix);
    // Back to empty; caller memory is never freed.
    void detach() noexcept;
    bool isAttached() const noexcept { return data_ != nullptr && owned_ == nullptr; }
    bool isAttachmentConst() const noexcept { return isAttached() && readOnly_; }

    operator CPUBufferView() const noexcept;
    operator CPUBufferSpan();
    // Throws std::out_of_range "Subview must be smaller than its parent" unless the rectangle lies inside.
    CPUBufferView subarea(int x, int y, int width, int height) const;
    CPUBufferSpan subarea(int x, int y, int width, int height);

private:
    struct AlignedFree {
        void operator()(std::uint8_t* memory) const noexcept { detail::cacheAlignedFree(memory); }
    };

    void copyFrom(const Buffer& source, const std::uint8_t* data);
    void takeOver(CPUBuffer& other) noexcept;
    void warnIfReadOnly() const;

    std::uint8_t* data_ = nullptr;
    std::unique_ptr<std::uint8_t, AlignedFree> owned_;
    bool readOnly_ = false;
};

}  // namespace morva::filterChain
