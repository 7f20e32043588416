#include <filter_chain/cpu_buffer_view.h>

#include <cstring>
#include <stdexcept>
#include <system_error>

#include <opencv2/core.hpp>

#include <filter_chain/cpu_buffer.h>
#include <filter_chain/host_memory.h>
#include <morva/format.h>
#include <morva/log.h>
#include <morva/transform.h>

namespace morva::filterChain {
namespace {

[[noreturn]] void invalidOperation() {
    throw std::logic_error("Invalid operation");
}

}  // namespace

CPUBufferView::CPUBufferView() noexcept : Buffer(DeviceType::cpu) {
    updateTimeStamp();
}

CPUBufferView::CPUBufferView(const std::uint8_t* data, int stride, int width, int height,
                             PixelType pixelType) noexcept
    : Buffer(DeviceType::cpu, width, height, pixelType), data_(data) {
    setStride(stride);
    updateTimeStamp();
}

CPUBufferView::CPUBufferView(const cv::Mat& matrix)
    : CPUBufferView(matrix.data, static_cast<int>(matrix.step[0]), matrix.cols, matrix.rows,
                    getBufferTypeFromOCV(matrix.type())) {}

CPUBufferView::~CPUBufferView() = default;

Result<void> CPUBufferView::create(int, int, PixelType, EnumFlags<Flag>) {
    invalidOperation();
}

Result<void> CPUBufferView::upload(const std::uint8_t*, int, int, int, PixelType) {
    invalidOperation();
}

LazyFuture<void> CPUBufferView::uploadAsync(const std::uint8_t*, int, int, int, PixelType, AsyncParameters) {
    invalidOperation();
}

Result<void> CPUBufferView::upload(const std::uint8_t*, int, int, int, int, int, int, int, PixelType) {
    invalidOperation();
}

LazyFuture<void> CPUBufferView::uploadAsync(const std::uint8_t*, int, int, int, int, int, int, int, PixelType,
                                            AsyncParameters) {
    invalidOperation();
}

Result<void> CPUBufferView::download(std::uint8_t* data, int stride, int, int) const {
    detail::copyRows(data_, getStride(), data, stride, getHeight());
    return {};
}

LazyFuture<void> CPUBufferView::downloadAsync(std::uint8_t* data, int stride, int, int,
                                              AsyncParameters) const {
    return copyDataAsync(data_, getStride(), data, stride, getWidth(), getHeight());
}

const std::uint8_t* CPUBufferView::getData(bool) const {
    return data_;
}

std::uint8_t* CPUBufferView::getData(bool) {
    return nullptr;
}

const std::uint8_t* CPUBufferView::getData(int x, int y, bool) const {
    return detail::pixelAt(data_, *this, x, y);
}

std::uint8_t* CPUBufferView::getData(int, int, bool) {
    return nullptr;
}

void CPUBufferView::release() {}

void CPUBufferView::lock(BufferAccessType) {}

void CPUBufferView::unlock() {}

void CPUBufferView::zero() {}

std::unique_ptr<Buffer> CPUBufferView::clone() const {
    return std::make_unique<CPUBuffer>(*this);
}

void CPUBufferView::assign(const Buffer&) {}

bool CPUBufferView::isSameType(const Buffer& other) const {
    return dynamic_cast<const CPUBufferView*>(&other) != nullptr;
}

CPUBufferView CPUBufferView::subarea(int x, int y, int width, int height) const {
    return detail::subareaOf<CPUBufferView>(*this, data_, x, y, width, height);
}

CPUBufferSpan::CPUBufferSpan() noexcept : Buffer(DeviceType::cpu) {
    updateTimeStamp();
}

CPUBufferSpan::CPUBufferSpan(std::uint8_t* data, int stride, int width, int height,
                             PixelType pixelType) noexcept
    : Buffer(DeviceType::cpu, width, height, pixelType), data_(data) {
    setStride(stride);
    updateTimeStamp();
}

CPUBufferSpan::~CPUBufferSpan() = default;

Result<void> CPUBufferSpan::create(int, int, PixelType, EnumFlags<Flag>) {
    invalidOperation();
}

bool CPUBufferSpan::matches(int width, int height, PixelType pixelType) const {
    if (width == getWidth() && height == getHeight() && pixelType == getPixelType()) {
        return true;
    }
    MORVA_LOG_ERROR(
        "CPUBufferSpan requires exact match in width({} [{}]), height({} [{}]) and pixel type({} [{}])",
        getWidth(), width, getHeight(), height, toOstreamString(getPixelType()), toOstreamString(pixelType));
    return false;
}

Result<void> CPUBufferSpan::upload(const std::uint8_t* data, int stride, int width, int height,
                                   PixelType pixelType) {
    if (!matches(width, height, pixelType) || data == nullptr || data_ == nullptr) {
        return std::make_error_code(std::errc::invalid_argument);
    }
    detail::copyRows(data, stride, data_, getStride(), getHeight());
    updateTimeStamp();
    return {};
}

LazyFuture<void> CPUBufferSpan::uploadAsync(const std::uint8_t* data, int stride, int width, int height,
                                            PixelType pixelType, AsyncParameters) {
    if (!matches(width, height, pixelType) || data == nullptr || data_ == nullptr) {
        return LazyFuture<void>::justError(std::make_error_code(std::errc::invalid_argument));
    }
    return transform(copyDataAsync(data, stride, data_, getStride(), width, height),
                     [this] { updateTimeStamp(); });
}

Result<void> CPUBufferSpan::upload(const std::uint8_t*, int, int, int, int, int, int, int, PixelType) {
    invalidOperation();
}

LazyFuture<void> CPUBufferSpan::uploadAsync(const std::uint8_t*, int, int, int, int, int, int, int, PixelType,
                                            AsyncParameters) {
    invalidOperation();
}

Result<void> CPUBufferSpan::download(std::uint8_t* data, int stride, int, int) const {
    detail::copyRows(data_, getStride(), data, stride, getHeight());
    return {};
}

LazyFuture<void> CPUBufferSpan::downloadAsync(std::uint8_t* data, int stride, int, int,
                                              AsyncParameters) const {
    return copyDataAsync(data_, getStride(), data, stride, getWidth(), getHeight());
}

const std::uint8_t* CPUBufferSpan::getData(bool) const {
    return data_;
}

std::uint8_t* CPUBufferSpan::getData(bool) {
    return data_;
}

const std::uint8_t* CPUBufferSpan::getData(int x, int y, bool) const {
    return detail::pixelAt(data_, *this, x, y);
}

std::uint8_t* CPUBufferSpan::getData(int x, int y, bool) {
    return detail::pixelAt(data_, *this, x, y);
}

std::uint8_t* CPUBufferSpan::getDataMutable(bool) const noexcept {
    return data_;
}

std::uint8_t* CPUBufferSpan::getDataMutable(int x, int y, bool) const noexcept {
    return detail::pixelAt(data_, *this, x, y);
}

void CPUBufferSpan::release() {}

void CPUBufferSpan::lock(BufferAccessType) {}

void CPUBufferSpan::unlock() {}

void CPUBufferSpan::zero() {
    if (data_ != nullptr) {
        std::memset(data_, 0, static_cast<std::size_t>(getStride()) * static_cast<std::size_t>(getHeight()));
    }
}

std::unique_ptr<Buffer> CPUBufferSpan::clone() const {
    return std::make_unique<CPUBuffer>(*this);
}

void CPUBufferSpan::assign(const Buffer&) {}

bool CPUBufferSpan::isSameType(const Buffer& other) const {
    return dynamic_cast<const CPUBufferSpan*>(&other) != nullptr;
}

CPUBufferSpan::operator CPUBufferView() const noexcept {
    CPUBufferView view(data_, getStride(), getWidth(), getHeight(), getPixelType());
    view.setColorSpace(getColorSpace());
    view.setFrameId(getFrameId());
    return view;
}

CPUBufferSpan CPUBufferSpan::subarea(int x, int y, int width, int height) const {
    return detail::subareaOf<CPUBufferSpan>(*this, data_, x, y, width, height);
}

}  // namespace morva::filterChain
