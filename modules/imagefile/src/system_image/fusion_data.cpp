// The fusion part and its in-memory companion: the record, its reading in revisions 100 to 103 and either
// byte order, the geometry operations and the fusion scale's latching.

#include <imagefile/system_image/fusion_data.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <type_traits>

#include <imagefile/records/endian_swap_struct.h>
#include <imagefile/system_image/basic_image_data.h>
#include <imagefile/system_image/system_image.h>
#include <imagefile/system_image/system_image_container.h>
#include <vexo/platform/syslog.h>
#include <vexo/server_resource.h>

#include "basic_image_data_state.h"
#include "latch_calc.h"

using VEXO::CResource;
using VEXO::CResourcePath;
using VEXO::CResourceValue;
using VEXO::RESULT;
using namespace sysimg_latch;

namespace {

constexpr std::uint16_t kHostPattern = 53;
constexpr std::uint16_t kSwappedPattern = 0x3500;
constexpr float kDefaultHcfAlpha = 2.0f;
constexpr std::uint32_t kAllModes = 31;
constexpr std::uint32_t kMinRevision = 100;
constexpr std::uint32_t kMaxRevision = 199;

// The subscribed nodes: relative to the part node (messages 0-4), then to the basic image data's (5-8).
constexpr const char* kOwnPaths[] = {"rawData", "fusionData.fusionLevel", "fusionData.fusionSpan",
                                     "extraInfo.fusionLowT", "extraInfo.fusionHighT"};
constexpr const char* kBasicPaths[] = {"adjustParams.typeOfLatchMode", "adjustParams", "objectParams",
                                       "calibParams"};

bool Uncalibrated(const TEMP_CALIB_T& calib) {
    return calib.R == 0.0f && calib.B == 0.0f && calib.F == 0.0f;
}

// The ends of the fusion scale in raw signal (the span halved as an unsigned number).
std::int32_t LowEnd(const FUSION_DATA_T& r) {
    return Saturate32(std::int64_t{r.fusionLevel} - r.fusionSpan / 2);
}
std::int32_t HighEnd(const FUSION_DATA_T& r) {
    return Saturate32(std::int64_t{r.fusionLevel} + r.fusionSpan / 2);
}

// The raw signal of a temperature through the converter's clipped power.
std::int32_t SignalOfTemp(const VEXO::CMeasureConv& conv, double temp) {
    return basic_image_data::ToSignal16(conv.PowToImg(TempToPow(conv, temp, nullptr)));
}

// A scaled coordinate, saturated to its field's range (a NaN gives 0).
template <typename T>
T Saturate(double value) {
    if (std::isnan(value)) {
        return 0;
    }
    return static_cast<T>(
        std::clamp<double>(value, std::numeric_limits<T>::min(), std::numeric_limits<T>::max()));
}

std::uint16_t Mirror(std::uint16_t last, std::uint16_t value) {
    return static_cast<std::uint16_t>(last - value);
}

}  // namespace

// ---- CFusionExtraInfo

CFusionExtraInfo::CFusionExtraInfo() = default;

CFusionExtraInfo::~CFusionExtraInfo() {
    VEXO::CloseServerResource(mExtraInfoNode);
}

RESULT CFusionExtraInfo::Init(SYSIMG_PART_NAME_T part, VEXO::CServerResource* node, unsigned queueId,
                              const SYSIMG_FRAMEBUF_T& frameBuffer, CSystemImage* image,
                              CSystemImageContainer* container, SYSIMG_TYPE_T imageType) {
    CSystemImagePart::Init(part, node, queueId, frameBuffer, image, container, imageType);
    mRecord = {};
    VEXO::CloseServerResource(mExtraInfoNode);
    return CreateSubtree(0, LOCK_SYSIMG_LOCK, "extraInfo", records::kMetaFusionExtraInfo, &mExtraInfoNode);
}

RESULT CFusionExtraInfo::Unload() {
    const RESULT result = CSystemImagePart::Unload();
    VEXO::CloseServerResource(mExtraInfoNode);
    return result;
}

RESULT CFusionExtraInfo::Push() {
    mPushed = mRecord;
    return VEXO::RES_OK;
}

RESULT CFusionExtraInfo::Pop() {
    mRecord = mPushed;
    return VEXO::RES_OK;
}

RESULT CFusionExtraInfo::PrintData(unsigned indent, Printer printer) {
    printer = printer != nullptr ? printer : mDoPrint;
    printer(indent, "FUSION_EXTRA_INFO_T {");
    const RESULT result = CSystemImagePart::PrintData(indent + 1, reinterpret_cast<char*>(&mRecord),
                                                      records::kMetaFusionExtraInfo, printer);
    printer(indent, "};");
    return result;
}

// ---- CFusionData: life cycle

CFusionData::CFusionData() = default;

CFusionData::~CFusionData() {
    CloseHandles();
}

RESULT CFusionData::Init(SYSIMG_PART_NAME_T part, VEXO::CServerResource* node, unsigned queueId,
                         const SYSIMG_FRAMEBUF_T& frameBuffer, CSystemImage* image,
                         CSystemImageContainer* container, SYSIMG_TYPE_T imageType) {
    CSystemImagePart::Init(part, node, queueId, frameBuffer, image, container, imageType);
    CloseHandles();
    SetDefault();
    mThermalWidth = frameBuffer.primaryRect.Width();
    mThermalHeight = frameBuffer.primaryRect.Height();
    mRecord.lastFusionX = static_cast<std::uint16_t>(mThermalWidth - 1);
    mRecord.lastFusionY = static_cast<std::uint16_t>(mThermalHeight - 1);
    mConv = std::make_unique<VEXO::CMeasureConv>(nullptr, nullptr, nullptr, nullptr);
    mConvValid = false;

    RESULT result = CreatePart(LOCK_NOTIFY_LOCK, FORCE_COPY_NO);
    VEXO::CServerResource* subtree = nullptr;
    result |= CreateSubtree(0, LOCK_SYSIMG_LOCK, "fusionData", records::kMetaFusionData, &subtree);
    VEXO::CloseServerResource(subtree);
    if (result != VEXO::RES_OK) {
        return result;
    }
    mExtraPart = image != nullptr ? dynamic_cast<CFusionExtraInfo*>(image->GetPart(SYSIMG_FUSION_EXTRA_INFO))
                                  : nullptr;
    return SysimgTypeChanged();
}

RESULT CFusionData::Unload() {
    CloseHandles();
    return CSystemImagePart::Unload();
}

void CFusionData::CloseHandles() {
    if (mSubscribed) {
        for (unsigned i = 0; i < kHandles; ++i) {
            Unsubscribe(mHandles[i], i);
        }
        mSubscribed = false;
    }
    for (CResource*& node : mHandles) {
        VEXO::CloseResource(node);
    }
}

RESULT CFusionData::SysimgTypeChanged() {
    CloseHandles();
    CResource* own = GetPartNode();
    const CBasicImageData* basic = OwnBasic();
    CResource* basicNode = basic != nullptr ? basic->GetPartNode() : nullptr;
    if (own == nullptr || own->GetTree() == nullptr) {
        return VEXO::RES_OK;
    }
    if (basicNode == nullptr) {
        return VEXO::ERR_NOT_FOUND;
    }
    RESULT result = VEXO::RES_OK;
    for (unsigned i = 0; i < std::size(kOwnPaths); ++i) {
        result |= own->OpenChild(CResourcePath(kOwnPaths[i]), &mHandles[i]);
    }
    for (unsigned i = 0; i < std::size(kBasicPaths); ++i) {
        result |= basicNode->OpenChild(CResourcePath(kBasicPaths[i]), &mHandles[kLatchMode + i]);
    }
    if (result != VEXO::RES_OK) {
        return result;
    }
    for (unsigned i = 0; i < kHandles; ++i) {
        result |= Subscribe(mHandles[i], i);
    }
    mSubscribed = true;
    return result;
}

RESULT CFusionData::Update(CResource::SubscrMsg* message, bool active) {
    if (message == nullptr || message->code >= kNumMsgParams) {
        return VEXO::ERR_UNSUPPORTED;
    }
    const unsigned code = message->code;
    RESULT result = VEXO::ERR_UNSUPPORTED;
    if (active) {
        switch (code) {
            case kLevel:
                result = UpdateLevel(LOCK_NOTIFY_LOCK);
                break;
            case kSpan:
                result = UpdateSpan(LOCK_NOTIFY_LOCK);
                break;
            case kLowT:
                result = UpdateLowT(LOCK_NOTIFY_LOCK);
                break;
            case kHighT:
                result = UpdateHighT(LOCK_NOTIFY_LOCK);
                break;
            case kAdjust:
            case kCalib:
                mConvValid = false;  // the next use sets the converter up again
                break;
            case kObject:
                mConvValid = false;
                result = RecalcLatchMode(3, LATCH_LEVEL_SPAN_DERIVE, LOCK_NOTIFY_LOCK);
                break;
            default:  // rawData, typeOfLatchMode
                result = RecalcLatchMode(3, LATCH_LEVEL_SPAN_DERIVE, LOCK_NOTIFY_LOCK);
                break;
        }
    }
    if (mSubscribed && mHandles[code] != nullptr) {
        Subscribe(mHandles[code], code);  // renewal; a subscription still in place stays as it is
    }
    return result;
}

// ---- record

RESULT CFusionData::SetDefault() {
    mRecord = {};
    mRecord.hcfAlpha = kDefaultHcfAlpha;
    mRecord.swapPattern = kHostPattern;
    return VEXO::RES_OK;
}

RESULT CFusionData::SetInvalid() {
    mRecord.fusionMode = 0;
    mRecord.originalMode = 0;
    mRecord.zoomFactor = 0.0f;
    mRecord.xpanVal = 0;
    mRecord.ypanVal = 0;
    Updated(nullptr);
    return VEXO::RES_OK;
}

void CFusionData::Trace(unsigned revision) const {
    if (mTraceConversions) {
        mDoPrint(0, "Convert from FUSION_DATA_T_%u", revision);
    }
}

RESULT CFusionData::InsertDataBlock(CResourceValue& value, LOCK_NOTIFY_T /*lockAndNotify*/) {
    char* bytes = nullptr;
    unsigned size = 0;
    unsigned revision = 0;
    const RESULT taken = value.GetTransparent(&bytes, size, revision, CResourceValue::COPY_REFERENCE);
    if (taken != VEXO::RES_OK) {
        return taken;
    }
    if (bytes == nullptr || size == 0 || revision < kMinRevision || revision > kMaxRevision) {
        return VEXO::ERR_BAD_DATA;
    }
    // Only the bytes the block's revision defines are read, and a block too short for them is refused
    // before anything changes.
    const std::size_t needed = records::FusionDataSizeOfRevision(revision);
    if (needed == 0 || size < needed) {
        VEXO::SysLogExt::PrintF(2, "Unknown fusion fileformat. rev:%d size:%d", static_cast<int>(revision),
                                static_cast<int>(size));
        return VEXO::ERR_BAD_DATA;
    }
    unsigned char block[sizeof(FUSION_DATA_T)];
    std::memcpy(block, bytes, needed);
    std::uint16_t pattern = 0;
    std::memcpy(&pattern, block + records::kFusionDataSwapPatternOffset, sizeof pattern);
    if (pattern == kSwappedPattern) {
        EndianSwapStruct(block, needed, records::kMetaFusionData);
    }
    SetDefault();
    std::memcpy(&mRecord, block, needed);
    RefreshThermalSize();
    if (revision == 100) {
        Trace(100);
        mRecord.originalMode = mRecord.fusionMode;
    }
    if (revision <= 101) {
        Trace(101);
        mRecord.contourWidth = -1;
        mRecord.contourHeight = -1;
    }
    if (mTraceConversions) {
        PrintData(0, mDoPrint);
    }
    UpdateInsertCount();
    mConvValid = false;
    Updated(nullptr);
    return VEXO::RES_OK;
}

RESULT CFusionData::ExtractDataBlock(CResourceValue& value, unsigned /*version*/, EXTRACT_STATE_T /*state*/) {
    if (mRecord.fusionMode == 0 && mRecord.originalMode == 0) {
        return VEXO::ERR_NOT_FOUND;
    }
    if (mRecord.validModes == 0) {
        mRecord.validModes = kAllModes;
    }
    FUSION_DATA_T written = mRecord;
    if (written.originalMode == 0) {
        written.originalMode = written.fusionMode;
    }
    if (value.Type() != CResourceValue::RES_VAL_TRANSPARENT) {
        value.SetType(CResourceValue::RES_VAL_TRANSPARENT);
    }
    return value.Set(reinterpret_cast<const char*>(&written), sizeof written, CResourceValue::COPY_OWN,
                     records::kFusionDataRevision);
}

RESULT CFusionData::Push() {
    mPushed = mRecord;
    UpdatePushCount();
    return VEXO::RES_OK;
}

RESULT CFusionData::Pop() {
    if (!IsPushed()) {
        return VEXO::ERR_WRONG_STATE;
    }
    mRecord = mPushed;
    Updated(nullptr);
    return VEXO::RES_OK;
}

RESULT CFusionData::PrintData(unsigned indent, Printer printer) {
    printer = printer != nullptr ? printer : mDoPrint;
    printer(indent, "FUSION_DATA_T {");
    const RESULT result = CSystemImagePart::PrintData(indent + 1, reinterpret_cast<char*>(&mRecord),
                                                      records::kMetaFusionData, printer);
    printer(indent, "};");
    return result;
}

// ---- neighbours

CBasicImageData* CFusionData::OwnBasic() const {
    return GetSystemImage() != nullptr ? GetSystemImage()->GetBasicImageData() : nullptr;
}

CBasicImageData* CFusionData::CurrentBasic() const {
    CSystemImage* current = GetContainer() != nullptr ? GetContainer()->GetCurrentSysimg() : nullptr;
    return current != nullptr ? current->GetBasicImageData() : nullptr;
}

FUSION_EXTRA_INFO_T& CFusionData::Extra() {
    return mExtraPart != nullptr ? *mExtraPart->GetExtraInfo() : mOwnExtra;
}

VEXO::CServerResource* CFusionData::ExtraInfoNode() const {
    return mExtraPart != nullptr ? mExtraPart->GetExtraInfoRes() : nullptr;
}

void CFusionData::RefreshThermalSize() {
    if (const CBasicImageData* basic = CurrentBasic()) {
        mThermalWidth = basic->GetGeometricInfo()->imageWidth;
        mThermalHeight = basic->GetGeometricInfo()->imageHeight;
    }
}

void CFusionData::InitConv(const CBasicImageData& basic) {
    if (!mConv) {
        mConv = std::make_unique<VEXO::CMeasureConv>(nullptr, nullptr, nullptr, nullptr);
    }
    mConv->Init(basic.GetAdjustParameters(), basic.GetObjectParameters(), basic.GetCalibParameters(),
                basic.GetCalibInfo());
    mConvValid = true;
}

VEXO::CMeasureConv* CFusionData::ValidConv() {
    if (!mConvValid || !mConv) {
        const CBasicImageData* basic = OwnBasic();
        if (basic == nullptr) {
            return nullptr;
        }
        InitConv(*basic);
    }
    return mConv.get();
}

VEXO::CMeasureConv* CFusionData::GetMeasureConv() {
    return ValidConv();
}

RESULT CFusionData::LockImage(LOCK_NOTIFY_T lockAndNotify) {
    if (lockAndNotify != LOCK_NOTIFY_LOCK || GetContainer() == nullptr) {
        return VEXO::RES_OK;
    }
    return GetContainer()->WriteLock(GetImageType());
}

void CFusionData::UnlockImage(LOCK_NOTIFY_T lockAndNotify) {
    if (lockAndNotify == LOCK_NOTIFY_LOCK && GetContainer() != nullptr) {
        GetContainer()->WriteUnlock(GetImageType());
    }
}

void CFusionData::Notify(CResource* node) const {
    if (node != nullptr && GetSystemImage() != nullptr) {
        GetSystemImage()->NotifySubscribers(node, CResource::RES_NO_WAIT, 0, 1, 0);
    }
}

// ---- the fusion scale

RESULT CFusionData::RecalcLatchMode(LATCH_MODE_T mode, LATCH_LEVEL_SPAN_T /*source*/,
                                    LOCK_NOTIFY_T lockAndNotify) {
    CBasicImageData* basic = OwnBasic();
    if (GetContainer() == nullptr || basic == nullptr) {
        return VEXO::ERR_UNDEFINED_STATE;
    }
    RESULT result = LockImage(lockAndNotify);
    if (result != VEXO::RES_OK) {
        return result;
    }
    const unsigned latchType = LatchTypeOfMode(mode, basic->GetAdjustParameters()->typeOfLatchMode);
    if (Uncalibrated(*basic->GetCalibParameters())) {
        UnlockImage(lockAndNotify);
        return VEXO::ERR_BAD_DATA;
    }
    InitConv(*basic);
    FUSION_EXTRA_INFO_T& extra = Extra();
    std::int32_t low = LowEnd(mRecord);
    std::int32_t high = HighEnd(mRecord);
    double lowP = 0.0;
    double highP = 0.0;
    Latch(*mConv, {low, lowP, extra.fusionLowT}, latchType);
    Latch(*mConv, {high, highP, extra.fusionHighT}, latchType);
    if (latchType != 0) {
        mRecord.fusionSpan = static_cast<std::uint32_t>(Diff(high, low));
        mRecord.fusionLevel = Mid(high, low);
    }
    UnlockImage(lockAndNotify);
    if (lockAndNotify == LOCK_NOTIFY_LOCK) {
        Notify(mHandles[kLevel]);
        Notify(mHandles[kSpan]);
        Notify(ExtraInfoNode());
    }
    return VEXO::RES_OK;
}

// Both ends with latch type 0 (the temperatures follow the signals); true when the span may change too.
void CFusionData::LatchEndsBySignal(bool spanFollows) {
    const VEXO::CMeasureConv* conv = ValidConv();
    if (conv == nullptr) {
        return;
    }
    std::int32_t low = LowEnd(mRecord);
    std::int32_t high = HighEnd(mRecord);
    double power = 0.0;
    Latch(*conv, {low, power, Extra().fusionLowT}, 0);
    Latch(*conv, {high, power, Extra().fusionHighT}, 0);
    if (spanFollows && OwnBasic()->GetAdjustParameters()->typeOfLatchMode != 0) {
        mRecord.fusionSpan = static_cast<std::uint32_t>(Diff(high, low));  // an odd span becomes even
    }
}

RESULT CFusionData::UpdateLevel(LOCK_NOTIFY_T lockAndNotify) {
    if (const RESULT locked = LockImage(lockAndNotify); locked != VEXO::RES_OK) {
        return locked;
    }
    LatchEndsBySignal(false);
    UnlockImage(lockAndNotify);
    RecalcLatchMode(3, LATCH_LEVEL_SPAN_DERIVE, lockAndNotify);
    return VEXO::RES_OK;
}

RESULT CFusionData::UpdateSpan(LOCK_NOTIFY_T lockAndNotify) {
    if (const RESULT locked = LockImage(lockAndNotify); locked != VEXO::RES_OK) {
        return locked;
    }
    LatchEndsBySignal(true);
    UnlockImage(lockAndNotify);
    if (lockAndNotify == LOCK_NOTIFY_LOCK) {
        Notify(ExtraInfoNode());
    }
    return VEXO::RES_OK;
}

// One temperature end written: the low end never stays above the high one, and the signal scale follows.
RESULT CFusionData::UpdateEndT(bool lowEnd, LOCK_NOTIFY_T lockAndNotify) {
    if (const RESULT locked = LockImage(lockAndNotify); locked != VEXO::RES_OK) {
        return locked;
    }
    if (const VEXO::CMeasureConv* conv = ValidConv()) {
        FUSION_EXTRA_INFO_T& extra = Extra();
        extra.fusionLowT = std::min(extra.fusionLowT, extra.fusionHighT);
        const std::int32_t low = lowEnd ? SignalOfTemp(*conv, extra.fusionLowT) : LowEnd(mRecord);
        const std::int32_t high = lowEnd ? HighEnd(mRecord) : SignalOfTemp(*conv, extra.fusionHighT);
        mRecord.fusionSpan = static_cast<std::uint32_t>(Diff(high, low));
        mRecord.fusionLevel = Mid(low, high);
    }
    UnlockImage(lockAndNotify);
    if (lockAndNotify == LOCK_NOTIFY_LOCK) {
        Notify(mHandles[kLevel]);
        Notify(mHandles[kSpan]);
    }
    return VEXO::RES_OK;
}

RESULT CFusionData::UpdateLowT(LOCK_NOTIFY_T lockAndNotify) {
    return UpdateEndT(true, lockAndNotify);
}

RESULT CFusionData::UpdateHighT(LOCK_NOTIFY_T lockAndNotify) {
    return UpdateEndT(false, lockAndNotify);
}

// ---- geometry

RESULT CFusionData::SetCrop(double fx, double fy, double ox, double oy) {
    const int width = mThermalWidth;
    const int height = mThermalHeight;
    const double newWidthD = width / fx;
    const double newHeightD = height / fy;
    if (!std::isfinite(newWidthD) || !std::isfinite(newHeightD) || !std::isfinite(ox * width) ||
        !std::isfinite(oy * height) || std::fabs(ox * width) > 65535.0 || std::fabs(oy * height) > 65535.0 ||
        newWidthD > 65535.0 || newHeightD > 65535.0 || newWidthD < 0.0 || newHeightD < 0.0) {
        return VEXO::ERR_BAD_DATA;
    }
    const int newWidth = static_cast<int>(newWidthD);
    const int newHeight = static_cast<int>(newHeightD);
    const int shiftX = static_cast<int>(ox * width);
    const int shiftY = static_cast<int>(oy * height);
    const int left = shiftX + (width - newWidth) / 2;
    const int top = shiftY + (height - newHeight) / 2;
    if (top < 0 || left < 0 || top + newHeight > height || left + newWidth > width) {
        return VEXO::ERR_BAD_DATA;
    }
    FUSION_DATA_T& r = mRecord;
    r.firstFusionX = static_cast<std::uint16_t>(r.firstFusionX < left ? 0 : r.firstFusionX - left);
    r.firstFusionY = static_cast<std::uint16_t>(r.firstFusionY < top ? 0 : r.firstFusionY - top);
    r.lastFusionX =
        static_cast<std::uint16_t>(r.lastFusionX < left + newWidth ? r.lastFusionX - left : newWidth - 1);
    r.lastFusionY =
        static_cast<std::uint16_t>(r.lastFusionY < top + newHeight ? r.lastFusionY - top : newHeight - 1);
    r.xpanVal = Saturate<std::int16_t>(r.xpanVal - std::trunc(static_cast<float>(shiftX) * r.zoomFactor));
    r.ypanVal = Saturate<std::int16_t>(r.ypanVal - std::trunc(static_cast<float>(shiftY) * r.zoomFactor));
    if (r.contourWidth > newWidth) {
        r.contourWidth = static_cast<std::int16_t>(newWidth);
    }
    if (r.contourHeight != 0) {
        r.contourHeight = static_cast<std::int16_t>(newHeight);
    }
    mThermalWidth = newWidth;
    mThermalHeight = newHeight;
    return VEXO::RES_OK;
}

RESULT CFusionData::SetRotate(int angle) {
    if (angle != 90 && angle != -90) {
        return VEXO::ERR_UNSUPPORTED;
    }
    const CBasicImageData* basic = CurrentBasic();
    if (basic == nullptr) {
        return VEXO::ERR_UNDEFINED_STATE;
    }
    const GEOMETRIC_INFO_T& g = *basic->GetGeometricInfo();
    const FUSION_DATA_T old = mRecord;
    FUSION_DATA_T& r = mRecord;
    if (angle == 90) {
        r.firstFusionX = Mirror(g.lastValidX, old.lastFusionY);
        r.lastFusionX = Mirror(g.lastValidX, old.firstFusionY);
        r.firstFusionY = old.firstFusionX;
        r.lastFusionY = old.lastFusionX;
        r.xpanVal = static_cast<std::int16_t>(-old.ypanVal);
        r.ypanVal = old.xpanVal;
    } else {
        r.firstFusionX = old.firstFusionY;
        r.lastFusionX = old.lastFusionY;
        r.firstFusionY = Mirror(g.lastValidY, old.lastFusionX);
        r.lastFusionY = Mirror(g.lastValidY, old.firstFusionX);
        r.xpanVal = old.ypanVal;
        r.ypanVal = static_cast<std::int16_t>(-old.xpanVal);
    }
    std::swap(r.contourWidth, r.contourHeight);
    // The basic image data has rotated already: its size is the rotated thermal image's.
    mThermalWidth = g.imageWidth;
    mThermalHeight = g.imageHeight;
    return VEXO::RES_OK;
}

RESULT CFusionData::SetFlip(int flip) {
    if (flip < 1 || flip > 3) {
        return VEXO::ERR_UNSUPPORTED;
    }
    const CBasicImageData* basic = CurrentBasic();
    if (basic == nullptr) {
        return VEXO::ERR_UNDEFINED_STATE;
    }
    const GEOMETRIC_INFO_T& g = *basic->GetGeometricInfo();
    FUSION_DATA_T& r = mRecord;
    if ((flip & 1) != 0) {
        const std::uint16_t first = r.firstFusionX;
        r.firstFusionX = Mirror(g.lastValidX, r.lastFusionX);
        r.lastFusionX = Mirror(g.lastValidX, first);
        r.xpanVal = static_cast<std::int16_t>(-r.xpanVal);
    }
    if ((flip & 2) != 0) {
        const std::uint16_t first = r.firstFusionY;
        r.firstFusionY = Mirror(g.lastValidY, r.lastFusionY);
        r.lastFusionY = Mirror(g.lastValidY, first);
        r.ypanVal = static_cast<std::int16_t>(-r.ypanVal);
    }
    return VEXO::RES_OK;
}

RESULT CFusionData::SetRescaleFactor(SYSIMG_PART_NAME_T part, double factor, int dx, int dy) {
    const auto scaled = [factor](auto& field, int d) {
        field = Saturate<std::remove_reference_t<decltype(field)>>(field * factor + d);
    };
    FUSION_DATA_T& r = mRecord;
    if (part == SYSIMG_PIXEL_DATA) {
        scaled(r.firstFusionX, dx);
        scaled(r.lastFusionX, dx);
        scaled(r.firstFusionY, dy);
        scaled(r.lastFusionY, dy);
    } else if (part == SYSIMG_VISUAL_PIXEL_DATA) {
        scaled(r.xpanVal, dx);
        scaled(r.ypanVal, dy);
    }
    return VEXO::RES_OK;
}
