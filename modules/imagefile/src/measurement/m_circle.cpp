#include <imagefile/measurement/m_circle.h>

#include <algorithm>
#include <array>
#include <numbers>

#include <imagefile/measurement/m_func_nodes.h>
#include <imagefile/system_image/system_image_container.h>

#include "m_round.h"

using VEXO::CVexoRect;
using VEXO::RESULT;

namespace {

constexpr auto kResultNodes = [] {
    std::array<CMArea::AreaNode, CMArea::StatisticsSet().size() + 3> names{};
    std::ranges::copy(CMArea::StatisticsSet(), names.begin());
    names[names.size() - 3] = CMArea::kDimArea;
    names[names.size() - 2] = CMArea::kDimRadius;
    names[names.size() - 1] = CMArea::kDimValid;
    return names;
}();

}  // namespace

std::atomic<std::uint16_t> CMCircle::sAllowedCalcMask{VEXO::CMAreaStats::kValidCalcMask};

bool CMCircle::SetAllowedCalcMask(std::uint16_t mask) {
    const auto masked = static_cast<std::uint16_t>(mask & VEXO::CMAreaStats::kValidCalcMask);
    return sAllowedCalcMask.exchange(masked) != masked;
}

CMCircle::CMCircle() {
    InitFunc(MFUNC_CIRCLE, nullptr, nullptr, SYSIMG_TYPE_FIRST, nullptr, 0);
}

CMCircle::CMCircle(VEXO::CServerResource* parent, CSystemImageContainer* container, SYSIMG_TYPE_T imageType,
                   IMeasureRecord* record, unsigned id, int x, int y, int radius,
                   const CBasicImageData* image) {
    VEXO::CServerResource* node = parent;
    InitFunc(MFUNC_CIRCLE, &node, container, imageType, record, id);
    mDefault = {x, y, radius, radius};
    if (node != nullptr) {
        const MFuncNodeRef ref{MFUNC_CIRCLE, id, record, container, imageType};
        const CVexoRect valid =
            container != nullptr ? ValidArea(container->GetBasicImageData(imageType)) : CVexoRect{};
        AddMCircleCoordNodes(node, ref, false, valid);
        AddMFuncDefNodes(node, ref, kShapeDefNodeNames, std::size(kShapeDefNodeNames));
        if (!IsEmbedded()) {
            AddMFuncControlNodes(node, ref);
            AddAreaNodes(node, kResultNodes, PlainNodes::kSysimg);
            AddMFuncRectNodes(node, ref);
        }
    } else if (GetNode() != nullptr) {
        BindAreaNodes(GetNode());
    }
    SetDefault(image);
}

RESULT CMCircle::SetPos(int x, int y, int radius) {
    const int r = radius == kKeep ? mGeom.rx : radius;
    return round_shape::Place(mGeom, {x == kKeep ? mGeom.x : x, y == kKeep ? mGeom.y : y, r, r}, FrameRect());
}

RESULT CMCircle::GetPos(int& x, int& y, int& radius) const {
    x = mGeom.x;
    y = mGeom.y;
    radius = mGeom.rx;
    return VEXO::RES_OK;
}

RESULT CMCircle::SetRescaleFactor(double factor, int dx, int dy) {
    return round_shape::Rescale(mGeom, factor, dx, dy);
}

RESULT CMCircle::SetCrop(const CVexoRect& crop) {
    return round_shape::Crop(mGeom, crop);
}

RESULT CMCircle::SetRotate(int angle) {
    return round_shape::Rotate(mGeom, angle, FrameRect(), false);
}

RESULT CMCircle::SetFlip(int flip) {
    return round_shape::Flip(mGeom, flip, FrameRect());
}

int CMCircle::PreCalc(CBasicImageData* image, VEXO::CMeasureConv* conv, const unsigned short* pixels,
                      const CMarkerBaseList* functions) {
    // A circle reports over the pixels it finds inside the image, never as lying outside it.
    BeginEval(true);
    const CVexoRect readable = ReadableRect(image);
    const int cx = mGeom.x;
    const int cy = mGeom.y;
    if (pixels == nullptr || mGeom.rx <= 0 || readable.IsEmpty()) {
        return 2;
    }
    VEXO::CAreaFreqTable& table = VEXO::CAreaFreqTable::ForThisThread();
    const CVexoRect frame = FrameRect();
    round_shape::CountRows(table, pixels, frame, UsableGrid(frame), [&](auto&& visit) {
        WalkRows(mGeom.rx, [&](int dy, int half) {
            int left = cx - half;
            int right = cx + half;
            if (!round_shape::ClipSpan(left, right, readable)) {
                return;
            }
            if (dy == 0) {
                if (readable.top <= cy && cy <= readable.bottom) {
                    visit(cy, left, right);
                }
                return;
            }
            for (const int row : {cy + dy, cy - dy}) {
                if (readable.top < row && row < readable.bottom) {
                    visit(row, left, right);
                }
            }
        });
    });
    EvalWalk(table, conv, functions);
    if ((GetCalcMask() & (1u << MFR_DIM)) != 0) {
        Dimensions(image);
    }
    return 2;
}

void CMCircle::Dimensions(const CBasicImageData* image) {
    VEXO::MAreaResults& res = mStats.Results();
    res.dimFlags = 0;
    res.dimArea = -1.0;
    res.dimRadius = -1.0;
    double size = 0.0;
    bool confirmed = false;
    if (!round_shape::PixelSize(*this, image, size, confirmed)) {
        return;
    }
    res.dimRadius = size * mGeom.rx;
    res.dimArea = res.dimRadius * res.dimRadius * std::numbers::pi;
    res.dimFlags = confirmed ? 3 : 1;
}

RESULT CMCircle::GetMinCalcRect(CVexoRect& rect) const {
    rect = round_shape::Bounds(mGeom);
    return VEXO::RES_OK;
}

RESULT CMCircle::SetDefault(const CBasicImageData* image) {
    CMeasureFunc::SetDefault(image);
    // The default goes through the frame check too; a refused one leaves the circle where it was.
    round_shape::Place(mGeom, mDefault, FrameRect());
    SetAreaDefaults(DefaultCalcMask());
    return VEXO::RES_OK;
}

RESULT CMCircle::SyncContent(const VEXO::CResourcePath& prefix) {
    if (GetNode() == nullptr) {
        return VEXO::RES_OK;
    }
    const char* const names[] = {"x", "y", "radius"};
    int pos[] = {mGeom.x, mGeom.y, mGeom.rx};
    if (round_shape::ReadMirror(*this, prefix, names, std::size(names), pos)) {
        // A file's geometry goes through the same checks as SetPos: outside the frame keeps the old one.
        SetPos(pos[0], pos[1], pos[2]);
    }
    return CMeasureFunc::SyncContent(prefix);
}

void CMCircle::CopyContent(const CMarkerBase* other) {
    const auto& circle = dynamic_cast<const CMCircle&>(*other);
    CopyArea(circle);
    std::ranges::copy(circle.mAreaNodes, mAreaNodes);
    mGeom = circle.mGeom;
}

std::unique_ptr<CMarkerBase> CMCircle::AllocCopy() const {
    auto copy = std::make_unique<CMCircle>();
    copy->mDefault = mDefault;
    copy->CopyContent(this);
    return copy;
}
