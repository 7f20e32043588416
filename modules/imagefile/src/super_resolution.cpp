// Super-resolution frame sets: the first frame, checked against the bytes held, up-scaled into a new block.

#include <imagefile/super_resolution.h>

#include <cmath>
#include <cstring>
#include <limits>

#include <imagefile/pixel_transform.h>
#include <vexo/resource_value.h>

namespace VEXO {
namespace {

// The scaled side as a record can hold it, or 0 when the factor gives none.
std::uint32_t ScaledSide(std::uint16_t side, double factor) {
    const double scaled = static_cast<double>(side) * factor;
    if (!(scaled >= 1.0) || scaled >= 65536.0) {
        return 0;
    }
    return static_cast<std::uint32_t>(scaled);
}

}  // namespace

RESULT CSuperResolution::Create(GEOMETRIC_INFO_T** frames, const std::uint64_t* frameBytes,
                                unsigned int count, double factor, GEOMETRIC_INFO_T** result,
                                RESULT_T& state) {
    if (frames == nullptr || frameBytes == nullptr || count == 0 || frames[0] == nullptr) {
        return ERR_BAD_DATA;
    }
    if (result == nullptr) {
        return ERR_BAD_PARAMETER;
    }
    *result = nullptr;
    GEOMETRIC_INFO_T info{};
    if (frameBytes[0] < kGeometricInfoSize) {
        return ERR_BAD_DATA;
    }
    std::memcpy(&info, frames[0], kGeometricInfoSize);
    const std::uint64_t claimed = PixelBlockBytes(info);
    if (frameBytes[0] < claimed || claimed > std::numeric_limits<unsigned>::max()) {
        return ERR_BAD_DATA;
    }
    const std::uint32_t newWidth = ScaledSide(info.imageWidth, factor);
    const std::uint32_t newHeight = ScaledSide(info.imageHeight, factor);
    if (newWidth == 0 || newHeight == 0) {
        return ERR_BAD_PARAMETER;
    }

    const CResourceValue first(reinterpret_cast<const char*>(frames[0]), static_cast<unsigned>(claimed),
                               CResourceValue::COPY_REFERENCE, CResourceValue::HINT_NONE, 0);
    CResourceValue combined(CResourceValue::RES_VAL_TRANSPARENT);
    const RESULT rescaled =
        RescaleImage(first, newWidth, newHeight, combined, nullptr, nullptr, nullptr, COLOR_SPACE_YCBCR601);
    if (Failed(rescaled)) {
        return rescaled;
    }
    char* bytes = nullptr;
    unsigned size = 0;
    unsigned revision = 0;
    if (!Failed(combined.GetTransparent(&bytes, size, revision, CResourceValue::COPY_REFERENCE)) &&
        bytes != nullptr) {
        combined.ReinterpretCopyType(CResourceValue::COPY_REFERENCE);  // the caller owns the block now
        *result = reinterpret_cast<GEOMETRIC_INFO_T*>(bytes);
    }
    state = 0;
    return RES_OK;
}

}  // namespace VEXO
