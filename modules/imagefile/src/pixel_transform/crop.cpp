// Cropping pixel blocks (zoom and pan): a centred window, shifted by whole pixels or by a fraction of the
// size.

#include <cstring>

#include <imagefile/pixel_transform.h>

#include "block_io.h"

namespace {

using VEXO::RESULT;

// The source read of both forms: its own code, or ERR_BAD_DATA when it holds less than its record says.
RESULT ReadCroppable(const VEXO::CResourceValue& source, VEXO::pixel_block::SourceBlock& block) {
    if (const RESULT result = VEXO::pixel_block::ReadSource(source, block); VEXO::Failed(result)) {
        return result;
    }
    return VEXO::CheckPixelBlockAtLeast(block.info, block.size);
}

}  // namespace

RESULT CropImage(const VEXO::CResourceValue& source, double zoomX, double zoomY, int panX, int panY,
                 VEXO::CResourceValue& destination) {
    if (zoomX == 1.0 && zoomY == 1.0) {
        return RES_CROP_NOTHING_TO_DO;
    }
    if (!(zoomX >= 1.0) || !(zoomY >= 1.0)) {  // NaN refused with the small zooms
        return VEXO::ERR_UNSUPPORTED;
    }
    VEXO::pixel_block::SourceBlock block;
    if (const RESULT result = ReadCroppable(source, block); VEXO::Failed(result)) {
        return result;
    }
    const GEOMETRIC_INFO_T& info = block.info;
    const long oldW = info.imageWidth;
    const long oldH = info.imageHeight;
    const auto newW = static_cast<long>(static_cast<double>(oldW) / zoomX);
    const auto newH = static_cast<long>(static_cast<double>(oldH) / zoomY);
    const long x0 = (oldW - newW) / 2 + panX;
    const long y0 = (oldH - newH) / 2 + panY;
    if (newW <= 0 || newH <= 0 || x0 < 0 || y0 < 0 || x0 + newW > oldW || y0 + newH > oldH) {
        return VEXO::ERR_BAD_DATA;
    }

    const std::size_t pixelSize = info.pixelSize;
    const std::size_t rowBytes = static_cast<std::size_t>(newW) * pixelSize;
    const std::size_t sourceRowBytes = static_cast<std::size_t>(oldW) * pixelSize;
    VEXO::pixel_block::OutputBlock output;
    if (const RESULT result = output.Prepare(
            destination, rowBytes * static_cast<std::uint64_t>(newH) + VEXO::kGeometricInfoSize, block);
        VEXO::Failed(result)) {
        return result;
    }
    const unsigned char* in = block.Pixels() + static_cast<std::size_t>(y0) * sourceRowBytes +
                              static_cast<std::size_t>(x0) * pixelSize;
    unsigned char* out = output.Pixels();
    for (long y = 0; y < newH; ++y, in += sourceRowBytes, out += rowBytes) {
        std::memcpy(out, in, rowBytes);
    }

    GEOMETRIC_INFO_T outInfo = info;
    outInfo.imageWidth = static_cast<std::uint16_t>(newW);
    outInfo.imageHeight = static_cast<std::uint16_t>(newH);
    outInfo.firstValidX = 0;
    outInfo.lastValidX = static_cast<std::uint16_t>(newW - 1);
    outInfo.firstValidY = 0;
    outInfo.lastValidY = static_cast<std::uint16_t>(newH - 1);
    return output.Commit(outInfo, block.revision);
}

RESULT CropImage(const VEXO::CResourceValue& source, double zoomX, double zoomY, double panFractionX,
                 double panFractionY, VEXO::CResourceValue& destination) {
    const auto inRange = [](double fraction) { return fraction >= -0.5 && fraction <= 0.5; };
    if (!inRange(panFractionX) || !inRange(panFractionY)) {
        return VEXO::ERR_UNSUPPORTED;
    }
    VEXO::pixel_block::SourceBlock block;
    if (const RESULT result = VEXO::pixel_block::ReadSource(source, block); VEXO::Failed(result)) {
        return result;
    }
    // Within +-0.5 of a 16-bit size the products fit an int; the cast truncates toward zero.
    const auto panX = static_cast<int>(block.info.imageWidth * panFractionX);
    const auto panY = static_cast<int>(block.info.imageHeight * panFractionY);
    return CropImage(source, zoomX, zoomY, panX, panY, destination);
}

RESULT CropImage(const VEXO::CResourceValue& source, double zoom, int panX, int panY,
                 VEXO::CResourceValue& destination) {
    return CropImage(source, zoom, zoom, panX, panY, destination);
}
