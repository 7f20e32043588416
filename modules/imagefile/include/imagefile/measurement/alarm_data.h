#pragma once
// CAlarmData (the alarm slot): the alarms of one image. Init makes every alarm the image can hold (the counts
// per kind are process-wide, from the stand-alone set-up or the camera's capabilities), ids 1 to n below a
// folder node per kind; from then on the set is fixed and a record only changes the alarms' content and
// activity. The record is built from the active alarms on demand and read into the existing alarms; a record
// whose fields do not hold together is refused whole and changes nothing.
//
// No lock of its own: callers hold the image's lock. The counts are written during set-up.

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>

#include <imagefile/measurement/alarm.h>
#include <imagefile/system_image/system_image_part.h>

class CAMeasFunc;
class CAHumidity;
class CAInsulation;
class CMarkerBaseList;

class CAlarmData : public CSystemImagePart {
public:
    CAlarmData();
    ~CAlarmData() override;

    VEXO::RESULT Init(SYSIMG_PART_NAME_T part, VEXO::CServerResource* node, unsigned queueId,
                      const SYSIMG_FRAMEBUF_T& frameBuffer, CSystemImage* image,
                      CSystemImageContainer* container, SYSIMG_TYPE_T imageType) override;
    VEXO::RESULT Unload() override;
    // ERR_BAD_DATA (nothing changed) for a record of another major version, one whose lengths reach outside
    // it, or one holding a value an alarm cannot take. Items of unknown types or revisions and items beyond
    // the kind's count are passed over. The alarms the record holds become active, all others inactive.
    VEXO::RESULT InsertDataBlock(VEXO::CResourceValue& value, LOCK_NOTIFY_T lockAndNotify) override;
    // ERR_NOT_FOUND (value untouched) when no alarm is active.
    VEXO::RESULT ExtractDataBlock(VEXO::CResourceValue& value, unsigned version,
                                  EXTRACT_STATE_T state) override;
    // The record's size; version and present are set only for a size above 0. ERR_BAD_DATA before Init.
    VEXO::RESULT GetDataBlockInfo(unsigned& version, unsigned& size, bool& present) const;
    void* GetDataBlockBasePtr() override { return nullptr; }
    const void* GetDataBlockBasePtr() const override { return nullptr; }
    unsigned GetDataBlockSize() const override { return 0; }
    VEXO::RESULT SetInvalid() override;
    VEXO::RESULT Push() override;
    // ERR_WRONG_STATE without a pending push.
    VEXO::RESULT Pop() override;
    // The record of the active alarms, field by field; ERR_NOT_FOUND (nothing printed) without one.
    VEXO::RESULT PrintData(unsigned indent, Printer printer) override;
    using CSystemImagePart::PrintData;
    void SetPrintSwitch(bool on) { mTraceConversions = on; }

    CMarkerBaseList* GetAlarmList() const { return mAlarms.get(); }
    // active takes the alarm's flag on a hit and stays as it was otherwise.
    CAlarm* GetAlarm(ALARM_TYPE_T type, unsigned id, bool& active) const;
    CAMeasFunc* GetMeasFuncAlarm(unsigned id, bool& active) const;
    CAHumidity* GetHumidityAlarm(unsigned id, bool& active) const;
    CAInsulation* GetInsulationAlarm(unsigned id, bool& active) const;

    // Process-wide counts by type (a type above 3 is ignored); 0 until set.
    static void SetAlarmCount(ALARM_TYPE_T type, std::uint16_t count);
    static std::uint16_t GetAlarmCount(unsigned type);
    // Bytes of a kind record; 0 outside 1 to 3.
    static unsigned GetAlarmDataSize(unsigned unused, unsigned type);
    // Back to the counts at load (tests).
    static void ResetProcessSettings();

private:
    void AddConfigEntries() const;
    static void ApplyCapabilities();
    void MakeAlarms();

    std::unique_ptr<CMarkerBaseList> mAlarms;
    std::array<VEXO::CServerResource*, kAlarmTypeCount> mKindNodes{};
    std::unique_ptr<CMarkerBaseList> mPushed;

    static std::array<std::atomic<std::uint16_t>, kAlarmTypeCount> sNumFun;
};

// The alarm part of an image, or null.
CAlarmData* GetAlarmData(CSystemImage* image);
