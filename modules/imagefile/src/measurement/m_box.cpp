#include <imagefile/measurement/m_box.h>

#include <cmath>
#include <limits>

#include <imagefile/system_image/basic_image_data.h>
#include <imagefile/system_image/system_image_container.h>
#include <vexo/opened_node.h>
#include <vexo/resource_path.h>
#include <vexo/server_resource.h>
#include <vexo/server_resource_tree.h>

using VEXO::CResourceValue;
using VEXO::CVexoRect;
using VEXO::RESULT;

namespace {

CVexoRect Rect64(std::int64_t l, std::int64_t t, std::int64_t r, std::int64_t b) {
    constexpr std::int64_t lo = std::numeric_limits<int>::min();
    constexpr std::int64_t hi = std::numeric_limits<int>::max();
    // Out-of-range coordinates become an empty rectangle, which Place refuses.
    if (l < lo || l > hi || t < lo || t > hi || r < lo || r > hi || b < lo || b > hi) {
        CVexoRect empty;
        empty.SetEmpty();
        return empty;
    }
    CVexoRect rect;
    rect.Set(static_cast<int>(l), static_cast<int>(t), static_cast<int>(r), static_cast<int>(b));
    return rect;
}

}  // namespace

std::atomic<std::uint16_t> CMBox::sAllowedCalcMask{VEXO::CMAreaStats::kValidCalcMask};

bool CMBox::SetAllowedCalcMask(std::uint16_t mask) {
    const auto masked = static_cast<std::uint16_t>(mask & VEXO::CMAreaStats::kValidCalcMask);
    return sAllowedCalcMask.exchange(masked) != masked;
}

CMBox::CMBox() {
    mRect.SetEmpty();
    mDefault.SetEmpty();
    InitFunc(MFUNC_BOX, nullptr, nullptr, SYSIMG_TYPE_FIRST, nullptr, 0);
}

CMBox::CMBox(VEXO::CServerResource* parent, CSystemImageContainer* container, SYSIMG_TYPE_T imageType,
             IMeasureRecord* record, unsigned id, int x, int y, int width, int height,
             const CBasicImageData* image) {
    VEXO::CServerResource* node = parent;
    InitFunc(MFUNC_BOX, &node, container, imageType, record, id);
    mRect.SetEmpty();
    mDefault =
        Rect64(x, y, static_cast<std::int64_t>(x) + width - 1, static_cast<std::int64_t>(y) + height - 1);
    SetDefault(image);
}

RESULT CMBox::Place(const CVexoRect& r, const CVexoRect& frame) {
    if (frame.IsEmpty() || r.IsEmpty() || r.left < 0 || r.top < 0 || r.right >= frame.Width() ||
        r.bottom >= frame.Height()) {
        return VEXO::ERR_OUT_OF_RANGE;
    }
    if (r == mRect) {
        return VEXO::ERR_NO_CHANGE;
    }
    mRect = r;
    return VEXO::RES_OK;
}

RESULT CMBox::SetPos(int x, int y, int width, int height) {
    const std::int64_t l = x == kKeep ? mRect.left : x;
    const std::int64_t t = y == kKeep ? mRect.top : y;
    const std::int64_t w = width == kKeep ? static_cast<std::int64_t>(mRect.right) - mRect.left + 1 : width;
    const std::int64_t h = height == kKeep ? static_cast<std::int64_t>(mRect.bottom) - mRect.top + 1 : height;
    const CVexoRect r = Rect64(l, t, l + w - 1, t + h - 1);
    if (r == mRect) {
        return VEXO::ERR_NO_CHANGE;
    }
    return Place(r, FrameRect());
}

RESULT CMBox::GetPos(int& x, int& y, int& width, int& height) const {
    x = mRect.left;
    y = mRect.top;
    width = mRect.right - mRect.left + 1;
    height = mRect.bottom - mRect.top + 1;
    return VEXO::RES_OK;
}

RESULT CMBox::SetRescaleFactor(double factor, int dx, int dy) {
    const auto scale = [factor](int c, int d) {
        const double v = std::trunc(c * factor) + d;
        return v >= std::numeric_limits<int>::min() && v <= std::numeric_limits<int>::max()
                   ? static_cast<std::int64_t>(v)
                   : std::int64_t{-1};
    };
    // The rescaled frame is not known yet: the rectangle must stay non-negative and keep a pixel.
    const CVexoRect r =
        Rect64(scale(mRect.left, dx), scale(mRect.top, dy), scale(mRect.right, dx), scale(mRect.bottom, dy));
    if (r.IsEmpty() || r.left < 0 || r.top < 0) {
        return VEXO::ERR_OUT_OF_RANGE;
    }
    mRect = r;
    return VEXO::RES_OK;
}

RESULT CMBox::SetCrop(const CVexoRect& crop) {
    if (mRect.IsEmpty() || !crop.Contains(mRect)) {
        return VEXO::ERR_BAD_OFFSET;
    }
    CVexoRect moved = mRect;
    moved.Set(mRect.left - crop.left, mRect.top - crop.top, mRect.right - crop.left, mRect.bottom - crop.top);
    const RESULT placed = Place(moved, CVexoRect(crop.Width(), crop.Height()));
    return placed == VEXO::ERR_OUT_OF_RANGE ? VEXO::ERR_BAD_OFFSET : VEXO::RES_OK;
}

RESULT CMBox::SetRotate(int angle) {
    // The record turns its frame after its functions: the box lands in the turned frame.
    const CVexoRect frame = FrameRect();
    CVexoRect r;
    if (angle == 90) {
        r.Set(frame.bottom - mRect.bottom, mRect.left, frame.bottom - mRect.top, mRect.right);
    } else if (angle == -90) {
        r.Set(mRect.top, frame.right - mRect.right, mRect.bottom, frame.right - mRect.left);
    } else {
        return VEXO::ERR_UNSUPPORTED;
    }
    const RESULT placed = Place(r, CVexoRect(frame.Height(), frame.Width()));
    return placed == VEXO::ERR_NO_CHANGE ? VEXO::RES_OK : placed;
}

RESULT CMBox::SetFlip(int flip) {
    if (flip < 1 || flip > 3) {
        return VEXO::ERR_UNSUPPORTED;
    }
    const CVexoRect frame = FrameRect();
    CVexoRect r = mRect;
    if ((flip & 1) != 0) {
        r.left = frame.right - mRect.right;
        r.right = frame.right - mRect.left;
    }
    if ((flip & 2) != 0) {
        r.top = frame.bottom - mRect.bottom;
        r.bottom = frame.bottom - mRect.top;
    }
    const RESULT placed = Place(r, frame);
    return placed == VEXO::ERR_NO_CHANGE ? VEXO::RES_OK : placed;
}

int CMBox::PreCalc(CBasicImageData* image, VEXO::CMeasureConv* conv, const unsigned short* pixels,
                   const CMarkerBaseList* functions) {
    const CVexoRect frame = FrameRect();
    CVexoRect walk = mRect;
    walk.ClipTo(ReadableRect(image));
    BeginEval(!mRect.IsEmpty() && walk == mRect);
    if (pixels == nullptr || mRect.IsEmpty() || walk.IsEmpty()) {
        return 2;
    }
    VEXO::CAreaFreqTable& table = VEXO::CAreaFreqTable::ForThisThread();
    table.Begin();
    const auto stride = static_cast<std::size_t>(frame.Width());
    for (int y = walk.top; y <= walk.bottom; ++y) {
        const unsigned short* row = pixels + static_cast<std::size_t>(y - frame.top) * stride;
        for (int x = walk.left; x <= walk.right; ++x) {
            table.Count(row[x - frame.left], x, y);
        }
    }
    EvalWalk(table, conv, functions);
    return 2;
}

RESULT CMBox::GetMinCalcRect(CVexoRect& rect) const {
    rect = mRect;
    return VEXO::RES_OK;
}

RESULT CMBox::SetDefault(const CBasicImageData* image) {
    CMeasureFunc::SetDefault(image);
    // The default goes through the frame check too; a refused one leaves the box where it was.
    Place(mDefault, FrameRect());
    const std::uint16_t valid = GetValidCalcMask();
    if ((valid & (1u << MFR_MAX)) != 0) {
        SetPrioFunc(MFR_MAX);
    } else if ((valid & (1u << MFR_ISO)) != 0) {
        SetPrioFunc(MFR_ISO);
    }
    VEXO::MAreaResults& res = mStats.Results();
    res.maxState = res.minState = res.avgState = res.sdevState = res.medianState = res.isoState = 0;
    res.sdevTemp.SetIsDiff(true);
    res.rawPresent = false;
    res.powerValid = res.powerLossValid = 0;
    res.dimFlags = 0;
    CMeasureFunc::SetCalcMask(static_cast<std::uint16_t>(valid & ~(1u << MFR_RAW)));
    return VEXO::RES_OK;
}

VEXO::RESULT CMBox::SyncContent(const VEXO::CResourcePath& prefix) {
    VEXO::CServerResource* own = GetNode();
    if (own == nullptr) {
        return VEXO::RES_OK;
    }
    VEXO::CServerResourceTree* tree = own->GetServerTree();
    VEXO::CResourcePath path;
    if (tree != nullptr && tree->GetAbsolutePath(own, path) == VEXO::RES_OK) {
        path.Insert(prefix);
        VEXO::OpenedNode mirror;
        if (tree->OpenResource(path, mirror.out()) == VEXO::RES_OK) {
            int pos[4] = {};
            GetPos(pos[0], pos[1], pos[2], pos[3]);
            const char* names[4] = {"x", "y", "width", "height"};
            for (int i = 0; i < 4; ++i) {
                VEXO::OpenedNode child;
                CResourceValue value;
                if (mirror->OpenChild(VEXO::CResourcePath(names[i]), child.out()) == VEXO::RES_OK &&
                    child->Get(value) == VEXO::RES_OK) {
                    pos[i] = value.GetInt();
                }
            }
            // A file's geometry goes through the same checks as SetPos: outside the frame keeps the old one.
            SetPos(pos[0], pos[1], pos[2], pos[3]);
        }
    }
    return CMeasureFunc::SyncContent(prefix);
}

VEXO::RESULT CMBox::SysimgTypeChanged() {
    CSystemImageContainer* container = GetContainer();
    CSystemImagePart* part =
        container != nullptr ? container->GetSystemImagePart(GetImageType(), SYSIMG_MEASURE_DATA) : nullptr;
    VEXO::CServerResource* partNode = part != nullptr ? part->GetPartNode() : nullptr;
    if (partNode == nullptr) {
        return VEXO::ERR_NOT_FOUND;
    }
    VEXO::CResourcePath path(MFTypeToResName(MFUNC_BOX));
    path.Append(VEXO::CResourcePath(Id()));
    VEXO::OpenedNode node;
    return partNode->OpenChild(path, node.out());
}

void CMBox::CopyContent(const CMarkerBase* other) {
    const auto& box = dynamic_cast<const CMBox&>(*other);
    CopyArea(box);
    mRect = box.mRect;
}

std::unique_ptr<CMarkerBase> CMBox::AllocCopy() const {
    auto copy = std::make_unique<CMBox>();
    copy->CopyContent(this);
    return copy;
}
