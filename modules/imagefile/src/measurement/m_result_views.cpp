#include <imagefile/measurement/m_result_views.h>

#include <cmath>

#include <imagefile/measurement/measure_func.h>
#include <imagefile/measurement/measure_func_result.h>
#include <imagefile/measurement/measure_result.h>
#include <imagefile/system_image/system_image_container.h>

#include "../system_image/sysimg_lock.h"

using VEXO::CResourceValue;
using VEXO::RESULT;

CResMFuncResultBase::CResMFuncResultBase(const VEXO::CResourcePath& path, const CResourceValue& initial,
                                         MFUNC_TYPE_T type, unsigned id, MFRidEnum resultId,
                                         CSystemImageContainer* container, SYSIMG_TYPE_T imageType)
    : CResSysimgBase(path, initial, kAttr),
      mType(type),
      mId(id),
      mResultId(resultId),
      mContainer(container),
      mImageType(imageType) {}

RESULT CResMFuncResultBase::GetImpl(CResourceValue& value) const {
    if (mContainer == nullptr) {
        return VEXO::ERR_BAD_POINTER;
    }
    const SysimgNodeLock lock(mContainer, mImageType, SysimgNodeLock::kRead, true);
    if (lock.Result() != VEXO::RES_OK) {
        return lock.Result();
    }
    const auto* part = dynamic_cast<const CMeasureResult*>(
        mContainer->GetSystemImagePart(mImageType, SYSIMG_MEASURE_RESULT));
    const CMeasureFuncResult* result = part != nullptr ? part->GetMFunc(mType, mId) : nullptr;
    return result != nullptr ? Read(*result, value) : VEXO::ERR_BAD_POINTER;
}

CResMFuncResultTemp::CResMFuncResultTemp(const VEXO::CResourcePath& path, MFUNC_TYPE_T type, unsigned id,
                                         MFRidEnum resultId, CSystemImageContainer* container,
                                         SYSIMG_TYPE_T imageType)
    : CResMFuncResultBase(path, CResourceValue(0.0, CResourceValue::HINT_KELVIN), type, id, resultId,
                          container, imageType) {}

RESULT CResMFuncResultTemp::Read(const CMeasureFuncResult& result, CResourceValue& value) const {
    double kelvin = 0.0;
    result.GetResult(ResultId(), kelvin, true);
    return value.Set(kelvin);
}

CResMFuncResultDouble::CResMFuncResultDouble(const VEXO::CResourcePath& path, MFUNC_TYPE_T type, unsigned id,
                                             MFRidEnum resultId, CSystemImageContainer* container,
                                             SYSIMG_TYPE_T imageType)
    : CResMFuncResultBase(path, CResourceValue(0.0), type, id, resultId, container, imageType) {}

RESULT CResMFuncResultDouble::Read(const CMeasureFuncResult& result, CResourceValue& value) const {
    double raw = 0.0;
    result.GetResult(ResultId(), raw, false);
    return value.Set(raw);
}

CResMFuncResultInt::CResMFuncResultInt(const VEXO::CResourcePath& path, MFUNC_TYPE_T type, unsigned id,
                                       MFRidEnum resultId, CSystemImageContainer* container,
                                       SYSIMG_TYPE_T imageType)
    : CResMFuncResultBase(path, CResourceValue(0), type, id, resultId, container, imageType) {}

RESULT CResMFuncResultInt::Read(const CMeasureFuncResult& result, CResourceValue& value) const {
    double raw = 0.0;
    result.GetResult(ResultId(), raw, false);
    // The slots hold int32 values; anything else reads as 0 rather than overflowing.
    const double truncated = std::trunc(raw);
    const bool fits = std::isfinite(truncated) && truncated >= -2147483648.0 && truncated <= 2147483647.0;
    return value.Set(fits ? static_cast<int>(truncated) : 0);
}

CResMFuncResultCoord::CResMFuncResultCoord(const VEXO::CResourcePath& path, MFUNC_TYPE_T type, unsigned id,
                                           MFRidEnum resultId, TYPE_T coord, CSystemImageContainer* container,
                                           SYSIMG_TYPE_T imageType)
    : CResMFuncResultBase(path, CResourceValue(0), type, id, resultId, container, imageType), mCoord(coord) {}

RESULT CResMFuncResultCoord::Read(const CMeasureFuncResult& result, CResourceValue& value) const {
    const auto* area = dynamic_cast<const CMAreaResult*>(&result);
    if (area == nullptr) {
        return VEXO::ERR_BAD_POINTER;
    }
    int x = 0;
    int y = 0;
    if (!area->GetMxMnPos(ResultId(), x, y)) {
        return VEXO::ERR_UNDEFINED_STATE;
    }
    return value.Set(mCoord == kY ? y : x);
}

CResMFuncResultAsciiFilter::CResMFuncResultAsciiFilter(const VEXO::CResourcePath& path, MFUNC_TYPE_T type,
                                                       unsigned id, MFRidEnum resultId,
                                                       CSystemImageContainer* container,
                                                       SYSIMG_TYPE_T imageType)
    : CResMFuncResultBase(path, CResourceValue(""), type, id, resultId, container, imageType) {}

RESULT CResMFuncResultAsciiFilter::Read(const CMeasureFuncResult& result, CResourceValue& value) const {
    double unused = 0.0;
    return value.Set(CMeasureFunc::GetStatusChar(result.GetResult(ResultId(), unused, false)));
}

CResMFuncResultUnicodeFilter::CResMFuncResultUnicodeFilter(const VEXO::CResourcePath& path, MFUNC_TYPE_T type,
                                                           unsigned id, MFRidEnum resultId,
                                                           CSystemImageContainer* container,
                                                           SYSIMG_TYPE_T imageType)
    : CResMFuncResultBase(path, CResourceValue(L""), type, id, resultId, container, imageType) {}

RESULT CResMFuncResultUnicodeFilter::Read(const CMeasureFuncResult& result, CResourceValue& value) const {
    double unused = 0.0;
    return value.Set(CMeasureFunc::GetStatusWChar(result.GetResult(ResultId(), unused, false)));
}
