#pragma once
// Reading the pixel blocks a colouriser is given: every block comes from a file or a caller, so its header is
// brought to host order (by the geometry field table) and its length checked before a pixel is read.

#include <cstdint>
#include <cstring>

#include <imagefile/geometric_info.h>
#include <imagefile/records/basic_image_data.h>
#include <imagefile/records/endian_swap_struct.h>
#include <vexo/result_codes.h>

namespace VEXO::colorizer {

// A checked block: host-order header, its pixels and whether they are stored in the other byte order.
struct ImageView {
    GEOMETRIC_INFO_T info{};
    const std::uint8_t* pixels = nullptr;
    bool swapped = false;
};

// ERR_BAD_DATA for a missing block, a length other than width x height x pixelSize + 32, or a pixel size
// other than the one the reader expects (0: any).
inline RESULT ReadImage(const void* block, std::uint64_t length, unsigned pixelSize, ImageView& view) {
    if (block == nullptr || length < kGeometricInfoSize) {
        return ERR_BAD_DATA;
    }
    std::memcpy(&view.info, block, kGeometricInfoSize);
    view.swapped = IsForeignByteOrder(block);
    if (view.swapped) {
        EndianSwapStruct(reinterpret_cast<unsigned char*>(&view.info), kGeometricInfoSize,
                         records::kMetaGeometricInfo);
    }
    if ((pixelSize != 0 && view.info.pixelSize != pixelSize) ||
        CheckPixelBlock(view.info, length) != RES_OK) {
        return ERR_BAD_DATA;
    }
    view.pixels = static_cast<const std::uint8_t*>(block) + kGeometricInfoSize;
    return RES_OK;
}

inline std::uint16_t Signal(const ImageView& ir, std::size_t index) {
    std::uint16_t value;
    std::memcpy(&value, ir.pixels + 2 * index, 2);
    return ir.swapped ? static_cast<std::uint16_t>(value >> 8 | value << 8) : value;
}

}  // namespace VEXO::colorizer
