#pragma once
// Tree leaves of the external-sensor readings (extSensors.general.<id>.<leaf>). A leaf keeps no copy of the
// reading: every get and set finds the sensor afresh by type and id in the external-sensor part of its
// image, under that image's read or write lock (the tree takes no node lock around them).

#include <cstdint>

#include <imagefile/system_image/ext_sensor.h>
#include <imagefile/system_image/sysimg_instr.h>

class CExternalSensorData;

class CResExtSensorBase : public CResSysimgBase {
public:
    // get, set for everybody, subscribable, notify parent, locks for itself.
    static constexpr unsigned kAttributes = 0x444333;

    CResExtSensorBase(const VEXO::CResourcePath& path, VEXO::CResourceValue::VALUE_TYPE_T type,
                      EXT_SENSOR_TYPE_T sensorType, unsigned sensorId, CSystemImageContainer* container,
                      SYSIMG_TYPE_T imageType, unsigned attributes);
    CResExtSensorBase(const VEXO::CResourcePath& path, const VEXO::CResourceValue& value,
                      EXT_SENSOR_TYPE_T sensorType, unsigned sensorId, CSystemImageContainer* container,
                      SYSIMG_TYPE_T imageType, unsigned attributes);

    VEXO::RESULT GetImpl(VEXO::CResourceValue& value) const override;
    VEXO::RESULT SetImpl(VEXO::CResourceValue& value, bool& changed) override;

protected:
    // Whether a set compares with the current value (and clears the changed flag first).
    virtual bool Compares() const { return true; }
    // The sensor the leaf serves (any sensor of its type and id, or only a general one); null when missing.
    virtual CExtSensor* Find(CExternalSensorData& data) const;
    virtual VEXO::RESULT Read(const CExtSensor& sensor, VEXO::CResourceValue& value) const = 0;
    // Applies the value; mark says whether the part is to be marked changed. A compare leaf sets changed
    // itself.
    virtual VEXO::RESULT Write(CExtSensor& sensor, VEXO::CResourceValue& value, bool& changed,
                               bool& mark) = 0;

    EXT_SENSOR_TYPE_T mSensorType;
    unsigned mSensorId;
    CSystemImageContainer* mContainer;
    SYSIMG_TYPE_T mImageType;
};

// The leaves of a general reading.
class CResExtSensorGeneralBase : public CResExtSensorBase {
public:
    CResExtSensorGeneralBase(const VEXO::CResourcePath& path, VEXO::CResourceValue::VALUE_TYPE_T type,
                             unsigned sensorId, CSystemImageContainer* container, SYSIMG_TYPE_T imageType);
    CResExtSensorGeneralBase(const VEXO::CResourcePath& path, const VEXO::CResourceValue& value,
                             unsigned sensorId, CSystemImageContainer* container, SYSIMG_TYPE_T imageType);

protected:
    CExtSensor* Find(CExternalSensorData& data) const override;
    VEXO::RESULT Read(const CExtSensor& sensor, VEXO::CResourceValue& value) const final;
    VEXO::RESULT Write(CExtSensor& sensor, VEXO::CResourceValue& value, bool& changed, bool& mark) final;
    virtual VEXO::RESULT ReadGeneral(const CEGeneral& sensor, VEXO::CResourceValue& value) const = 0;
    virtual VEXO::RESULT WriteGeneral(CEGeneral& sensor, VEXO::CResourceValue& value, bool& changed,
                                      bool& mark) = 0;
};

#define TKV_EXT_SENSOR_LEAF(Name, Base, CompareFlag)                                                   \
    class Name final : public Base {                                                                   \
    public:                                                                                            \
        using Base::Base;                                                                              \
                                                                                                       \
    protected:                                                                                         \
        bool Compares() const override { return CompareFlag; }                                         \
        VEXO::RESULT ReadGeneral(const CEGeneral& sensor, VEXO::CResourceValue& value) const override; \
        VEXO::RESULT WriteGeneral(CEGeneral& sensor, VEXO::CResourceValue& value, bool& changed,       \
                                  bool& mark) override;                                                \
    }

class CResExtSensorActive final : public CResExtSensorBase {
public:
    CResExtSensorActive(const VEXO::CResourcePath& path, EXT_SENSOR_TYPE_T sensorType, unsigned sensorId,
                        CSystemImageContainer* container, SYSIMG_TYPE_T imageType);

protected:
    VEXO::RESULT Read(const CExtSensor& sensor, VEXO::CResourceValue& value) const override;
    VEXO::RESULT Write(CExtSensor& sensor, VEXO::CResourceValue& value, bool& changed, bool& mark) override;
};

class CResExtSensorLabel final : public CResExtSensorBase {
public:
    CResExtSensorLabel(const VEXO::CResourcePath& path, EXT_SENSOR_TYPE_T sensorType, unsigned sensorId,
                       CSystemImageContainer* container, SYSIMG_TYPE_T imageType);

protected:
    bool Compares() const override { return false; }
    VEXO::RESULT Read(const CExtSensor& sensor, VEXO::CResourceValue& value) const override;
    VEXO::RESULT Write(CExtSensor& sensor, VEXO::CResourceValue& value, bool& changed, bool& mark) override;
};

TKV_EXT_SENSOR_LEAF(CResExtSensorState, CResExtSensorGeneralBase, true);
TKV_EXT_SENSOR_LEAF(CResExtSensorQuantity, CResExtSensorGeneralBase, true);
TKV_EXT_SENSOR_LEAF(CResExtSensorAuxInfo, CResExtSensorGeneralBase, true);
TKV_EXT_SENSOR_LEAF(CResExtSensorMeasInfo, CResExtSensorGeneralBase, true);
TKV_EXT_SENSOR_LEAF(CResExtSensorName, CResExtSensorGeneralBase, false);
TKV_EXT_SENSOR_LEAF(CResExtSensorId, CResExtSensorGeneralBase, true);
TKV_EXT_SENSOR_LEAF(CResExtSensorTime, CResExtSensorGeneralBase, false);
TKV_EXT_SENSOR_LEAF(CResExtSensorCount, CResExtSensorGeneralBase, false);
TKV_EXT_SENSOR_LEAF(CResExtSensorDValue, CResExtSensorGeneralBase, true);
TKV_EXT_SENSOR_LEAF(CResExtSensorDValueValid, CResExtSensorGeneralBase, true);
TKV_EXT_SENSOR_LEAF(CResExtSensorPrec, CResExtSensorGeneralBase, true);
TKV_EXT_SENSOR_LEAF(CResExtSensorProtoVer, CResExtSensorGeneralBase, true);
TKV_EXT_SENSOR_LEAF(CResExtSensorUnitPrefix, CResExtSensorGeneralBase, true);
TKV_EXT_SENSOR_LEAF(CResExtSensorChannelIndex, CResExtSensorGeneralBase, true);
TKV_EXT_SENSOR_LEAF(CResExtSensorIsDiff, CResExtSensorGeneralBase, true);
TKV_EXT_SENSOR_LEAF(CResExtSensorXPos, CResExtSensorGeneralBase, false);
TKV_EXT_SENSOR_LEAF(CResExtSensorYPos, CResExtSensorGeneralBase, false);
TKV_EXT_SENSOR_LEAF(CResExtSensorMeasFuncType, CResExtSensorGeneralBase, false);
TKV_EXT_SENSOR_LEAF(CResExtSensorMeasFuncId, CResExtSensorGeneralBase, false);

#undef TKV_EXT_SENSOR_LEAF

// Adds the leaves of a general reading below its slot node, in their published order.
void AddExtSensorGeneralLeaves(VEXO::CServerResource* node, unsigned sensorId,
                               CSystemImageContainer* container, SYSIMG_TYPE_T imageType);
