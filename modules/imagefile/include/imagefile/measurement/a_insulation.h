#pragma once
// CAInsulation: the insulation alarm. From the indoor and outdoor air temperatures and an insulation factor
// it derives the insulation temperature; wall surfaces colder than it (warmer, when outside is warmer) are
// marked by the indicator isotherm and counted by the coverage box. Its condition is always "below".

#include <imagefile/measurement/alarm.h>

class CAInsulation : public CAlarm {
public:
    // A free-standing alarm: no node, no container, every parameter 0.
    CAInsulation();
    CAInsulation(VEXO::CServerResource* kindNode, CSystemImageContainer* container, SYSIMG_TYPE_T imageType,
                 unsigned id, unsigned isoIndicatorId, std::uint16_t flags, float indoorAirTemp,
                 float outdoorAirTemp, float insulationFactor, unsigned coverageBoxId,
                 float coverageThreshold);

    void CopyContent(const CMarkerBase* other) override;
    std::unique_ptr<CMarkerBase> AllocCopy() const override;
    VEXO::RESULT SyncContent(const VEXO::CResourcePath& prefix) override;
    VEXO::RESULT SetFlags(std::uint16_t flags) override;
    std::uint16_t GetValidFlags() const override { return kIsoIndication | kIsoCoverage; }

    void GetInsulationParams(float& indoor, float& outdoor, float& factor) const {
        indoor = mIndoor;
        outdoor = mOutdoor;
        factor = mFactor;
    }
    float GetInsulationTemp() const { return mInsulationTemp; }
    // Stores the inputs and the derived insulation temperature; with apply the flags are applied again
    // (whose answer is then the result). ERR_OUT_OF_RANGE (nothing stored) for a temperature that is not
    // finite and above 0 K or a factor outside [0, 1].
    VEXO::RESULT SetInsulationParams(float indoor, float outdoor, float factor, bool apply);
    // indoor - (1 - factor) x (indoor - outdoor); false for refused inputs.
    static bool Derive(float indoor, float outdoor, float factor, float& insulationTemp);

private:
    float mIndoor = 0.0f;
    float mOutdoor = 0.0f;
    float mFactor = 0.0f;
    float mInsulationTemp = 0.0f;
};
