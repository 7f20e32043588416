#include <imagefile/measurement/m_line.h>

#include <cmath>
#include <cstdlib>
#include <limits>

#include <imagefile/measurement/m_func_nodes.h>
#include <imagefile/system_image/basic_image_data.h>
#include <vexo/opened_node.h>
#include <vexo/resource_path.h>
#include <vexo/server_resource.h>
#include "m_mirror.h"
#include "m_shape_nodes.h"

using VEXO::CResourceValue;
using VEXO::CVexoRect;
using VEXO::RESULT;

namespace {

std::uint32_t WalkLength(int x1, int y1, int x2, int y2) {
    return static_cast<std::uint32_t>(VEXO::SegmentPixels(x1, y1, x2, y2) - 1);
}

}  // namespace

std::atomic<std::uint16_t> CMLine::sAllowedCalcMask{0};

bool CMLine::SetAllowedCalcMask(std::uint16_t mask) {
    const auto masked = static_cast<std::uint16_t>(mask & VEXO::CMAreaStats::kValidCalcMask);
    return sAllowedCalcMask.exchange(masked) != masked;
}

CMLine::CMLine() {
    InitFunc(MFUNC_LINE, nullptr, nullptr, SYSIMG_TYPE_FIRST, nullptr, 0);
    SetReferenceType(MFR_MEDIAN);
}

CMLine::CMLine(VEXO::CServerResource* parent, CSystemImageContainer* container, SYSIMG_TYPE_T imageType,
               IMeasureRecord* record, unsigned id, int x1, int y1, int x2, int y2, int cursor,
               const CBasicImageData* image) {
    VEXO::CServerResource* node = parent;
    InitFunc(MFUNC_LINE, &node, container, imageType, record, id);
    SetReferenceType(MFR_MEDIAN);
    mDefault = {x1, y1, x2, y2, static_cast<std::uint32_t>(cursor)};
    AdjustSignalArraySize();
    SetDefault(image);
    if (node != nullptr) {
        AddNodes(node, image);
    } else if (GetNode() != nullptr) {
        BindAreaNodes(GetNode());
        BindProfileNodes(GetNode());
    }
}

void CMLine::AddNodes(VEXO::CServerResource* node, const CBasicImageData* image) {
    const MFuncNodeRef ref{MFUNC_LINE, Id(), GetMeasureRecord(), GetContainer(), GetImageType()};
    AddMLineNodes(node, ref, ValidArea(image), GetContainer() != nullptr);
    AddProfileShapeNodes(node, ref);
}

RESULT CMLine::AdjustSignalArraySize() {
    const CVexoRect frame = FrameRect();
    const std::size_t n =
        frame.IsEmpty() ? 0 : static_cast<std::size_t>(std::max(frame.Width(), frame.Height())) + 1;
    return ResizeProfile(n, false);
}

RESULT CMLine::Store(const Geometry& g) {
    if (g == Current()) {
        return VEXO::ERR_NO_CHANGE;
    }
    mX1 = g.x1;
    mY1 = g.y1;
    mX2 = g.x2;
    mY2 = g.y2;
    mCursor = g.cursor;
    return VEXO::RES_OK;
}

RESULT CMLine::Place(const Geometry& g, const CVexoRect& frame, bool checkCursor) {
    if (!frame.Contains(g.x1, g.y1) || !frame.Contains(g.x2, g.y2)) {
        return VEXO::ERR_OUT_OF_RANGE;
    }
    if (checkCursor && g.cursor > WalkLength(g.x1, g.y1, g.x2, g.y2)) {
        return VEXO::ERR_OUT_OF_RANGE;
    }
    return Store(g);
}

RESULT CMLine::SetPos(int x1, int y1, int x2, int y2, unsigned cursor) {
    const Geometry old = Current();
    Geometry g = old;
    const CVexoRect frame = FrameRect();
    // Only new values are checked: endpoints kept from before stay even when the frame has shrunk since.
    const auto take = [&frame](int value, int& field, bool isX) {
        if (value == kKeep || value == field) {
            return true;
        }
        if (isX ? (value < frame.left || value > frame.right) : (value < frame.top || value > frame.bottom)) {
            return false;
        }
        field = value;
        return true;
    };
    if (!take(x1, g.x1, true) || !take(y1, g.y1, false) || !take(x2, g.x2, true) || !take(y2, g.y2, false)) {
        return VEXO::ERR_OUT_OF_RANGE;
    }
    if (cursor != static_cast<unsigned>(kKeep) && cursor != old.cursor) {
        if (cursor > WalkLength(g.x1, g.y1, g.x2, g.y2)) {
            return VEXO::ERR_OUT_OF_RANGE;
        }
        g.cursor = cursor;
    }
    return Store(g);
}

RESULT CMLine::GetPos(int& x1, int& y1, int& x2, int& y2, unsigned& cursor) const {
    x1 = mX1;
    y1 = mY1;
    x2 = mX2;
    y2 = mY2;
    cursor = mCursor;
    return VEXO::RES_OK;
}

RESULT CMLine::SetRescaleFactor(double factor, int dx, int dy) {
    const auto scale = [factor](int c, int d) {
        const double v = std::trunc(c * factor) + d;
        // The rescaled frame is not known yet: coordinates must stay non-negative 16-bit values.
        return v >= 0 && v <= std::numeric_limits<std::int16_t>::max() ? static_cast<int>(v) : -1;
    };
    const Geometry g{scale(mX1, dx), scale(mY1, dy), scale(mX2, dx), scale(mY2, dy), 0};
    const double cursor = std::trunc(mCursor * factor);
    if (g.x1 < 0 || g.y1 < 0 || g.x2 < 0 || g.y2 < 0 || !(cursor >= 0) ||
        cursor > std::numeric_limits<std::uint32_t>::max()) {
        return VEXO::ERR_OUT_OF_RANGE;
    }
    mX1 = g.x1;
    mY1 = g.y1;
    mX2 = g.x2;
    mY2 = g.y2;
    mCursor = static_cast<std::uint32_t>(cursor);
    return VEXO::RES_OK;
}

RESULT CMLine::SetCrop(const CVexoRect& crop) {
    CVexoRect bounds;
    GetMinCalcRect(bounds);
    if (!crop.Contains(bounds)) {
        return VEXO::ERR_BAD_OFFSET;
    }
    // A crop reaching far left or up puts the line beyond any frame: the offset is taken 64 bits wide.
    const auto shifted = [](int c, int by) {
        const std::int64_t v = static_cast<std::int64_t>(c) - by;
        return v >= 0 && v <= std::numeric_limits<std::int32_t>::max() ? static_cast<int>(v) : -1;
    };
    const Geometry g{shifted(mX1, crop.left), shifted(mY1, crop.top), shifted(mX2, crop.left),
                     shifted(mY2, crop.top), mCursor};
    const RESULT placed = Place(g, CVexoRect(crop.Width(), crop.Height()), false);
    return placed == VEXO::ERR_OUT_OF_RANGE ? VEXO::ERR_BAD_OFFSET : VEXO::RES_OK;
}

RESULT CMLine::SetRotate(int angle) {
    // The record turns its frame after its functions: the line lands in the turned frame.
    const CVexoRect frame = FrameRect();
    Geometry g;
    if (angle == 90) {
        g = {frame.bottom - mY1, mX1, frame.bottom - mY2, mX2, mCursor};
    } else if (angle == -90) {
        g = {mY1, frame.right - mX1, mY2, frame.right - mX2, mCursor};
    } else {
        return VEXO::ERR_UNSUPPORTED;
    }
    const RESULT placed = Place(g, CVexoRect(frame.Height(), frame.Width()), false);
    return placed == VEXO::ERR_NO_CHANGE ? VEXO::RES_OK : placed;
}

RESULT CMLine::SetFlip(int flip) {
    if (flip < 1 || flip > 3) {
        return VEXO::ERR_UNSUPPORTED;
    }
    const CVexoRect frame = FrameRect();
    Geometry g = Current();
    if ((flip & 1) != 0) {
        g.x1 = frame.right - mX1;
        g.x2 = frame.right - mX2;
    }
    if ((flip & 2) != 0) {
        g.y1 = frame.bottom - mY1;
        g.y2 = frame.bottom - mY2;
    }
    const RESULT placed = Place(g, frame, false);
    return placed == VEXO::ERR_NO_CHANGE ? VEXO::RES_OK : placed;
}

int CMLine::PreCalc(CBasicImageData* image, VEXO::CMeasureConv* conv, const unsigned short* pixels,
                    const CMarkerBaseList* functions) {
    AdjustSignalArraySize();
    VEXO::ProfileWalk walk = BeginWalk(image, pixels);
    // The last element stays for the end mark: a walk longer than that has left the frame.
    const std::size_t limit = mProfile.empty() ? 0 : mProfile.size() - 1;
    VEXO::WalkSegment(mX1, mY1, mX2, mY2, [&walk, limit](int x, int y) {
        if (walk.index >= limit) {
            walk.inImage = false;
            return false;
        }
        walk.Visit(x, y);
        return true;
    });
    const double length = std::hypot(static_cast<double>(mX2) - mX1, static_cast<double>(mY2) - mY1);
    EndWalk(walk, image, conv, functions, length);
    return 2;
}

RESULT CMLine::GetMinCalcRect(CVexoRect& rect) const {
    rect.Set(std::min(mX1, mX2), std::min(mY1, mY2), std::max(mX1, mX2), std::max(mY1, mY2));
    return VEXO::RES_OK;
}

RESULT CMLine::SetDefault(const CBasicImageData* image) {
    CMeasureFunc::SetDefault(image);
    // The default goes through the frame check too; a refused one leaves the line where it was.
    Place(mDefault, FrameRect(), true);
    SetProfileDefaults();
    return VEXO::RES_OK;
}

RESULT CMLine::SyncContent(const VEXO::CResourcePath& prefix) {
    if (GetNode() == nullptr) {
        return VEXO::RES_OK;
    }
    VEXO::OpenedNode mirror;
    if (OpenMirror(*this, prefix, mirror)) {
        static constexpr const char* kNames[] = {"x1", "y1", "x2", "y2", "curPos"};
        int pos[] = {mX1, mY1, mX2, mY2, static_cast<int>(mCursor)};
        ReadIntChildren(mirror.get(), kNames, pos);
        ReadPrioRes(mirror.get(), *this);
        // A file's geometry goes through the same checks as SetPos: a refused one keeps the old line.
        SetPos(pos[0], pos[1], pos[2], pos[3], static_cast<unsigned>(pos[4]));
    }
    return CMeasureFunc::SyncContent(prefix);
}

void CMLine::CopyContent(const CMarkerBase* other) {
    const auto& line = dynamic_cast<const CMLine&>(*other);
    CopyProfileArea(line);
    mX1 = line.mX1;
    mY1 = line.mY1;
    mX2 = line.mX2;
    mY2 = line.mY2;
    mCursor = line.mCursor;
}

std::unique_ptr<CMarkerBase> CMLine::AllocCopy() const {
    auto copy = std::make_unique<CMLine>();
    copy->CopyContent(this);
    return copy;
}
