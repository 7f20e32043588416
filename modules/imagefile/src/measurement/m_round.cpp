#include "m_round.h"

#include <cmath>
#include <limits>
#include <numbers>

#include <imagefile/measurement/m_area.h>
#include <imagefile/system_image/basic_image_data.h>
#include <imagefile/system_image/distance_info_data.h>
#include <imagefile/system_image/system_image_container.h>
#include <vexo/opened_node.h>
#include <vexo/resource_path.h>
#include <vexo/server_resource.h>

#include "m_mirror.h"

using VEXO::CVexoRect;
using VEXO::RESULT;

namespace round_shape {

namespace {

// Pixel addresses take 16-bit coordinates.
constexpr std::int64_t kMaxCoord = std::numeric_limits<std::uint16_t>::max();

RESULT Keep(RESULT placed) {
    return placed == VEXO::ERR_NO_CHANGE ? VEXO::RES_OK : placed;
}

}  // namespace

CVexoRect Bounds(const Geometry& g) {
    CVexoRect rect;
    rect.Set(g.x - g.rx, g.y - g.ry, g.x + g.rx, g.y + g.ry);
    return rect;
}

bool Fits(std::int64_t x, std::int64_t y, std::int64_t rx, std::int64_t ry, int width, int height) {
    return rx >= 0 && ry >= 0 && x - rx >= 0 && y - ry >= 0 && x + rx <= std::int64_t{width} - 1 &&
           y + ry <= std::int64_t{height} - 1;
}

RESULT Place(Geometry& current, const Geometry& g, const CVexoRect& frame) {
    if (frame.IsEmpty() || !Fits(g.x, g.y, g.rx, g.ry, frame.Width(), frame.Height())) {
        return VEXO::ERR_OUT_OF_RANGE;
    }
    if (g == current) {
        return VEXO::ERR_NO_CHANGE;
    }
    current = g;
    return VEXO::RES_OK;
}

RESULT Rescale(Geometry& current, double factor, int dx, int dy) {
    const auto scale = [factor](int c, int d) {
        const double v = std::trunc(c * factor) + d;
        // Anything beyond a pixel address is refused below.
        return std::isfinite(v) && std::fabs(v) <= kMaxCoord + 1 ? static_cast<std::int64_t>(v) : -1;
    };
    const std::int64_t x = scale(current.x, dx);
    const std::int64_t y = scale(current.y, dy);
    const std::int64_t rx = scale(current.rx, 0);
    const std::int64_t ry = scale(current.ry, 0);
    if (!Fits(x, y, rx, ry, kMaxCoord + 1, kMaxCoord + 1)) {
        return VEXO::ERR_OUT_OF_RANGE;
    }
    current = {static_cast<int>(x), static_cast<int>(y), static_cast<int>(rx), static_cast<int>(ry)};
    return VEXO::RES_OK;
}

RESULT Rotate(Geometry& current, int angle, const CVexoRect& frame, bool swapRadii) {
    Geometry g = current;
    if (angle == 90) {
        g.x = frame.bottom - current.y;
        g.y = current.x;
    } else if (angle == -90) {
        g.x = current.y;
        g.y = frame.right - current.x;
    } else {
        return VEXO::ERR_UNSUPPORTED;
    }
    if (swapRadii) {
        g.rx = current.ry;
        g.ry = current.rx;
    }
    // The record turns its frame after its functions: the shape lands in the turned frame.
    return Keep(Place(current, g, CVexoRect(frame.Height(), frame.Width())));
}

RESULT Flip(Geometry& current, int flip, const CVexoRect& frame) {
    if (flip < 1 || flip > 3) {
        return VEXO::ERR_UNSUPPORTED;
    }
    Geometry g = current;
    if ((flip & 1) != 0) {
        g.x = frame.right - current.x;
    }
    if ((flip & 2) != 0) {
        g.y = frame.bottom - current.y;
    }
    return Keep(Place(current, g, frame));
}

RESULT Crop(Geometry& current, const CVexoRect& crop) {
    if (!crop.Contains(Bounds(current))) {
        return VEXO::ERR_BAD_OFFSET;
    }
    Geometry g = current;
    g.x -= crop.left;
    g.y -= crop.top;
    const RESULT placed = Place(current, g, CVexoRect(crop.Width(), crop.Height()));
    return placed == VEXO::ERR_OUT_OF_RANGE ? VEXO::ERR_BAD_OFFSET : VEXO::RES_OK;
}

bool ReadMirror(CMeasureFunc& func, const VEXO::CResourcePath& prefix, const char* const* names,
                unsigned count, int* values) {
    VEXO::OpenedNode mirror;
    if (!OpenMirror(func, prefix, mirror)) {
        return false;
    }
    ReadIntChildren(mirror.get(), std::span(names, count), std::span(values, count));
    ReadPrioRes(mirror.get(), func);
    return true;
}

bool PixelSize(const CMeasureFunc& func, const CBasicImageData* image, double& size, bool& confirmed) {
    if (image == nullptr || func.GetContainer() == nullptr) {
        return false;
    }
    const float distance = (func.GetLocalParamMask() & MFLOP_DISTANCE) != 0
                               ? func.GetLocalDistance()
                               : image->GetObjectParameters()->objectDistance;
    const auto* part = dynamic_cast<const CDistanceInfoData*>(
        func.GetContainer()->GetSystemImagePart(func.GetImageType(), SYSIMG_DISTANCE_INFO_DATA));
    bool active = false;
    const auto* source =
        part != nullptr ? dynamic_cast<const CDISourceScalar*>(part->GetDISource(DI_SOURCE_SCALAR, 1, active))
                        : nullptr;
    if (source == nullptr || !active || !(distance > 0.0f)) {
        return false;
    }
    float scalar = -1.0f;
    std::int16_t sx = 0;
    std::int16_t sy = 0;
    source->GetDistance(scalar, sx, sy);
    std::uint16_t valid = 0;
    source->GetValid(valid);
    float fov = 0.0f;
    int pixels = 0;
    CMArea::GetFOVAndFOVPixels(image, fov, pixels);
    if (!(fov > 0.0f) || pixels <= 0) {
        return false;
    }
    const float half = fov * 0.5f;
    size = 2.0 * std::tan(half * std::numbers::pi / 180.0) * distance / pixels;
    confirmed = !(distance == scalar && valid == 0);
    return true;
}

}  // namespace round_shape
