#pragma once
// The readings of external measuring instruments kept with an image: CExtSensor carries what every sensor
// kind shares (type, slot id, label, active flag, its tree node), CEGeneral one general reading. The sensor
// objects live in the external-sensor part; their tree leaves (ext_sensor_instr.h) look them up by type and
// id on every access.

#include <cstdint>
#include <memory>
#include <string>

#include <imagefile/system_image/system_image_types.h>
#include <vexo/resource_value.h>
#include <vexo/result_codes.h>

namespace VEXO {
class CServerResource;
}

class CSystemImageContainer;

enum EXT_SENSOR_TYPE_T : unsigned { EXT_SENSOR_NONE = 0, EXT_SENSOR_GENERAL = 1 };
enum ES_GENERAL_STATE : unsigned {
    ES_STATE_LIVE = 1,
    ES_STATE_GRABBED = 2,
    ES_STATE_RECALL_LIVE = 3,
    ES_STATE_RECALL_GRABBED = 4
};
using ES_QUANTITY = unsigned;
using ES_AUX_INFO = unsigned;
using ES_MEAS_INFO = unsigned;

class CExtSensor {
public:
    static constexpr unsigned kMaxLabel = 32;

    CExtSensor(const CExtSensor&) = delete;
    CExtSensor& operator=(const CExtSensor&) = delete;
    // Closes the sensor's node.
    virtual ~CExtSensor();

    EXT_SENSOR_TYPE_T GetType() const { return mType; }
    unsigned GetId() const { return mId; }
    bool IsActive() const { return mActive; }
    // 1 when the flag changed, else 0.
    virtual int SetActive(bool active);
    const std::wstring& GetLabel() const { return mLabel; }
    // Keeps the first kMaxLabel characters.
    void SetLabel(const std::wstring& label);
    VEXO::CServerResource* GetNode() const { return mNode; }

    // Takes the content of other when it is of the same class; the node stays.
    virtual void CopyContent(const CExtSensor& other) = 0;
    // A copy without a node of its own (it shares this sensor's node, opened once more).
    virtual std::unique_ptr<CExtSensor> AllocCopy() const = 0;
    virtual unsigned GetDataSize() const = 0;

    static const char* ESQuantityToString(ES_QUANTITY quantity);
    static const char* ESAuxToString(ES_AUX_INFO aux);
    static const char* ESMeasInfoToString(ES_MEAS_INFO meas);
    static ES_QUANTITY ESStringToQuantity(const char* text);
    static ES_AUX_INFO ESStringToAux(const char* text);
    static ES_MEAS_INFO ESStringToMeasInfo(const char* text);

protected:
    CExtSensor(EXT_SENSOR_TYPE_T type, unsigned id);
    // Takes the child named by the id under parent, or makes it; true when it was made (the caller then adds
    // the field leaves). No node without a parent.
    bool InitFunc(VEXO::CServerResource* parent);
    void CopyBase(const CExtSensor& other);
    void ShareNode(VEXO::CServerResource* node);

    CSystemImageContainer* mContainer = nullptr;
    SYSIMG_TYPE_T mImageType = SYSIMG_TYPE_FIRST;

private:
    EXT_SENSOR_TYPE_T mType;
    unsigned mId;
    std::wstring mLabel;
    bool mActive = false;
    VEXO::CServerResource* mNode = nullptr;
};

class CEGeneral final : public CExtSensor {
public:
    static constexpr unsigned kMaxName = 15;
    static constexpr unsigned kRecordSize = 72;

    struct Fields {
        ES_GENERAL_STATE state = ES_STATE_LIVE;
        ES_QUANTITY quantity = 0;
        ES_AUX_INFO auxInfo = 0;
        ES_MEAS_INFO measInfo = 0;
        std::string name;
        std::uint64_t sensorId = 0;
        std::uint32_t time = 0;
        std::uint32_t timeMs = 0;
        std::uint32_t count = 0;
        std::uint16_t x = 0;
        std::uint16_t y = 0;
        unsigned measFuncType = 0;
        unsigned measFuncId = 0;
        std::uint16_t precision = 1;
        bool isDiff = false;
        bool valueValid = false;
        int protocolVersion = 0;
        int unitPrefix = 0;
        unsigned channelIndex = 0;
    };

    // The slot node is taken or made under parent (none without a parent); the name is cut to kMaxName.
    CEGeneral(VEXO::CServerResource* parent, CSystemImageContainer* container, SYSIMG_TYPE_T imageType,
              unsigned slot, const Fields& fields, const VEXO::CResourceValue& value);

    ES_QUANTITY GetQuantity() const { return mFields.quantity; }
    ES_AUX_INFO GetAuxInfo() const { return mFields.auxInfo; }
    ES_MEAS_INFO GetMeasInfo() const { return mFields.measInfo; }
    ES_GENERAL_STATE GetState() const { return mFields.state; }
    void GetTime(std::uint32_t& seconds, std::uint32_t& milliseconds) const;
    std::uint32_t GetCount() const { return mFields.count; }
    std::uint16_t GetValuePrec() const { return mFields.precision; }
    bool GetIsDiff() const { return mFields.isDiff; }
    void GetMeasFunc(unsigned& type, unsigned& id) const;
    int GetProtocolVer() const { return mFields.protocolVersion; }
    int GetUnitPrefix() const { return mFields.unitPrefix; }
    unsigned GetChannelIndex() const { return mFields.channelIndex; }
    void GetSensor(std::string& name, std::uint64_t& id) const;
    void GetPos(std::uint16_t& x, std::uint16_t& y) const;
    bool GetValueValid() const { return mFields.valueValid; }
    VEXO::RESULT GetValue(VEXO::CResourceValue& value) const;
    const Fields& GetFields() const { return mFields; }
    const VEXO::CResourceValue& Value() const { return mValue; }

    // ERR_NO_CHANGE when every given field holds the given value already.
    VEXO::RESULT SetQuantity(ES_QUANTITY quantity);
    VEXO::RESULT SetAuxInfo(ES_AUX_INFO aux);
    VEXO::RESULT SetMeasInfo(ES_MEAS_INFO meas);
    VEXO::RESULT SetState(ES_GENERAL_STATE state);
    VEXO::RESULT SetValuePrec(std::uint16_t precision);
    VEXO::RESULT SetIsDiff(bool isDiff);
    VEXO::RESULT SetPos(std::uint16_t x, std::uint16_t y);
    VEXO::RESULT SetMeasFunc(unsigned type, unsigned id);
    // Always store.
    VEXO::RESULT SetSensor(const std::string& name, std::uint64_t id);
    VEXO::RESULT SetTime(std::uint32_t seconds, std::uint32_t milliseconds);
    VEXO::RESULT SetCount(std::uint32_t count);
    VEXO::RESULT SetValueValid(bool valid);
    VEXO::RESULT SetProtocolVer(int version);
    VEXO::RESULT SetUnitPrefix(int prefix);
    VEXO::RESULT SetChannelIndex(unsigned index);
    VEXO::RESULT SetValue(const VEXO::CResourceValue& value);

    void CopyContent(const CExtSensor& other) override;
    std::unique_ptr<CExtSensor> AllocCopy() const override;
    // The record and the value's bytes.
    unsigned GetDataSize() const override;
    unsigned GetValueSize() const;

private:
    Fields mFields;
    VEXO::CResourceValue mValue{0.0};
};
