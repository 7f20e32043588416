#include <filter_chain/buffer.h>

#include <bit>
#include <cstddef>
#include <iterator>
#include <stdexcept>
#include <system_error>

#include <opencv2/core.hpp>

#include <filter_chain/cpu_buffer.h>
#include <filter_chain/cpu_buffer_view.h>
#include <filter_chain/filter_result.h>
#include <morva/log.h>
#include <morva/transform.h>

#include "async_transfer.h"

namespace morva::filterChain {
namespace {

struct PixelTypeInfo {
    PixelType pixelType;
    int bytesPerPixel;
    int openCvType;
    bool fromOpenCv;  // whether the OpenCV type maps back to this pixel type
};

constexpr PixelTypeInfo kPixelTypes[] = {
    {PixelType::u16c1, 2, CV_16UC1, true},  {PixelType::u16c2, 4, CV_16UC2, true},
    {PixelType::u8c1, 1, CV_8UC1, true},    {PixelType::u8c2, 2, CV_8UC2, false},
    {PixelType::u8c3, 3, CV_8UC3, true},    {PixelType::u8c4, 4, CV_8UC4, true},
    {PixelType::f32c1, 4, CV_32FC1, true},  {PixelType::f32c2, 8, CV_32FC2, true},
    {PixelType::f32c3, 12, CV_32FC3, true}, {PixelType::f32c4, 16, CV_32FC4, true},
    {PixelType::s16c1, 2, CV_16SC1, false}, {PixelType::s32c1, 4, CV_32SC1, false},
    {PixelType::f16c1, 2, CV_16FC1, false}, {PixelType::f64c1, 8, CV_64FC1, false},
};

// Each pixel type is one bit, and the table lists them in bit order, so a look-up is one index.
constexpr bool inBitOrder() {
    for (std::size_t i = 0; i < std::size(kPixelTypes); ++i) {
        if (static_cast<unsigned>(kPixelTypes[i].pixelType) != 1u << i) {
            return false;
        }
    }
    return true;
}
static_assert(inBitOrder());

const PixelTypeInfo* infoOf(PixelType pixelType) noexcept {
    const auto bits = static_cast<unsigned>(pixelType);
    if (bits == 0 || (bits & (bits - 1)) != 0) {  // not one bit
        return nullptr;
    }
    const auto index = static_cast<std::size_t>(std::countr_zero(bits));
    return index < std::size(kPixelTypes) ? &kPixelTypes[index] : nullptr;
}

[[noreturn]] void throwInvalid(const char* text) {
    MORVA_LOG_ERROR("{}", text);
    throw std::invalid_argument(text);
}

void checkSpan(std::size_t length, int stride, int width, int height) {
    if (stride < 0 || width < 0 || height < 0) {
        throwInvalid("Dimensions must not be negative");
    }
    if (static_cast<std::int64_t>(length) < std::int64_t{stride} * height) {
        throwInvalid("Span size must be at least stride * height");
    }
}

std::error_code invalidArgument() noexcept {
    return std::make_error_code(std::errc::invalid_argument);
}

}  // namespace

Buffer::Buffer(DeviceType deviceType) noexcept : deviceType_(deviceType) {}

Buffer::Buffer(DeviceType deviceType, int width, int height, PixelType pixelType, EnumFlags<Flag>) noexcept
    : width_(width), height_(height), pixelType_(pixelType), deviceType_(deviceType) {}

Buffer::~Buffer() = default;

Result<void> Buffer::uploadAndUnpackYuv420(ColorSpaceType, const std::uint8_t*, int, const std::uint8_t*, int,
                                           const std::uint8_t*, int, int, int) {
    return errc::notImplemented;
}

LazyFuture<void> Buffer::uploadAndUnpackYuv420Async(ColorSpaceType, const std::uint8_t*, int,
                                                    const std::uint8_t*, int, const std::uint8_t*, int, int,
                                                    int, AsyncParameters) {
    return LazyFuture<void>::justError(make_error_code(errc::notImplemented));
}

Result<void> Buffer::upload(const cv::UMat& matrix) {
    const cv::Mat host = matrix.getMat(cv::ACCESS_READ);
    return upload(host);
}

LazyFuture<void> Buffer::uploadAsync(const cv::UMat& matrix, AsyncParameters) {
    // The copy shares the matrix's memory, so it lives as long as the transfer needs it.
    return detail::runOnNewThread([this, held = matrix]() -> Result<void> {
        const cv::Mat host = held.getMat(cv::ACCESS_READ);
        return upload(host);
    });
}

Result<void> Buffer::download(cv::UMat& matrix) const {
    const int type = getOCVTypeFromBuffer(pixelType_);
    if (type < 0) {
        return invalidArgument();
    }
    matrix.create(height_, width_, type);
    return std::make_error_code(std::errc::operation_not_supported);
}

LazyFuture<void> Buffer::downloadAsync(cv::UMat& matrix, AsyncParameters) const {
    return LazyFuture<void>::justResult(Buffer::download(matrix));
}

void Buffer::setBufferType(std::uint64_t bufferType) {
    bufferType_ = bufferType;
}

std::uint64_t Buffer::getBufferType() const {
    return bufferType_;
}

int Buffer::calculateStride(int width, int bytesPerPixel, int alignment) {
    return alignSize(width * bytesPerPixel, alignment);
}

Result<void> Buffer::upload(Bytes data, int stride, int width, int height, PixelType pixelType) {
    checkSpan(data.size(), stride, width, height);
    return upload(data.data(), stride, width, height, pixelType);
}

LazyFuture<void> Buffer::uploadAsync(Bytes data, int stride, int width, int height, PixelType pixelType,
                                     AsyncParameters parameters) {
    checkSpan(data.size(), stride, width, height);
    return uploadAsync(data.data(), stride, width, height, pixelType, parameters);
}

Result<void> Buffer::download(WritableBytes data, int stride, int width, int height) const {
    checkSpan(data.size(), stride, width, height);
    return download(data.data(), stride, width, height);
}

LazyFuture<void> Buffer::downloadAsync(WritableBytes data, int stride, int width, int height,
                                       AsyncParameters parameters) const {
    checkSpan(data.size(), stride, width, height);
    return downloadAsync(data.data(), stride, width, height, parameters);
}

Result<void> Buffer::upload(const cv::Mat& matrix) {
    const PixelType pixelType = getBufferTypeFromOCV(matrix.type());
    if (pixelType == PixelType::undefined) {
        return invalidArgument();
    }
    return upload(matrix.data, static_cast<int>(matrix.step[0]), matrix.cols, matrix.rows, pixelType);
}

LazyFuture<void> Buffer::uploadAsync(const cv::Mat& matrix, AsyncParameters parameters) {
    const PixelType pixelType = getBufferTypeFromOCV(matrix.type());
    if (pixelType == PixelType::undefined) {
        return LazyFuture<void>::justError(invalidArgument());
    }
    // The header copy keeps counted matrix memory alive until the transfer has ended.
    return transform(uploadAsync(matrix.data, static_cast<int>(matrix.step[0]), matrix.cols, matrix.rows,
                                 pixelType, parameters),
                     [held = matrix] {});
}

Result<void> Buffer::download(cv::Mat& matrix) const {
    const int type = getOCVTypeFromBuffer(pixelType_);
    if (type < 0) {
        return invalidArgument();
    }
    matrix.create(height_, width_, type);
    return download(matrix.data, static_cast<int>(matrix.step[0]), matrix.cols, matrix.rows);
}

LazyFuture<void> Buffer::downloadAsync(cv::Mat& matrix, AsyncParameters parameters) const {
    const int type = getOCVTypeFromBuffer(pixelType_);
    if (type < 0) {
        return LazyFuture<void>::justError(invalidArgument());
    }
    matrix.create(height_, width_, type);
    return transform(
        downloadAsync(matrix.data, static_cast<int>(matrix.step[0]), matrix.cols, matrix.rows, parameters),
        [held = matrix] {});
}

Result<void> Buffer::upload(const CPUBufferView& view) {
    Result<void> result =
        upload(view.getData(), view.getStride(), view.getWidth(), view.getHeight(), view.getPixelType());
    colorSpace_ = view.getColorSpace();
    return result;
}

LazyFuture<void> Buffer::uploadAsync(const CPUBufferView& view, AsyncParameters parameters) {
    colorSpace_ = view.getColorSpace();
    return uploadAsync(view.getData(), view.getStride(), view.getWidth(), view.getHeight(),
                       view.getPixelType(), parameters);
}

Result<void> Buffer::download(CPUBufferSpan span) const {
    return download(span.getData(), span.getStride(), span.getWidth(), span.getHeight());
}

LazyFuture<void> Buffer::downloadAsync(CPUBufferSpan span, AsyncParameters parameters) const {
    return downloadAsync(span.getData(), span.getStride(), span.getWidth(), span.getHeight(), parameters);
}

Result<void> Buffer::download(CPUBuffer& target) const {
    if (Result<void> created = target.create(width_, height_, pixelType_); !created) {
        return created;
    }
    if (Result<void> copied =
            download(target.getData(), target.getStride(), target.getWidth(), target.getHeight());
        !copied) {
        return copied;
    }
    target.updateTimeStamp();
    target.setColorSpace(colorSpace_);
    return {};
}

LazyFuture<void> Buffer::downloadAsync(CPUBuffer& target, AsyncParameters parameters) const {
    if (Result<void> created = target.create(width_, height_, pixelType_); !created) {
        return LazyFuture<void>::justError(created.error());
    }
    return transform(downloadAsync(target.getData(), target.getStride(), target.getWidth(),
                                   target.getHeight(), parameters),
                     [target = &target, colorSpace = colorSpace_] {
                         target->updateTimeStamp();
                         target->setColorSpace(colorSpace);
                     });
}

int Buffer::alignSize(int size, int alignment) noexcept {
    return (size + alignment - 1) & -alignment;
}

int Buffer::getBytesPerPixel(PixelType pixelType) noexcept {
    const PixelTypeInfo* info = infoOf(pixelType);
    return info != nullptr ? info->bytesPerPixel : 0;
}

int Buffer::getOCVTypeFromBuffer(PixelType pixelType) {
    if (pixelType == PixelType::undefined) {
        MORVA_LOG_ERROR("Undefined PixelType");
        return -1;
    }
    const PixelTypeInfo* info = infoOf(pixelType);
    if (info == nullptr) {
        MORVA_LOG_ERROR("Unsupported Buffer type");
        return -1;
    }
    return info->openCvType;
}

PixelType Buffer::getBufferTypeFromOCV(int openCvType) {
    for (const PixelTypeInfo& info : kPixelTypes) {
        if (info.fromOpenCv && info.openCvType == openCvType) {
            return info.pixelType;
        }
    }
    MORVA_LOG_ERROR("Unsupported OpenCV type");
    return PixelType::undefined;
}

}  // namespace morva::filterChain
