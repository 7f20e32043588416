// The measurement data part's whole-image operations: the functions follow a crop, rotation, flip or
// rescale of the image (each shape checks its new geometry as its SetPos does), the isotherms' latched
// limits follow the latch mode, and Push and Pop keep and bring back a copy of the functions; a snapshot
// keeps the whole content to come back to any number of times.

#include <imagefile/measurement/measure_data.h>

#include <cmath>
#include <limits>

#include <imagefile/geometric_info.h>
#include <imagefile/measurement/measure_func.h>
#include <imagefile/system_image/basic_image_data.h>
#include <imagefile/system_image/system_image_container.h>
#include <vexo/platform/syslog.h>

using VEXO::RESULT;

namespace {

// A window coordinate from a product or quotient of the frame: truncated, and refused when it is no
// finite number an int holds.
bool WindowCoord(double value, long long& out) {
    if (!std::isfinite(value) || std::fabs(value) > static_cast<double>(std::numeric_limits<int>::max())) {
        return false;
    }
    out = static_cast<long long>(value);
    return true;
}

// Size and start of the window along one axis of extent size: size / zoom long, centred and moved by pan
// times the extent.
bool WindowAxis(int size, double zoom, double pan, long long& start, long long& length) {
    long long shift = 0;
    if (!(zoom > 0.0) || !WindowCoord(size / zoom, length) || !WindowCoord(size * pan, shift)) {
        return false;
    }
    start = shift + (size - length) / 2;
    return start >= 0 && length >= 0 && start + length <= size;
}

}  // namespace

VEXO::CVexoRect CMeasureData::ImageRect() const {
    const CBasicImageData* basic =
        GetContainer() != nullptr ? GetContainer()->GetBasicImageData(GetImageType()) : nullptr;
    if (basic == nullptr) {
        VEXO::CVexoRect none;
        none.SetEmpty();
        return none;
    }
    return VEXO::CVexoRect(basic->GetGeometricInfo()->imageWidth, basic->GetGeometricInfo()->imageHeight);
}

RESULT CMeasureData::SetCrop(double zoomX, double zoomY, double panX, double panY) {
    // Positions are given in the frame buffer; without one they are the image's pixels.
    const VEXO::CVexoRect frame = mFramebuf.IsEmpty() ? ImageRect() : mFramebuf;
    long long y0 = 0;
    long long h = 0;
    long long x0 = 0;
    long long w = 0;
    if (!WindowAxis(frame.Height(), zoomY, panY, y0, h) || !WindowAxis(frame.Width(), zoomX, panX, x0, w)) {
        return VEXO::ERR_BAD_DATA;
    }
    VEXO::CVexoRect crop;
    crop.Set(static_cast<int>(x0), static_cast<int>(y0), static_cast<int>(x0 + w - 1),
             static_cast<int>(y0 + h - 1));
    ForEachFunc(
        [&crop](CMeasureFunc& func) {
            if (func.SetCrop(crop) == VEXO::ERR_BAD_OFFSET) {
                func.SetActive(false);
            }
        },
        true);
    // The image has been cut already: its size is the new frame.
    const VEXO::CVexoRect image = ImageRect();
    if (!image.IsEmpty()) {
        mFramebuf = image;
    } else {
        mFramebuf.Set(0, 0, static_cast<int>(w - 1), static_cast<int>(h - 1));
    }
    return VEXO::RES_OK;
}

RESULT CMeasureData::SetRotate(int angle) {
    ForEachFunc([angle](CMeasureFunc& func) { func.SetRotate(angle); }, true);
    if (angle != 90 && angle != -90) {
        return VEXO::ERR_UNSUPPORTED;
    }
    mFramebuf.Set(mFramebuf.left, mFramebuf.top, mFramebuf.bottom, mFramebuf.right);
    return VEXO::RES_OK;
}

RESULT CMeasureData::SetFlip(int flip) {
    ForEachFunc([flip](CMeasureFunc& func) { func.SetFlip(flip); }, true);
    return VEXO::RES_OK;
}

RESULT CMeasureData::SetRescaleFactor(SYSIMG_PART_NAME_T part, double factor, int dx, int dy) {
    if (part != SYSIMG_PIXEL_DATA) {
        return VEXO::RES_OK;
    }
    ForEachFunc([&](CMeasureFunc& func) { func.SetRescaleFactor(factor, dx, dy); }, true);
    if (factor > 1.0) {
        const double radius = mMinMeasRadius * factor;
        mMinMeasRadius = radius < 65535.0 ? static_cast<std::uint16_t>(radius) : std::uint16_t{0xFFFF};
    }
    return VEXO::RES_OK;
}

RESULT CMeasureData::RecalcLatchMode(LATCH_MODE_T mode, LATCH_LEVEL_SPAN_T /*source*/,
                                     LOCK_NOTIFY_T /*lockAndNotify*/) {
    CBasicImageData* basic =
        GetContainer() != nullptr ? GetContainer()->GetBasicImageData(GetImageType()) : nullptr;
    VEXO::CMeasureConv* conv = basic != nullptr ? basic->GetMeasureConv() : nullptr;
    // Image latch modes 0, 1, 2 are the functions' signal, temperature and power.
    constexpr std::uint16_t kFuncMode[] = {MF_LATCH_SIGNAL, MF_LATCH_TEMPERATURE, MF_LATCH_POWER};
    ForEachFunc(
        [&](CMeasureFunc& func) {
            const std::uint16_t own = func.GetLatchMode();
            if (mode < std::size(kFuncMode)) {
                func.SetLatchMode(kFuncMode[mode]);
            }
            func.RecalcLatchedLimits(conv);
            func.SetLatchMode(own);
        },
        false);
    return VEXO::RES_OK;
}

RESULT CMeasureData::SetInvalid() {
    ForEachFunc([](CMeasureFunc& func) { func.SetActive(false); }, false);
    mRefDelta = VEXO::CTemperature(0.0);
    mRefType = MFUNC_NONE;
    mRefId = 0;
    Updated(nullptr);
    return VEXO::RES_OK;
}

RESULT CMeasureData::SysimgTypeChanged() {
    ForEachFunc([](CMeasureFunc& func) { func.SysimgTypeChanged(); }, false);
    return VEXO::RES_OK;
}

RESULT CMeasureData::Push() {
    mPushedRadius = mMinMeasRadius;
    mPushedRefType = mRefType;
    mPushedRefId = mRefId;
    mPushedRefDelta = mRefDelta;
    RESULT result = VEXO::RES_OK;
    if (mFuncs != nullptr) {
        if (mPushed == nullptr) {
            mPushed = std::make_unique<CMarkerBaseList>();
        }
        result = mPushed->SyncActive(mFuncs.get());
    }
    if (result == VEXO::RES_OK) {
        UpdatePushCount();
    }
    VEXO::SysLogExt::ResultF(result, 4, "< %s[%p](): 0x%X", "virtual ULONG CMeasureData::Push()",
                             static_cast<void*>(this), result);
    return result;
}

RESULT CMeasureData::Pop() {
    RESULT result = VEXO::ERR_WRONG_STATE;
    if (IsPushed()) {
        mMinMeasRadius = mPushedRadius;
        mRefType = mPushedRefType;
        mRefId = mPushedRefId;
        mRefDelta = mPushedRefDelta;
        if (mPushed != nullptr) {
            mFuncs = std::move(mPushed);
        }
        Updated(nullptr);
        result = VEXO::RES_OK;
    }
    VEXO::SysLogExt::ResultF(result, 4, "< %s[%p](): 0x%X", "virtual ULONG CMeasureData::Pop()",
                             static_cast<void*>(this), result);
    return result;
}

RESULT CMeasureData::TakeSnapshot(Snapshot& snapshot) const {
    if (mFuncs == nullptr) {
        return VEXO::ERR_UNINITIALIZED;
    }
    const RESULT result = snapshot.funcs.SyncActive(mFuncs.get());
    snapshot.minMeasRadius = mMinMeasRadius;
    snapshot.refType = mRefType;
    snapshot.refId = mRefId;
    snapshot.refDelta = mRefDelta;
    snapshot.framebuf = mFramebuf;
    snapshot.gridCols = mGridCols;
    snapshot.gridRows = mGridRows;
    snapshot.gridMask = mGridMask;
    snapshot.gridValid = mGridValid;
    snapshot.gridMap = mGridMap;
    return result;
}

RESULT CMeasureData::RestoreSnapshot(const Snapshot& snapshot) {
    if (mFuncs == nullptr) {
        return VEXO::ERR_UNINITIALIZED;
    }
    const RESULT result = mFuncs->SyncActive(&snapshot.funcs);
    mMinMeasRadius = snapshot.minMeasRadius;
    mRefType = snapshot.refType;
    mRefId = snapshot.refId;
    mRefDelta = snapshot.refDelta;
    mFramebuf = snapshot.framebuf;
    mGridCols = snapshot.gridCols;
    mGridRows = snapshot.gridRows;
    mGridMask = snapshot.gridMask;
    mGridValid = snapshot.gridValid;
    mGridMap = snapshot.gridMap;
    Updated(nullptr);
    return result;
}
