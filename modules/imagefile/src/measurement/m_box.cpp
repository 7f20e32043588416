#include <imagefile/measurement/m_box.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <span>

#include <imagefile/measurement/m_box_power.h>
#include <imagefile/measurement/m_result_nodes.h>
#include <imagefile/measurement/measure_correction.h>
#include <imagefile/radiometry/measure_conv.h>
#include <imagefile/system_image/basic_image_data.h>
#include <imagefile/system_image/distance_info_data.h>
#include <imagefile/system_image/system_image_container.h>
#include <vexo/opened_node.h>
#include <vexo/resource_path.h>
#include <vexo/server_resource.h>

#include "m_box_nodes.h"
#include "m_held_nodes.h"
#include "m_mirror.h"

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

// The box's own results after the statistics set, in creation order.
constexpr CMArea::AreaNode kBoxResultNodes[] = {
    CMArea::kPowerValid, CMArea::kPowerLossValid, CMArea::kPower,     CMArea::kPowerLoss,
    CMArea::kDimArea,    CMArea::kDimWidth,       CMArea::kDimHeight, CMArea::kDimValid};

}  // namespace

std::atomic<std::uint16_t> CMBox::sAllowedCalcMask{VEXO::CMAreaStats::kValidCalcMask};

bool CMBox::SetAllowedCalcMask(std::uint16_t mask) {
    const auto masked = static_cast<std::uint16_t>(mask & VEXO::CMAreaStats::kValidCalcMask);
    return sAllowedCalcMask.exchange(masked) != masked;
}

const char* CMBox::FreeFormStateText(int state) {
    switch (state) {
        case FREE_FORM_VALID:
            return "valid";
        case FREE_FORM_WRONG_SIZE:
            return "wrongSize";
        case FREE_FORM_CHANGING:
            return "formChanging";
        default:
            return "invalid";
    }
}

CMBox::CMBox() {
    mRect.SetEmpty();
    mDefault.SetEmpty();
    InitFunc(MFUNC_BOX, nullptr, nullptr, SYSIMG_TYPE_FIRST, nullptr, 0);
    AcquireCorrection();
}

CMBox::CMBox(VEXO::CServerResource* parent, CSystemImageContainer* container, SYSIMG_TYPE_T imageType,
             IMeasureRecord* record, unsigned id, int x, int y, int width, int height,
             const CBasicImageData* image) {
    VEXO::CServerResource* node = parent;
    InitFunc(MFUNC_BOX, &node, container, imageType, record, id);
    AcquireCorrection();
    mRect.SetEmpty();
    mDefault =
        Rect64(x, y, static_cast<std::int64_t>(x) + width - 1, static_cast<std::int64_t>(y) + height - 1);
    if (node != nullptr) {
        AddNodes(node, container != nullptr ? container->GetBasicImageData(imageType) : nullptr);
    } else if (GetNode() != nullptr) {
        BindAreaNodes(GetNode());
        BindFreeFormNodes(GetNode());
    }
    SetDefault(image);
}

CMBox::~CMBox() {
    CloseFreeFormNodes();
    if (mCorrection != nullptr) {
        mCorrection->Release();
    }
}

void CMBox::AcquireCorrection() {
    if (mCorrection == nullptr) {
        mCorrection = AcquireMeasureCorrection(IMeasureCorrection::kName);
        if (mCorrection != nullptr) {
            mCorrection->Init(GetContainer(), GetImageType());
        }
    }
}

void CMBox::AddNodes(VEXO::CServerResource* node, const CBasicImageData* image) {
    const MFuncNodeRef ref{MFUNC_BOX, Id(), GetMeasureRecord(), GetContainer(), GetImageType()};
    CVexoRect valid = ValidArea(image);
    if (image == nullptr) {
        valid.SetEmpty();
    }
    AddMBoxCoordNodes(node, ref, valid);
    AddMFuncDefNodes(node, ref, kShapeDefNodeNames, std::size(kShapeDefNodeNames));
    if (IsEmbedded()) {
        return;
    }
    AddMFuncControlNodes(node, ref);
    AddAreaNodes(node, StatisticsSet(), PlainNodes::kSysimg);
    AddAreaNodes(node, kBoxResultNodes, PlainNodes::kSysimg);
    for (int i = 0; i < kFreeFormNodes; ++i) {
        mFreeFormNodes[i] = AddResultNode(node, MakeMBoxFreeFormNode(i, ref));
    }
    AddMFuncRectNodes(node, ref);
}

void CMBox::BindFreeFormNodes(VEXO::CResource* node) {
    BindHeldNodes(node, kFreeFormNames, mFreeFormNodes);
}

void CMBox::CloseFreeFormNodes() {
    CloseHeldNodes(mFreeFormNodes);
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
    const CVexoRect before = mRect;
    const RESULT placed = Place(r, FrameRect());
    if (placed == VEXO::RES_OK) {
        FollowBox(before);
    }
    return placed;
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
    const CVexoRect before = mRect;
    mRect = r;
    FollowBox(before);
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
    FREE_FORM_STATE_T previous = GetFreeFormState();
    const RESULT placed = Place(r, CVexoRect(frame.Height(), frame.Width()));
    if (placed == VEXO::ERR_OUT_OF_RANGE) {
        return placed;
    }
    if (previous == FREE_FORM_VALID) {
        NotifyFreeFormChanged(FREE_FORM_CHANGING);
        if (mFreeForm.Rotate(angle, mRect) == VEXO::RES_OK) {
            InvalidateFreeFormMask();
            PublishFreeFormMask();
        }
        previous = FREE_FORM_CHANGING;
    }
    CheckAndNotifyFreeFormChanged(previous);
    return VEXO::RES_OK;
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
    FREE_FORM_STATE_T previous = GetFreeFormState();
    const RESULT placed = Place(r, frame);
    if (placed == VEXO::ERR_OUT_OF_RANGE) {
        return placed;
    }
    // The mask is drawn on the scene inside the box: it is mirrored with it.
    if (previous == FREE_FORM_VALID) {
        NotifyFreeFormChanged(FREE_FORM_CHANGING);
        mFreeForm.Flip(flip, mRect);
        InvalidateFreeFormMask();
        PublishFreeFormMask();
        previous = FREE_FORM_CHANGING;
    }
    CheckAndNotifyFreeFormChanged(previous);
    return VEXO::RES_OK;
}

int CMBox::PreCalc(CBasicImageData* image, VEXO::CMeasureConv* conv, const unsigned short* pixels,
                   const CMarkerBaseList* functions) {
    const CVexoRect frame = FrameRect();
    CVexoRect walk = mRect;
    walk.ClipTo(ReadableRect(image));
    BeginEval(!mRect.IsEmpty() && walk == mRect);
    VEXO::MAreaResults& res = mStats.Results();
    const std::uint16_t mask = GetCalcMask();

    const bool wantPower = (mask & kPowerBits) != 0;
    VEXO::CBoxPowerTable* powerTable = nullptr;
    float ambient = 0.0f;
    float ambient4 = 0.0f;
    if (wantPower) {
        res.powerValid = res.powerLossValid = conv != nullptr ? 1 : 0;
        if (conv != nullptr) {
            powerTable = &VEXO::CBoxPowerTable::ForThisThread();
            powerTable->Prepare(*conv, res.powerTableCount == conv->GetInitCount());
            res.powerTableCount = conv->GetInitCount();
        }
        ambient = image != nullptr ? image->GetObjectParameters()->ambTemp : 0.0f;
        ambient4 = ambient * ambient * ambient * ambient;
    }
    VEXO::BoxPowerSums sums;

    const std::span<const std::uint8_t> grid = UsableGrid(frame);
    const bool masked = (mask & kFreeFormBit) != 0 && GetFreeFormState() == FREE_FORM_VALID;

    if (pixels == nullptr || mRect.IsEmpty() || walk.IsEmpty()) {
        return 2;
    }
    VEXO::CAreaFreqTable& table = VEXO::CAreaFreqTable::ForThisThread();
    table.Begin();
    const auto stride = static_cast<std::uint32_t>(frame.Width());
    for (int y = walk.top; y <= walk.bottom; ++y) {
        for (int x = walk.left; x <= walk.right; ++x) {
            const std::uint32_t offset = GetPixelOffset(static_cast<std::uint16_t>(x - frame.left),
                                                        static_cast<std::uint16_t>(y - frame.top), stride);
            if ((!grid.empty() && grid[offset] == 0) ||
                (masked && !mFreeForm.Selects(x - mRect.left, y - mRect.top))) {
                continue;
            }
            const std::uint16_t v = pixels[offset];
            table.Count(v, x, y);
            if (powerTable != nullptr) {
                float t = 0.0f;
                float t4 = 0.0f;
                bool clipped = false;
                powerTable->Lookup(*conv, v, t, t4, clipped);
                if (clipped) {
                    res.powerValid = res.powerLossValid = 0;
                }
                sums.Add(t, t4, ambient, ambient4);
            }
        }
    }
    if (table.Counted() && mCorrection != nullptr) {
        res.compMinRaw = mCorrection->PreCalcCompensateRawValue(table.MinX(), table.MinY(), pixels);
        res.compMaxRaw = mCorrection->PreCalcCompensateRawValue(table.MaxX(), table.MaxY(), pixels);
    }
    EvalWalk(table, conv, functions);

    if (wantPower) {
        double power = 0.0;
        double loss = 0.0;
        if (powerTable != nullptr && VEXO::BoxPowerOfSums(sums, image, power, loss)) {
            res.power = power;
            res.powerLoss = loss;
        } else {
            res.powerValid = res.powerLossValid = 0;
        }
    }
    if ((mask & kDimBit) != 0) {
        EvalDimensions(image, walk);
    }
    return 2;
}

void CMBox::EvalDimensions(const CBasicImageData* image, const CVexoRect& walk) {
    VEXO::MAreaResults& res = mStats.Results();
    res.dimFlags = 0;
    res.dimArea = res.dimHeight = res.dimWidth = -1.0;
    if (image == nullptr || GetContainer() == nullptr) {
        return;
    }
    const float distance = (GetLocalParamMask() & MFLOP_DISTANCE) != 0
                               ? GetLocalDistance()
                               : image->GetObjectParameters()->objectDistance;
    const auto* info = dynamic_cast<const CDistanceInfoData*>(
        GetContainer()->GetSystemImagePart(GetImageType(), SYSIMG_DISTANCE_INFO_DATA));
    bool found = false;
    const auto* scalar =
        info != nullptr ? dynamic_cast<const CDISourceScalar*>(info->GetDISource(DI_SOURCE_SCALAR, 1, found))
                        : nullptr;
    if (scalar == nullptr || !found || !(distance > 0.0f)) {
        return;
    }
    float source = -1.0f;
    std::int16_t sx = 0;
    std::int16_t sy = 0;
    scalar->GetDistance(source, sx, sy);
    std::uint16_t valid = 0;
    scalar->GetValid(valid);
    float fov = 0.0f;
    int pixels = 0;
    GetFOVAndFOVPixels(image, fov, pixels);
    if (!(fov > 0.0f) || pixels <= 0) {
        return;
    }
    const double pitch = VEXO::BoxPixelPitch(fov, pixels, distance);
    res.dimWidth = walk.Width() * pitch;
    res.dimHeight = walk.Height() * pitch;
    res.dimArea = res.dimWidth * res.dimHeight;
    // A distance other than the measured one (or an unconfirmed measurement) counts as set by the user.
    res.dimFlags = distance != source || valid != 0 ? 3 : 1;
}

RESULT CMBox::GetMinCalcRect(CVexoRect& rect) const {
    if (mCorrection != nullptr) {
        mCorrection->ExtendMeasureArea(rect);
        return VEXO::RES_OK;
    }
    rect = mRect;
    return VEXO::RES_OK;
}

RESULT CMBox::SetDefault(const CBasicImageData* image) {
    CMeasureFunc::SetDefault(image);
    // The default goes through the frame check too; a refused one leaves the box where it was.
    Place(mDefault, FrameRect());
    SetAreaDefaults(DefaultCalcMask());
    return VEXO::RES_OK;
}

VEXO::RESULT CMBox::SyncContent(const VEXO::CResourcePath& prefix) {
    if (GetNode() == nullptr) {
        return VEXO::RES_OK;
    }
    VEXO::OpenedNode mirror;
    if (OpenMirror(*this, prefix, mirror)) {
        static constexpr const char* kNames[] = {"x", "y", "width", "height"};
        int pos[4] = {};
        GetPos(pos[0], pos[1], pos[2], pos[3]);
        ReadIntChildren(mirror.get(), kNames, pos);
        ReadPrioRes(mirror.get(), *this);
        // A file's geometry goes through the same checks as SetPos: outside the frame keeps the old one.
        SetPos(pos[0], pos[1], pos[2], pos[3]);
        if (CResourceValue packed; ReadChild(mirror.get(), "freeFormMask", packed)) {
            char* bytes = nullptr;
            unsigned size = 0;
            if (packed.GetAsTransparent(&bytes, size, CResourceValue::COPY_OWN) == VEXO::RES_OK) {
                SetFreeFormMask(reinterpret_cast<const unsigned char*>(bytes), size);
            }
            delete[] bytes;
        }
    }
    return CMeasureFunc::SyncContent(prefix);
}

VEXO::RESULT CMBox::SysimgTypeChanged() {
    if (const RESULT rebound = RebindHeldNodes(*this, kFreeFormNames, mFreeFormNodes);
        rebound != VEXO::RES_OK) {
        return rebound;
    }
    return CMArea::SysimgTypeChanged();
}

void CMBox::PassResources(const CMeasureFunc* other) {
    CMArea::PassResources(other);
    if (const auto* box = dynamic_cast<const CMBox*>(other); box != nullptr) {
        PassHeldNodes(mFreeFormNodes, box->mFreeFormNodes);
    }
}

void CMBox::CopyContent(const CMarkerBase* other) {
    const auto& box = dynamic_cast<const CMBox&>(*other);
    CopyArea(box);
    mRect = box.mRect;
    for (int i = 0; i < kFreeFormNodes; ++i) {
        mFreeFormNodes[i] = box.mFreeFormNodes[i];
    }
    if (mCorrection != box.mCorrection) {
        if (mCorrection != nullptr) {
            mCorrection->Release();
        }
        mCorrection = box.mCorrection;
        if (mCorrection != nullptr) {
            mCorrection->AddHolder();
        }
    }
    InvalidateFreeFormMask();
    if (box.GetFreeFormState() == FREE_FORM_VALID) {
        const unsigned char* bytes = nullptr;
        unsigned length = 0;
        if (box.GetFreeFormMask(&bytes, length) == VEXO::RES_OK) {
            SetFreeFormMask(bytes, length);
        } else {
            SetFreeFormMask(nullptr, 0);
        }
    }
}

std::unique_ptr<CMarkerBase> CMBox::AllocCopy() const {
    auto copy = std::make_unique<CMBox>();
    copy->CopyContent(this);
    return copy;
}
