#include <filter_chain/host_memory.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <stdexcept>

#include <filter_chain/buffer.h>

#include "async_transfer.h"

namespace morva::filterChain {
namespace detail {

void* cacheAlignedMalloc(std::size_t size, int) noexcept {
    void* memory = nullptr;
    if (posix_memalign(&memory, 16, size) != 0) {
        return nullptr;
    }
    return memory;
}

void cacheAlignedFree(void* memory) noexcept {
    std::free(memory);
}

void copyRows(const std::uint8_t* src, int srcStride, std::uint8_t* dst, int dstStride, int rows) noexcept {
    if (rows <= 0 || src == dst) {
        return;
    }
    if (srcStride == dstStride) {
        std::memcpy(dst, src, static_cast<std::size_t>(srcStride) * static_cast<std::size_t>(rows));
        return;
    }
    const std::size_t row = static_cast<std::size_t>(std::min(srcStride, dstStride));
    for (int y = 0; y < rows; ++y) {
        std::memcpy(dst + static_cast<std::ptrdiff_t>(y) * dstStride,
                    src + static_cast<std::ptrdiff_t>(y) * srcStride, row);
    }
}

void checkSubarea(const Buffer& parent, int x, int y, int width, int height) {
    if (x < 0 || y < 0 || width < 0 || height < 0 || std::int64_t{x} + width > parent.getWidth() ||
        std::int64_t{y} + height > parent.getHeight()) {
        throw std::out_of_range("Subview must be smaller than its parent");
    }
}

}  // namespace detail

std::uint8_t* cacheAlignedMalloc(int width, int height, PixelType pixelType, int& stride, bool alignStride,
                                 int memoryAlignment, int strideAlignment) noexcept {
    const int bytesPerPixel = Buffer::getBytesPerPixel(pixelType);
    if (width <= 0 || height <= 0 || bytesPerPixel <= 0) {
        return nullptr;
    }
    // Computed wide so that no size wraps; a stride that does not fit an int is refused.
    const std::int64_t row = std::int64_t{width} * bytesPerPixel;
    const std::int64_t alignedRow =
        alignStride ? (row + strideAlignment - 1) & -std::int64_t{strideAlignment} : row;
    if (alignedRow > std::numeric_limits<int>::max()) {
        return nullptr;
    }
    stride = static_cast<int>(alignedRow);
    return static_cast<std::uint8_t*>(detail::cacheAlignedMalloc(
        static_cast<std::size_t>(alignedRow) * static_cast<std::size_t>(height), memoryAlignment));
}

LazyFuture<void> copyDataAsync(const std::uint8_t* src, int srcStride, std::uint8_t* dst, int dstStride, int,
                               int height) {
    return detail::runOnNewThread([src, srcStride, dst, dstStride, height] {
        detail::copyRows(src, srcStride, dst, dstStride, height);
    });
}

}  // namespace morva::filterChain
