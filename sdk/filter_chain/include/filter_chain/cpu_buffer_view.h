#pragma once
// Host pixels that belong to someone else (a CPUBuffer, an OpenCV matrix, a camera frame): the view reads
// them, the span also writes them. Neither allocates, frees or resizes; operations that would are refused
// with std::logic_error "Invalid operation". The owner keeps the memory alive and in place while they are
// used. Sub-areas are views or spans into the same memory.

#include <cstdint>
#include <memory>

#include <filter_chain/buffer.h>

namespace morva::filterChain {

class CPUBufferView : public Buffer {
public:
    CPUBufferView() noexcept;
    // Nothing is checked; time stamp now.
    CPUBufferView(const std::uint8_t* data, int stride, int width, int height, PixelType pixelType) noexcept;
    // An OpenCV type without pixel type gives undefined (logged).
    explicit CPUBufferView(const cv::Mat& matrix);
    CPUBufferView(const CPUBufferView&) = default;
    CPUBufferView(CPUBufferView&&) = default;
    CPUBufferView& operator=(const CPUBufferView&) = default;
    CPUBufferView& operator=(CPUBufferView&&) = default;
    ~CPUBufferView() override;

    using Buffer::download;
    using Buffer::downloadAsync;
    using Buffer::getData;
    using Buffer::upload;
    using Buffer::uploadAsync;

    Result<void> create(int width, int height, PixelType pixelType, EnumFlags<Flag> flags = {}) override;
    Result<void> upload(const std::uint8_t* data, int stride, int width, int height,
                        PixelType pixelType) override;
    LazyFuture<void> uploadAsync(const std::uint8_t* data, int stride, int width, int height,
                                 PixelType pixelType, AsyncParameters parameters) override;
    Result<void> upload(const std::uint8_t* data, int stride, int x, int y, int regionWidth, int regionHeight,
                        int width, int height, PixelType pixelType) override;
    LazyFuture<void> uploadAsync(const std::uint8_t* data, int stride, int x, int y, int regionWidth,
                                 int regionHeight, int width, int height, PixelType pixelType,
                                 AsyncParameters parameters) override;
    // The own height rows at the own stride; width and height are not consulted.
    Result<void> download(std::uint8_t* data, int stride, int width, int height) const override;
    LazyFuture<void> downloadAsync(std::uint8_t* data, int stride, int width, int height,
                                   AsyncParameters parameters) const override;
    const std::uint8_t* getData(bool blocking = true) const override;
    // A view never hands out writable memory: null.
    std::uint8_t* getData(bool blocking = true) override;
    const std::uint8_t* getData(int x, int y, bool blocking = true) const override;
    std::uint8_t* getData(int x, int y, bool blocking = true) override;
    void release() override;
    void lock(BufferAccessType access) override;
    void unlock() override;
    void zero() override;
    // An owning deep copy.
    std::unique_ptr<Buffer> clone() const override;
    void assign(const Buffer& other) override;
    bool isSameType(const Buffer& other) const override;

    // Same stride and pixel type, the parent's colour space and frame index, time stamp now.
    CPUBufferView subarea(int x, int y, int width, int height) const;

private:
    const std::uint8_t* data_ = nullptr;
};

class CPUBufferSpan : public Buffer {
public:
    CPUBufferSpan() noexcept;
    CPUBufferSpan(std::uint8_t* data, int stride, int width, int height, PixelType pixelType) noexcept;
    CPUBufferSpan(const CPUBufferSpan&) = default;
    CPUBufferSpan(CPUBufferSpan&&) = default;
    CPUBufferSpan& operator=(const CPUBufferSpan&) = default;
    CPUBufferSpan& operator=(CPUBufferSpan&&) = default;
    ~CPUBufferSpan() override;

    using Buffer::download;
    using Buffer::downloadAsync;
    using Buffer::getData;
    using Buffer::upload;
    using Buffer::uploadAsync;

    Result<void> create(int width, int height, PixelType pixelType, EnumFlags<Flag> flags = {}) override;
    // Only the span's exact width, height and pixel type are accepted (else logged, invalid argument).
    Result<void> upload(const std::uint8_t* data, int stride, int width, int height,
                        PixelType pixelType) override;
    LazyFuture<void> uploadAsync(const std::uint8_t* data, int stride, int width, int height,
                                 PixelType pixelType, AsyncParameters parameters) override;
    Result<void> upload(const std::uint8_t* data, int stride, int x, int y, int regionWidth, int regionHeight,
                        int width, int height, PixelType pixelType) override;
    LazyFuture<void> uploadAsync(const std::uint8_t* data, int stride, int x, int y, int regionWidth,
                                 int regionHeight, int width, int height, PixelType pixelType,
                                 AsyncParameters parameters) override;
    Result<void> download(std::uint8_t* data, int stride, int width, int height) const override;
    LazyFuture<void> downloadAsync(std::uint8_t* data, int stride, int width, int height,
                                   AsyncParameters parameters) const override;
    const std::uint8_t* getData(bool blocking = true) const override;
    std::uint8_t* getData(bool blocking = true) override;
    const std::uint8_t* getData(int x, int y, bool blocking = true) const override;
    std::uint8_t* getData(int x, int y, bool blocking = true) override;
    std::uint8_t* getDataMutable(bool blocking = true) const noexcept;
    std::uint8_t* getDataMutable(int x, int y, bool blocking = true) const noexcept;
    void release() override;
    void lock(BufferAccessType access) override;
    void unlock() override;
    void zero() override;
    std::unique_ptr<Buffer> clone() const override;
    void assign(const Buffer& other) override;
    bool isSameType(const Buffer& other) const override;

    // Keeps the colour space and the whole frame id.
    operator CPUBufferView() const noexcept;
    // Still writable, although the span itself is const.
    CPUBufferSpan subarea(int x, int y, int width, int height) const;

private:
    bool matches(int width, int height, PixelType pixelType) const;

    std::uint8_t* data_ = nullptr;
};

}  // namespace morva::filterChain
