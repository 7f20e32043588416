#include <imagefile/measurement/m_polyline.h>

#include <cmath>
#include <cstring>
#include <limits>

#include <imagefile/measurement/m_func_nodes.h>
#include <imagefile/system_image/basic_image_data.h>
#include <imagefile/system_image/system_image_container.h>
#include <vexo/opened_node.h>
#include <vexo/resource_path.h>
#include <vexo/server_resource.h>

#include "m_mirror.h"
#include "m_shape_nodes.h"

using VEXO::CResourceValue;
using VEXO::CVexoRect;
using VEXO::RESULT;
using Point = MF_POLYPT_FUNC_DEF_DATA_T;

namespace {

// Where points may lie when the frame they will be evaluated in is not known yet.
const CVexoRect kAnyFrame(std::numeric_limits<std::int16_t>::max() + 1,
                          std::numeric_limits<std::int16_t>::max() + 1);

std::uint32_t PixelCount(std::span<const Point> points) {
    const std::uint64_t count = VEXO::PolylinePixelCount(points);
    return count > VEXO::kMaxPolylinePixels ? static_cast<std::uint32_t>(VEXO::kMaxPolylinePixels)
                                            : static_cast<std::uint32_t>(count);
}

// A transformed coordinate, or -1 when it leaves the 16-bit range.
int Coord(std::int64_t v) {
    return v >= std::numeric_limits<std::int16_t>::min() && v <= std::numeric_limits<std::int16_t>::max()
               ? static_cast<int>(v)
               : -1;
}

}  // namespace

std::atomic<std::uint16_t> CMPolyLine::sAllowedCalcMask{VEXO::CMAreaStats::kValidCalcMask};

bool CMPolyLine::SetAllowedCalcMask(std::uint16_t mask) {
    const auto masked = static_cast<std::uint16_t>(mask & VEXO::CMAreaStats::kValidCalcMask);
    return sAllowedCalcMask.exchange(masked) != masked;
}

CMPolyLine::CMPolyLine() {
    InitFunc(MFUNC_POLYLINE, nullptr, nullptr, SYSIMG_TYPE_FIRST, nullptr, 0);
    SetReferenceType(MFR_MEDIAN);
}

CMPolyLine::CMPolyLine(VEXO::CServerResource* parent, CSystemImageContainer* container,
                       SYSIMG_TYPE_T imageType, IMeasureRecord* record, unsigned id,
                       std::span<const MF_POLYPT_FUNC_DEF_DATA_T> points, int cursor,
                       const CBasicImageData* image) {
    mDefault.points.assign(points.begin(), points.end());
    mDefault.cursor = static_cast<std::uint32_t>(cursor);
    mDefault.pixels = PixelCount(mDefault.points);
    VEXO::CServerResource* node = parent;
    InitFunc(MFUNC_POLYLINE, &node, container, imageType, record, id);
    SetReferenceType(MFR_MEDIAN);
    SetDefault(image);
    AdjustSignalArraySize();
    if (node != nullptr) {
        AddNodes(node);
    } else if (GetNode() != nullptr) {
        BindAreaNodes(GetNode());
        BindProfileNodes(GetNode());
    }
}

CMPolyLine::~CMPolyLine() {
    VEXO::CloseServerResource(mPointsNode);
}

void CMPolyLine::AddNodes(VEXO::CServerResource* node) {
    const MFuncNodeRef ref{MFUNC_POLYLINE, Id(), GetMeasureRecord(), GetContainer(), GetImageType()};
    AddMPolylineNodes(node, ref, mPointsNode);
    AddProfileShapeNodes(node, ref);
}

RESULT CMPolyLine::Place(std::vector<Point> points, const CVexoRect& frame) {
    if (const RESULT checked = VEXO::CheckPolylinePoints(points, frame); checked != VEXO::RES_OK) {
        return checked;
    }
    mGeom.points = std::move(points);
    mGeom.pixels = PixelCount(mGeom.points);
    return VEXO::RES_OK;
}

RESULT CMPolyLine::SetPointsData(const MF_POLYPT_FUNC_DEF_DATA_T* points, unsigned count) {
    if (points == nullptr) {
        return VEXO::ERR_BAD_DATA;
    }
    return Place(std::vector<Point>(points, points + count), FrameRect());
}

RESULT CMPolyLine::SetCurPos(unsigned cursor) {
    if (cursor >= mGeom.pixels) {
        return VEXO::ERR_OUT_OF_RANGE;
    }
    mGeom.cursor = cursor;
    return VEXO::RES_OK;
}

RESULT CMPolyLine::AdjustSignalArraySize() {
    return ResizeProfile(mGeom.pixels, true);
}

RESULT CMPolyLine::SetRescaleFactor(double factor, int dx, int dy) {
    std::vector<Point> points = mGeom.points;
    for (Point& p : points) {
        const double x = std::trunc(p.x * factor + dx);
        const double y = std::trunc(p.y * factor + dy);
        // The rescaled frame is not known yet: points must stay non-negative 16-bit values.
        if (!(x >= 0 && x <= kAnyFrame.right && y >= 0 && y <= kAnyFrame.bottom)) {
            return VEXO::ERR_OUT_OF_RANGE;
        }
        p.x = static_cast<std::int16_t>(x);
        p.y = static_cast<std::int16_t>(y);
    }
    const double cursor = std::trunc(mGeom.cursor * factor);
    if (!(cursor >= 0 && cursor <= std::numeric_limits<std::uint32_t>::max())) {
        return VEXO::ERR_OUT_OF_RANGE;
    }
    if (!points.empty()) {
        if (const RESULT placed = Place(std::move(points), kAnyFrame); placed != VEXO::RES_OK) {
            return VEXO::ERR_OUT_OF_RANGE;
        }
    }
    mGeom.cursor = static_cast<std::uint32_t>(cursor);
    return VEXO::RES_OK;
}

RESULT CMPolyLine::SetCrop(const CVexoRect& crop) {
    CVexoRect bounds;
    GetMinCalcRect(bounds);
    if (mGeom.points.empty() || !crop.Contains(bounds)) {
        return VEXO::ERR_BAD_OFFSET;
    }
    std::vector<Point> points = mGeom.points;
    for (Point& p : points) {
        p.x = static_cast<std::int16_t>(Coord(static_cast<std::int64_t>(p.x) - crop.left));
        p.y = static_cast<std::int16_t>(Coord(static_cast<std::int64_t>(p.y) - crop.top));
    }
    return Place(std::move(points), CVexoRect(crop.Width(), crop.Height())) == VEXO::RES_OK
               ? VEXO::RES_OK
               : VEXO::ERR_BAD_OFFSET;
}

RESULT CMPolyLine::SetRotate(int angle) {
    if (angle != 90 && angle != -90) {
        return VEXO::ERR_UNSUPPORTED;
    }
    if (mGeom.points.empty()) {
        return VEXO::RES_OK;
    }
    // The record turns its frame after its functions: the points land in the turned frame.
    const CVexoRect frame = FrameRect();
    std::vector<Point> points = mGeom.points;
    for (Point& p : points) {
        const std::int64_t x = angle == 90 ? static_cast<std::int64_t>(frame.bottom) - p.y : p.y;
        const std::int64_t y = angle == 90 ? p.x : static_cast<std::int64_t>(frame.right) - p.x;
        p.x = static_cast<std::int16_t>(Coord(x));
        p.y = static_cast<std::int16_t>(Coord(y));
    }
    return Place(std::move(points), CVexoRect(frame.Height(), frame.Width()));
}

RESULT CMPolyLine::SetFlip(int flip) {
    if (mGeom.points.empty()) {
        return VEXO::RES_OK;
    }
    if (flip < 1 || flip > 3) {
        return VEXO::ERR_UNSUPPORTED;
    }
    const CVexoRect frame = FrameRect();
    std::vector<Point> points = mGeom.points;
    for (Point& p : points) {
        if ((flip & 1) != 0) {
            p.x = static_cast<std::int16_t>(Coord(static_cast<std::int64_t>(frame.right) - p.x));
        }
        if ((flip & 2) != 0) {
            p.y = static_cast<std::int16_t>(Coord(static_cast<std::int64_t>(frame.bottom) - p.y));
        }
    }
    return Place(std::move(points), frame);
}

int CMPolyLine::PreCalc(CBasicImageData* image, VEXO::CMeasureConv* conv, const unsigned short* pixels,
                        const CMarkerBaseList* functions) {
    mGeom.pixels = PixelCount(mGeom.points);
    AdjustSignalArraySize();
    VEXO::ProfileWalk walk = BeginWalk(image, pixels);
    const std::size_t limit = mProfile.size();
    double length = 0.0;
    for (std::size_t i = 1; i < mGeom.points.size(); ++i) {
        const Point& a = mGeom.points[i - 1];
        const Point& b = mGeom.points[i];
        VEXO::WalkSegment(a.x, a.y, b.x, b.y, [&walk, limit](int x, int y) {
            if (walk.index >= limit) {
                walk.inImage = false;
                return false;
            }
            walk.Visit(x, y);
            return true;
        });
        length += std::hypot(static_cast<double>(b.x) - a.x, static_cast<double>(b.y) - a.y);
    }
    if (mGeom.points.size() < 2) {
        walk.inImage = false;
    }
    EndWalk(walk, image, conv, functions, length);
    return 2;
}

RESULT CMPolyLine::GetMinCalcRect(CVexoRect& rect) const {
    rect = VEXO::PolylineBounds(mGeom.points);
    return VEXO::RES_OK;
}

RESULT CMPolyLine::SetDefault(const CBasicImageData* image) {
    CMeasureFunc::SetDefault(image);
    // The constructor's points go through the frame check too; refused ones leave the geometry as it was.
    if (Place(mDefault.points, FrameRect()) == VEXO::RES_OK) {
        mGeom.cursor = mDefault.cursor < mGeom.pixels ? mDefault.cursor : 0;
    }
    SetProfileDefaults();
    return VEXO::RES_OK;
}

RESULT CMPolyLine::SyncContent(const VEXO::CResourcePath& prefix) {
    if (GetNode() == nullptr) {
        return VEXO::RES_OK;
    }
    VEXO::OpenedNode mirror;
    if (OpenMirror(*this, prefix, mirror)) {
        CResourceValue value;
        char* bytes = nullptr;
        unsigned size = 0;
        // A file's points go through the same checks as SetPointsData: refused ones keep the old ones.
        if (ReadChild(mirror.get(), "points", value) &&
            value.GetAsTransparent(&bytes, size, CResourceValue::COPY_OWN) == VEXO::RES_OK) {
            std::vector<Point> points(size / sizeof(Point));
            if (!points.empty()) {
                std::memcpy(points.data(), bytes, points.size() * sizeof(Point));
            }
            Place(std::move(points), FrameRect());
        }
        delete[] bytes;
        if (ReadChild(mirror.get(), "curPos", value)) {
            SetCurPos(static_cast<unsigned>(value.GetInt()));
        }
        ReadPrioRes(mirror.get(), *this);
    }
    return CMeasureFunc::SyncContent(prefix);
}

void CMPolyLine::PassResources(const CMeasureFunc* other) {
    CMProfileArea::PassResources(other);
    const auto* poly = dynamic_cast<const CMPolyLine*>(other);
    if (poly != nullptr && mPointsNode != poly->mPointsNode) {
        VEXO::CloseServerResource(mPointsNode);
        if (poly->mPointsNode != nullptr) {
            CSystemImagePart::CheckedOpen(poly->mPointsNode);
        }
    }
}

void CMPolyLine::CopyContent(const CMarkerBase* other) {
    const auto& poly = dynamic_cast<const CMPolyLine&>(*other);
    CopyProfileArea(poly);
    mGeom = poly.mGeom;
    mPointsNode = poly.mPointsNode;
}

std::unique_ptr<CMarkerBase> CMPolyLine::AllocCopy() const {
    auto copy = std::make_unique<CMPolyLine>();
    copy->CopyContent(this);
    return copy;
}
