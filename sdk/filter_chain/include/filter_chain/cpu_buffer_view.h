#pragma once
// Host pixels that belong to someone else (a CPUBuffer, an OpenCV matrix, a camera frame): the view reads
// them, the span also writes them. Neither allocates, frees or resizes; operations that would are refused
// with std::logic_error "Invalid operation". The owner keeps the memory alive and in place while they are
// used. Sub-areas are views or spans into the same memory.

#include <cstdint>
#include <memory>
#include <type_traits>

#include <filter_chain/buffer.h>

namespace morva::filterChain {
namespace detail {

// What a view (Byte const) and a span (Byte writable) share; Area is the kind itself.
template <typename Byte>
class CPUBufferArea : public Buffer {
public:
    using Area = std::conditional_t<std::is_const_v<Byte>, CPUBufferView, CPUBufferSpan>;

    CPUBufferArea() noexcept;
    // Nothing is checked; time stamp now.
    CPUBufferArea(Byte* data, int stride, int width, int height, PixelType pixelType) noexcept;

    using Buffer::download;
    using Buffer::downloadAsync;
    using Buffer::getData;
    using Buffer::upload;
    using Buffer::uploadAsync;

    Result<void> create(int width, int height, PixelType pixelType, EnumFlags<Flag> flags = {}) override;
    // A view refuses it; a span accepts only its exact width, height and pixel type (else logged, invalid
    // argument).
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
    // A view leaves the pixels alone.
    void zero() override;
    // An owning deep copy.
    std::unique_ptr<Buffer> clone() const override;
    void assign(const Buffer& other) override;
    bool isSameType(const Buffer& other) const override;

    // Same stride and pixel type, the parent's colour space and frame index, time stamp now. A span's
    // sub-area is still writable, although the span itself is const.
    Area subarea(int x, int y, int width, int height) const;

protected:
    Byte* data_ = nullptr;

private:
    bool matches(int width, int height, PixelType pixelType) const;
};

extern template class CPUBufferArea<const std::uint8_t>;
extern template class CPUBufferArea<std::uint8_t>;

}  // namespace detail

class CPUBufferView : public detail::CPUBufferArea<const std::uint8_t> {
public:
    using CPUBufferArea::CPUBufferArea;
    CPUBufferView() noexcept = default;
    // An OpenCV type without pixel type gives undefined (logged).
    explicit CPUBufferView(const cv::Mat& matrix);
};

class CPUBufferSpan : public detail::CPUBufferArea<std::uint8_t> {
public:
    using CPUBufferArea::CPUBufferArea;
    CPUBufferSpan() noexcept = default;

    std::uint8_t* getDataMutable(bool blocking = true) const noexcept;
    std::uint8_t* getDataMutable(int x, int y, bool blocking = true) const noexcept;

    // Keeps the colour space and the whole frame id.
    operator CPUBufferView() const noexcept;
};

}  // namespace morva::filterChain
