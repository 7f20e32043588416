#include <imagefile/measurement/m_ellipse.h>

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
    std::array<CMArea::AreaNode, CMArea::StatisticsSet().size() + 4> names{};
    std::ranges::copy(CMArea::StatisticsSet(), names.begin());
    names[names.size() - 4] = CMArea::kDimArea;
    names[names.size() - 3] = CMArea::kDimRadiusX;
    names[names.size() - 2] = CMArea::kDimRadiusY;
    names[names.size() - 1] = CMArea::kDimValid;
    return names;
}();

}  // namespace

std::atomic<std::uint16_t> CMEllipse::sAllowedCalcMask{VEXO::CMAreaStats::kValidCalcMask};

bool CMEllipse::SetAllowedCalcMask(std::uint16_t mask) {
    const auto masked = static_cast<std::uint16_t>(mask & VEXO::CMAreaStats::kValidCalcMask);
    return sAllowedCalcMask.exchange(masked) != masked;
}

CMEllipse::CMEllipse() {
    InitFunc(MFUNC_CIRCLE, nullptr, nullptr, SYSIMG_TYPE_FIRST, nullptr, 0);
}

CMEllipse::CMEllipse(VEXO::CServerResource* parent, CSystemImageContainer* container, SYSIMG_TYPE_T imageType,
                     IMeasureRecord* record, unsigned id, int x, int y, int radiusX, int radiusY,
                     const CBasicImageData* image) {
    VEXO::CServerResource* node = parent;
    InitFunc(MFUNC_CIRCLE, &node, container, imageType, record, id);
    mDefault = {x, y, radiusX, radiusY};
    if (node != nullptr) {
        const MFuncNodeRef ref{MFUNC_CIRCLE, id, record, container, imageType};
        const CVexoRect valid =
            container != nullptr ? ValidArea(container->GetBasicImageData(imageType)) : CVexoRect{};
        AddMCircleCoordNodes(node, ref, true, valid);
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

RESULT CMEllipse::SetPos(int x, int y, int radiusX, int radiusY) {
    const round_shape::Geometry g{x == kKeep ? mGeom.x : x, y == kKeep ? mGeom.y : y,
                                  radiusX == kKeep ? mGeom.rx : radiusX,
                                  radiusY == kKeep ? mGeom.ry : radiusY};
    return round_shape::Place(mGeom, g, FrameRect());
}

RESULT CMEllipse::GetPos(int& x, int& y, int& radiusX, int& radiusY) const {
    x = mGeom.x;
    y = mGeom.y;
    radiusX = mGeom.rx;
    radiusY = mGeom.ry;
    return VEXO::RES_OK;
}

RESULT CMEllipse::SetRescaleFactor(double factor, int dx, int dy) {
    return round_shape::Rescale(mGeom, factor, dx, dy);
}

RESULT CMEllipse::SetCrop(const CVexoRect& crop) {
    return round_shape::Crop(mGeom, crop);
}

RESULT CMEllipse::SetRotate(int angle) {
    return round_shape::Rotate(mGeom, angle, FrameRect(), true);
}

RESULT CMEllipse::SetFlip(int flip) {
    return round_shape::Flip(mGeom, flip, FrameRect());
}

int CMEllipse::PreCalc(CBasicImageData* image, VEXO::CMeasureConv* conv, const unsigned short* pixels,
                       const CMarkerBaseList* functions) {
    // An ellipse reports over the pixels it finds inside the image, never as lying outside it.
    BeginEval(true);
    const CVexoRect readable = ReadableRect(image);
    const int cx = mGeom.x;
    const int cy = mGeom.y;
    if (pixels == nullptr || mGeom.rx < 0 || mGeom.ry < 0 || readable.IsEmpty()) {
        return 2;
    }
    VEXO::CAreaFreqTable& table = VEXO::CAreaFreqTable::ForThisThread();
    const CVexoRect frame = FrameRect();
    round_shape::CountRows(table, pixels, frame, UsableGrid(frame), [&](auto&& visit) {
        WalkRows(mGeom.rx, mGeom.ry, [&](int i, int half) {
            int left = cx - half;
            int right = cx + half;
            if (!round_shape::ClipSpan(left, right, readable)) {
                return;
            }
            if (i != 0 && readable.top <= cy - i && cy - i <= readable.bottom) {
                visit(cy - i, left, right);
            }
            if (readable.top <= cy + i && cy + i <= readable.bottom) {
                visit(cy + i, left, right);
            }
        });
    });
    EvalWalk(table, conv, functions);
    if ((GetCalcMask() & (1u << MFR_DIM)) != 0) {
        Dimensions(image);
    }
    return 2;
}

void CMEllipse::Dimensions(const CBasicImageData* image) {
    VEXO::MAreaResults& res = mStats.Results();
    res.dimFlags = 0;
    res.dimArea = res.dimRadiusX = res.dimRadiusY = -1.0;
    double size = 0.0;
    bool confirmed = false;
    if (!round_shape::PixelSize(*this, image, size, confirmed)) {
        return;
    }
    // The half pixel belongs to both half-axes: the covered pixels reach it.
    res.dimRadiusX = (mGeom.rx + 0.5) * size;
    res.dimRadiusY = (mGeom.ry + 0.5) * size;
    res.dimRadius = res.dimRadiusX;
    res.dimArea = res.dimRadiusX * std::numbers::pi * res.dimRadiusY;
    res.dimFlags = confirmed ? 3 : 1;
}

RESULT CMEllipse::GetMinCalcRect(CVexoRect& rect) const {
    rect = round_shape::Bounds(mGeom);
    return VEXO::RES_OK;
}

RESULT CMEllipse::SetDefault(const CBasicImageData* image) {
    CMeasureFunc::SetDefault(image);
    // The default goes through the frame check too; a refused one leaves the ellipse where it was.
    round_shape::Place(mGeom, mDefault, FrameRect());
    SetAreaDefaults(DefaultCalcMask());
    return VEXO::RES_OK;
}

RESULT CMEllipse::SyncContent(const VEXO::CResourcePath& prefix) {
    if (GetNode() == nullptr) {
        return VEXO::RES_OK;
    }
    const char* const names[] = {"x", "y", "radiusX", "radiusY"};
    int pos[] = {mGeom.x, mGeom.y, mGeom.rx, mGeom.ry};
    if (round_shape::ReadMirror(*this, prefix, names, std::size(names), pos)) {
        // A file's geometry goes through the same checks as SetPos: outside the frame keeps the old one.
        SetPos(pos[0], pos[1], pos[2], pos[3]);
    }
    return CMeasureFunc::SyncContent(prefix);
}

void CMEllipse::CopyContent(const CMarkerBase* other) {
    const auto& ellipse = dynamic_cast<const CMEllipse&>(*other);
    CopyArea(ellipse);
    std::ranges::copy(ellipse.mAreaNodes, mAreaNodes);
    mGeom = ellipse.mGeom;
}

std::unique_ptr<CMarkerBase> CMEllipse::AllocCopy() const {
    auto copy = std::make_unique<CMEllipse>();
    copy->mDefault = mDefault;
    copy->CopyContent(this);
    return copy;
}
