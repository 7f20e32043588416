#include <imagefile/measurement/m_reftemp.h>

#include <algorithm>
#include <cmath>

#include <imagefile/measurement/m_result_nodes.h>
#include <vexo/opened_node.h>
#include <vexo/resource_path.h>
#include <vexo/server_resource.h>
#include <vexo/server_resource_tree.h>

#include "m_held_nodes.h"
#include "m_mirror.h"
#include "m_own_nodes.h"

using VEXO::CResourceValue;
using VEXO::RESULT;

CMRef::CMRef() {
    InitFunc(MFUNC_REFTEMP, nullptr, nullptr, SYSIMG_TYPE_FIRST, nullptr, 0);
    SetDefault(nullptr);
}

CMRef::CMRef(VEXO::CServerResource* parent, CSystemImageContainer* container, SYSIMG_TYPE_T imageType,
             IMeasureRecord* record, unsigned id, const VEXO::CTemperature& initial) {
    VEXO::CServerResource* node = parent;
    InitFunc(MFUNC_REFTEMP, &node, container, imageType, record, id);
    SetDefault(nullptr);
    mValue.SetUnit(initial.GetUnit());
    if (IsTemperature(static_cast<double>(initial))) {
        mValue = initial;
        ResetRing(static_cast<double>(initial));
    }
    if (node != nullptr) {
        AddNodes(node);
    }
}

bool CMRef::IsTemperature(double kelvin) {
    return std::isfinite(kelvin) && kelvin >= 0.0;
}

void CMRef::ResetRing(double kelvin) {
    mRing[0] = kelvin;
    mLast = 0;
    mCount = 1;
}

bool CMRef::SetRefVal(const VEXO::CTemperature& value) {
    const double kelvin = static_cast<double>(value);
    if (!IsTemperature(kelvin) || kelvin == static_cast<double>(mValue)) {
        return false;
    }
    mValue = value;
    ResetRing(kelvin);
    return true;
}

double CMRef::SmoothedMean() const {
    // The ring never holds more than kRingSize samples; the bound also keeps the sort inside the array.
    const int count = std::clamp(mCount, 1, kRingSize);
    double sorted[kRingSize];
    std::copy(mRing, mRing + count, sorted);
    std::sort(sorted, sorted + count);
    // Up to seven samples all count; then the extremes are left out, two of each side once the ring is full.
    const int trim = count >= kRingSize ? 2 : (count >= 8 ? 1 : 0);
    double sum = 0.0;
    for (int i = trim; i < count - trim; ++i) {
        sum += sorted[i];
    }
    return sum / (count - 2 * trim);
}

bool CMRef::SetRefVal(float kelvin, bool smooth) {
    if (!IsTemperature(kelvin)) {
        return false;
    }
    double candidate = kelvin;
    if (!smooth) {
        ResetRing(kelvin);
    } else {
        mLast = (mLast + 1) % kRingSize;
        mRing[mLast] = kelvin;
        mCount = std::min(mCount + 1, kRingSize);
        candidate = static_cast<float>(SmoothedMean());
    }
    if (candidate == static_cast<double>(mValue)) {
        return false;
    }
    mValue = VEXO::CTemperature(candidate);
    return true;
}

int CMRef::PreCalc(CBasicImageData* /*image*/, VEXO::CMeasureConv* /*conv*/, const unsigned short* /*pixels*/,
                   const CMarkerBaseList* /*functions*/) {
    return 2;
}

MFR_RES_STATE_T CMRef::GetResult(MFRidEnum /*id*/, double& value, bool kelvin) const {
    if (!kelvin) {
        return MFR_STATE_UNDEF;
    }
    value = static_cast<double>(mValue);
    return OverrideState(MFR_STATE_VALID, GetMFROverride());
}

MFR_RES_STATE_T CMRef::GetResult(MFRidEnum /*id*/, VEXO::CTemperature& value) const {
    value = mValue;
    return OverrideState(MFR_STATE_VALID, GetMFROverride());
}

RESULT CMRef::CommitResult(bool notify) {
    VEXO::CServerResource* own = GetNode();
    if (own == nullptr) {
        return VEXO::RES_OK;
    }
    VEXO::CTemperature temp(0.0);
    const MFR_RES_STATE_T state = GetResult(MFR_VALUE, temp);
    VEXO::OpenedNode valid;
    if (own->OpenChild(VEXO::CResourcePath("valueValid"), valid.out()) == VEXO::RES_OK) {
        WriteResult(static_cast<VEXO::CServerResource*>(valid.get()), CResourceValue(GetStatusWChar(state)),
                    notify);
    }
    VEXO::OpenedNode value;
    if (own->OpenChild(VEXO::CResourcePath("valueT"), value.out()) == VEXO::RES_OK) {
        WriteResult(static_cast<VEXO::CServerResource*>(value.get()),
                    CResourceValue(static_cast<double>(temp), CResourceValue::HINT_KELVIN), notify);
    }
    return VEXO::RES_OK;
}

RESULT CMRef::CommitInactive() {
    VEXO::CServerResource* own = GetNode();
    VEXO::OpenedNode valid;
    if (own != nullptr && own->OpenChild(VEXO::CResourcePath("valueValid"), valid.out()) == VEXO::RES_OK) {
        SetQuietly(static_cast<VEXO::CServerResource*>(valid.get()),
                   CResourceValue(GetStatusWChar(MFR_STATE_UNDEF)));
    }
    return VEXO::RES_OK;
}

RESULT CMRef::GetMinCalcRect(VEXO::CVexoRect& rect) const {
    rect = VEXO::CVexoRect();
    return VEXO::RES_OK;
}

RESULT CMRef::SetDefault(const CBasicImageData* image) {
    CMeasureFunc::SetDefault(image);
    mValue = VEXO::CTemperature(kDefaultKelvin);
    ResetRing(kDefaultKelvin);
    CMeasureFunc::SetCalcMask(kValidCalcMask);
    SetPrioFunc(MFR_VALUE);
    SetLocalParamMask(0);
    return VEXO::RES_OK;
}

RESULT CMRef::SyncContent(const VEXO::CResourcePath& prefix) {
    if (GetNode() == nullptr) {
        return VEXO::RES_OK;
    }
    VEXO::OpenedNode mirror;
    CResourceValue value;
    if (OpenMirror(*this, prefix, mirror) && ReadChild(mirror.get(), "refT", value)) {
        SetRefVal(static_cast<float>(value.GetDouble()), false);
    }
    return CMeasureFunc::SyncContent(prefix);
}

void CMRef::CopyContent(const CMarkerBase* other) {
    const auto& ref = dynamic_cast<const CMRef&>(*other);
    CopyFunc(ref);
    mValue = ref.mValue;
    mValue.SetUnit(ref.mValue.GetUnit());
    std::copy(std::begin(ref.mRing), std::end(ref.mRing), mRing);
    mLast = ref.mLast;
    mCount = ref.mCount;
}

std::unique_ptr<CMarkerBase> CMRef::AllocCopy() const {
    return CopyOfMarker(*this);
}
