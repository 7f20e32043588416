#include <imagefile/measurement/m_area.h>

#include <strings.h>

#include <algorithm>

#include <imagefile/measurement/local_obj_par.h>
#include <imagefile/measurement/m_isotherm.h>
#include <imagefile/measurement/marker_base.h>
#include <imagefile/measurement/measure_record.h>
#include <imagefile/radiometry/measure_conv.h>
#include <imagefile/system_image/basic_image_data.h>
#include <imagefile/system_image/system_image_container.h>
#include <vexo/platform/syslog.h>

using VEXO::CVexoRect;

VEXO::AreaIsoBand CMArea::IsoBand(const CMarkerBaseList* functions) {
    VEXO::AreaIsoBand band;
    bool active = false;
    const auto* iso = functions != nullptr
                          ? dynamic_cast<const CMIsotherm*>(functions->GetMarker(MFUNC_ISOTHERM, 1, active))
                          : nullptr;
    if (iso == nullptr) {
        return band;
    }
    band.found = true;
    int first = 0;
    int second = 0;
    iso->GetResultSignal(MFR_MAX, first);
    iso->GetResultSignal(MFR_MIN, second);
    const auto limit = [](int v) { return static_cast<std::uint32_t>(v < 0 ? 0 : (v > 65535 ? 65535 : v)); };
    switch (iso->GetType()) {
        case MFISO_BELOW:
            band.hi = limit(first);
            break;
        case MFISO_ABOVE:
            band.lo = limit(first);
            break;
        case MFISO_INTERVAL:
            band.hi = limit(first);
            band.lo = limit(second);
            break;
        default:
            break;
    }
    return band;
}

void CMArea::GetFOVAndFOVPixels(const CBasicImageData* image, float& fov, int& pixels) {
    if (image == nullptr) {
        return;
    }
    const CALIB_INFO_T* calib = image->GetCalibInfo();
    const GEOMETRIC_INFO_T* geometry = image->GetGeometricInfo();
    const int larger = std::max<int>(geometry->imageWidth, geometry->imageHeight);
    const int smaller = std::min<int>(geometry->imageWidth, geometry->imageHeight);
    switch (calib->lensHFoVOrientation) {
        case 0:
            // Cameras of this family mount the sensor upright, so their field of view spans the short side.
            pixels = strncasecmp(calib->cameraName, "Nimbotra", 8) == 0 ? smaller : larger;
            break;
        case 1:
            pixels = larger;
            break;
        case 2:
            pixels = smaller;
            break;
        default:
            VEXO::SysLogExt::PrintF(2, "%s: Unknown HFoVOrientation: %d",
                                    "void CMArea::GetFOVAndFOVPixels(CBasicImageData*, float&, int&)",
                                    static_cast<int>(calib->lensHFoVOrientation));
            return;
    }
    fov = calib->lensHFoV;
}

void CMArea::BeginEval(bool inImage) {
    mInImage = inImage;
    SetGeometryValid(inImage);
    mStats.ClearStatistics();
}

void CMArea::EvalWalk(VEXO::CAreaFreqTable& table, VEXO::CMeasureConv* conv,
                      const CMarkerBaseList* functions) {
    if (conv != nullptr) {
        const CLocalObjParScope local(conv, GetLocalParams());
        mStats.TakeWalk(table, *conv, IsoBand(functions));
    }
    table.End();
}

VEXO::RESULT CMArea::FinalCalc(VEXO::CMeasureConv* conv, CMarkerBaseList* functions) {
    if (conv == nullptr) {
        mStats.ClearStatistics();
    }
    {
        const CLocalObjParScope local(conv, GetLocalParams());
        if (conv != nullptr) {
            mStats.FinalCalc(*conv);
        }
    }
    if (!mStats.Present()) {
        return VEXO::RES_OK;
    }
    return CMeasureFunc::FinalCalc(conv, functions);
}

VEXO::AreaQueryContext CMArea::QueryContext() const {
    VEXO::AreaQueryContext ctx;
    ctx.calcMask = GetCalcMask();
    ctx.inImage = mInImage;
    ctx.stateOverride = static_cast<int>(GetMFROverride());
    ctx.isReference = IsReference();
    const IMeasureRecord* record = FindRecord();
    ctx.referenceDelta = record != nullptr ? static_cast<double>(record->GetReferenceTempDelta()) : 0.0;
    return ctx;
}

MFR_RES_STATE_T CMArea::GetResult(MFRidEnum id, double& value, bool kelvin) const {
    return static_cast<MFR_RES_STATE_T>(mStats.GetResult(id, value, kelvin, QueryContext()));
}

MFR_RES_STATE_T CMArea::GetResult(MFRidEnum id, VEXO::CTemperature& value) const {
    return static_cast<MFR_RES_STATE_T>(mStats.GetResult(id, value, QueryContext()));
}

bool CMArea::GetMxMnPos(MFRidEnum id, int& x, int& y) const {
    return mStats.GetMxMnPos(id, x, y, GetCalcMask());
}

VEXO::RESULT CMArea::InitFunc(MFUNC_TYPE_T type, VEXO::CServerResource** node,
                              CSystemImageContainer* container, SYSIMG_TYPE_T imageType,
                              IMeasureRecord* record, unsigned id) {
    const VEXO::RESULT result = CMeasureFunc::InitFunc(type, node, container, imageType, record, id);
    mStats.Results() = VEXO::MAreaResults{};
    SetReferenceType(MFR_MEDIAN);
    CloseAreaNodes();
    return result;
}

void CMArea::SetAreaDefaults(std::uint16_t calcMask) {
    CMeasureFunc::SetCalcMask(calcMask);
    const std::uint16_t valid = GetValidCalcMask();
    if ((valid & (1u << MFR_MAX)) != 0) {
        SetPrioFunc(MFR_MAX);
    } else if ((valid & (1u << MFR_ISO)) != 0) {
        SetPrioFunc(MFR_ISO);
    }
    VEXO::MAreaResults& res = mStats.Results();
    res.valueState = res.maxState = res.minState = res.avgState = res.sdevState = res.medianState =
        res.isoState = 0;
    res.sdevTemp.SetIsDiff(true);
    res.rawPresent = false;
    res.powerValid = res.powerLossValid = 0;
    res.dimFlags = 0;
}

void CMArea::CopyArea(const CMArea& other) {
    if (&other == this) {
        return;
    }
    CopyFunc(other);
    mStats = other.mStats;
    mInImage = other.mInImage;
    // CopyFunc passed the references: each handle now holds its own open count.
    std::copy(std::begin(other.mAreaNodes), std::end(other.mAreaNodes), std::begin(mAreaNodes));
}
