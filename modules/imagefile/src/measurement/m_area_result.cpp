#include <imagefile/measurement/measure_func_result.h>

#include <vexo/server_resource.h>

using VEXO::RESULT;

CMAreaResult::CMAreaResult() : CMeasureFuncResult(kLeaves) {
    InitFunc(MFUNC_NONE, nullptr, nullptr, SYSIMG_TYPE_FIRST, 0);
    mSlots[kSdev].value.SetIsDiff(true);
}

CMAreaResult::CMAreaResult(VEXO::CServerResource* parent, CSystemImageContainer* container,
                           SYSIMG_TYPE_T imageType, MFUNC_TYPE_T type, unsigned id)
    : CMeasureFuncResult(kLeaves) {
    Bind(type, parent, container, imageType, id);
}

const char* CMAreaResult::FolderName() const {
    switch (GetFuncType()) {
        case MFUNC_BOX:
            return "mbox";
        case MFUNC_CIRCLE:
            return "mcircle";
        case MFUNC_LINE:
            return "mline";
        case MFUNC_POLYLINE:
            return "mpolyline";
        default:
            return "spot";
    }
}

CMAreaResult::Slot* CMAreaResult::SlotOf(MFRidEnum id) {
    return const_cast<Slot*>(static_cast<const CMAreaResult*>(this)->SlotOf(id));
}

const CMAreaResult::Slot* CMAreaResult::SlotOf(MFRidEnum id) const {
    if (id >= std::size(kSlotOfId) || kSlotOfId[id] < 0) {
        return nullptr;
    }
    return &mSlots[static_cast<std::size_t>(kSlotOfId[id])];
}

RESULT CMAreaResult::SetDefault(const CBasicImageData* image) {
    CMeasureFuncResult::SetDefault(image);
    SetPrioFunc(MFR_MAX);
    for (const SlotIndex slot : {kMax, kMin, kAvg, kSdev, kMedian}) {
        mSlots[slot].state = MFR_STATE_UNDEF;
    }
    mSlots[kSdev].value.SetIsDiff(true);
    mCoverageState = MFR_STATE_UNDEF;
    mRaw.valid = false;
    return VEXO::RES_OK;
}

RESULT CMAreaResult::SetResult(MFRidEnum id, double x, bool kelvin, MFR_RES_STATE_T state) {
    Slot* slot = SlotOf(id);
    if (slot == nullptr && id != MFR_RAW && id != MFR_ISO) {
        return VEXO::ERR_OUT_OF_RANGE;
    }
    if (!Holds(id)) {
        return VEXO::ERR_WRONG_STATE;
    }
    if (state > MFR_STATE_ERROR) {
        return VEXO::ERR_BAD_PARAMETER;
    }
    if (id == MFR_RAW) {
        return StoreRawSample(mRaw, x, kelvin, state != MFR_STATE_UNDEF);
    }
    if (id == MFR_ISO) {
        std::uint16_t coverage = mCoverage;
        if (!kelvin) {
            if (const RESULT fitted = To16(x, coverage); fitted != VEXO::RES_OK) {
                return fitted;
            }
        }
        const bool changed = coverage != mCoverage || state != mCoverageState;
        mCoverage = coverage;
        mCoverageState = state;
        return Changed(changed);
    }
    // The value is a temperature whatever the flag says; average and deviation keep fractions of a signal.
    const bool asKelvin = kelvin || id == MFR_VALUE;
    const RawForm form = id == MFR_AVG || id == MFR_SDEV ? RawForm::kDouble : RawForm::kInteger;
    if (const RESULT checked = CheckValue(x, asKelvin, form); checked != VEXO::RES_OK) {
        return checked;
    }
    return Changed(StoreSlot(*slot, x, asKelvin, state, form));
}

MFR_RES_STATE_T CMAreaResult::GetResult(MFRidEnum id, double& value, bool kelvin) const {
    if (!Holds(id)) {
        return MFR_STATE_UNDEF;
    }
    if (const Slot* slot = SlotOf(id)) {
        return ReadSlot(*slot, value, kelvin);
    }
    if (id == MFR_RAW) {
        return ReadRawSample(mRaw, value, kelvin);
    }
    if (id == MFR_ISO) {
        value = mCoverage;
        return Overridden(mCoverageState);
    }
    return MFR_STATE_UNDEF;
}

MFR_RES_STATE_T CMAreaResult::GetResult(MFRidEnum id, VEXO::CTemperature& value) const {
    const Slot* slot = SlotOf(id);
    return slot != nullptr && Holds(id) ? ReadSlot(*slot, value) : MFR_STATE_UNDEF;
}

bool CMAreaResult::GetMxMnPos(MFRidEnum id, int& x, int& y) const {
    if ((id != MFR_MAXPOS && id != MFR_MINPOS) || !Holds(id)) {
        return false;
    }
    const VEXO::CVexoPoint& pos = id == MFR_MAXPOS ? mMaxPos : mMinPos;
    x = pos.x;
    y = pos.y;
    return mSlots[id == MFR_MAXPOS ? kMax : kMin].state != MFR_STATE_UNDEF;
}

RESULT CMAreaResult::SetMxMnPos(MFRidEnum id, int x, int y) {
    if (id != MFR_MAXPOS && id != MFR_MINPOS) {
        return VEXO::ERR_OUT_OF_RANGE;
    }
    if (!Holds(id)) {
        return VEXO::ERR_WRONG_STATE;
    }
    VEXO::CVexoPoint& pos = id == MFR_MAXPOS ? mMaxPos : mMinPos;
    const VEXO::CVexoPoint next(x, y);
    const bool changed = next != pos;
    pos = next;
    return Changed(changed);
}

void CMAreaResult::CopyContent(const CMarkerBase* other) {
    const auto* area = dynamic_cast<const CMAreaResult*>(other);
    if (area == nullptr || area == this) {
        return;
    }
    CopyResult(*area);
    mSlots = area->mSlots;
    mMaxPos = area->mMaxPos;
    mMinPos = area->mMinPos;
    mCoverage = area->mCoverage;
    mCoverageState = area->mCoverageState;
    mRaw = area->mRaw;
}

std::unique_ptr<CMarkerBase> CMAreaResult::AllocCopy() const {
    return CopyOfMarker(*this);
}
