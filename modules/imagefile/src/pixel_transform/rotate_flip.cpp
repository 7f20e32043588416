// Quarter-turn rotation and flipping of complete pixel blocks. Pixels are copied whole; the copy loops are
// specialised by pixel size and the rotation walks the image in tiles so both sides stay in cache.

#include <algorithm>
#include <cstdint>
#include <cstring>

#include <imagefile/pixel_transform.h>

#include "block_io.h"

namespace {

using VEXO::RESULT;

// Reads a block that must be complete: its own code, ERR_BAD_DATA for any size but record + pixels.
RESULT ReadComplete(const VEXO::CResourceValue& source, VEXO::pixel_block::SourceBlock& block) {
    if (const RESULT result = VEXO::pixel_block::ReadSource(source, block); VEXO::Failed(result)) {
        return result;
    }
    return VEXO::CheckPixelBlock(block.info, block.size);
}

// Copies one pixel of a fixed size (0: the size given at run time, for unusual pixel sizes).
template <std::size_t Fixed>
struct PixelCopy {
    std::size_t size;
    void operator()(unsigned char* out, const unsigned char* in) const {
        if constexpr (Fixed != 0) {
            std::memcpy(out, in, Fixed);
        } else {
            std::memcpy(out, in, size);
        }
    }
};

template <typename Visit>
void ByPixelSize(std::size_t pixelSize, Visit&& visit) {
    switch (pixelSize) {
        case 1:
            return visit(PixelCopy<1>{1});
        case 2:
            return visit(PixelCopy<2>{2});
        case 3:
            return visit(PixelCopy<3>{3});
        case 4:
            return visit(PixelCopy<4>{4});
        default:
            return visit(PixelCopy<0>{pixelSize});
    }
}

constexpr std::size_t kTile = 32;

// Output (x, y) = source (y, oldH - 1 - x) when clockwise, source (oldW - 1 - y, x) otherwise.
template <typename Copy>
void RotateQuarter(const unsigned char* in, std::size_t oldW, std::size_t oldH, unsigned char* out,
                   bool clockwise, Copy copy) {
    const std::size_t pixel = copy.size;
    const std::size_t newW = oldH;
    const std::size_t newH = oldW;
    for (std::size_t tileY = 0; tileY < newH; tileY += kTile) {
        for (std::size_t tileX = 0; tileX < newW; tileX += kTile) {
            const std::size_t endY = std::min(tileY + kTile, newH);
            const std::size_t endX = std::min(tileX + kTile, newW);
            for (std::size_t y = tileY; y < endY; ++y) {
                const std::size_t sourceX = clockwise ? y : oldW - 1 - y;
                unsigned char* target = out + (y * newW + tileX) * pixel;
                for (std::size_t x = tileX; x < endX; ++x, target += pixel) {
                    const std::size_t sourceY = clockwise ? oldH - 1 - x : x;
                    copy(target, in + (sourceY * oldW + sourceX) * pixel);
                }
            }
        }
    }
}

template <typename Copy>
void MirrorRow(const unsigned char* in, std::size_t width, unsigned char* out, Copy copy) {
    const std::size_t pixel = copy.size;
    const unsigned char* from = in + width * pixel;
    for (std::size_t x = 0; x < width; ++x, out += pixel) {
        from -= pixel;
        copy(out, from);
    }
}

// 16 bytes reversed in pixels of 1, 2 or 4 bytes with shifts and a lane shuffle (plain SSE2 code on x86-64).
using Lanes = std::uint32_t __attribute__((vector_size(16)));
using HalfLanes = std::uint16_t __attribute__((vector_size(16)));

Lanes ReverseLanes(Lanes v) {
    return __builtin_shufflevector(v, v, 3, 2, 1, 0);
}
Lanes ReverseHalves(Lanes v) {
    return ReverseLanes((v << 16) | (v >> 16));
}
Lanes ReverseBytes(Lanes v) {
    HalfLanes halves;
    std::memcpy(&halves, &v, sizeof(v));
    halves = (halves << 8) | (halves >> 8);
    std::memcpy(&v, &halves, sizeof(v));
    return ReverseHalves(v);
}

template <std::size_t PixelSize>
void MirrorRow(const unsigned char* in, std::size_t width, unsigned char* out,
               PixelCopy<PixelSize> copy) requires(PixelSize == 1 || PixelSize == 2 || PixelSize == 4) {
    constexpr std::size_t kPerVector = sizeof(Lanes) / PixelSize;
    std::size_t x = 0;
    for (; x + kPerVector <= width; x += kPerVector) {
        Lanes v;
        std::memcpy(&v, in + (width - x - kPerVector) * PixelSize, sizeof(v));
        if constexpr (PixelSize == 1) {
            v = ReverseBytes(v);
        } else if constexpr (PixelSize == 2) {
            v = ReverseHalves(v);
        } else {
            v = ReverseLanes(v);
        }
        std::memcpy(out + x * PixelSize, &v, sizeof(v));
    }
    for (; x < width; ++x) {
        copy(out + x * PixelSize, in + (width - 1 - x) * PixelSize);
    }
}

// Type 3 (both) gives the same pixels as mirroring into a temporary copy and then reversing the rows, in one
// pass and without the copy.
template <typename Copy>
void Flip(const unsigned char* in, std::size_t width, std::size_t height, unsigned char* out, int flipType,
          Copy copy) {
    const std::size_t rowBytes = width * copy.size;
    for (std::size_t y = 0; y < height; ++y) {
        const std::size_t sourceRow = flipType == 1 ? y : height - 1 - y;
        const unsigned char* from = in + sourceRow * rowBytes;
        unsigned char* to = out + y * rowBytes;
        if (flipType == 2) {
            std::memcpy(to, from, rowBytes);
        } else {
            MirrorRow(from, width, to, copy);
        }
    }
}

void ResetValidArea(GEOMETRIC_INFO_T& info) {
    info.firstValidX = 0;
    info.lastValidX = static_cast<std::uint16_t>(info.imageWidth - 1);
    info.firstValidY = 0;
    info.lastValidY = static_cast<std::uint16_t>(info.imageHeight - 1);
}

}  // namespace

RESULT RotateImage(const VEXO::CResourceValue& source, double degrees, VEXO::CResourceValue& destination) {
    if (degrees != 90.0 && degrees != -90.0) {
        return VEXO::ERR_UNSUPPORTED;
    }
    VEXO::pixel_block::SourceBlock block;
    if (const RESULT result = ReadComplete(source, block); VEXO::Failed(result)) {
        return result;
    }
    VEXO::pixel_block::OutputBlock output;
    if (const RESULT result = output.Prepare(destination, block.size, block); VEXO::Failed(result)) {
        return result;
    }
    const GEOMETRIC_INFO_T& info = block.info;
    ByPixelSize(info.pixelSize, [&](auto copy) {
        RotateQuarter(block.Pixels(), info.imageWidth, info.imageHeight, output.Pixels(), degrees == 90.0,
                      copy);
    });
    GEOMETRIC_INFO_T outInfo = info;
    outInfo.imageWidth = info.imageHeight;
    outInfo.imageHeight = info.imageWidth;
    ResetValidArea(outInfo);
    return output.Commit(outInfo, block.revision);
}

RESULT FlipImage(const VEXO::CResourceValue& source, int flipType, VEXO::CResourceValue& destination) {
    if (flipType < 1 || flipType > 3) {
        return VEXO::ERR_UNSUPPORTED;
    }
    VEXO::pixel_block::SourceBlock block;
    if (const RESULT result = ReadComplete(source, block); VEXO::Failed(result)) {
        return result;
    }
    VEXO::pixel_block::OutputBlock output;
    if (const RESULT result = output.Prepare(destination, block.size, block); VEXO::Failed(result)) {
        return result;
    }
    const GEOMETRIC_INFO_T& info = block.info;
    ByPixelSize(info.pixelSize, [&](auto copy) {
        Flip(block.Pixels(), info.imageWidth, info.imageHeight, output.Pixels(), flipType, copy);
    });
    GEOMETRIC_INFO_T outInfo = info;
    ResetValidArea(outInfo);
    return output.Commit(outInfo, block.revision);
}
