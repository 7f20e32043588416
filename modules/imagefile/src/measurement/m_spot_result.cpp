#include <imagefile/measurement/measure_func_result.h>

#include <vexo/server_resource.h>

using VEXO::RESULT;

CMSpotResult::CMSpotResult() : CMeasureFuncResult(kLeaves) {
    InitFunc(MFUNC_SPOT, nullptr, nullptr, SYSIMG_TYPE_FIRST, 0);
}

CMSpotResult::CMSpotResult(VEXO::CServerResource* parent, CSystemImageContainer* container,
                           SYSIMG_TYPE_T imageType, unsigned id)
    : CMeasureFuncResult(kLeaves) {
    Bind(MFUNC_SPOT, parent, container, imageType, id);
}

RESULT CMSpotResult::SetDefault(const CBasicImageData* image) {
    CMeasureFuncResult::SetDefault(image);
    SetPrioFunc(MFR_VALUE);
    mValue = Slot{};
    mRaw = RawSample{};
    return VEXO::RES_OK;
}

RESULT CMSpotResult::SetResult(MFRidEnum id, double x, bool kelvin, MFR_RES_STATE_T state) {
    if (id != MFR_VALUE && id != MFR_RAW) {
        return VEXO::ERR_OUT_OF_RANGE;
    }
    if (id == MFR_VALUE && !Holds(MFR_VALUE)) {
        return VEXO::ERR_WRONG_STATE;
    }
    // The raw sample is a signal: it has no temperature form.
    if (state > MFR_STATE_ERROR || (id == MFR_RAW && kelvin)) {
        return VEXO::ERR_BAD_PARAMETER;
    }
    if (id == MFR_RAW) {
        return StoreRawSample(mRaw, x, false, state == MFR_STATE_VALID);
    }
    if (const RESULT checked = CheckValue(x, kelvin, RawForm::kInteger); checked != VEXO::RES_OK) {
        return checked;
    }
    return Changed(StoreSlot(mValue, x, kelvin, state, RawForm::kInteger));
}

MFR_RES_STATE_T CMSpotResult::GetResult(MFRidEnum id, double& value, bool kelvin) const {
    if (id == MFR_VALUE && Holds(MFR_VALUE)) {
        return ReadSlot(mValue, value, kelvin);
    }
    if (id == MFR_RAW) {
        return ReadRawSample(mRaw, value, kelvin);
    }
    return MFR_STATE_UNDEF;
}

MFR_RES_STATE_T CMSpotResult::GetResult(MFRidEnum id, VEXO::CTemperature& value) const {
    return id == MFR_VALUE && Holds(MFR_VALUE) ? ReadSlot(mValue, value) : MFR_STATE_UNDEF;
}

void CMSpotResult::CopyContent(const CMarkerBase* other) {
    const auto* spot = dynamic_cast<const CMSpotResult*>(other);
    if (spot == nullptr || spot == this) {
        return;
    }
    CopyResult(*spot);
    mValue = spot->mValue;
    mRaw = spot->mRaw;
}

std::unique_ptr<CMarkerBase> CMSpotResult::AllocCopy() const {
    return CopyOfMarker(*this);
}
