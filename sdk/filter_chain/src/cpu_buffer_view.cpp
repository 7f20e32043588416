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
namespace detail {
namespace {

[[noreturn]] void invalidOperation() {
    throw std::logic_error("Invalid operation");
}

template <typename Byte>
constexpr bool isView = std::is_const_v<Byte>;

}  // namespace

template <typename Byte>
CPUBufferArea<Byte>::CPUBufferArea() noexcept : Buffer(DeviceType::cpu) {
    updateTimeStamp();
}

template <typename Byte>
CPUBufferArea<Byte>::CPUBufferArea(Byte* data, int stride, int width, int height,
                                   PixelType pixelType) noexcept
    : Buffer(DeviceType::cpu, width, height, pixelType), data_(data) {
    setStride(stride);
    updateTimeStamp();
}

template <typename Byte>
Result<void> CPUBufferArea<Byte>::create(int, int, PixelType, EnumFlags<Flag>) {
    invalidOperation();
}

template <typename Byte>
bool CPUBufferArea<Byte>::matches(int width, int height, PixelType pixelType) const {
    if (width == getWidth() && height == getHeight() && pixelType == getPixelType()) {
        return true;
    }
    MORVA_LOG_ERROR(
        "CPUBufferSpan requires exact match in width({} [{}]), height({} [{}]) and pixel type({} [{}])",
        getWidth(), width, getHeight(), height, toOstreamString(getPixelType()), toOstreamString(pixelType));
    return false;
}

template <typename Byte>
Result<void> CPUBufferArea<Byte>::upload(const std::uint8_t* data, int stride, int width, int height,
                                         PixelType pixelType) {
    if constexpr (isView<Byte>) {
        invalidOperation();
    } else {
        if (!matches(width, height, pixelType) || data == nullptr || data_ == nullptr) {
            return std::make_error_code(std::errc::invalid_argument);
        }
        copyRows(data, stride, data_, getStride(), getHeight());
        updateTimeStamp();
        return {};
    }
}

template <typename Byte>
LazyFuture<void> CPUBufferArea<Byte>::uploadAsync(const std::uint8_t* data, int stride, int width, int height,
                                                  PixelType pixelType, AsyncParameters) {
    if constexpr (isView<Byte>) {
        invalidOperation();
    } else {
        if (!matches(width, height, pixelType) || data == nullptr || data_ == nullptr) {
            return LazyFuture<void>::justError(std::make_error_code(std::errc::invalid_argument));
        }
        return transform(copyDataAsync(data, stride, data_, getStride(), width, height),
                         [this] { updateTimeStamp(); });
    }
}

template <typename Byte>
Result<void> CPUBufferArea<Byte>::upload(const std::uint8_t*, int, int, int, int, int, int, int, PixelType) {
    invalidOperation();
}

template <typename Byte>
LazyFuture<void> CPUBufferArea<Byte>::uploadAsync(const std::uint8_t*, int, int, int, int, int, int, int,
                                                  PixelType, AsyncParameters) {
    invalidOperation();
}

template <typename Byte>
Result<void> CPUBufferArea<Byte>::download(std::uint8_t* data, int stride, int, int) const {
    copyRows(data_, getStride(), data, stride, getHeight());
    return {};
}

template <typename Byte>
LazyFuture<void> CPUBufferArea<Byte>::downloadAsync(std::uint8_t* data, int stride, int, int,
                                                    AsyncParameters) const {
    return copyDataAsync(data_, getStride(), data, stride, getWidth(), getHeight());
}

template <typename Byte>
const std::uint8_t* CPUBufferArea<Byte>::getData(bool) const {
    return data_;
}

template <typename Byte>
std::uint8_t* CPUBufferArea<Byte>::getData(bool) {
    if constexpr (isView<Byte>) {
        return nullptr;
    } else {
        return data_;
    }
}

template <typename Byte>
const std::uint8_t* CPUBufferArea<Byte>::getData(int x, int y, bool) const {
    return pixelAt(data_, *this, x, y);
}

template <typename Byte>
std::uint8_t* CPUBufferArea<Byte>::getData(int x, int y, bool) {
    if constexpr (isView<Byte>) {
        return nullptr;
    } else {
        return pixelAt(data_, *this, x, y);
    }
}

template <typename Byte>
void CPUBufferArea<Byte>::release() {}

template <typename Byte>
void CPUBufferArea<Byte>::lock(BufferAccessType) {}

template <typename Byte>
void CPUBufferArea<Byte>::unlock() {}

template <typename Byte>
void CPUBufferArea<Byte>::zero() {
    if constexpr (!isView<Byte>) {
        if (data_ != nullptr) {
            std::memset(data_, 0,
                        static_cast<std::size_t>(getStride()) * static_cast<std::size_t>(getHeight()));
        }
    }
}

template <typename Byte>
std::unique_ptr<Buffer> CPUBufferArea<Byte>::clone() const {
    return std::make_unique<CPUBuffer>(static_cast<const Area&>(*this));
}

template <typename Byte>
void CPUBufferArea<Byte>::assign(const Buffer&) {}

template <typename Byte>
bool CPUBufferArea<Byte>::isSameType(const Buffer& other) const {
    return dynamic_cast<const Area*>(&other) != nullptr;
}

template <typename Byte>
typename CPUBufferArea<Byte>::Area CPUBufferArea<Byte>::subarea(int x, int y, int width, int height) const {
    return subareaOf<Area>(*this, data_, x, y, width, height);
}

template class CPUBufferArea<const std::uint8_t>;
template class CPUBufferArea<std::uint8_t>;

}  // namespace detail

CPUBufferView::CPUBufferView(const cv::Mat& matrix)
    : CPUBufferArea(matrix.data, static_cast<int>(matrix.step[0]), matrix.cols, matrix.rows,
                    getBufferTypeFromOCV(matrix.type())) {}

std::uint8_t* CPUBufferSpan::getDataMutable(bool) const noexcept {
    return data_;
}

std::uint8_t* CPUBufferSpan::getDataMutable(int x, int y, bool) const noexcept {
    return detail::pixelAt(data_, *this, x, y);
}

CPUBufferSpan::operator CPUBufferView() const noexcept {
    CPUBufferView view(data_, getStride(), getWidth(), getHeight(), getPixelType());
    view.setColorSpace(getColorSpace());
    view.setFrameId(getFrameId());
    return view;
}

}  // namespace morva::filterChain
