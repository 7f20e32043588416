#include <filter_chain/cpu_buffer_operators.h>

#include <cmath>
#include <cstdint>
#include <stdexcept>
#include <system_error>

#include <opencv2/core.hpp>

#include <filter_chain/filter_result.h>
#include <morva/log.h>

namespace morva::filterChain {
namespace {

[[noreturn]] void throwInvalidArgument() {
    throw std::system_error(std::make_error_code(std::errc::invalid_argument));
}

int openCvTypeOf(const Buffer& buffer) {
    const int type = Buffer::getOCVTypeFromBuffer(buffer.getPixelType());
    if (type < 0) {
        throwInvalidArgument();
    }
    return type;
}

// OpenCV refuses some of these with an assertion and reads out of bounds on others, so they are checked
// first.
template <typename Byte>
cv::Mat headerOver(Byte* data, const Buffer& buffer, int type) {
    const int width = buffer.getWidth();
    const int height = buffer.getHeight();
    const auto rowBytes = static_cast<std::int64_t>(width) * CV_ELEM_SIZE(type);
    const auto element = static_cast<std::uintptr_t>(CV_ELEM_SIZE1(type));
    const bool empty = width == 0 || height == 0;
    if (width < 0 || height < 0 || (!empty && data == nullptr) || buffer.getStride() < rowBytes ||
        buffer.getStride() % element != 0 || reinterpret_cast<std::uintptr_t>(data) % element != 0) {
        MORVA_LOG_ERROR("Cannot operate on {}x{} pixels of stride {}", width, height, buffer.getStride());
        throwInvalidArgument();
    }
    return cv::Mat(height, width, type, const_cast<std::uint8_t*>(data),
                   static_cast<std::size_t>(buffer.getStride()));
}

cv::Mat readHeader(const CPUBuffer& buffer, int type) {
    return headerOver(buffer.getData(true), buffer, type);
}

cv::Mat writeHeader(CPUBuffer& buffer, int type) {
    return headerOver(buffer.getData(true), buffer, type);
}

void checkSame(const CPUBuffer& a, const CPUBuffer& b) {
    if (a.getWidth() != b.getWidth() || a.getHeight() != b.getHeight() ||
        a.getPixelType() != b.getPixelType()) {
        throwInvalidArgument();
    }
}

// OpenCV reallocates a target whose size or type does not suit the operation; the result would then never
// reach the buffer.
void checkWrittenInPlace(const cv::Mat& target, const CPUBuffer& buffer) {
    if (target.data != buffer.getData()) {
        throw std::logic_error("OpenCV result left the buffer's memory");
    }
}

// op(A, R) writes into R, a header over a new buffer of a's pixel type.
template <typename Op>
CPUBuffer newResult(const CPUBuffer& a, Op op) {
    const int type = openCvTypeOf(a);
    const cv::Mat source = readHeader(a, type);
    CPUBuffer result(a.getWidth(), a.getHeight(), a.getPixelType());
    cv::Mat target = writeHeader(result, type);
    op(source, target);
    checkWrittenInPlace(target, result);
    return result;
}

// Arithmetic results are offered only in the pixel types that an OpenCV matrix converts back to, as for
// every new buffer made from a matrix; bit results take any type.
template <typename Op>
CPUBuffer arithmetic(const CPUBuffer& a, Op op) {
    if (Buffer::getBufferTypeFromOCV(openCvTypeOf(a)) == PixelType::undefined) {
        throwInvalidArgument();
    }
    return newResult(a, op);
}

// op(A, B, R) as op(A, R), once b has been found to match a.
template <typename Op>
auto withSecond(const CPUBuffer& a, const CPUBuffer& b, Op op) {
    checkSame(a, b);
    return [&b, op](const cv::Mat& source, cv::Mat& target) {
        op(source, readHeader(b, source.type()), target);
    };
}

template <typename Op>
CPUBuffer& inPlace(CPUBuffer& a, Op op) {
    const int type = openCvTypeOf(a);
    cv::Mat target = writeHeader(a, type);
    op(target);
    checkWrittenInPlace(target, a);
    return a;
}

template <typename Op>
CPUBuffer& inPlace(CPUBuffer& a, const CPUBuffer& b, Op op) {
    checkSame(a, b);
    return inPlace(a, [&](cv::Mat& target) { op(target, readHeader(b, target.type())); });
}

// The mask is written straight into a new u8c1 buffer.
CPUBuffer compare(const CPUBuffer& a, const cv::_InputArray& other, int relation) {
    const int type = openCvTypeOf(a);
    if (CV_MAT_CN(type) != 1) {
        MORVA_LOG_ERROR("Comparisons need one channel, not {}", CV_MAT_CN(type));
        throw std::system_error(make_error_code(errc::unsupportedPixelType));
    }
    const cv::Mat source = readHeader(a, type);
    CPUBuffer mask(a.getWidth(), a.getHeight(), PixelType::u8c1);
    cv::Mat target = writeHeader(mask, CV_8UC1);
    cv::compare(source, other, target, relation);
    checkWrittenInPlace(target, mask);
    return mask;
}

CPUBuffer compare(const CPUBuffer& a, const CPUBuffer& b, int relation) {
    checkSame(a, b);
    return compare(a, readHeader(b, openCvTypeOf(b)), relation);
}

cv::Scalar firstChannel(double value) {
    return cv::Scalar(value, 0, 0, 0);
}

// OpenCV narrows integer results through 32-bit integers: a value beyond them (a 16-bit unsigned product
// past 2^31, a huge number, any 32-bit sum) wraps or lands at the wrong end instead of saturating. Such
// operations run on floating-point copies and are clamped before they are narrowed.
double largestMagnitude(int depth) {
    switch (depth) {
        case CV_8U:
            return 255;
        case CV_8S:
            return 128;
        case CV_16U:
            return 65535;
        case CV_16S:
            return 32768;
        case CV_32S:
            return 2147483648.0;
        default:
            return 0;
    }
}

bool overflows(const cv::Mat& x, double reach) {
    return x.depth() <= CV_32S && !(reach < 2147483647.0);
}

template <typename Op>
void throughFloat(const cv::Mat& x, const cv::Mat* y, cv::Mat& result, Op op) {
    // Single precision holds every 16-bit result that does not saturate; 32-bit elements need doubles.
    const int wideType = CV_MAKETYPE(x.depth() == CV_32S ? CV_64F : CV_32F, x.channels());
    cv::Mat wideX;
    cv::Mat wideY;
    cv::Mat wide;
    x.convertTo(wideX, wideType);
    if (y != nullptr) {
        y->convertTo(wideY, wideType);
    }
    op(wideX, wideY, wide);
    const bool isUnsigned = x.depth() == CV_8U || x.depth() == CV_16U;
    const double magnitude = largestMagnitude(x.depth());
    const double top = isUnsigned ? magnitude : magnitude - 1;
    const double bottom = isUnsigned ? 0 : -magnitude;
    cv::min(wide, cv::Scalar::all(top), wide);
    cv::max(wide, cv::Scalar::all(bottom), wide);
    wide.convertTo(result, x.type());
}

void add(const cv::Mat& x, const cv::Mat& y, cv::Mat& result) {
    if (x.depth() == CV_32S) {
        throughFloat(x, &y, result,
                     [](const cv::Mat& wx, const cv::Mat& wy, cv::Mat& r) { cv::add(wx, wy, r); });
    } else {
        cv::add(x, y, result);
    }
}

void subtract(const cv::Mat& x, const cv::Mat& y, cv::Mat& result) {
    if (x.depth() == CV_32S) {
        throughFloat(x, &y, result,
                     [](const cv::Mat& wx, const cv::Mat& wy, cv::Mat& r) { cv::subtract(wx, wy, r); });
    } else {
        cv::subtract(x, y, result);
    }
}

// 16-bit products are exact in 32 bits: the low half is the result unless the high half is non-zero, which
// saturates it to 65535. The high half's sign after or-ing its negation spreads into that all-ones mask, so
// every step is a 16-bit lane operation (no branch, no min, no test the compilers turn into an overflow
// check they cannot vectorise). The result is x or y itself (in place) or apart from both, never shifted
// against them, so the lanes of one step never overlap.
void multiplyUnsigned16(const cv::Mat& x, const cv::Mat& y, cv::Mat& result) {
    const auto saturatedProduct = [](std::uint16_t a, std::uint16_t b) {
        const auto high = static_cast<std::uint16_t>((std::uint32_t{a} * b) >> 16);
        const auto low = static_cast<std::uint16_t>(std::uint32_t{a} * b);
        const auto nonZero = static_cast<std::int16_t>(high | static_cast<std::uint16_t>(0 - high));
        return static_cast<std::uint16_t>(low | static_cast<std::uint16_t>(nonZero >> 15));
    };
    const int count = x.cols * x.channels();
    for (int row = 0; row < x.rows; ++row) {
        const auto* a = x.ptr<std::uint16_t>(row);
        const auto* b = y.ptr<std::uint16_t>(row);
        auto* product = result.ptr<std::uint16_t>(row);
#pragma omp simd
        for (int i = 0; i < count; ++i) {
            product[i] = saturatedProduct(a[i], b[i]);
        }
    }
}

void multiply(const cv::Mat& x, const cv::Mat& y, cv::Mat& result) {
    if (x.depth() == CV_16U) {
        result.create(x.size(), x.type());
        multiplyUnsigned16(x, y, result);
    } else if (x.depth() == CV_32S) {
        throughFloat(x, &y, result,
                     [](const cv::Mat& wx, const cv::Mat& wy, cv::Mat& r) { cv::multiply(wx, wy, r, 1.0); });
    } else {
        cv::multiply(x, y, result, 1.0);
    }
}

// x + s, or with negate s - x.
void addNumber(const cv::Mat& x, double s, bool negate, cv::Mat& result) {
    const auto run = [s, negate](const cv::Mat& source, cv::Mat& target) {
        if (negate) {
            cv::subtract(firstChannel(s), source, target);
        } else {
            cv::add(source, firstChannel(s), target);
        }
    };
    if (overflows(x, std::abs(s) + largestMagnitude(x.depth()))) {
        throughFloat(x, nullptr, result, [&](const cv::Mat& wx, const cv::Mat&, cv::Mat& r) { run(wx, r); });
    } else {
        run(x, result);
    }
}

void scale(const cv::Mat& x, double factor, cv::Mat& result) {
    if (overflows(x, std::abs(factor) * largestMagnitude(x.depth()))) {
        throughFloat(x, nullptr, result, [factor](const cv::Mat& wx, const cv::Mat&, cv::Mat& r) {
            wx.convertTo(r, -1, factor);
        });
    } else {
        x.convertTo(result, -1, factor);
    }
}

// s / x; integer elements of 0 give 0.
void reciprocal(double s, const cv::Mat& x, cv::Mat& result) {
    if (!overflows(x, std::abs(s))) {
        cv::divide(s, x, result);
        return;
    }
    cv::Mat zeros;
    cv::compare(x.reshape(1), 0, zeros, cv::CMP_EQ);
    throughFloat(x, nullptr, result,
                 [s](const cv::Mat& wx, const cv::Mat&, cv::Mat& r) { cv::divide(s, wx, r); });
    cv::Mat flat = result.reshape(1);
    flat.setTo(0, zeros);
}

}  // namespace

CPUBuffer operator+(const CPUBuffer& a, const CPUBuffer& b) {
    return arithmetic(a,
                      withSecond(a, b, [](const cv::Mat& x, const cv::Mat& y, cv::Mat& r) { add(x, y, r); }));
}

CPUBuffer operator+(const CPUBuffer& a, double s) {
    return arithmetic(a, [s](const cv::Mat& x, cv::Mat& r) { addNumber(x, s, false, r); });
}

CPUBuffer operator+(double s, const CPUBuffer& a) {
    return a + s;
}

CPUBuffer operator-(const CPUBuffer& a, const CPUBuffer& b) {
    return arithmetic(
        a, withSecond(a, b, [](const cv::Mat& x, const cv::Mat& y, cv::Mat& r) { subtract(x, y, r); }));
}

CPUBuffer operator-(const CPUBuffer& a, double s) {
    return arithmetic(a, [s](const cv::Mat& x, cv::Mat& r) { addNumber(x, -s, false, r); });
}

CPUBuffer operator-(double s, const CPUBuffer& a) {
    return arithmetic(a, [s](const cv::Mat& x, cv::Mat& r) { addNumber(x, s, true, r); });
}

CPUBuffer operator*(const CPUBuffer& a, const CPUBuffer& b) {
    return arithmetic(
        a, withSecond(a, b, [](const cv::Mat& x, const cv::Mat& y, cv::Mat& r) { multiply(x, y, r); }));
}

CPUBuffer operator*(const CPUBuffer& a, double s) {
    return arithmetic(a, [s](const cv::Mat& x, cv::Mat& r) { scale(x, s, r); });
}

CPUBuffer operator*(double s, const CPUBuffer& a) {
    return a * s;
}

CPUBuffer operator/(const CPUBuffer& a, const CPUBuffer& b) {
    return arithmetic(
        a, withSecond(a, b, [](const cv::Mat& x, const cv::Mat& y, cv::Mat& r) { cv::divide(x, y, r); }));
}

CPUBuffer operator/(const CPUBuffer& a, double s) {
    return arithmetic(a, [s](const cv::Mat& x, cv::Mat& r) { scale(x, 1.0 / s, r); });
}

CPUBuffer operator/(double s, const CPUBuffer& a) {
    return arithmetic(a, [s](const cv::Mat& x, cv::Mat& r) { reciprocal(s, x, r); });
}

CPUBuffer& operator+=(CPUBuffer& a, const CPUBuffer& b) {
    return inPlace(a, b, [](cv::Mat& x, const cv::Mat& y) { add(x, y, x); });
}

CPUBuffer& operator+=(CPUBuffer& a, const double& s) {
    return inPlace(a, [s](cv::Mat& x) { addNumber(x, s, false, x); });
}

CPUBuffer& operator-=(CPUBuffer& a, const CPUBuffer& b) {
    return inPlace(a, b, [](cv::Mat& x, const cv::Mat& y) { subtract(x, y, x); });
}

CPUBuffer& operator-=(CPUBuffer& a, const double& s) {
    return inPlace(a, [s](cv::Mat& x) { addNumber(x, -s, false, x); });
}

CPUBuffer& operator*=(CPUBuffer& a, const CPUBuffer& b) {
    return inPlace(a, b, [](cv::Mat& x, const cv::Mat& y) { multiply(x, y, x); });
}

CPUBuffer& operator*=(CPUBuffer& a, const double& s) {
    return inPlace(a, [s](cv::Mat& x) { scale(x, s, x); });
}

CPUBuffer& operator/=(CPUBuffer& a, const CPUBuffer& b) {
    return inPlace(a, b, [](cv::Mat& x, const cv::Mat& y) { cv::divide(x, y, x, 1.0, -1); });
}

CPUBuffer& operator/=(CPUBuffer& a, const double& s) {
    return inPlace(a, [s](cv::Mat& x) { scale(x, 1.0 / s, x); });
}

CPUBuffer operator==(const CPUBuffer& a, const CPUBuffer& b) {
    return compare(a, b, cv::CMP_EQ);
}

CPUBuffer operator==(const CPUBuffer& a, double s) {
    return compare(a, s, cv::CMP_EQ);
}

CPUBuffer operator==(double s, const CPUBuffer& a) {
    return compare(a, s, cv::CMP_EQ);
}

CPUBuffer operator!=(const CPUBuffer& a, const CPUBuffer& b) {
    return compare(a, b, cv::CMP_NE);
}

CPUBuffer operator!=(const CPUBuffer& a, double s) {
    return compare(a, s, cv::CMP_NE);
}

CPUBuffer operator!=(double s, const CPUBuffer& a) {
    return compare(a, s, cv::CMP_NE);
}

CPUBuffer operator&(const CPUBuffer& a, const CPUBuffer& b) {
    return newResult(a, withSecond(a, b, [](const cv::Mat& x, const cv::Mat& y, cv::Mat& r) {
                         cv::bitwise_and(x, y, r);
                     }));
}

CPUBuffer operator&(const CPUBuffer& a, unsigned char v) {
    return newResult(a, [v](const cv::Mat& x, cv::Mat& r) { cv::bitwise_and(x, firstChannel(v), r); });
}

CPUBuffer operator&(unsigned char v, const CPUBuffer& a) {
    return a & v;
}

CPUBuffer operator|(const CPUBuffer& a, const CPUBuffer& b) {
    return newResult(
        a, withSecond(a, b, [](const cv::Mat& x, const cv::Mat& y, cv::Mat& r) { cv::bitwise_or(x, y, r); }));
}

CPUBuffer operator|(const CPUBuffer& a, unsigned char v) {
    return newResult(a, [v](const cv::Mat& x, cv::Mat& r) { cv::bitwise_or(x, firstChannel(v), r); });
}

CPUBuffer operator|(unsigned char v, const CPUBuffer& a) {
    return a | v;
}

CPUBuffer operator^(const CPUBuffer& a, const CPUBuffer& b) {
    return newResult(a, withSecond(a, b, [](const cv::Mat& x, const cv::Mat& y, cv::Mat& r) {
                         cv::bitwise_xor(x, y, r);
                     }));
}

CPUBuffer operator^(const CPUBuffer& a, unsigned char v) {
    return newResult(a, [v](const cv::Mat& x, cv::Mat& r) { cv::bitwise_xor(x, firstChannel(v), r); });
}

CPUBuffer operator^(unsigned char v, const CPUBuffer& a) {
    return a ^ v;
}

CPUBuffer operator~(const CPUBuffer& a) {
    return newResult(a, [](const cv::Mat& x, cv::Mat& r) { cv::bitwise_not(x, r); });
}

}  // namespace morva::filterChain
