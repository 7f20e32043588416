#pragma once
// Host pixel memory: 16-byte aligned blocks and the row copy every host transfer uses.

#include <cstddef>
#include <cstdint>

#include <filter_chain/enums.h>
#include <morva/lazy_future.h>

namespace morva::filterChain {

class Buffer;

namespace detail {

// size bytes aligned to 16, or null when the allocation fails (nothing thrown or logged). The alignment
// argument is not consulted. Release with cacheAlignedFree, which accepts null.
void* cacheAlignedMalloc(std::size_t size, int alignment) noexcept;
void cacheAlignedFree(void* memory) noexcept;

// rows rows: one block when the pitches are equal, else min(srcStride, dstStride) bytes per row, each side
// advancing by its own pitch.
void copyRows(const std::uint8_t* src, int srcStride, std::uint8_t* dst, int dstStride, int rows) noexcept;

// Throws std::out_of_range "Subview must be smaller than its parent" unless the rectangle lies inside.
void checkSubarea(const Buffer& parent, int x, int y, int width, int height);

// Pixel (x, y) of an image whose first pixel is at data.
template <typename Byte, typename Image>
Byte* pixelAt(Byte* data, const Image& image, int x, int y) noexcept {
    return data + static_cast<std::ptrdiff_t>(y) * image.getStride() +
           static_cast<std::ptrdiff_t>(x) * image.getBytesPerPixel();
}

// A view or span of the rectangle of the parent whose first pixel is at data: the parent's stride, pixel
// type, colour space and frame index, a new time stamp. Inline and without virtual calls: sub-areas are
// taken per row block in hot loops.
template <typename Area, typename Byte, typename Parent>
Area subareaOf(const Parent& parent, Byte* data, int x, int y, int width, int height) {
    checkSubarea(parent, x, y, width, height);
    Area area(pixelAt(data, parent, x, y), parent.getStride(), width, height, parent.getPixelType());
    area.setColorSpace(parent.getColorSpace());
    area.setFrameIndex(parent.getFrameIndex());
    return area;
}

}  // namespace detail

// A block for width x height pixels: the stride is width x bytes per pixel, rounded up to strideAlignment
// when alignStride is set. Null (stride untouched) for a size or pixel type without bytes, or when the size
// does not fit or the allocation fails.
std::uint8_t* cacheAlignedMalloc(int width, int height, PixelType pixelType, int& stride, bool alignStride,
                                 int memoryAlignment, int strideAlignment) noexcept;

// The row copy on a new thread once the future is started; width is not used. The caller keeps both sides
// alive and unchanged until the future completes.
LazyFuture<void> copyDataAsync(const std::uint8_t* src, int srcStride, std::uint8_t* dst, int dstStride,
                               int width, int height);

}  // namespace morva::filterChain
