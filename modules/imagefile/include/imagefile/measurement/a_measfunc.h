#pragma once
// CAMeasFunc: the measurement-function alarm. It watches one result of one measurement function of the image
// against a threshold temperature and shows the pixels beyond it with the indicator isotherm. Watching a
// difference function, the threshold is a difference made absolute by the current value of the difference's
// second term.

#include <cstdint>

#include <imagefile/measurement/alarm.h>
#include <imagefile/measurement/measure_func_types.h>

class CAMeasFunc : public CAlarm {
public:
    // A free-standing alarm: no node, no container, watching nothing.
    CAMeasFunc();
    CAMeasFunc(VEXO::CServerResource* kindNode, CSystemImageContainer* container, SYSIMG_TYPE_T imageType,
               unsigned id, AM_ALARM_CONDITION condition, unsigned isoIndicatorId, std::uint16_t flags,
               MFUNC_TYPE_T funcType, unsigned funcId, MFRidEnum resultId, float thresholdTemp);

    void CopyContent(const CMarkerBase* other) override;
    std::unique_ptr<CMarkerBase> AllocCopy() const override;
    VEXO::RESULT SyncContent(const VEXO::CResourcePath& prefix) override;
    // With the indication on and the isotherm there: an active alarm sets the isotherm to its threshold when
    // the converter takes it unclipped, an inactive one switches the isotherm off. Then stores the flags.
    VEXO::RESULT SetFlags(std::uint16_t flags) override;
    std::uint16_t GetValidFlags() const override { return kIsoIndication; }

    void GetMeasFunc(MFUNC_TYPE_T& type, unsigned& id, MFRidEnum& result) const {
        type = mFuncType;
        id = mFuncId;
        result = mResultId;
    }
    float GetThresholdTemp() const { return mThresholdTemp; }
    // Stores and applies the flags; 0. ERR_OUT_OF_RANGE (nothing stored) for a non-finite threshold.
    VEXO::RESULT SetThresholdTemp(float kelvin);
    // Stores what differs and applies the flags: 0, or ERR_NO_CHANGE when nothing differs.
    VEXO::RESULT SetMeasFunc(MFUNC_TYPE_T type, unsigned id, MFRidEnum result);

    // Names of the watched function types and results, matched ignoring case and given back in the spelling
    // below, so that a name read back sets the same value: "spot", "mbox", "mcircle", "mline", "mpolyline",
    // "reftemp", "diff", "script"; "valueT", "maxT", "minT", "avgT", "sdevT", "medianT", "isoCoverage".
    // MFUNC_NONE / MFR_NONE for any other text; null for any other value.
    static MFUNC_TYPE_T FuncTypeOf(const char* name);
    static const char* FuncTypeName(MFUNC_TYPE_T type);
    static MFRidEnum ResultOf(const char* name);
    static const char* ResultName(MFRidEnum result);
    // The name lists in that order, null-ended.
    static const char* const* FuncTypeNames();
    static const char* const* ResultNames();

private:
    // The isotherm level: the threshold, plus the current value of a watched difference's second term.
    float IsothermLevel() const;

    MFUNC_TYPE_T mFuncType = MFUNC_NONE;
    unsigned mFuncId = 0;
    MFRidEnum mResultId = MFR_NONE;
    float mThresholdTemp = 0.0f;
    std::uint64_t mReserved = 0;
};
