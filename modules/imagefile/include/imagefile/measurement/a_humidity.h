#pragma once
// CAHumidity: the humidity alarm. From the air temperature, the relative air humidity and a humidity level it
// derives the dew point and the surface temperature at which the air next to a surface reaches that level;
// surfaces beyond it are marked by the indicator isotherm and counted by the coverage box.

#include <imagefile/measurement/alarm.h>

class CAHumidity : public CAlarm {
public:
    // A free-standing alarm: no node, no container, every parameter 0.
    CAHumidity();
    CAHumidity(VEXO::CServerResource* kindNode, CSystemImageContainer* container, SYSIMG_TYPE_T imageType,
               unsigned id, AM_ALARM_CONDITION condition, unsigned isoIndicatorId, std::uint16_t flags,
               float atmTemp, float relAirHumidity, float humidityLevel, unsigned coverageBoxId,
               float coverageThreshold);

    void CopyContent(const CMarkerBase* other) override;
    std::unique_ptr<CMarkerBase> AllocCopy() const override;
    VEXO::RESULT SyncContent(const VEXO::CResourcePath& prefix) override;
    VEXO::RESULT SetFlags(std::uint16_t flags) override;
    std::uint16_t GetValidFlags() const override { return kIsoIndication | kIsoCoverage; }

    void GetAirParams(float& atmTemp, float& relAirHumidity, float& level) const {
        atmTemp = mAtmTemp;
        relAirHumidity = mRelAirHumidity;
        level = mLevel;
    }
    float GetDewpoint() const { return mDewpoint; }
    float GetThreshold() const { return mThreshold; }
    // Stores the inputs with the dew point and threshold derived from them; with apply the flags are applied
    // again (whose answer is then the result). ERR_OUT_OF_RANGE (nothing stored) for a temperature that is
    // not above 0 K, a humidity or level outside (0, 1], a non-finite input, or inputs whose derived values
    // would not be finite.
    VEXO::RESULT SetAirParams(float atmTemp, float relAirHumidity, float level, bool apply);
    // The derived values of the inputs; false when an input is refused or a result is not finite.
    static bool Derive(float atmTemp, float relAirHumidity, float level, float& dewpoint, float& threshold);

private:
    float mAtmTemp = 0.0f;
    float mRelAirHumidity = 0.0f;
    float mLevel = 0.0f;
    float mDewpoint = 0.0f;
    float mThreshold = 0.0f;
};
