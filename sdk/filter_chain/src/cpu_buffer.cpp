#include <filter_chain/cpu_buffer.h>

#include <cstring>
#include <stdexcept>
#include <system_error>
#include <utility>

#include <opencv2/core.hpp>

#include <filter_chain/filter_result.h>
#include <kernels/color_space_converter.h>
#include <morva/format.h>
#include <morva/log.h>

#include "async_transfer.h"

namespace morva::filterChain {
namespace {

std::error_code invalidArgument() noexcept {
    return std::make_error_code(std::errc::invalid_argument);
}

void throwOnError(const Result<void>& result) {
    if (!result) {
        throw std::system_error(result.error());
    }
}

}  // namespace

CPUBuffer::CPUBuffer() noexcept : Buffer(DeviceType::cpu) {}

CPUBuffer::CPUBuffer(int width, int height, PixelType pixelType, EnumFlags<Flag> flags) : CPUBuffer() {
    throwOnError(create(width, height, pixelType, flags));
}

CPUBuffer::CPUBuffer(std::uint8_t* data, int stride, int width, int height, PixelType pixelType) noexcept
    : CPUBuffer() {
    attach(static_cast<void*>(data), stride, width, height, pixelType);
}

CPUBuffer::CPUBuffer(const std::uint8_t* data, int stride, int width, int height,
                     PixelType pixelType) noexcept
    : CPUBuffer() {
    attach(static_cast<const void*>(data), stride, width, height, pixelType);
}

CPUBuffer::CPUBuffer(const CPUBuffer& other) : CPUBuffer() {
    copyFrom(other, other.data_);
}

CPUBuffer::CPUBuffer(const CPUBufferView& view) : CPUBuffer() {
    copyFrom(view, view.getData());
}

CPUBuffer::CPUBuffer(const CPUBufferSpan& span) : CPUBuffer() {
    copyFrom(span, span.getData());
}

CPUBuffer::CPUBuffer(const GLBuffer&) : CPUBuffer() {
    throw std::system_error(errc::openGlNotSupported);
}

CPUBuffer::CPUBuffer(const CUDABuffer&) : CPUBuffer() {
    throw std::system_error(errc::cudaNotSupported);
}

CPUBuffer::CPUBuffer(const MTLBuffer&) : CPUBuffer() {
    throw std::system_error(errc::metalNotSupported);
}

CPUBuffer::CPUBuffer(const VLKBuffer&) : CPUBuffer() {
    throw std::system_error(errc::vulkanNotSupported);
}

CPUBuffer::CPUBuffer(CPUBuffer&& other) noexcept : Buffer(std::move(other)) {
    takeOver(other);
}

CPUBuffer& CPUBuffer::operator=(CPUBuffer&& other) noexcept {
    if (this != &other) {
        Buffer::operator=(std::move(other));
        takeOver(other);
    }
    return *this;
}

CPUBuffer& CPUBuffer::operator=(const CPUBuffer& other) {
    if (this != &other) {
        copyFrom(other, other.data_);
    }
    return *this;
}

CPUBuffer& CPUBuffer::operator=(const CPUBufferView& view) {
    copyFrom(view, view.getData());
    return *this;
}

CPUBuffer& CPUBuffer::operator=(const CPUBufferSpan& span) {
    copyFrom(span, span.getData());
    return *this;
}

CPUBuffer& CPUBuffer::operator=(const GLBuffer&) {
    throw std::system_error(errc::openGlNotSupported);
}

CPUBuffer& CPUBuffer::operator=(const CUDABuffer&) {
    throw std::system_error(errc::cudaNotSupported);
}

CPUBuffer& CPUBuffer::operator=(const MTLBuffer&) {
    throw std::system_error(errc::metalNotSupported);
}

CPUBuffer& CPUBuffer::operator=(const VLKBuffer&) {
    throw std::system_error(errc::vulkanNotSupported);
}

CPUBuffer::~CPUBuffer() = default;

CPUBuffer* CPUBuffer::create() {
    return new CPUBuffer();
}

void CPUBuffer::copyFrom(const Buffer& source, const std::uint8_t* data) {
    auto lock = createUniqueLock(getMutex());
    throwOnError(create(source.getWidth(), source.getHeight(), source.getPixelType()));
    setColorSpace(source.getColorSpace());
    setFrameIndex(source.getFrameIndex());
    if (data == nullptr || data_ == nullptr) {
        throw std::system_error(invalidArgument());
    }
    detail::copyRows(data, source.getStride(), data_, getStride(), getHeight());
    updateTimeStamp();
}

void CPUBuffer::takeOver(CPUBuffer& other) noexcept {
    data_ = std::exchange(other.data_, nullptr);
    owned_ = std::move(other.owned_);
    readOnly_ = std::exchange(other.readOnly_, false);
}

Result<void> CPUBuffer::create(int width, int height, PixelType pixelType, EnumFlags<Flag> flags) {
    auto lock = createUniqueLock(getMutex());
    if (width == getWidth() && height == getHeight() && pixelType == getPixelType()) {
        return {};
    }
    cleanup();
    int stride = 0;
    owned_.reset(cacheAlignedMalloc(width, height, pixelType, stride, !flags.test(Flag::noPadding), 16, 16));
    setStride(stride);
    data_ = owned_.get();
    if (data_ == nullptr) {
        MORVA_LOG_ERROR("Failed to create the buffer with pixel type: {} dim: {}x{} and stride: {}",
                        toOstreamString(pixelType), width, height, getStride());
        return errc::cpuBufferCreationFailed;
    }
    setPixelType(pixelType);
    setWidth(width);
    setHeight(height);
    updateTimeStamp();
    if (flags.test(Flag::zeroFill)) {
        zero();
    }
    return {};
}

Result<void> CPUBuffer::upload(const std::uint8_t* data, int stride, int width, int height,
                               PixelType pixelType) {
    auto lock = createUniqueLock(getMutex());
    if (Result<void> created = create(width, height, pixelType); !created) {
        return created;
    }
    if (data == nullptr || data_ == nullptr) {
        return invalidArgument();
    }
    detail::copyRows(data, stride, data_, getStride(), getHeight());
    updateTimeStamp();
    return {};
}

LazyFuture<void> CPUBuffer::uploadAsync(const std::uint8_t* data, int stride, int width, int height,
                                        PixelType pixelType, AsyncParameters) {
    return detail::runOnNewThread([this, data, stride, width, height, pixelType] {
        return upload(data, stride, width, height, pixelType);
    });
}

Result<void> CPUBuffer::upload(const std::uint8_t* data, int stride, int x, int y, int regionWidth,
                               int regionHeight, int width, int height, PixelType pixelType) {
    auto lock = createUniqueLock(getMutex());
    if (Result<void> created = create(width, height, pixelType); !created) {
        return created;
    }
    if (data == nullptr || data_ == nullptr) {
        return invalidArgument();
    }
    detail::checkSubarea(*this, x, y, regionWidth, regionHeight);
    const std::size_t rowBytes = static_cast<std::size_t>(regionWidth) * getBytesPerPixel();
    const std::ptrdiff_t left = static_cast<std::ptrdiff_t>(x) * getBytesPerPixel();
    for (int row = y; row < y + regionHeight; ++row) {
        std::memcpy(data_ + static_cast<std::ptrdiff_t>(row) * getStride() + left,
                    data + static_cast<std::ptrdiff_t>(row) * stride + left, rowBytes);
    }
    updateTimeStamp();
    return {};
}

LazyFuture<void> CPUBuffer::uploadAsync(const std::uint8_t* data, int stride, int x, int y, int regionWidth,
                                        int regionHeight, int width, int height, PixelType pixelType,
                                        AsyncParameters) {
    return detail::runOnNewThread(
        [this, data, stride, x, y, regionWidth, regionHeight, width, height, pixelType] {
            return upload(data, stride, x, y, regionWidth, regionHeight, width, height, pixelType);
        });
}

Result<void> CPUBuffer::uploadAndUnpackYuv420(ColorSpaceType layout, const std::uint8_t* plane0, int stride0,
                                              const std::uint8_t* plane1, int stride1,
                                              const std::uint8_t* plane2, int stride2, int width,
                                              int height) {
    auto lock = createUniqueLock(getMutex());
    if (Result<void> created = create(width, height, PixelType::u8c3); !created) {
        return created;
    }
    if (data_ == nullptr || plane0 == nullptr || plane1 == nullptr || plane2 == nullptr) {
        return invalidArgument();
    }
    using imageProcessing::ColorSpaceConverter;
    switch (layout) {
        case ColorSpaceType::nv12:
            ColorSpaceConverter::nv12ToYcbcrJfif(plane0, stride0, plane1, stride1, data_, getStride(), width,
                                                 height);
            break;
        case ColorSpaceType::yv12:
            ColorSpaceConverter::yv12ToYcbcrJfif(plane0, stride0, plane1, stride1, plane2, stride2, data_,
                                                 getStride(), width, height);
            break;
        default:
            return errc::unsupportedColorSpaceType;
    }
    setColorSpace(ColorSpaceType::ycbcrJfif);
    updateTimeStamp();
    return {};
}

LazyFuture<void> CPUBuffer::uploadAndUnpackYuv420Async(ColorSpaceType layout, const std::uint8_t* plane0,
                                                       int stride0, const std::uint8_t* plane1, int stride1,
                                                       const std::uint8_t* plane2, int stride2, int width,
                                                       int height, AsyncParameters) {
    return detail::runOnNewThread(
        [this, layout, plane0, stride0, plane1, stride1, plane2, stride2, width, height] {
            return uploadAndUnpackYuv420(layout, plane0, stride0, plane1, stride1, plane2, stride2, width,
                                         height);
        });
}

Result<void> CPUBuffer::download(std::uint8_t* data, int stride, int, int) const {
    auto lock = createUniqueLock(getMutex());
    if ((data == nullptr || data_ == nullptr) && getHeight() > 0) {
        return invalidArgument();
    }
    detail::copyRows(data_, getStride(), data, stride, getHeight());
    return {};
}

LazyFuture<void> CPUBuffer::downloadAsync(std::uint8_t* data, int stride, int width, int height,
                                          AsyncParameters) const {
    return detail::runOnNewThread(
        [this, data, stride, width, height] { return download(data, stride, width, height); });
}

Result<void> CPUBuffer::download(cv::UMat& matrix) const {
    const int type = getOCVTypeFromBuffer(getPixelType());
    if (type < 0) {
        return invalidArgument();
    }
    try {
        const cv::Mat pixels(getHeight(), getWidth(), type, const_cast<std::uint8_t*>(data_),
                             static_cast<std::size_t>(getStride()));
        pixels.copyTo(matrix);
    } catch (const cv::Exception& error) {
        MORVA_LOG_ERROR("Threw an exception: {}", error.what());
        return errc::filterExecutionFailed;
    }
    return {};
}

LazyFuture<void> CPUBuffer::downloadAsync(cv::UMat& matrix, AsyncParameters) const {
    const int type = getOCVTypeFromBuffer(getPixelType());
    if (type < 0) {
        return LazyFuture<void>::justError(invalidArgument());
    }
    // Sized here, so that the copy below writes into the memory the caller's matrix shares with it.
    matrix.create(getHeight(), getWidth(), type);
    return detail::runOnNewThread([this, target = matrix]() mutable { return download(target); });
}

const std::uint8_t* CPUBuffer::getData(bool) const {
    return data_;
}

std::uint8_t* CPUBuffer::getData(bool) {
    warnIfReadOnly();
    return data_;
}

const std::uint8_t* CPUBuffer::getData(int x, int y, bool) const {
    return detail::pixelAt(data_, *this, x, y);
}

std::uint8_t* CPUBuffer::getData(int x, int y, bool) {
    warnIfReadOnly();
    return detail::pixelAt(data_, *this, x, y);
}

void CPUBuffer::warnIfReadOnly() const {
    if (isAttachmentConst()) {
        MORVA_LOG_WARN("Casting read-only buffer to a writable buffer");
    }
}

void CPUBuffer::release() {
    delete this;
}

void CPUBuffer::lock(BufferAccessType) {}

void CPUBuffer::unlock() {}

void CPUBuffer::zero() {
    if (data_ != nullptr) {
        std::memset(data_, 0, static_cast<std::size_t>(getStride()) * static_cast<std::size_t>(getHeight()));
    }
}

std::unique_ptr<Buffer> CPUBuffer::clone() const {
    return std::make_unique<CPUBuffer>(*this);
}

void CPUBuffer::assign(const Buffer& other) {
    if (const auto* buffer = dynamic_cast<const CPUBuffer*>(&other)) {
        *this = *buffer;
    } else if (const auto* view = dynamic_cast<const CPUBufferView*>(&other)) {
        *this = *view;
    } else if (const auto* span = dynamic_cast<const CPUBufferSpan*>(&other)) {
        *this = *span;
    } else {
        throw std::invalid_argument("Input Buffer type is not supported");
    }
}

bool CPUBuffer::isSameType(const Buffer& other) const {
    return dynamic_cast<const CPUBuffer*>(&other) != nullptr;
}

void CPUBuffer::cleanup() noexcept {
    owned_.reset();
    data_ = nullptr;
    setWidth(0);
    setHeight(0);
    setPixelType(PixelType::undefined);
    setStride(0);
}

bool CPUBuffer::attach(void* data, int stride, int width, int height, PixelType pixelType) noexcept {
    owned_.reset();
    data_ = static_cast<std::uint8_t*>(data);
    readOnly_ = false;
    setWidth(width);
    setHeight(height);
    setStride(stride);
    setPixelType(pixelType);
    updateTimeStamp();
    return true;
}

bool CPUBuffer::attach(const void* data, int stride, int width, int height, PixelType pixelType) noexcept {
    // The memory is only read through the read-only accessors; the mark makes writable access warn.
    attach(const_cast<void*>(data), stride, width, height, pixelType);
    readOnly_ = true;
    return true;
}

bool CPUBuffer::attach(cv::Mat& matrix) {
    return attach(static_cast<void*>(matrix.data), static_cast<int>(matrix.step[0]), matrix.cols, matrix.rows,
                  getBufferTypeFromOCV(matrix.type()));
}

void CPUBuffer::detach() noexcept {
    cleanup();
    readOnly_ = false;
    updateTimeStamp();
}

CPUBuffer::operator CPUBufferView() const noexcept {
    CPUBufferView view(data_, getStride(), getWidth(), getHeight(), getPixelType());
    view.setColorSpace(getColorSpace());
    view.setFrameId(getFrameId());
    return view;
}

CPUBuffer::operator CPUBufferSpan() {
    CPUBufferSpan span(getData(), getStride(), getWidth(), getHeight(), getPixelType());
    span.setColorSpace(getColorSpace());
    span.setFrameId(getFrameId());
    return span;
}

CPUBufferView CPUBuffer::subarea(int x, int y, int width, int height) const {
    return detail::subareaOf<CPUBufferView>(*this, static_cast<const std::uint8_t*>(data_), x, y, width,
                                            height);
}

CPUBufferSpan CPUBuffer::subarea(int x, int y, int width, int height) {
    detail::checkSubarea(*this, x, y, width, height);
    warnIfReadOnly();
    return detail::subareaOf<CPUBufferSpan>(*this, data_, x, y, width, height);
}

}  // namespace morva::filterChain
