// SysImg super-resolution update: the IR image replaced by an enlarged, shifted and turned result, with the
// fusion area, the visual alignment and the measurement shapes moved along. The fusion and JPEG metadata
// records come from the file, so every value read from them and every value written back to a 16-bit field
// is checked first; only a complete plan changes the image.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <limits>
#include <numbers>
#include <optional>
#include <tuple>
#include <utility>
#include <vector>

#include <imagefile/measurement/m_box.h>
#include <imagefile/measurement/m_ellipse.h>
#include <imagefile/measurement/m_line.h>
#include <imagefile/measurement/m_spot.h>
#include <imagefile/measurement/measure_data.h>
#include <imagefile/system_image/basic_image_data.h>
#include <imagefile/system_image/jpeg_meta_data.h>
#include <imagefile/system_image/system_image.h>

#include "sysimg_pixels.h"

namespace morva::formats::alpha {

namespace {

constexpr unsigned kShapeIds = 8;

// A whole number a field of type T holds, truncated toward zero; nothing for NaN, infinities and values
// outside T.
template <typename T>
std::optional<T> truncTo(double value) {
    if (!std::isfinite(value)) {
        return std::nullopt;
    }
    const double whole = std::trunc(value);
    if (whole < static_cast<double>(std::numeric_limits<T>::min()) ||
        whole > static_cast<double>(std::numeric_limits<T>::max())) {
        return std::nullopt;
    }
    return static_cast<T>(whole);
}

std::error_code notFound() {
    return make_error_code(VEXO::ERR_NOT_FOUND);
}

std::error_code badData() {
    return make_error_code(VEXO::ERR_BAD_DATA);
}

// The new values, all checked, and the moves of the shapes; applying them cannot fail.
struct PlenixPlan {
    std::uint16_t firstFusionX = 0;
    std::uint16_t lastFusionX = 0;
    std::uint16_t firstFusionY = 0;
    std::uint16_t lastFusionY = 0;
    std::int16_t xpanVal = 0;
    std::int16_t ypanVal = 0;
    float rotateDeg = 0.0f;
    std::vector<std::function<void()>> moves;
};

struct PlenixInput {
    int width = 0;
    int height = 0;
    int offsetX = 0;
    int offsetY = 0;
    double angle = 0.0;
    double scale = 0.0;
};

// The fusion area and visual alignment after the update; ERR_BAD_DATA for a divisor of 0 or not finite and
// for any result its field cannot hold.
std::error_code planFusion(const FUSION_DATA_T& fusion, const JPEG_META_DATA_T& meta, const PlenixInput& in,
                           PlenixPlan& plan) {
    const double divisor = meta.zoom;
    if (!std::isfinite(divisor) || divisor == 0.0) {
        return badData();
    }
    const auto area = [&](double first, double last, int offset, int size) {
        const double extent = std::min<double>(size, last + 1.0 - first);
        const auto from = truncTo<std::int64_t>((first + offset) * in.scale);
        const auto to = truncTo<std::int64_t>((first + offset + extent) * in.scale - 1.0);
        std::optional<std::pair<std::uint16_t, std::uint16_t>> result;
        if (from && to) {
            const auto begin = std::max<std::int64_t>(0, *from);
            const auto end = std::min<std::int64_t>(size - 1, *to);
            if (begin <= UINT16_MAX && end >= 0 && end <= UINT16_MAX) {
                result.emplace(static_cast<std::uint16_t>(begin), static_cast<std::uint16_t>(end));
            }
        }
        return result;
    };
    const auto x = area(fusion.firstFusionX, fusion.lastFusionX, in.offsetX, in.width);
    const auto y = area(fusion.firstFusionY, fusion.lastFusionY, in.offsetY, in.height);
    const float zoom = fusion.zoomFactor;
    const auto panX = truncTo<std::int64_t>(static_cast<double>(in.offsetX * zoom) -
                                            static_cast<double>(meta.zoomPanX) * in.scale / divisor);
    const auto panY = truncTo<std::int64_t>(static_cast<double>(in.offsetY * zoom) -
                                            static_cast<double>(meta.zoomPanY) * in.scale / divisor);
    const auto xpan =
        panX ? truncTo<std::int16_t>(static_cast<double>(fusion.xpanVal - *panX)) : std::nullopt;
    const auto ypan =
        panY ? truncTo<std::int16_t>(static_cast<double>(fusion.ypanVal - *panY)) : std::nullopt;
    const float rotate = fusion.rotateDeg - static_cast<float>(in.angle * 180.0 / std::numbers::pi);
    if (!x || !y || !xpan || !ypan || !std::isfinite(rotate)) {
        return badData();
    }
    std::tie(plan.firstFusionX, plan.lastFusionX) = *x;
    std::tie(plan.firstFusionY, plan.lastFusionY) = *y;
    plan.xpanVal = *xpan;
    plan.ypanVal = *ypan;
    plan.rotateDeg = rotate;
    return {};
}

// Every shape's new place; ERR_BAD_DATA for one that no int holds.
std::error_code planShapes(const CMeasureData& measure, const PlenixInput& in, PlenixPlan& plan) {
    const auto factor = truncTo<int>(in.scale);
    if (!factor) {
        return badData();
    }
    bool fits = true;
    const auto moved = [&](int x, int y) {
        const auto point =
            rotateTranslate(x, y, in.offsetX, in.offsetY, in.angle, static_cast<std::uint16_t>(in.width),
                            static_cast<std::uint16_t>(in.height));
        const auto px = truncTo<int>(static_cast<double>(point.x) * *factor);
        const auto py = truncTo<int>(static_cast<double>(point.y) * *factor);
        fits = fits && px && py;
        return std::pair{px.value_or(0), py.value_or(0)};
    };
    const auto scaled = [&](int size, double by) {
        const auto value = truncTo<int>(size * by);
        fits = fits && value;
        return value.value_or(0);
    };
    bool active = false;
    for (unsigned id = 1; id <= kShapeIds; ++id) {
        if (auto* spot = measure.GetMSpot(id, active)) {
            int x = 0;
            int y = 0;
            spot->GetPos(x, y);
            const auto at = moved(x, y);
            plan.moves.emplace_back([spot, at] { spot->SetPos(at.first, at.second); });
        }
        if (auto* box = measure.GetMBox(id, active)) {
            int x = 0;
            int y = 0;
            int w = 0;
            int h = 0;
            box->GetPos(x, y, w, h);
            const auto at = moved(x, y);
            const int nw = scaled(w, in.scale);
            const int nh = scaled(h, in.scale);
            plan.moves.emplace_back([box, at, nw, nh] { box->SetPos(at.first, at.second, nw, nh); });
        }
        if (auto* ellipse = measure.GetMEllipse(id, active)) {
            int x = 0;
            int y = 0;
            int rx = 0;
            int ry = 0;
            ellipse->GetPos(x, y, rx, ry);
            const auto at = moved(x, y);
            const int nrx = scaled(rx, *factor);
            const int nry = scaled(ry, *factor);
            plan.moves.emplace_back(
                [ellipse, at, nrx, nry] { ellipse->SetPos(at.first, at.second, nrx, nry); });
        }
        if (auto* line = measure.GetMLine(id, active)) {
            int x1 = 0;
            int y1 = 0;
            int x2 = 0;
            int y2 = 0;
            unsigned cursor = 0;
            line->GetPos(x1, y1, x2, y2, cursor);
            const auto from = moved(x1, y1);
            const auto to = moved(x2, y2);
            plan.moves.emplace_back(
                [line, from, to] { line->SetPos(from.first, from.second, to.first, to.second, 0); });
        }
    }
    return fits ? std::error_code{} : badData();
}

}  // namespace

std::error_code SysImg::updatePlenix(const filterChain::CPUBufferView& view, int offsetX, int offsetY,
                                     double angle, double scale) {
    // Everything is read and checked first: nothing is removed before the whole update is known to fit.
    if (getBasicImageData() == nullptr) {
        return notFound();
    }
    auto made = makeIrBlock(view, *basicPart()->GetGeometricInfo());
    if (const auto* error = std::get_if<std::error_code>(&made)) {
        return *error;
    }
    const auto& block = std::get<GeometricInfoPtr>(made);
    const auto* fusion = getFusionData();
    const auto* metaPart = getSystemImage()->GetJPEGMetaData();
    if (fusion == nullptr || metaPart == nullptr || !metaPart->IsInserted()) {
        return notFound();
    }
    if (!std::isfinite(angle) || !std::isfinite(scale) || scale <= 0.0) {
        return std::make_error_code(std::errc::invalid_argument);
    }
    const PlenixInput input{view.getWidth(), view.getHeight(), offsetX, offsetY, angle, scale};
    PlenixPlan plan;
    if (const auto error = planFusion(*fusion, *metaPart->GetJpegMetaData(), input, plan)) {
        return error;
    }
    if (const auto* measure = getMeasureData()) {
        if (const auto error = planShapes(*measure, input, plan)) {
            return error;
        }
    }

    // The new IR part replaces the old ones as it goes in; a refusal leaves them.
    if (const auto error = insertIr(irBlockIndex(*block), block.get())) {
        return error;
    }
    {
        MutexLock lock(mIrMutex);
        while (mImageBuffer->RemovePart(QVZ_TAG_SUPERRES_FRAME) == VEXO::RES_OK) {
        }
    }
    auto& record = *getFusionData();
    record.firstFusionX = plan.firstFusionX;
    record.lastFusionX = plan.lastFusionX;
    record.firstFusionY = plan.firstFusionY;
    record.lastFusionY = plan.lastFusionY;
    record.xpanVal = plan.xpanVal;
    record.ypanVal = plan.ypanVal;
    record.rotateDeg = plan.rotateDeg;
    for (const auto& move : plan.moves) {
        move();
    }
    recalcMeasure();
    return {};
}

}  // namespace morva::formats::alpha
