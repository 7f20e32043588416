#include <imagefile/measurement/a_insulation.h>

#include <cmath>

#include <imagefile/measurement/alarm_instr.h>

using VEXO::RESULT;

namespace {

bool Kelvin(float value) {
    return std::isfinite(value) && value > 0.0f;
}

}  // namespace

CAInsulation::CAInsulation() {
    InitFunc(ALARM_INSULATION, nullptr, nullptr, SYSIMG_TYPE_T{}, 0, AM_COND_BELOW, 1, 0);
}

CAInsulation::CAInsulation(VEXO::CServerResource* kindNode, CSystemImageContainer* container,
                           SYSIMG_TYPE_T imageType, unsigned id, unsigned isoIndicatorId, std::uint16_t flags,
                           float indoorAirTemp, float outdoorAirTemp, float insulationFactor,
                           unsigned coverageBoxId, float coverageThreshold) {
    InitFunc(ALARM_INSULATION, &kindNode, container, imageType, id, AM_COND_BELOW, isoIndicatorId, flags);
    if (kindNode != nullptr) {
        AddAlarmLeaves(kindNode, ALARM_INSULATION, id, container, imageType);
    }
    StoreCoverage(coverageBoxId, coverageThreshold);
    SetInsulationParams(indoorAirTemp, outdoorAirTemp, insulationFactor, false);
}

bool CAInsulation::Derive(float indoor, float outdoor, float factor, float& insulationTemp) {
    if (!Kelvin(indoor) || !Kelvin(outdoor) || !std::isfinite(factor) || factor < 0.0f || factor > 1.0f) {
        return false;
    }
    const float span = indoor - outdoor;
    insulationTemp = static_cast<float>(static_cast<double>(indoor) -
                                        (1.0 - static_cast<double>(factor)) * static_cast<double>(span));
    return true;
}

RESULT CAInsulation::SetInsulationParams(float indoor, float outdoor, float factor, bool apply) {
    float insulationTemp = 0.0f;
    if (!Derive(indoor, outdoor, factor, insulationTemp)) {
        return VEXO::ERR_OUT_OF_RANGE;
    }
    mIndoor = indoor;
    mOutdoor = outdoor;
    mFactor = factor;
    mInsulationTemp = insulationTemp;
    return apply ? SetFlags(GetFlags()) : VEXO::RES_OK;
}

RESULT CAInsulation::SetFlags(std::uint16_t flags) {
    // Indoors warmer than outdoors: the weak spots are the cold ones.
    return ApplyAreaFlags(flags, mIndoor > mOutdoor, mInsulationTemp);
}

void CAInsulation::CopyContent(const CMarkerBase* other) {
    const auto* alarm = dynamic_cast<const CAInsulation*>(other);
    if (alarm == nullptr || alarm == this) {
        return;
    }
    CopyAlarm(*alarm);
    mIndoor = alarm->mIndoor;
    mOutdoor = alarm->mOutdoor;
    mFactor = alarm->mFactor;
    mInsulationTemp = alarm->mInsulationTemp;
}

std::unique_ptr<CMarkerBase> CAInsulation::AllocCopy() const {
    return CopyOf(*this);
}

RESULT CAInsulation::SyncContent(const VEXO::CResourcePath& prefix) {
    float params[3] = {mIndoor, mOutdoor, mFactor};
    return SyncAreaContent(prefix, {"indoorAirTemp", "outdoorAirTemp", "insulationFactor"}, params,
                           [](CAlarm& alarm, const float* p) {
                               static_cast<CAInsulation&>(alarm).SetInsulationParams(p[0], p[1], p[2], false);
                           });
}
