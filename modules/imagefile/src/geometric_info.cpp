// Geometry record of pixel blocks: fresh records, byte order, size checks and the blank pixel.

#include <imagefile/geometric_info.h>

#include <morva/endian.h>

#include <cstddef>
#include <cstring>
#include <utility>

namespace VEXO {

GEOMETRIC_INFO_T MakeGeometricInfo(std::uint16_t width, std::uint16_t height, std::uint16_t pixelSize) {
    GEOMETRIC_INFO_T info{};
    info.pixelSize = pixelSize;
    info.imageWidth = width;
    info.imageHeight = height;
    // An empty image has no valid column or row; the unsigned fields then wrap as the record always did.
    info.lastValidX = static_cast<std::uint16_t>(width - 1);
    info.lastValidY = static_cast<std::uint16_t>(height - 1);
    return info;
}

bool IsForeignByteOrder(const void* record) {
    std::uint16_t first = 0;
    std::memcpy(&first, record, sizeof(first));
    // A pixelSize of 0 reads the same either way: host order, so that it is never swapped again at every
    // read.
    return (first & 0xFF) == 0 && (first >> 8) != 0;
}

void SwapGeometricInfo(GEOMETRIC_INFO_T& info) {
    unsigned char bytes[kGeometricInfoSize];
    std::memcpy(bytes, &info, sizeof(bytes));
    for (std::size_t offset = 0; offset < sizeof(bytes); offset += 2) {
        if (offset == offsetof(GEOMETRIC_INFO_T, stripeFields)) {
            continue;  // stripeFields and fraction are single bytes
        }
        std::swap(bytes[offset], bytes[offset + 1]);
    }
    std::memcpy(&info, bytes, sizeof(bytes));
}

RESULT ReadGeometricInfo(const void* block, std::uint64_t size, GEOMETRIC_INFO_T& info, bool* swapped) {
    if (block == nullptr || size < kGeometricInfoSize) {
        return ERR_BAD_DATA;
    }
    std::memcpy(&info, block, kGeometricInfoSize);
    const bool foreign = IsForeignByteOrder(block);
    if (foreign) {
        SwapGeometricInfo(info);
    }
    if (swapped != nullptr) {
        *swapped = foreign;
    }
    return RES_OK;
}

namespace {

// Pixels of 0 bytes would let a block of 32 bytes claim 65535 x 65535 pixels for every loop to walk.
bool HasPixelsWithoutBytes(const GEOMETRIC_INFO_T& info) {
    return info.pixelSize == 0 && info.imageWidth != 0 && info.imageHeight != 0;
}

}  // namespace

RESULT CheckPixelBlock(const GEOMETRIC_INFO_T& info, std::uint64_t blockBytes) {
    return PixelBlockBytes(info) == blockBytes && !HasPixelsWithoutBytes(info) ? RES_OK : ERR_BAD_DATA;
}

RESULT CheckPixelBlockAtLeast(const GEOMETRIC_INFO_T& info, std::uint64_t blockBytes) {
    return blockBytes >= PixelBlockBytes(info) && !HasPixelsWithoutBytes(info) ? RES_OK : ERR_BAD_DATA;
}

void SwapSamples16(void* samples, std::uint64_t count) {
    morva::filesystem::swapEndianInPlace(samples, 2, count);
}

void SwapSamples32(void* samples, std::uint64_t count) {
    morva::filesystem::swapEndianInPlace(samples, 4, count);
}

RESULT PixelBlockToHostOrder(void* block, std::uint64_t size, PixelSwap pixels, bool* swapped) {
    if (swapped != nullptr) {
        *swapped = false;
    }
    GEOMETRIC_INFO_T info{};
    bool foreign = false;
    if (const RESULT result = ReadGeometricInfo(block, size, info, &foreign); Failed(result)) {
        return result;
    }
    if (const RESULT result = CheckPixelBlock(info, size); Failed(result)) {
        return result;
    }
    if (!foreign) {
        return RES_OK;
    }
    auto* bytes = static_cast<unsigned char*>(block);
    std::memcpy(bytes, &info, kGeometricInfoSize);
    const std::uint64_t samples = std::uint64_t{info.imageWidth} * info.imageHeight;
    if (pixels != PixelSwap::none && info.pixelSize == 2) {
        SwapSamples16(bytes + kGeometricInfoSize, samples);
    } else if (pixels == PixelSwap::float32 && info.pixelSize == 4) {
        SwapSamples32(bytes + kGeometricInfoSize, samples);
    }
    if (swapped != nullptr) {
        *swapped = true;
    }
    return RES_OK;
}

}  // namespace VEXO

VEXO::RESULT GetBlankPixel(COLOR_SPACE_T colorSpace, void* destination, unsigned short pixelSize) {
    if (destination == nullptr || pixelSize == 0) {
        return VEXO::ERR_BAD_PARAMETER;
    }
    if (pixelSize > 4) {
        return VEXO::ERR_UNSUPPORTED_TYPE;
    }
    auto* out = static_cast<unsigned char*>(destination);
    switch (colorSpace) {
        case COLOR_SPACE_YCBCR601:
        case COLOR_SPACE_YCBCR_JFIF:
            if (pixelSize == 1) {
                out[0] = 0x80;
            } else if (pixelSize == 2) {
                const std::uint16_t mid = 0x8000;
                std::memcpy(out, &mid, sizeof(mid));
            } else if (pixelSize == 3) {
                out[0] = 0x00;
                out[1] = 0x80;
                out[2] = 0x80;
            } else {
                return VEXO::ERR_UNSUPPORTED;
            }
            return VEXO::RES_OK;
        case COLOR_SPACE_RGB:
            if (pixelSize == 4) {
                return VEXO::ERR_UNSUPPORTED;
            }
            std::memset(out, 0, pixelSize);
            return VEXO::RES_OK;
        case COLOR_SPACE_HSV:
            if (pixelSize != 3) {
                return VEXO::ERR_UNSUPPORTED;
            }
            std::memset(out, 0, pixelSize);
            return VEXO::RES_OK;
        case COLOR_SPACE_RGBA:
            if (pixelSize != 4) {
                return VEXO::ERR_UNSUPPORTED;
            }
            std::memset(out, 0, pixelSize);
            return VEXO::RES_OK;
        case COLOR_SPACE_UNDEFINED:
            return VEXO::ERR_UNSUPPORTED;
    }
    return VEXO::RES_OK;
}
