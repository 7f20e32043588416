#include <imagefile/measurement/m_polyline_geometry.h>

#include <algorithm>
#include <cmath>
#include <numbers>

#include <imagefile/measurement/m_area.h>
#include <imagefile/measurement/measure_func.h>
#include <imagefile/system_image/basic_image_data.h>
#include <imagefile/system_image/distance_info_data.h>
#include <imagefile/system_image/distance_info_source.h>
#include <imagefile/system_image/system_image_container.h>

namespace VEXO {

std::uint64_t PolylinePixelCount(std::span<const MF_POLYPT_FUNC_DEF_DATA_T> points) {
    std::uint64_t count = 0;
    for (std::size_t i = 1; i < points.size(); ++i) {
        count += SegmentPixels(points[i - 1].x, points[i - 1].y, points[i].x, points[i].y);
    }
    return count;
}

RESULT CheckPolylinePoints(std::span<const MF_POLYPT_FUNC_DEF_DATA_T> points, const CVexoRect& frame) {
    if (points.size() < 2 || points.size() > kMaxPolylinePoints) {
        return ERR_BAD_DATA;
    }
    for (const MF_POLYPT_FUNC_DEF_DATA_T& p : points) {
        if (!frame.Contains(p.x, p.y)) {
            return ERR_BAD_DATA;
        }
    }
    return PolylinePixelCount(points) > kMaxPolylinePixels ? ERR_BAD_DATA : RES_OK;
}

CVexoRect PolylineBounds(std::span<const MF_POLYPT_FUNC_DEF_DATA_T> points) {
    int left = 0x7fff;
    int top = 0x7fff;
    int right = -0x7fff;
    int bottom = -0x7fff;
    for (const MF_POLYPT_FUNC_DEF_DATA_T& p : points) {
        left = std::min<int>(left, p.x);
        top = std::min<int>(top, p.y);
        right = std::max<int>(right, p.x);
        bottom = std::max<int>(bottom, p.y);
    }
    CVexoRect rect;
    rect.Set(left, top, right, bottom);
    return rect;
}

void ProfileWalk::Visit(int x, int y) {
    const bool inFrame = frame.Contains(x, y);
    const std::size_t offset =
        inFrame ? static_cast<std::size_t>(y - frame.top) * static_cast<std::size_t>(frame.Width()) +
                      static_cast<std::size_t>(x - frame.left)
                : 0;
    if (mask != nullptr && inFrame && mask[offset] == 0) {
        return;
    }
    std::uint16_t value = 0;
    if (pixels != nullptr && readable.Contains(x, y)) {
        value = pixels[offset];
    } else {
        inImage = false;
    }
    if (index < profile.size()) {
        profile[index] = value;
    }
    if (value != 0) {
        const bool first = !table->Counted();
        const std::uint16_t oldMin = table->Min();
        const std::uint16_t oldMax = table->Max();
        table->Count(value, x, y);
        if (first || value > oldMax) {
            maxIndex = index;
        }
        if (first || value < oldMin) {
            minIndex = index;
        }
    }
    ++index;
}

LinePitch ComputeLinePitch(const CMeasureFunc& func, const CBasicImageData* image) {
    LinePitch out;
    CSystemImageContainer* container = func.GetContainer();
    if (image == nullptr || container == nullptr) {
        return out;
    }
    const float distance = (func.GetLocalParamMask() & MFLOP_DISTANCE) != 0
                               ? func.GetLocalDistance()
                               : image->GetObjectParameters()->objectDistance;
    const auto* info = dynamic_cast<const CDistanceInfoData*>(
        container->GetSystemImagePart(func.GetImageType(), SYSIMG_DISTANCE_INFO_DATA));
    bool active = false;
    const auto* source =
        info != nullptr ? dynamic_cast<const CDISourceScalar*>(info->GetDISource(DI_SOURCE_SCALAR, 1, active))
                        : nullptr;
    if (source == nullptr || !active || !(distance > 0.0f)) {
        return out;
    }
    float sourceDistance = -1.0f;
    std::int16_t sx = 0;
    std::int16_t sy = 0;
    source->GetDistance(sourceDistance, sx, sy);
    std::uint16_t valid = 0;
    source->GetValid(valid);
    float fov = 0.0f;
    int fovPixels = 0;
    CMArea::GetFOVAndFOVPixels(image, fov, fovPixels);
    if (!(fov > 0.0f) || fovPixels <= 0) {
        return out;
    }
    const float half = fov * 0.5f;
    out.pitch = 2.0 * std::tan(static_cast<double>(half) * std::numbers::pi / 180.0) *
                static_cast<double>(distance) / fovPixels;
    out.confirmed = distance != sourceDistance || valid != 0;
    return out;
}

}  // namespace VEXO
