#pragma once
// CAlarm: the base of an image's alarms (measurement-function, humidity and insulation alarms). An alarm
// keeps its settings, publishes them below a tree node of its own, and keeps two functions of the same image
// in step with its threshold: the indicator isotherm and, for the area alarms, the coverage box. It never
// owns them: it finds them by id in the image's measurement data each time, so a missing one is passed over.
//
// SetFlags with the current flags is the operation that re-applies an alarm to its isotherm and box; every
// change of a setting that moves the threshold goes through it.
//
// Alarms have no lock: callers hold the lock of the image that owns the alarm part.

#include <cstdint>

#include <imagefile/measurement/marker_base.h>
#include <imagefile/system_image/system_image_types.h>
#include <vexo/result_codes.h>

namespace VEXO {
class CServerResource;
class CResourcePath;
}  // namespace VEXO

class CSystemImageContainer;
class CMeasureData;
class CBasicImageData;

enum ALARM_TYPE_T : unsigned {
    ALARM_NONE = 0,
    ALARM_MEASFUNC = 1,
    ALARM_HUMIDITY = 2,
    ALARM_INSULATION = 3,
};
inline constexpr unsigned kAlarmTypeCount = 4;

enum AM_ALARM_CONDITION : unsigned { AM_COND_BELOW = 0, AM_COND_ABOVE = 1, AM_COND_MATCH = 2 };

class CAlarm : public CMarkerBase {
public:
    // Flag bits.
    static constexpr std::uint16_t kIsoIndication = 0x1;  // the indicator isotherm follows the threshold
    static constexpr std::uint16_t kIsoCoverage = 0x2;    // the coverage box spans the image
    // Characters of the label an alarm gets from its id.
    static constexpr unsigned kMaxIdLabel = 9;

    // Closes the node.
    ~CAlarm() override;

    // The common set-up every constructor runs first: defaults, identity, the id as label, the node (see
    // BindMarkerNode: *node becomes the new node when the caller must add the leaves, else null), then the
    // kind's SetFlags with flags.
    VEXO::RESULT InitFunc(ALARM_TYPE_T type, VEXO::CServerResource** node, CSystemImageContainer* container,
                          SYSIMG_TYPE_T imageType, unsigned id, AM_ALARM_CONDITION condition,
                          unsigned isoIndicatorId, std::uint16_t flags);

    // Marker slots.
    // False for an unchanged flag; otherwise the flags are applied again.
    bool SetActive(bool active) override;
    // The settings from the mirror of the alarm's node (prefix + its absolute path); only an active alarm
    // reads them. 0 also when the mirror is missing.
    VEXO::RESULT SyncContent(const VEXO::CResourcePath& prefix) override;

    // Alarm slots.
    virtual VEXO::RESULT Trig(bool status);
    // ERR_NO_CHANGE for the current condition; else stores it and applies the flags. ERR_OUT_OF_RANGE for a
    // condition above 2.
    virtual VEXO::RESULT SetAlarmCondition(AM_ALARM_CONDITION condition);
    // ERR_NO_CHANGE for the current id; else releases the old isotherm, stores the id and applies the flags:
    // 0 when the indication is on, ERR_NO_CHANGE (the id stored all the same) when it is off.
    virtual VEXO::RESULT SetIsoIndicatorId(unsigned id);
    // Stores the flags: ERR_NO_CHANGE when they are unchanged. The kinds re-apply the alarm first.
    virtual VEXO::RESULT SetFlags(std::uint16_t flags);
    virtual std::uint16_t GetValidFlags() const = 0;

    bool GetTrigStatus() const { return mTrig; }
    AM_ALARM_CONDITION GetAlarmCondition() const { return mCondition; }
    unsigned GetIsoIndicatorId() const { return mIsoIndicatorId; }
    std::uint16_t GetFlags() const { return mFlags; }
    void GetBeep(bool& audio, bool& visual) const {
        audio = mAudioBeep;
        visual = mVisualBeep;
    }
    unsigned GetDuration() const { return mDuration; }
    float GetHysteresis() const { return mHysteresis; }
    void GetIsoCoverage(unsigned& boxId, float& threshold) const {
        boxId = mCoverageBoxId;
        threshold = mCoverageThreshold;
    }
    // ERR_NO_CHANGE when unchanged, else 0.
    VEXO::RESULT SetBeep(bool audio, bool visual);
    VEXO::RESULT SetDuration(unsigned duration);
    // ERR_OUT_OF_RANGE for a negative or non-finite hysteresis.
    VEXO::RESULT SetHysteresis(float hysteresis);
    // Stores both; the box follows at the next SetFlags. ERR_OUT_OF_RANGE for a non-finite threshold.
    VEXO::RESULT SetIsoCoverage(unsigned boxId, float threshold);

    CSystemImageContainer* GetContainer() const { return mContainer; }
    SYSIMG_TYPE_T GetImageType() const { return mImageType; }
    VEXO::CServerResource* GetNode() const { return mNode; }

protected:
    CAlarm() = default;

    // The CAlarm and marker content of other, with a reference of this alarm's own on other's node; the list
    // link stays.
    void CopyAlarm(const CAlarm& other);
    // CAlarm::SetFlags: stores the flags.
    VEXO::RESULT StoreFlags(std::uint16_t flags);
    void StoreCoverage(unsigned boxId, float threshold) {
        mCoverageBoxId = boxId;
        mCoverageThreshold = threshold;
    }
    // What AllocCopy answers: a default Kind filled by CopyContent from alarm.
    template <typename Kind>
    static std::unique_ptr<CMarkerBase> CopyOf(const Kind& alarm) {
        auto copy = std::make_unique<Kind>();
        copy->CopyContent(&alarm);
        return copy;
    }
    // SyncContent of the area alarms: the three parameters named (store takes them when any was there, the
    // others as they are in params), then "active" (true activates), then CAlarm's. ERR_UNINITIALIZED without
    // a node.
    VEXO::RESULT SyncAreaContent(const VEXO::CResourcePath& prefix, const char* const (&names)[3],
                                 float (&params)[3], void (*store)(CAlarm& alarm, const float* params));
    // The image's parts; null without a container or image.
    CMeasureData* MeasureData() const;
    CBasicImageData* BasicImage() const;
    // The area alarms' re-application: the indicator isotherm takes type and threshold (a non-finite
    // threshold leaves it as it is) and the coverage box spans the whole image, each while the alarm is
    // active and the flag is on, and is switched off when the flag goes. Then the flags are stored.
    VEXO::RESULT ApplyAreaFlags(std::uint16_t flags, bool below, float threshold);

private:
    CSystemImageContainer* mContainer = nullptr;
    SYSIMG_TYPE_T mImageType = SYSIMG_TYPE_T{};
    VEXO::CServerResource* mNode = nullptr;
    AM_ALARM_CONDITION mCondition = AM_COND_BELOW;
    unsigned mIsoIndicatorId = 1;
    std::uint16_t mFlags = 0;
    bool mAudioBeep = false;
    bool mVisualBeep = true;
    unsigned mDuration = 0;
    float mHysteresis = 1.0f;
    unsigned mCoverageBoxId = 0;
    float mCoverageThreshold = 0.0f;
    bool mTrig = false;
};
